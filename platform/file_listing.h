#pragma once

#include <QFileIconProvider>

namespace vellumine {

// The icons and type names of the files a file dialog lists, found from their names alone. Qt's
// own provider reads the first bytes of any file whose name does not settle its type, and a read
// from some files never returns (/proc/kmsg, for root): the dialog then stops responding in such
// a folder, which Qt may also have remembered as the last one visited. Folders keep Qt's icons
// and names. Give it to QFileDialog::setIconProvider; it must outlive the dialog.
class FileTypesByName : public QFileIconProvider {
 public:
  using QFileIconProvider::icon;
  QIcon icon(const QFileInfo& info) const override;
  QString type(const QFileInfo& info) const override;
};

}  // namespace vellumine
