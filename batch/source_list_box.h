#pragma once

#include <QListWidget>

namespace vellumine {

// The batch window's source list box: entries of a fixed height, several selectable, whose
// horizontal scroll range is the extent the window sets (the contents' own width is not
// measured). An entry's tool tip is its whole text.
class SourceListBox : public QListWidget {
  Q_OBJECT

 public:
  static constexpr int kEntryHeight = 13;

  explicit SourceListBox(QWidget* parent);
  int HorizontalExtent() const { return extent_; }
  void SetHorizontalExtent(int extent);

 protected:
  void updateGeometries() override;
  bool viewportEvent(QEvent* event) override;

 private:
  int extent_ = 0;
};

}  // namespace vellumine
