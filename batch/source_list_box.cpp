#include "batch/source_list_box.h"

#include <QFontDatabase>
#include <QHelpEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>

namespace vellumine {
namespace {

// The list's font where it is installed (by either of its names), else the default.
constexpr const char* kListFonts[] = {"SimSun", "\xe5\xae\x8b\xe4\xbd\x93"};

class FixedHeightDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), SourceListBox::kEntryHeight};
  }
};

}  // namespace

SourceListBox::SourceListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setUniformItemSizes(true);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setItemDelegate(new FixedHeightDelegate(this));
  const QStringList installed = QFontDatabase::families();
  for (const char* family : kListFonts) {
    if (installed.contains(QString::fromUtf8(family))) {
      setFont(QFont(QString::fromUtf8(family)));
      break;
    }
  }
}

void SourceListBox::SetHorizontalExtent(int extent) {
  extent_ = extent;
  updateGeometries();
}

bool SourceListBox::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QListWidget::viewportEvent(event);
  // Every entry's tool tip is its whole path: most paths are wider than the list.
  const auto* help = static_cast<QHelpEvent*>(event);
  const QModelIndex index = indexAt(help->pos());
  if (index.isValid())
    QToolTip::showText(help->globalPos(), index.data().toString(), viewport(), visualRect(index));
  else
    QToolTip::hideText();
  return true;
}

void SourceListBox::updateGeometries() {
  // The extent alone decides the scroll bar: left to the base class, which measures the entries
  // itself, the two disagreed (an extent kept after deletions, a narrow first entry) and hid and
  // showed the bar in turn without end. A shown bar only narrows the viewport's height, so this
  // settles.
  const Qt::ScrollBarPolicy policy =
      extent_ > viewport()->width() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
  if (horizontalScrollBarPolicy() != policy) setHorizontalScrollBarPolicy(policy);
  QListWidget::updateGeometries();
  QScrollBar* bar = horizontalScrollBar();
  bar->setPageStep(viewport()->width());
  bar->setRange(0, std::max(0, extent_ - viewport()->width()));
}

}  // namespace vellumine
