/*
 * Tests PictureBox, the widget that shows a Raster24. By default the picture is stretched corner
 * to corner, and on request it is centred at its own size. A colour can be left see-through, a
 * double click is signalled, and a shrunk view holds the mean of each covered area. Updating a
 * changed rectangle must match a full redraw. Checks grab the widget, or its parent where what
 * lies below must show, or read FittedImage, the view at the box's size.
 */
#include "platform/picture_box.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "tests/engine/engine_test_util.h"

namespace vellumine {
namespace {

// Raster24 stores three bytes per pixel with blue first, so the channels come in b, g, r order.
void SetPixel(Raster24& raster, int x, int y, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  std::uint8_t* p = raster.Row(y) + 3 * x;
  p[0] = b;
  p[1] = g;
  p[2] = r;
}

QColor At(QWidget& widget, int x, int y) {
  return widget.grab().toImage().pixelColor(x, y);
}

// A 2 x 1 picture: red on the left, blue on the right.
Raster24 RedBlue() {
  Raster24 picture(2, 1);
  // In b, g, r order, pixel 0 is red and pixel 1 is blue.
  SetPixel(picture, 0, 0, 0, 0, 255);
  SetPixel(picture, 1, 0, 255, 0, 0);
  return picture;
}

// Stretched from 2 x 1 to 100 x 40, each source pixel covers 50 columns and all 40 rows, so points
// just inside the corners show pure colour, not a blend.
TEST(PictureBoxTest, StretchesThePictureToFillTheBoxExactly) {
  PictureBox box;
  box.resize(100, 40);
  box.SetPicture(RedBlue());
  EXPECT_EQ(At(box, 1, 1), QColor(Qt::red));
  EXPECT_EQ(At(box, 1, 38), QColor(Qt::red));
  EXPECT_EQ(At(box, 98, 1), QColor(Qt::blue));
  EXPECT_EQ(At(box, 98, 38), QColor(Qt::blue));

  // The proportions are not kept: at 10 x 200 the left pixel still fills the left half over every
  // row, and the right pixel fills the right half.
  box.resize(10, 200);  // other proportions: still filled, corner to corner
  EXPECT_EQ(At(box, 0, 199), QColor(Qt::red));
  EXPECT_EQ(At(box, 9, 0), QColor(Qt::blue));
}

// A green widget for a picture box to lie on.
void MakeGreen(QWidget& parent, int size) {
  QPalette palette;
  palette.setColor(QPalette::Window, Qt::green);
  parent.setPalette(palette);
  parent.setAutoFillBackground(true);
  parent.resize(size, size);
}

TEST(PictureBoxTest, CentredPictureKeepsItsSize) {
  QWidget parent;
  MakeGreen(parent, 10);
  PictureBox box(&parent);
  box.setGeometry(0, 0, 10, 10);
  box.SetPlacement(PictureBox::Placement::Centre);
  box.SetPicture(RedBlue());
  // Centred at its own 2 x 1 size in a 10 x 10 box, the picture sits at x 4 and 5 on row 4: (10 -
  // 2) / 2 = 4 and (10 - 1) / 2 rounded down. Every other point shows the green parent.
  EXPECT_EQ(At(parent, 4, 4), QColor(Qt::red));
  EXPECT_EQ(At(parent, 5, 4), QColor(Qt::blue));
  EXPECT_EQ(At(parent, 0, 0), QColor(Qt::green));
  EXPECT_EQ(At(parent, 6, 4), QColor(Qt::green));
  EXPECT_EQ(At(parent, 4, 5), QColor(Qt::green));
}

TEST(PictureBoxTest, SeeThroughColourShowsWhatLiesBelow) {
  QWidget parent;
  MakeGreen(parent, 30);
  PictureBox box(&parent);
  box.setGeometry(0, 0, 30, 30);
  Raster24 ring(3, 3);  // white with a black centre
  SetPixel(ring, 1, 1, 0, 0, 0);
  box.SetPicture(ring);
  box.SetTransparentColor(PictureBox::Bgr{255, 255, 255});
  // Stretched to 30 x 30, each source pixel covers 10 x 10. So (2, 2) falls in a white corner, now
  // see-through to the green below, and (15, 15) falls in the black centre.
  EXPECT_EQ(At(parent, 2, 2), QColor(Qt::green));
  EXPECT_EQ(At(parent, 15, 15), QColor(Qt::black));

  // Clearing the see-through colour paints the white again.
  box.SetTransparentColor(std::nullopt);
  EXPECT_EQ(At(parent, 2, 2), QColor(Qt::white));
}

TEST(PictureBoxTest, EmptyBoxDrawsNothingAndDoubleClickIsSignalled) {
  PictureBox box;
  box.resize(20, 20);
  box.SetPicture(RedBlue());
  // Clearing leaves an empty picture, and the box still signals one double click while empty.
  box.ClearPicture();
  EXPECT_TRUE(box.Picture().Empty());
  QSignalSpy doubleClicks(&box, &PictureBox::doubleClicked);
  QTest::mouseDClick(&box, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(doubleClicks.count(), 1);
}

TEST(PictureBoxTest, ShrunkPictureShowsTheRoundedMeanOfEachArea) {
  // 4 x 2 into 2 x 1: each view pixel covers a 2 x 2 block.
  Raster24 picture(4, 2);
  // These are the blue bytes, with green 255 and red 0 throughout. qRgb below takes red, green,
  // blue.
  const std::uint8_t values[2][4] = {{0, 10, 200, 201}, {1, 2, 202, 202}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) SetPixel(picture, x, y, values[y][x], 255, 0);
  PictureBox box;
  box.resize(2, 1);
  // ShowPicture takes the raster's address and keeps it, so the raster must live as long as the
  // box shows it.
  box.ShowPicture(&picture);
  const QImage& fitted = box.FittedImage();
  ASSERT_EQ(fitted.size(), QSize(2, 1));
  EXPECT_EQ(fitted.pixel(0, 0), qRgb(0, 255, 3));    // (0 + 10 + 1 + 2) / 4 = 3.25
  EXPECT_EQ(fitted.pixel(1, 0), qRgb(0, 255, 201));  // 805 / 4 = 201.25
  EXPECT_EQ(&box.Picture(), &picture) << "shown without a copy";

  // Areas of many rows: sums that would overflow 16 bits.
  const Raster24 white(2, 600);
  // 2 x 600 into 1 x 1 sums 1200 bytes of 255 per channel to 306000, more than 16 bits hold, and
  // the mean must still come out as 255.
  box.resize(1, 1);
  box.ShowPicture(&white);
  EXPECT_EQ(box.FittedImage().pixel(0, 0), qRgb(255, 255, 255));
}

struct PartialCase {
  const char* name;
  QSize picture;
  QSize box;
  QRect changed;  // in picture coordinates
  friend void PrintTo(const PartialCase& c, std::ostream* out) { *out << c.name; }
};

class PartialUpdateTest : public ::testing::TestWithParam<PartialCase> {};

// Changing pixels and calling UpdateRect on that rectangle must give exactly the view that a new
// box builds from the changed picture.
TEST_P(PartialUpdateTest, EqualsAFullRedrawOfTheChangedPicture) {
  const PartialCase& c = GetParam();
  Raster24 picture = testing::RandomPicture(c.picture.width(), c.picture.height(), 1);
  PictureBox box;
  box.resize(c.box);
  box.ShowPicture(&picture);
  // Asked for once here, so that a view of the old pixels exists before they change.
  box.FittedImage();

  // Paint the changed rectangle with other pixels, then update only that rectangle.
  const Raster24 other = testing::RandomPicture(c.picture.width(), c.picture.height(), 2);
  // The rectangle may reach outside the picture; ShrunkPartlyOutside starts at x = -10 and runs
  // past the bottom. Pixels are copied only where it overlaps, while UpdateRect gets the rectangle
  // unclipped.
  const QRect inside = c.changed & QRect(QPoint(0, 0), c.picture);
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      for (int k = 0; k < 3; ++k) picture.Row(y)[3 * x + k] = other.Row(y)[3 * x + k];
  box.UpdateRect(c.changed);

  PictureBox fresh;
  fresh.resize(c.box);
  fresh.ShowPicture(&picture);
  EXPECT_EQ(box.FittedImage(), fresh.FittedImage());
  // The rectangle did change the view (the test would hold trivially otherwise).
  PictureBox before;
  // Seed 1 again rebuilds the original picture, so this view shows the picture before the change.
  const Raster24 original = testing::RandomPicture(c.picture.width(), c.picture.height(), 1);
  before.resize(c.box);
  before.ShowPicture(&original);
  EXPECT_NE(box.FittedImage(), before.FittedImage());
}

// Shrinking 97 x 61 into 23 x 17 gives ratios of about 4.2 and 3.6, so source areas straddle view
// pixels unevenly, and enlarging uses 13 x 9 into 50 x 41. The cases cover edges, a single pixel,
// the whole picture, a rectangle partly outside and a large area.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, PartialUpdateTest,
    ::testing::Values(
        PartialCase{"ShrunkInside", QSize(97, 61), QSize(23, 17), QRect(30, 20, 11, 7)},
        PartialCase{"ShrunkOnePixel", QSize(97, 61), QSize(23, 17), QRect(50, 33, 1, 1)},
        PartialCase{"ShrunkTopLeftEdges", QSize(97, 61), QSize(23, 17), QRect(0, 0, 9, 5)},
        PartialCase{"ShrunkBottomRightCorner", QSize(97, 61), QSize(23, 17), QRect(90, 55, 7, 6)},
        PartialCase{"ShrunkPartlyOutside", QSize(97, 61), QSize(23, 17), QRect(-10, 50, 40, 30)},
        PartialCase{"ShrunkWholePicture", QSize(97, 61), QSize(23, 17), QRect(0, 0, 97, 61)},
        PartialCase{"EnlargedInside", QSize(13, 9), QSize(50, 41), QRect(4, 3, 3, 2)},
        PartialCase{"EnlargedRightEdge", QSize(13, 9), QSize(50, 41), QRect(12, 0, 1, 9)},
        PartialCase{"LargeShrunkOverThreads", QSize(3000, 2000), QSize(301, 199),
                    QRect(1000, 500, 1200, 1500)}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace vellumine
