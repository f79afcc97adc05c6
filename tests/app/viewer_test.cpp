#include <gtest/gtest.h>

#include <QComboBox>
#include <QScreen>
#include <QTimer>

#include "app/frmView.h"
#include "document/fit_picture_views.h"
#include "formats/bmp.h"
#include "platform/picture_box.h"
#include "platform/raster_image.h"
#include "tests/app/main_window_test_util.h"

namespace vellumine {
namespace {

using widget_test::FixturePath;
using widget_test::MainWindowTest;

struct ViewerCase {
  const char* name;
  int width, height;  // the photograph
  QSize window;       // the viewer's window
  QRect picture;      // the picture box inside its picture area
  friend void PrintTo(const ViewerCase& c, std::ostream* out) { *out << c.name; }
};

class ViewerTest : public MainWindowTest, public ::testing::WithParamInterface<ViewerCase> {
 protected:
  // Double-clicks a view and runs `look` on the viewer it opens, then closes the viewer.
  template <typename Look>
  bool DoubleClickAndLook(const char* view, Look look) {
    bool opened = false;
    QTimer::singleShot(0, [&] {
      auto* viewer = window->findChild<TViewForm*>();
      if (viewer == nullptr) return;
      opened = true;
      EXPECT_TRUE(QTest::qWaitForWindowActive(viewer));
      look(*viewer);
      viewer->reject();
    });
    QTest::mouseDClick(Find<PictureBox>(view), Qt::LeftButton, {}, QPoint(3, 3));
    QApplication::processEvents();
    EXPECT_EQ(window->findChild<TViewForm*>(), nullptr) << "the viewer is freed when closed";
    return opened;
  }
};

TEST_P(ViewerTest, OpensAtTheTopLeftSizedToThePicture) {
  const ViewerCase& c = GetParam();
  Raster24 photo(c.width, c.height);
  WriteBmp(File("photo.bmp"), photo);
  Start();
  OpenThroughDialog(File("photo.bmp"));
  Find<QComboBox>("suiComboBox2")->setCurrentIndex(3);

  const bool opened = DoubleClickAndLook("Image1", [&](TViewForm& viewer) {
    EXPECT_EQ(viewer.windowTitle(), "Real  scale");
    EXPECT_TRUE(viewer.isModal());
    EXPECT_EQ(viewer.size(), c.window);
    EXPECT_EQ(viewer.pos(), QPoint(0, 0));
    EXPECT_EQ(viewer.minimumSize(), QSize(130, 32));
    EXPECT_EQ(viewer.CurrentStyle(), UiStyle::Protein) << "the main window's style";
    const auto* box = viewer.findChild<PictureBox*>("Image1");
    EXPECT_EQ(box->geometry(), c.picture);
    EXPECT_EQ(box->Picture().Width(), c.width);

    // Resized by the user: the picture is fitted into the whole area.
    viewer.resize(c.window.width() + 100, c.window.height());
    const QWidget* area = box->parentWidget();
    const auto fitted = FitPictureBox(c.width, c.height, area->width(), area->height());
    EXPECT_EQ(box->geometry(), QRectOf(*fitted));
  });
  EXPECT_TRUE(opened);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, ViewerTest,
    ::testing::Values(ViewerCase{"RealScale", 451, 300, QSize(461, 330), QRect(0, 0, 451, 300)},
                      // 50 + 10 is below the minimum width of 130; the picture is fitted
                      // by height, 10 / 0.2f = 49.99... wide
                      ViewerCase{"MinimumWidthWins", 50, 10, QSize(130, 40), QRect(35, 0, 49, 10)}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(MainWindowTest, SketchViewerOpensOnlyForASketch) {
  AddSamplePicture();
  Start();
  QTest::mouseDClick(Find<PictureBox>("Image2"), Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_FALSE(window->IsPenDown());
  EXPECT_EQ(window->findChild<TViewForm*>(), nullptr) << "nothing opens for an empty view";

  Click("Button3");
  bool opened = false;
  QTimer::singleShot(0, [&] {
    auto* viewer = window->findChild<TViewForm*>();
    ASSERT_NE(viewer, nullptr);
    opened = true;
    EXPECT_TRUE(QTest::qWaitForWindowActive(viewer));
    EXPECT_EQ(viewer->size(), QSize(452 + 10, 301 + 30));
    EXPECT_EQ(viewer->CurrentStyle(), UiStyle::MacOS);
    // The document's sketch itself, not a copy.
    EXPECT_EQ(&viewer->findChild<PictureBox*>("Image1")->Picture(), &window->SketchPicture());
    viewer->reject();
  });
  QTest::mouseDClick(Find<PictureBox>("Image2"), Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_TRUE(opened);
  EXPECT_FALSE(window->IsPenDown());
}

// A batch or frames window (on top of the others) shown over the picture's corner would cover the
// modal viewer.
TEST_F(MainWindowTest, ViewerStaysOnTopWhileAWindowThatStaysOnTopIsShown) {
  AddSamplePicture();
  Start();
  QWidget onTop(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
  for (const bool shown : {true, false}) {
    onTop.setVisible(shown);
    std::optional<bool> staysOnTop;
    QTimer::singleShot(0, [&] {
      auto* viewer = window->findChild<TViewForm*>();
      ASSERT_NE(viewer, nullptr);
      staysOnTop = viewer->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
      viewer->reject();
    });
    QTest::mouseDClick(Find<PictureBox>("Image1"), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(staysOnTop, shown);
  }
}

// The viewer is fitted and put at the corner when it becomes the program's active window, not
// when the program as a whole gets the focus back: the size and place the user gave it stay.
TEST(ViewFormTest, ReactivatedProgramKeepsTheViewersSizeAndPlace) {
  const Raster24 picture(200, 100);
  TViewForm viewer(nullptr, picture, UiStyle::MacOS);
  viewer.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
  const QPoint corner = viewer.screen()->geometry().topLeft();
  ASSERT_EQ(viewer.size(), QSize(210, 130));
  ASSERT_EQ(viewer.pos(), corner);

  const QRect users(corner + QPoint(40, 30), QSize(320, 240));
  viewer.setGeometry(users);
  for (int round = 0; round < 2; ++round) {
    QApplication::setActiveWindow(nullptr);  // another program takes the focus
    QApplication::setActiveWindow(&viewer);  // and gives it back
    EXPECT_EQ(viewer.geometry(), users) << "round " << round;
  }

  // From another window of the program, the viewer becomes its active window again.
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  QApplication::setActiveWindow(&viewer);
  EXPECT_EQ(viewer.size(), QSize(210, 130));
  EXPECT_EQ(viewer.pos(), corner);

  // Shown again after the program lost the focus while it was hidden: fitted as at every show.
  viewer.setGeometry(users);
  viewer.hide();
  QApplication::setActiveWindow(nullptr);
  viewer.show();
  QApplication::setActiveWindow(&viewer);
  EXPECT_EQ(viewer.size(), QSize(210, 130));
}

TEST(ViewFormTest, TakesTheGivenStyleAndReportsItsEnd) {
  const Raster24 picture(20, 10);
  bool closed = false;
  {
    TViewForm viewer(nullptr, picture, UiStyle::Protein, [&] { closed = true; });
    viewer.show();
    EXPECT_EQ(viewer.CurrentStyle(), UiStyle::Protein);
    EXPECT_FALSE(closed);
  }
  EXPECT_TRUE(closed) << "the stroke of the main window ends with the viewer";
}

}  // namespace
}  // namespace vellumine
