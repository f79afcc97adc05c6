/*
 * Runs open and save picture dialogs through a replaceable runner and carries what the user chose
 * into the next run. Execute picks the starting folder from the remembered folders, hands the
 * dialog to the runner, then on OK keeps the file name (adding the default extension when it has
 * none) and the filter index and records the file's folder. QtNameFilters turns the dialog's
 * "Description|patterns" filter into Qt name filters, and FileDialogRunner sets up a QFileDialog
 * from the dialog's fields and returns its first selected file with the 1-based filter index.
 */
#include "platform/picture_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "platform/file_listing.h"
#include "platform/window_placement.h"

namespace vellumine {

PictureDialog::PictureDialog(Kind kind, QString filter, int startFilterIndex,
                             PictureDialogRunner& runner)
    : kind_(kind), filter_(std::move(filter)), filterIndex_(startFilterIndex), runner_(runner) {}

void PictureDialog::RememberFoldersIn(RememberedFolders& folders, DialogPlace place) {
  folders_ = &folders;
  place_ = place;
}

bool PictureDialog::Execute(QWidget* parent) {
  // Home is the fallback when nothing is remembered for this place; paths pass through encodeName
  // and decodeName because RememberedFolders works on std::string.
  if (folders_ != nullptr)
    initialDir_ = QFile::decodeName(QByteArray::fromStdString(
        folders_->StartFolder(place_, QFile::encodeName(QDir::homePath()).toStdString())));
  const std::optional<PictureDialogAnswer> answer = runner_.Run(parent, *this);
  if (!answer) return false;
  fileName_ = answer->fileName;
  // The extension is added only to a name without one: "pic" becomes "pic.gif", "pic.bmp" stays;
  // this also covers runners that do not add it themselves.
  if (!defaultExtension_.isEmpty() && !fileName_.isEmpty() &&
      QFileInfo(fileName_).suffix().isEmpty())
    fileName_ += QLatin1Char('.') + defaultExtension_;
  filterIndex_ = answer->filterIndex;
  if (folders_ != nullptr)
    folders_->RememberFolderOf(place_, QFile::encodeName(fileName_).toStdString());
  return true;
}

QStringList QtNameFilters(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  // Parts are read in description and pattern pairs; an odd last part with no patterns is dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    // The description's own "(*.a;*.b)" is replaced by the patterns Qt reads.
    if (description.endsWith(QLatin1Char(')')) && description.contains(QLatin1Char('(')))
      description = description.left(description.lastIndexOf(QLatin1Char('('))).trimmed();
    QStringList patterns;
    for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
      patterns << pattern.trimmed();
    // "Pictures (*.bmp;*.gif)|*.bmp;*.gif" gives "Pictures (*.bmp *.gif)".
    filters << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
  }
  return filters;
}

std::optional<PictureDialogAnswer> FileDialogRunner::Run(QWidget* parent,
                                                         const PictureDialog& dialog) {
  const bool save = dialog.GetKind() == PictureDialog::Kind::Save;
  FileTypesByName fileTypes;
  QFileDialog fileDialog(parent);
  fileDialog.setOption(QFileDialog::DontUseNativeDialog);
  fileDialog.setIconProvider(&fileTypes);
  fileDialog.setOption(QFileDialog::ReadOnly, false);
  fileDialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  fileDialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // Overwrite confirmation is turned off unless the dialog prompts, which only a save dialog does.
  fileDialog.setOption(QFileDialog::DontConfirmOverwrite, !dialog.PromptsOverwrite());
  fileDialog.setSizeGripEnabled(true);
  KeepAboveWindowsOnTop(fileDialog);
  // The dialog adds the extension itself, so that it asks about the file really written.
  fileDialog.setDefaultSuffix(dialog.DefaultExtension());
  const QStringList filters = QtNameFilters(dialog.Filter());
  fileDialog.setNameFilters(filters);
  const int index = dialog.FilterIndex();
  // The 1-based index selects a filter only when it is in range; otherwise none is selected here.
  if (index >= 1 && index <= filters.size()) fileDialog.selectNameFilter(filters[index - 1]);
  fileDialog.setDirectory(dialog.InitialDir().isEmpty() ? QDir::homePath() : dialog.InitialDir());
  if (!dialog.FileName().isEmpty()) {
    const QFileInfo info(dialog.FileName());
    // A full path moves the dialog to that file's folder, overriding the start folder; a bare name
    // only fills the name box.
    if (info.isAbsolute()) fileDialog.setDirectory(info.absolutePath());
    fileDialog.selectFile(info.fileName());
  }
  if (fileDialog.exec() != QDialog::Accepted || fileDialog.selectedFiles().isEmpty())
    return std::nullopt;
  // indexOf gives -1 for a filter not in the list, which becomes index 0 here.
  return PictureDialogAnswer{fileDialog.selectedFiles().front(),
                             int(filters.indexOf(fileDialog.selectedNameFilter())) + 1};
}

}  // namespace vellumine
