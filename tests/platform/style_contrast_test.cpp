// Every style must paint readable text and visible marks. These tests render controls offscreen
// with each style and measure the contrast of what was painted (WCAG relative luminance), not
// of the colours the style sheet names.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QSlider>
#include <QStyleOptionButton>
#include <QTest>
#include <QVBoxLayout>

#include "platform/theme_manager.h"
#include "tests/platform/contrast.h"

namespace vellumine {
namespace {

using namespace contrast;

// What `widget` shows on screen, with the window's background behind it.
QImage Grab(QWidget* widget) {
  // Grabbed from the window at the widget's position, so whatever the window paints behind the
  // widget is part of the image; RGB32 gives plain QRgb values to pixel().
  QWidget* window = widget->window();
  const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
  return window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}

// Maps widget coordinates onto the grabbed image, which can be larger by the device pixel ratio.
// With a 480-pixel image of a 240-pixel widget the scale is 2, so (10, 5, 20, 8) becomes (20, 10,
// 40, 16); fractions are truncated.
QRect Scaled(const QRect& rect, const QImage& image, const QWidget* widget) {
  const double scale = double(image.width()) / widget->width();
  return QRect(int(rect.x() * scale), int(rect.y() * scale), int(rect.width() * scale),
               int(rect.height() * scale));
}

// A styled window holding the controls under test.
struct StyledWindow {
  QWidget window;
  // Owned by the window as its parent; every widget added through Add is handed to the window by
  // the layout.
  QVBoxLayout* layout = new QVBoxLayout(&window);
  ThemeManager manager;
  // The window is declared first, so it already exists when the manager is built with it and still
  // exists when the manager is destroyed.
  explicit StyledWindow(UiStyle style) : manager(&window, style) { window.resize(240, 200); }
  template <typename W>
  W* Add(W* widget) {
    layout->addWidget(widget);
    return widget;
  }
  void Show() {
    window.show();
    // Content can only be grabbed after the window has actually been shown on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
};

class StyleContrastTest : public ::testing::TestWithParam<int> {
 protected:
  // Dereferenced directly; the suite's Range(0, kUiStyleCount) keeps every index valid.
  UiStyle Style() const { return *UiStyleFromIndex(GetParam()); }
};

// The contrast of each row of an item view: the first row plain, the second current and selected.
void ExpectReadableRows(QAbstractItemView* view, const char* what) {
  // Row 1 is made current, and processEvents lets the view repaint before it is grabbed.
  view->setCurrentIndex(view->model()->index(1, 0));
  QApplication::processEvents();
  // The viewport is grabbed because visualRect gives item rectangles in viewport coordinates.
  const QImage image = Grab(view->viewport());
  for (int row : {0, 1}) {
    const QRect rect = Scaled(view->visualRect(view->model()->index(row, 0)), image, view);
    // Each value is also recorded as a test property, so the measured ratios show in the test
    // report even when they pass.
    const double contrast = TextContrast(image, rect);
    ::testing::Test::RecordProperty(std::string(what) + (row == 0 ? " plain" : " selected"),
                                    std::to_string(contrast));
    EXPECT_GE(contrast, kTextContrast)
        << what << (row == 0 ? " plain" : " selected") << " item: " << contrast << ":1";
  }
}

TEST_P(StyleContrastTest, DropDownListItemsAreReadable) {
  StyledWindow styled(Style());
  auto* combo = styled.Add(new QComboBox);
  combo->addItems({"NULL", "Custom", "brick", "grass"});
  styled.Show();
  // The list of a combo box is a separate popup window, which must be exposed before its view is
  // grabbed.
  combo->showPopup();
  QAbstractItemView* view = combo->view();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
  ExpectReadableRows(view, "drop-down list");
  combo->hidePopup();
}

TEST_P(StyleContrastTest, ListAndMenuItemsAreReadable) {
  StyledWindow styled(Style());
  auto* list = styled.Add(new QListWidget);
  list->addItems({"/home/ann/photos", "/home/ann/holiday"});
  styled.Show();
  ExpectReadableRows(list, "list");

  QMenu menu(&styled.window);
  menu.addAction("Open");
  QAction* chosen = menu.addAction("Save");
  menu.popup(styled.window.mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
  // Making "Save" active highlights it, so one menu item is measured plain and one highlighted.
  menu.setActiveAction(chosen);
  const QImage image = Grab(&menu);
  for (QAction* action : menu.actions()) {
    // actionGeometry is in menu coordinates, matching the grab of the menu itself.
    const double contrast = TextContrast(image, Scaled(menu.actionGeometry(action), image, &menu));
    ::testing::Test::RecordProperty("menu " + action->text().toStdString(),
                                    std::to_string(contrast));
    EXPECT_GE(contrast, kTextContrast)
        << "menu item " << action->text().toStdString() << ": " << contrast << ":1";
  }
}

TEST_P(StyleContrastTest, RadioButtonsShowTheirCircleAndDisabledText) {
  StyledWindow styled(Style());
  auto* enabled = styled.Add(new QRadioButton("Pencil"));
  auto* disabled = styled.Add(new QRadioButton("Eraser"));
  disabled->setEnabled(false);
  styled.Show();
  for (QRadioButton* radio : {enabled, disabled}) {
    const QImage image = Grab(radio);
    QStyleOptionButton option;
    option.initFrom(radio);
    option.text = radio->text();
    // The style's own layout of the button gives the circle's and the caption's rectangles, built
    // from an option taken from the radio itself.
    const QRect indicator =
        Scaled(radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio),
               image, radio);
    const QRect text =
        Scaled(radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio),
               image, radio);
    // The background is sampled at the right end of the row, halfway down the grab.
    const QRgb background = image.pixel(image.width() - 1, image.height() / 2);
    const std::string name = radio->isEnabled() ? "enabled" : "disabled";
    const double ring = StrongestContrast(image, indicator, background);
    // The caption rectangle is clipped to the image, since it can reach past the grabbed area.
    const double label = StrongestContrast(image, text.intersected(image.rect()), background);
    RecordProperty(name + " circle", std::to_string(ring));
    RecordProperty(name + " caption", std::to_string(label));
    // The circle needs only mark contrast; the caption, disabled one included, needs text
    // contrast.
    EXPECT_GE(ring, kMarkContrast) << name << " unticked circle: " << ring << ":1";
    EXPECT_GE(label, kTextContrast) << name << " caption: " << label << ":1";
  }
}

TEST_P(StyleContrastTest, FocusedSliderShowsItsFocus) {
  StyledWindow styled(Style());
  // A second control that can hold focus, so the slider can be grabbed both without focus and with
  // it.
  auto* other = styled.Add(new QRadioButton("Pen"));
  auto* slider = styled.Add(new QSlider(Qt::Horizontal));
  slider->setRange(0, 200);
  slider->setValue(170);
  styled.Show();
  other->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  const QImage unfocused = Grab(slider);
  slider->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  ASSERT_TRUE(slider->hasFocus());
  const QImage focused = Grab(slider);
  ASSERT_EQ(focused.size(), unfocused.size());
  // The focus shows as pixels that changed, and changed visibly.
  int changed = 0;
  // Identical colours have a ratio of 1, the lowest possible, so this is the right start for a
  // maximum.
  double strongest = 1.0;
  for (int y = 0; y < focused.height(); ++y)
    for (int x = 0; x < focused.width(); ++x) {
      const double contrast = Contrast(focused.pixel(x, y), unfocused.pixel(x, y));
      // Only pixels that changed by at least mark contrast count toward the 20 required.
      if (contrast >= kMarkContrast) ++changed;
      strongest = std::max(strongest, contrast);
    }
  RecordProperty("focus change", std::to_string(strongest));
  RecordProperty("focus pixels", changed);
  EXPECT_GE(changed, 20) << "strongest change on focus: " << strongest << ":1";
}

// One instance per style index, each named after its style.
INSTANTIATE_TEST_SUITE_P(Styles, StyleContrastTest, ::testing::Range(0, kUiStyleCount),
                         [](const auto& row) { return std::string(kUiStyleNames[row.param]); });

}  // namespace
}  // namespace vellumine
