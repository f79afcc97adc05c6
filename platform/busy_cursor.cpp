/*
 * Sets the wait cursor on construction and restores the previous cursor on destruction.
 */
#include "platform/busy_cursor.h"

#include <QApplication>

namespace vellumine {

BusyCursor::BusyCursor() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor() {
  QApplication::restoreOverrideCursor();
}

}  // namespace vellumine
