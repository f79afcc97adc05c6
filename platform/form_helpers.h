#pragma once

// What the windows share beside their forms: file names between the system and the controls,
// the small print and the width of drop-down lists.

#include <QAbstractItemView>
#include <QByteArray>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QString>
#include <QWidget>
#include <algorithm>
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

// Makes the drop-down list of `chooser` wide enough for its longest entry. Qt sizes the list by
// the closed box, whose text has no room for the list's check mark column, and an entry longer
// than the box runs into the list's edge. The column and the margins take about three lines'
// height. Again after the style changed: it may change the fonts.
inline void FitDropDownToEntries(QComboBox* chooser) {
  QAbstractItemView* list = chooser->view();
  list->ensurePolished();
  const QFontMetrics metrics = list->font().pointSizeF() > chooser->font().pointSizeF()
                                   ? list->fontMetrics()
                                   : chooser->fontMetrics();
  int widest = 0;
  for (int entry = 0; entry < chooser->count(); ++entry)
    widest = std::max(widest, metrics.horizontalAdvance(chooser->itemText(entry)));
  list->setMinimumWidth(widest + 3 * metrics.height() + 2 * list->frameWidth());
}

}  // namespace vellumine
