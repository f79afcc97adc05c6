// The live sketch: its worker alone, and "Live" in the main window following the controls.
#include "document/live_sketch.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "tests/app/main_window_test_util.h"
#include "tests/engine/engine_test_util.h"

namespace vellumine {
namespace {

using widget_test::FixturePath;

// Reads the whole file as bytes, so the settings text can be compared exactly, line ends included.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The Pencil's settings on the Automatic tab as the controls would give them; line defaults to 1.
SketchSettings Pencil(int precision, int line = 1) {
  return SettingsFromControls(precision, line, DrawingTool::Pencil, SketchMode::Automatic);
}

// The sketches a LiveSketch hands over, as they come.
struct Handed {
  // The mutex guards the list between LiveSketch's callback and the test thread; changed wakes
  // WaitFor at each addition.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::pair<std::uint64_t, Raster24>> sketches;

  void Add(std::uint64_t request, Raster24 sketch) {
    const std::lock_guard lock(mutex);
    sketches.emplace_back(request, std::move(sketch));
    changed.notify_all();
  }
  void WaitFor(std::uint64_t request) {
    std::unique_lock lock(mutex);
    // Returns once the newest sketch handed over is the one of `request`; an earlier request's
    // sketch does not end the wait.
    changed.wait(lock, [&] { return !sketches.empty() && sketches.back().first == request; });
  }
};

TEST(LiveSketch, OvertakenRequestsGiveWayAndTheLastSketchIsTheConvert) {
  const Raster24 photo = testing::RandomPicture(900, 700, 3);
  const auto texture =
      std::make_shared<const Raster24>(testing::Filled(40, 30, testing::Grey(230)));
  Handed handed;
  LiveSketch live(
      [&](std::uint64_t request, Raster24 sketch) { handed.Add(request, std::move(sketch)); });
  // Thirty-one requests, precision 100 to 190 in steps of 3, sent back to back; last keeps the
  // number of the one for 190.
  std::uint64_t last = 0;
  for (int precision = 100; precision <= 190; precision += 3)
    last = live.Request(photo, Pencil(precision), texture, TextureLayout::Stretch);
  handed.WaitFor(last);
  // The lock is held to the end so the list cannot change while it is checked.
  const std::lock_guard lock(handed.mutex);
  // Requests are numbered in order, sketches come in order, and some were overtaken.
  for (std::size_t i = 1; i < handed.sketches.size(); ++i)
    EXPECT_LT(handed.sketches[i - 1].first, handed.sketches[i].first);
  // Fewer than 31 sketches means at least one request was overtaken and never handed over.
  EXPECT_LT(handed.sketches.size(), 31u);
  EXPECT_TRUE(handed.sketches.back().second ==
              ConvertReference(photo, Pencil(190), {texture.get(), TextureLayout::Stretch}));
}

// Sixty requests then Stop: nothing pending may be handed over after it, and the worker must still
// serve a later request.
TEST(LiveSketch, NothingIsHandedOverAfterStop) {
  const Raster24 photo = testing::RandomPicture(600, 500, 5);
  Handed handed;
  LiveSketch live(
      [&](std::uint64_t request, Raster24 sketch) { handed.Add(request, std::move(sketch)); });
  for (int precision = 120; precision < 180; ++precision)
    live.Request(photo, Pencil(precision), {}, TextureLayout::Tile);
  live.Stop();
  // The count is taken under the lock after Stop returned; any later growth must come from the
  // next request alone.
  const std::size_t count = [&] {
    const std::lock_guard lock(handed.mutex);
    return handed.sketches.size();
  }();
  // A request after the stop is drawn and handed over, alone.
  const std::uint64_t next = live.Request(photo, Pencil(150), {}, TextureLayout::Tile);
  handed.WaitFor(next);
  const std::lock_guard lock(handed.mutex);
  // Exactly one more sketch: none of the sixty stopped requests slipped in after the count.
  EXPECT_EQ(handed.sketches.size(), count + 1);
  EXPECT_TRUE(handed.sketches.back().second == ConvertReference(photo, Pencil(150), {}));
}

class LiveWindowTest : public widget_test::MainWindowTest {
 protected:
  // Starts on the given photograph with the usual settings path; any error box stops the test
  // there.
  void StartOn(const std::string& photo) {
    Start(SettingsPath(), photo);
    ASSERT_TRUE(boxes.errors.empty());
  }
  QCheckBox* Live() { return Find<QCheckBox>("LiveCheckBox"); }
  // Waits until the sketch view shows `expected` (the worker draws it meanwhile).
  bool Shows(const Raster24& expected) {
    // Polls the view for up to ten seconds, since live sketches arrive from the worker.
    return QTest::qWaitFor([&] { return window->SketchPicture() == expected; }, 10000);
  }
};

TEST_F(LiveWindowTest, TickedTheSketchFollowsEveryChoiceAndOneUndoGoesBack) {
  StartOn(FixturePath("chelsea.jpg"));
  const Raster24& photo = window->SourcePicture();
  EXPECT_EQ(Live()->text(), "Live");
  EXPECT_FALSE(Live()->isChecked());
  auto* precision = Find<QSlider>("TrackBar1");
  precision->setValue(150);
  // A short wait for a sketch that must not come while Live is unticked.
  QTest::qWait(50);
  EXPECT_TRUE(window->SketchPicture().Empty()) << "not ticked: nothing is drawn";

  Live()->click();
  // Thirty-five slider steps while ticked; only the last, 185, must end up shown.
  for (int value = 151; value <= 185; ++value) precision->setValue(value);
  EXPECT_TRUE(Shows(ConvertReference(photo, Pencil(185), {})));
  Find<QSlider>("TrackBar3")->setValue(3);
  EXPECT_TRUE(Shows(ConvertReference(photo, Pencil(185, 3), {})));
  Find<QRadioButton>("RadioButton1")->setChecked(true);
  const SketchSettings pen = SettingsFromControls(185, 3, DrawingTool::Pen, SketchMode::Automatic);
  EXPECT_TRUE(Shows(ConvertReference(photo, pen, {})));
  // At least one live sketch was shown for each of the three controls moved.
  EXPECT_GE(window->LiveSketchesShown(), 3);

  // The run of live sketches is one step: one undo gives back the empty view before it.
  window->UndoClick();
  EXPECT_TRUE(window->SketchPicture().Empty());
  window->RedoClick();
  EXPECT_TRUE(window->SketchPicture() == ConvertReference(photo, pen, {}));

  // On the Freehand tab nothing is redrawn.
  Find<QTabWidget>("PageControl1")->setCurrentIndex(1);
  Find<QSlider>("TrackBar3")->setValue(1);
  // The wait gives a wrongly started live sketch time to appear; the view must still hold the Pen
  // sketch.
  QTest::qWait(50);
  EXPECT_TRUE(window->SketchPicture() == ConvertReference(photo, pen, {}));
  EXPECT_TRUE(boxes.errors.empty());
}

TEST_F(LiveWindowTest, TheTickIsRememberedInOurSectionOfTheSettings) {
  StartOn(FixturePath("chelsea.jpg"));
  Live()->click();
  window->close();
  // Live goes to a [Vellumine] section of its own, after the [Form] style written at every close.
  EXPECT_EQ(FileText(SettingsPath()), "[Form]\nUIStyle=0\n[Vellumine]\nLive=1\n");
  // The window is destroyed before the next Start, which reads the file written at close.
  window.reset();
  StartOn(FixturePath("chelsea.jpg"));
  EXPECT_TRUE(Live()->isChecked());
  Live()->click();
  window->close();
  EXPECT_EQ(FileText(SettingsPath()), "[Form]\nUIStyle=0\n[Vellumine]\nLive=0\n");
}

TEST_F(LiveWindowTest, AnOpenOrConvertOvertakesTheLiveSketch) {
  StartOn(FixturePath("chelsea.jpg"));
  Live()->click();
  // A live request for precision 120 is pending when the Open below replaces the photograph.
  Find<QSlider>("TrackBar1")->setValue(120);
  window->OpenPicture(FixturePath("coffee.bmp"));
  QTest::qWait(100);
  EXPECT_TRUE(window->SketchPicture().Empty()) << "the sketch of the old photograph is not shown";
  Find<QSlider>("TrackBar1")->setValue(110);
  Click("Button3");
  const Raster24 converted = ConvertReference(window->SourcePicture(), Pencil(110), {});
  // After Convert the sketch of precision 110 on the new photograph must stay, not be replaced by
  // a late live sketch of 120.
  QTest::qWait(100);
  EXPECT_TRUE(window->SketchPicture() == converted);
}

}  // namespace
}  // namespace vellumine
