/*
 * Writes the sketch, or uses the animation already written, in the writable folder and opens a
 * composer with that file attached. Each public function comes as a pair: one overload takes a
 * ComposerOpener, and the other passes OpenMailComposer to it.
 */
#include "mail/send_sketch.h"

#include <QFile>
#include <exception>

#include "formats/jpeg.h"
#include "mail/frmMail.h"
#include "platform/message_box.h"

namespace vellumine {
namespace {

// The same words as the main window's Save, for the same situation.
const char kNoSketch[] = "There is no sketch to save.";

void OpenFileInComposer(const std::string& path, QWidget* owner, QWidget* centreOn,
                        const ComposerOpener& open) {
  // The path's bytes are decoded the way the system encodes file names, so a name in another
  // encoding reaches the composer unchanged.
  open(owner, centreOn, QFile::decodeName(QByteArray::fromStdString(path)));
}

}  // namespace

std::string MailFilePath(const std::string& folder, const char* fileName) {
  // An empty folder gives the bare file name; "/tmp" and "/tmp/" both give "/tmp/sketch.jpg".
  if (folder.empty() || folder.back() == '/') return folder + fileName;
  return folder + "/" + fileName;
}

bool SendSketch(const Raster24& sketch, const std::string& writableFolder, QWidget* owner,
                const ComposerOpener& open) {
  if (sketch.Empty()) {
    ShowMessage(owner, QString::fromLatin1(kNoSketch));
    return false;
  }
  const std::string path = MailFilePath(writableFolder, kSketchJpegName);
  try {
    WriteJpeg(path, sketch);
  } catch (const std::exception& error) {
    ShowErrorBox(owner, QString::fromUtf8(error.what()));
    return false;
  }
  // Reached only once the JPEG is written; the sketch's window is both the owner and the window
  // the composer is centred on.
  OpenFileInComposer(path, owner, owner, open);
  return true;
}

bool SendSketch(const Raster24& sketch, const std::string& writableFolder, QWidget* owner) {
  return SendSketch(sketch, writableFolder, owner, OpenMailComposer);
}

void MailAnimation(const std::string& writableFolder, QWidget* owner, QWidget* mainWindow,
                   const ComposerOpener& open) {
  // The GIF is neither written nor checked here; the caller must have written it already.
  OpenFileInComposer(MailFilePath(writableFolder, kSketchGifName), owner, mainWindow, open);
}

void MailAnimation(const std::string& writableFolder, QWidget* owner, QWidget* mainWindow) {
  MailAnimation(writableFolder, owner, mainWindow, OpenMailComposer);
}

}  // namespace vellumine
