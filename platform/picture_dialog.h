#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "platform/remembered_folders.h"

class QWidget;

namespace vellumine {

class PictureDialog;

// What the user answered a picture dialog: the chosen file and the 1-based index of the
// chosen filter.
struct PictureDialogAnswer {
  QString fileName;
  int filterIndex = 1;
};

// Puts a picture dialog in front of the user. The program uses FileDialogRunner; tests script
// their own answers.
class PictureDialogRunner {
 public:
  virtual ~PictureDialogRunner() = default;
  // Shows `dialog` modally; nullopt when the user cancelled.
  virtual std::optional<PictureDialogAnswer> Run(QWidget* parent, const PictureDialog& dialog) = 0;
};

// An open or save picture dialog that keeps, from one run to the next, the file name and the
// filter the user last chose. The filter is written "Description|*.a;*.b|Description|*.c".
class PictureDialog {
 public:
  enum class Kind { Open, Save };

  PictureDialog(Kind kind, QString filter, int startFilterIndex, PictureDialogRunner& runner);

  // Runs the dialog; on OK keeps the chosen file name and filter index and returns true. A
  // cancel returns false and changes nothing.
  bool Execute(QWidget* parent);

  // From now on each run starts in the folder `folders` remembers for `place` (unless the file
  // name names a folder), and the folder of each file chosen is remembered there. `folders`
  // must outlive the dialog.
  void RememberFoldersIn(RememberedFolders& folders, DialogPlace place);
  // The folder the dialog opens in when its file name names none; empty: the home folder.
  const QString& InitialDir() const { return initialDir_; }

  Kind GetKind() const { return kind_; }
  const QString& Filter() const { return filter_; }
  // The save dialog asks before an existing file is overwritten.
  bool PromptsOverwrite() const { return kind_ == Kind::Save; }

  // The extension ("gif") added to a chosen name that has none; empty (the default): none.
  const QString& DefaultExtension() const { return defaultExtension_; }
  void SetDefaultExtension(QString extension) { defaultExtension_ = std::move(extension); }

  const QString& FileName() const { return fileName_; }
  void SetFileName(const QString& name) { fileName_ = name; }
  int FilterIndex() const { return filterIndex_; }

 private:
  Kind kind_;
  QString filter_;
  int filterIndex_;
  QString fileName_;
  QString defaultExtension_;
  QString initialDir_;
  RememberedFolders* folders_ = nullptr;
  DialogPlace place_ = DialogPlace::OpenPicture;
  PictureDialogRunner& runner_;
};

// The dialog's filter as Qt name filters, one per description: "All (*.jpg;*.jpeg;*.bmp)|
// *.jpg;*.jpeg;*.bmp" gives "All (*.jpg *.jpeg *.bmp)". Qt's dialog matches them ignoring
// letter case, so "*.jpg" lists photo.JPG too.
QStringList QtNameFilters(const QString& filter);

// Runs QFileDialog (Qt's own dialog, not the desktop's), resizable, without a read-only box. It
// opens in the folder of the dialog's file name, else in its InitialDir, else at home.
class FileDialogRunner : public PictureDialogRunner {
 public:
  std::optional<PictureDialogAnswer> Run(QWidget* parent, const PictureDialog& dialog) override;
};

}  // namespace vellumine
