/*
 * Builds a throwaway folder tree for one random-use run and answers the program's file and folder
 * dialogs from it. The Sandbox constructor copies the good photographs, plants a truncated JPEG,
 * an empty bitmap and a JPEG named as PNG, and writes two fake shell programs into "bin" that
 * append their arguments to a log. Later, Tidy keeps the batch folders short, Summary counts what
 * the run produced, and UnreadableOutputs reopens each written file by its leading bytes.
 * RandomDialogs draws its answers through AnyPhotograph and AnyFolder, using the same Random as
 * the caller, and reports each answer through its note callback.
 */
#include "tests/monkey/sandbox.h"

#include <gif_lib.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <exception>

#include "formats/bmp.h"
#include "formats/jpeg.h"

namespace vellumine::monkey {
namespace {

// Files planted among the photographs that no sketch comes from; the check of the outputs
// leaves them alone.
const QStringList kPlanted = {"broken.jpg", "empty.bmp", "wrong.png"};
// A folder the batch window writes to is emptied of sketches once it holds more than this.
constexpr int kTidyAbove = 24;

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // Succeeds only when every byte was written; an empty array also succeeds, since write returns
  // 0, which is how empty.bmp is made.
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool WriteProgram(const QString& path, const QString& body) {
  // The fixed PATH lets the script's own commands, such as echo, resolve in the system folders
  // whatever PATH the program under test has.
  if (!WriteFile(path, ("#!/bin/sh\nPATH=/usr/bin:/bin\n" + body + "\n").toLocal8Bit()))
    return false;
  return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

std::string GifProblem(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  // When the open fails there is no handle to close, so the library's error code is turned into
  // text directly.
  if (gif == nullptr) return GifErrorString(error);
  std::string problem;
  if (DGifSlurp(gif) != GIF_OK)
    problem = GifErrorString(gif->Error);
  else if (gif->ImageCount == 0)
    problem = "no frame";
  // Closed on every path after a successful open; an empty result means all frames were read and
  // there was at least one.
  DGifCloseFile(gif, &error);
  return problem;
}

// What is wrong with a written file, judged by its contents (a bitmap saved as "a.jpg.bmp" is
// fine): its reason, or empty when it reads back whole.
std::string OutputProblem(const QFileInfo& file) {
  // The C readers take a byte path, so the name is converted with the file system's encoding.
  const std::string path = QFile::encodeName(file.filePath()).toStdString();
  QFile input(file.filePath());
  if (!input.open(QIODevice::ReadOnly)) return "cannot be opened";
  // 44 bytes cover the longest test below, the metafile header with its signature at offsets 40 to
  // 43.
  const QByteArray head = input.read(44);
  try {
    if (head.startsWith("GIF8")) return GifProblem(path);
    if (head.startsWith("BM")) return ReadBmp(path).Empty() ? "empty picture" : "";
    if (head.startsWith("\xFF\xD8")) return ReadJpeg(path).Empty() ? "empty picture" : "";
    // An enhanced metafile: its header record (type 1) carrying the " EMF" signature.
    if (head.size() == 44 && head[0] == 1 && head.mid(40, 4) == " EMF") return {};
    return "left behind: neither a sketch, a GIF nor a metafile";
  } catch (const std::exception& error) {
    // A reader that throws on a damaged file yields its message as the reason instead of ending
    // the check.
    return error.what();
  }
}

}  // namespace

int Below(Random& random, int count) {
  // A count of 0 or 1 gives 0 without drawing, so the generator is not advanced; for a count of 5
  // the result is 0 to 4.
  return count <= 1 ? 0 : int(std::uniform_int_distribution<int>(0, count - 1)(random));
}

bool Chance(Random& random, double chance) {
  return std::bernoulli_distribution(chance)(random);
}

Sandbox::Sandbox(const std::string& fixtures, const QStringList& pictures) {
  // On any early return ready_ stays false, which is what Ready() reports.
  if (!root_.isValid()) return;
  const QDir root(root_.path());
  for (const char* folder :
       {"photos/sub", "saved", "out/deep", "empty", "config", "bin", "runtime"})
    if (!root.mkpath(QString::fromLatin1(folder))) return;
  // Qt wants its runtime folder private.
  QFile::setPermissions(Path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QDir from(QString::fromStdString(fixtures));
  for (int i = 0; i < pictures.size(); ++i) {
    // Every other photograph goes into the sub-folder, so that a search goes down one level.
    const QString to = Photos() + (i % 2 == 1 ? "/sub/" : "/") + pictures[i];
    if (!QFile::copy(from.filePath(pictures[i]), to)) return;
    good_ << to;
  }
  // Reads pictures.front(), so at least one good picture must be given.
  QFile sample(from.filePath(pictures.front()));
  if (!sample.open(QIODevice::ReadOnly)) return;
  const QByteArray jpeg = sample.readAll();
  if (!WriteFile(Photos() + "/broken.jpg", jpeg.left(jpeg.size() / 3)) ||
      !WriteFile(Photos() + "/empty.bmp", {}) || !WriteFile(Photos() + "/wrong.png", jpeg))
    return;
  // In the paint program's script, $$ is the shell's process id; the script exits with status 1
  // whenever that id ends in an odd digit.
  if (!WriteProgram(Bin() + "/xdg-email", "echo \"$*\" >> '" + MailLog() + "'") ||
      !WriteProgram(Bin() + "/kolourpaint",
                    "echo \"$*\" >> '" + PaintLog() + "'\ncase $$ in *[13579]) exit 1;; esac"))
    return;
  ready_ = true;
}

QString Sandbox::Path(const QString& name) const {
  return QDir(root_.path()).filePath(name);
}

QString Sandbox::AnyPhotograph(Random& random) const {
  // Eight draws in ten give a good photograph; otherwise one of five odd choices, the last being
  // the photos folder itself rather than a file.
  if (Chance(random, 0.8)) return good_[Below(random, int(good_.size()))];
  const QStringList odd = {Photos() + "/broken.jpg", Photos() + "/empty.bmp",
                           Photos() + "/wrong.png", Photos() + "/missing.jpg", Photos()};
  return odd[Below(random, int(odd.size()))];
}

QString Sandbox::AnyFolder(Random& random) const {
  // Among the eight choices, good_.front() is a file and the last one reaches photos through "..".
  const QStringList folders = {Photos(),         Photos() + "/sub",    Path("out"),
                               Path("out/deep"), Path("empty"),        Path("missing"),
                               good_.front(),    Photos() + "/sub/../"};
  return folders[Below(random, int(folders.size()))];
}

void Sandbox::Tidy() const {
  for (const QString& folder : {Photos(), Photos() + "/sub", Path("out"), Path("out/deep")}) {
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
    // A folder with 25 files is tidied; one with 24 is left as it is.
    if (files.size() <= kTidyAbove) continue;
    // Good photographs are compared by full path and planted files by name, so neither is ever
    // removed.
    for (const QFileInfo& file : files)
      if (!good_.contains(file.filePath()) && !kPlanted.contains(file.fileName()))
        QFile::remove(file.filePath());
  }
}

std::string Sandbox::Summary() const {
  const auto lines = [](const QString& path) {
    QFile file(path);
    // A log that was never written counts as 0 lines.
    return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
  };
  const auto files = [](const QString& folder, const QStringList& patterns) {
    int count = 0;
    QDirIterator found(folder, patterns, QDir::Files, QDirIterator::Subdirectories);
    for (; found.hasNext(); found.next()) ++count;
    return count;
  };
  const int sketches = files(Saved(), {"*.jpg", "*.bmp", "*.wmf", "*.JPG"});
  const int gifs = files(Saved(), {"*.gif", "*.GIF"});
  const int batch =
      files(Path("out"), {"*"}) + files(Photos(), {"*"}) - int(good_.size()) - int(kPlanted.size());
  return QStringLiteral(
             "files at the end: %1 saved sketches, %2 GIFs, %3 batch sketches; %4 "
             "mail hand-offs, %5 paint program starts")
      .arg(sketches)
      .arg(gifs)
      .arg(batch)
      .arg(lines(MailLog()))
      .arg(lines(PaintLog()))
      .toStdString();
}

std::vector<std::string> Sandbox::UnreadableOutputs() const {
  std::vector<std::string> unreadable;
  for (const QString& folder : {Photos(), Saved(), Path("out"), Path("config")}) {
    // Hidden files are included, so anything written with a leading dot is checked too.
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      const QFileInfo file(files.next());
      if (kPlanted.contains(file.fileName()) || good_.contains(file.filePath()) ||
          file.fileName() == QLatin1String("vellumine.INI"))
        continue;
      const std::string problem = OutputProblem(file);
      if (!problem.empty())
        unreadable.push_back(QFile::encodeName(file.filePath()).toStdString() + ": " + problem);
    }
  }
  return unreadable;
}

std::optional<PictureDialogAnswer> RandomDialogs::Run(QWidget*, const PictureDialog& dialog) {
  // One dialog in ten is cancelled, returning no answer.
  if (Chance(random_, 0.1)) {
    note_(QStringLiteral("the file dialog is cancelled"));
    return std::nullopt;
  }
  PictureDialogAnswer answer;
  if (dialog.GetKind() == PictureDialog::Kind::Open) {
    answer.fileName = sandbox_.AnyPhotograph(random_);
    // Open answers use filter indexes 1 to 4; the GIF branch leaves filterIndex at its default.
    answer.filterIndex = 1 + Below(random_, 4);
  } else if (dialog.Filter().contains(QLatin1String("*.gif"))) {
    // The empty name makes filePath return the saved folder itself, and "missing/" names a folder
    // that does not exist.
    const QStringList names = {"anim.gif", "anim", "Anim.GIF", "missing/anim.gif", ""};
    answer.fileName = QDir(sandbox_.Saved()).filePath(names[Below(random_, int(names.size()))]);
  } else {
    // A name with or without the type's extension, in a folder that may not exist, or a folder.
    const QStringList names = {
        "sketch", "sketch.jpg", "sketch.bmp", "sketch.wmf", "Sketch.JPG", "missing/sketch", ""};
    answer.fileName = QDir(sandbox_.Saved()).filePath(names[Below(random_, int(names.size()))]);
    answer.filterIndex = 1 + Below(random_, 3);
  }
  note_(QStringLiteral("the file dialog answers %1 (filter %2)")
            .arg(answer.fileName)
            .arg(answer.filterIndex));
  return answer;
}

std::optional<QString> RandomDialogs::Run(QWidget*, const QString&, const QString&) {
  if (Chance(random_, 0.1)) {
    note_(QStringLiteral("the folder chooser is cancelled"));
    return std::nullopt;
  }
  const QString folder = sandbox_.AnyFolder(random_);
  note_(QStringLiteral("the folder chooser answers ") + folder);
  return folder;
}

}  // namespace vellumine::monkey
