#pragma once

#include <QString>
#include <functional>
#include <string>

#include "engine/raster24.h"

class QWidget;

namespace vellumine {

// The files written for a mail hand-off, replaced every time and never deleted.
inline constexpr const char* kSketchJpegName = "sketch.jpg";
inline constexpr const char* kSketchGifName = "sketch.gif";

// Opens the composer owned by a window, centred on another (or the same) window, with an
// attachment path (OpenMailComposer, or a test's).
using ComposerOpener =
    std::function<void(QWidget* owner, QWidget* centreOn, const QString& attachmentPath)>;

// `folder` (with or without a trailing "/") followed by `fileName`.
std::string MailFilePath(const std::string& folder, const char* fileName);

// "&Send to": writes `sketch` as a quality-20 baseline JPEG to `writableFolder`/sketch.jpg
// (replacing it atomically, no extension rule, the remembered file name untouched) and opens the
// composer owned by `owner` with that file attached. An empty sketch shows "There is no sketch
// to save." and writes nothing; a write failure shows its error in the error box. In both cases
// no composer opens (false). The composer is centred on its owner.
bool SendSketch(const Raster24& sketch, const std::string& writableFolder, QWidget* owner,
                const ComposerOpener& open);
bool SendSketch(const Raster24& sketch, const std::string& writableFolder, QWidget* owner);

// "&Mail to", once the animation is written to MailFilePath(writableFolder, kSketchGifName):
// opens the composer owned by `owner` (the frames window), centred on `mainWindow`, with that
// file attached.
void MailAnimation(const std::string& writableFolder, QWidget* owner, QWidget* mainWindow,
                   const ComposerOpener& open);
void MailAnimation(const std::string& writableFolder, QWidget* owner, QWidget* mainWindow);

}  // namespace vellumine
