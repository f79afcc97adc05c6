#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/folder_dialog.h"
#include "platform/picture_dialog.h"

namespace vellumine::monkey {

using Random = std::mt19937_64;

// A number in [0, count), drawn from `random`.
int Below(Random& random, int count);
// True with the given chance (0 to 1).
bool Chance(Random& random, double chance);

// The files of one random-use run, in a temporary folder removed at the end: photographs to
// open, texture and convert (good ones, a broken JPEG, an empty bitmap, a wrongly named PNG, a
// missing name) in a folder with a sub-folder, folders for the saved sketches, GIFs and batch
// output, the settings folder and a PATH of fake programs: "xdg-email" and the paint program,
// which record their calls and end at once (the paint program fails every other time).
class Sandbox {
 public:
  // `fixtures` holds the test photographs; `pictures` are the names of the good ones there.
  Sandbox(const std::string& fixtures, const QStringList& pictures);

  bool Ready() const { return ready_; }
  QString Path(const QString& name) const;
  QString Photos() const { return Path(QStringLiteral("photos")); }
  QString Saved() const { return Path(QStringLiteral("saved")); }
  QString Settings() const { return Path(QStringLiteral("config/vellumine.INI")); }
  QString Bin() const { return Path(QStringLiteral("bin")); }
  // Where "xdg-email" writes one line per call.
  QString MailLog() const { return Path(QStringLiteral("mail.log")); }
  // Where the paint program writes one line per start.
  QString PaintLog() const { return Path(QStringLiteral("paint.log")); }

  // A photograph for an Open, a texture or a drop: mostly good ones, sometimes a broken, empty,
  // wrongly named or missing file.
  QString AnyPhotograph(Random& random) const;
  // A folder for the batch window: the photographs, their sub-folder, the output folders, an
  // empty, a missing one, or a file.
  QString AnyFolder(Random& random) const;
  // Removes the sketches written into the folders the batch window may write to once a folder
  // holds more than a few, so that a long run keeps its lists short; the photographs stay.
  void Tidy() const;
  // What the run left: files saved, GIFs, batch sketches, mail and paint program calls (the
  // batch sketches since the last tidying).
  std::string Summary() const;
  // The files that were written (sketches, GIFs, batch output) and cannot be read back whole:
  // "path: reason" for each.
  std::vector<std::string> UnreadableOutputs() const;

 private:
  QTemporaryDir root_;
  QStringList good_;  // full paths of the good photographs
  bool ready_ = false;
};

// Answers the picture dialogs and the folder chooser at random from the sandbox (a cancel now
// and then), as a user would pick files.
class RandomDialogs : public PictureDialogRunner, public FolderChooser {
 public:
  // `note` receives each answer, for the record of actions.
  RandomDialogs(const Sandbox& sandbox, Random& random, std::function<void(const QString&)> note)
      : sandbox_(sandbox), random_(random), note_(std::move(note)) {}

  std::optional<PictureDialogAnswer> Run(QWidget* parent, const PictureDialog& dialog) override;
  std::optional<QString> Run(QWidget* parent, const QString& title, const QString& start) override;

 private:
  const Sandbox& sandbox_;
  Random& random_;
  std::function<void(const QString&)> note_;
};

}  // namespace vellumine::monkey
