#pragma once

// What the windows share beside their forms: file names between the system and the controls,
// and the small print.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QWidget>
#include <string>

namespace vellumine {

// A file name as the windows show it: the bytes of `path` decoded as the system encodes file
// names (QFile::decodeName), so that a name in another encoding survives the way back.
inline QString FromPath(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

// The bytes the system reads as the file name `name` (QFile::encodeName): FromPath's inverse.
inline std::string ToPath(const QString& name) {
  return QFile::encodeName(name).toStdString();
}

// Sets `control` in the windows' small print: its font at 85 % of the size it has.
inline void UseSmallPrint(QWidget* control) {
  QFont font = control->font();
  font.setPointSizeF(font.pointSizeF() * 0.85);
  control->setFont(font);
}

}  // namespace vellumine
