/*
 * Builds and runs Qt's own folder dialog with the extension-only icon provider.
 */
#include "platform/folder_dialog.h"

#include <QFileDialog>

#include "platform/file_listing.h"
#include "platform/window_placement.h"

namespace vellumine {

std::optional<QString> FolderDialogRunner::Run(QWidget* parent, const QString& title,
                                               const QString& start) {
  // Declared before the dialog so that it is destroyed after it, since the provider must outlive
  // the dialog.
  FileTypesByName fileTypes;
  QFileDialog dialog(parent, title, start);
  // The icon provider affects only Qt's own dialog, so the native one is turned off first.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setIconProvider(&fileTypes);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setSizeGripEnabled(true);
  KeepAboveWindowsOnTop(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

}  // namespace vellumine
