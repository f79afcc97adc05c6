// Freehand drawing in the real main window, driven by mouse events on the sketch view.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <vector>

#include "document/freehand_step.h"
#include "document/picture_document.h"
#include "engine/sketch_region.h"
#include "freehand/frame_store.h"
#include "platform/picture_box.h"
#include "tests/app/main_window_test_util.h"

namespace vellumine {
namespace {

using widget_test::FixturePath;

class FreehandWindowTest : public widget_test::MainWindowTest {
 protected:
  // The main window on a photograph; the sketch changes it has recorded so far are dropped.
  TOldForm& StartDrawing(std::string photo = FixturePath("chelsea.jpg")) {
    window = std::make_unique<TOldForm>(
        MainWindowSetup{Folder(), SettingsPath(), &dialogs, std::move(photo)});
    window->show();
    window->Document().TakeSketchChanges();
    return *window;
  }
  // Starts the sketch with a step far from where a test draws, so that later steps each record
  // their own brush square rather than a whole new sheet.
  void StartSketch() {
    Press(QPoint(30, 30));
    Release(QPoint(30, 30));
    steps.clear();
  }
  void ChooseTab(int index) { Find<QTabWidget>("PageControl1")->setCurrentIndex(index); }
  PictureBox* View() { return Find<PictureBox>("Image2"); }
  PictureBox* Outline() { return Find<PictureBox>("Image3"); }

  void Send(QEvent::Type type, QPoint at, Qt::MouseButtons buttons,
            Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), View()->mapToGlobal(QPointF(at)), button, buttons,
                      modifiers);
    QApplication::sendEvent(View(), &event);
    if (recordSteps) RecordStep();
  }
  // Each event draws at most one step: what it changed is that step's square.
  void RecordStep() {
    const PixelRect changed = window->Document().TakeSketchChanges();
    if (!changed.Empty()) steps.push_back(changed);
  }
  void Press(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Send(QEvent::MouseButtonPress, at, Qt::LeftButton, modifiers);
  }
  void MoveHeld(QPoint at) { Send(QEvent::MouseMove, at, Qt::LeftButton); }
  void Release(QPoint at) { Send(QEvent::MouseButtonRelease, at, Qt::NoButton); }
  // The sketch pixels that steps at view points (x, y) with a brush of `brushSize` change.
  std::vector<PixelRect> StepsAt(std::vector<int> xs, int y, int brushSize) {
    const Raster24& sketch = window->SketchPicture();
    const float f = ViewToPictureFactor(window->SourcePicture().Height(), View()->height());
    std::vector<PixelRect> squares;
    for (int x : xs) {
      const PixelRect b = BrushSquareAt(x, y, brushSize, f);
      squares.push_back(PixelRect{b.left, b.top, b.right - 1, b.bottom - 1}.ClippedTo(
          sketch.Width(), sketch.Height()));
    }
    return squares;
  }

  // The changes recorded by each drawing event, in order; off where a test reads the window's
  // own account of them.
  std::vector<PixelRect> steps;
  bool recordSteps = true;
};

TEST_F(FreehandWindowTest, MouseHandlersAreAttachedOnlyOnTheFreehandTab) {
  StartDrawing();
  const QPoint centre(View()->width() / 2, View()->height() / 2);
  Press(centre);
  Release(centre);
  EXPECT_TRUE(steps.empty()) << "Automatic: the sketch view ignores presses";
  EXPECT_TRUE(window->SketchPicture().Empty());

  ChooseTab(1);
  EXPECT_TRUE(View()->hasMouseTracking());
  Press(centre);
  EXPECT_TRUE(window->IsPenDown());
  EXPECT_EQ(steps.size(), 1u) << "a press draws at once";
  Release(centre);
  EXPECT_FALSE(window->IsPenDown());
  EXPECT_FALSE(window->SketchPicture().Empty());

  Send(QEvent::MouseMove, centre, Qt::NoButton);
  EXPECT_TRUE(Outline()->isVisible());
  ChooseTab(0);
  EXPECT_FALSE(Outline()->isVisible());
  EXPECT_FALSE(View()->hasMouseTracking());
  Press(centre, Qt::ControlModifier);
  Release(centre);
  EXPECT_EQ(steps.size(), 1u) << "detached again";
  ChooseTab(1);
  ChooseTab(1);
  Press(centre);
  EXPECT_EQ(steps.size(), 2u) << "attached once, however often the tab is chosen";
  EXPECT_TRUE(boxes.errors.empty());
}

TEST_F(FreehandWindowTest, HeldMovesDrawEveryKthCtrlAndBrushEveryMove) {
  StartDrawing();
  ChooseTab(1);
  StartSketch();
  // Brush 32: K = 5, so the press and moves 5 and 10 draw.
  Press(QPoint(100, 80));
  for (int i = 1; i <= 12; ++i) MoveHeld(QPoint(100 + i, 80));
  Release(QPoint(112, 80));
  EXPECT_EQ(steps, StepsAt({100, 105, 110}, 80, 32));

  // Ctrl draws at every move, without a button, and still counts the moves.
  steps.clear();
  for (int i = 1; i <= 3; ++i)
    Send(QEvent::MouseMove, QPoint(120 + i, 80), Qt::NoButton, Qt::ControlModifier);
  EXPECT_EQ(steps, StepsAt({121, 122, 123}, 80, 32));
  Send(QEvent::MouseMove, QPoint(130, 80), Qt::NoButton);
  EXPECT_EQ(steps.size(), 3u) << "no button, no Ctrl: nothing";

  // Brush sizes 1 to 3 (K = 1), and the Brush tool at 32: every held move draws.
  for (const auto& [size, radio] : {std::pair{3, "RadioButton4"}, std::pair{32, "RadioButton3"}}) {
    Find<QSlider>("TrackBar2")->setValue(size);
    Find<QRadioButton>(radio)->setChecked(true);
    steps.clear();
    Press(QPoint(100, 80));
    for (int i = 1; i <= 6; ++i) MoveHeld(QPoint(100 + i, 80));
    Release(QPoint(106, 80));
    EXPECT_EQ(steps.size(), 7u) << size << " " << radio;
  }

  // The precision read at each step: a change during a stroke counts from the next step. The
  // sketch is compared with the freehand step run here at thresholds 30 and then 50.
  Find<QSlider>("TrackBar2")->setValue(3);  // K = 1: every held move draws
  Find<QRadioButton>("RadioButton1")->setChecked(true);
  const Raster24 before = window->SketchPicture();
  const auto drawnAt = [&](int secondThreshold) {
    PictureDocument reference;
    reference.TakeConversionResult(window->SourcePicture(), before, {});
    for (const auto& [x, threshold] : {std::pair{150, 30}, std::pair{151, secondThreshold}}) {
      const SketchSettings settings{threshold, 1, 1, DrawingTool::Pen, SketchMode::Freehand};
      FreehandStep(reference, {x, 80, View()->width(), View()->height(), 3, settings});
    }
    return reference.Sketch();
  };
  steps.clear();
  Press(QPoint(150, 80));
  Find<QSlider>("TrackBar1")->setValue(150);
  MoveHeld(QPoint(151, 80));
  Release(QPoint(151, 80));
  ASSERT_EQ(steps.size(), 2u);
  ASSERT_FALSE(drawnAt(50) == drawnAt(30)) << "the two thresholds must draw differently here";
  EXPECT_TRUE(window->SketchPicture() == drawnAt(50));
}

TEST_F(FreehandWindowTest, OutlineIsCentredOnThePointerAndShownOnlyInsideTheView) {
  StartDrawing();
  ChooseTab(1);
  const QRect view = View()->geometry();
  Send(QEvent::MouseMove, QPoint(50, 40), Qt::NoButton);
  EXPECT_TRUE(Outline()->isVisible());
  EXPECT_EQ(Outline()->geometry(), QRect(view.x() + 50 - 32, view.y() + 40 - 32, 64, 64));
  EXPECT_EQ(Outline()->Picture().Width(), 64);
  const int w = view.width(), h = view.height();
  const struct {
    int x, y;
    bool shown;
  } cases[] = {{3, 40, false}, {4, 40, true}, {w - 5, 40, true}, {w - 4, 40, false},
               {50, 3, false}, {50, 4, true}, {50, h - 5, true}, {50, h - 4, false}};
  for (const auto& c : cases) {
    Send(QEvent::MouseMove, QPoint(c.x, c.y), Qt::NoButton);
    EXPECT_EQ(Outline()->isVisible(), c.shown) << c.x << "," << c.y;
  }
  // A new brush size hides the outline until the next move, at its new size.
  Send(QEvent::MouseMove, QPoint(50, 40), Qt::NoButton);
  Find<QSlider>("TrackBar2")->setValue(10);
  EXPECT_FALSE(Outline()->isVisible());
  EXPECT_EQ(Outline()->size(), QSize(20, 20));
  Send(QEvent::MouseMove, QPoint(50, 40), Qt::NoButton);
  EXPECT_EQ(Outline()->geometry(), QRect(view.x() + 40, view.y() + 30, 20, 20));
  EXPECT_TRUE(steps.empty()) << "moves without a button draw nothing";
}

TEST_F(FreehandWindowTest, NumberTypedInTheBrushBoxSetsTheBrushAndAnythingElseIsPutBack) {
  StartDrawing();
  ChooseTab(1);
  StartSketch();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  auto* box = Find<QLineEdit>("Edit3");
  auto* slider = Find<QSlider>("TrackBar2");
  const auto type = [box](const char* text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QString::fromLatin1(text));
  };
  const auto leave = [slider] { slider->setFocus(); };

  type("5");
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(slider->value(), 5);
  EXPECT_EQ(Outline()->size(), QSize(10, 10));
  Press(QPoint(100, 80));
  Release(QPoint(100, 80));
  EXPECT_EQ(steps, StepsAt({100}, 80, 5)) << "the stroke draws with the typed brush";

  type("62");
  leave();
  EXPECT_EQ(slider->value(), 62) << "leaving the box sets it too";
  EXPECT_EQ(box->text(), "62");

  for (const char* refused : {"63", "0", "abc", "", "-4"}) {
    type(refused);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->text(), "62") << '"' << refused << '"';
    EXPECT_EQ(slider->value(), 62);
  }
  type("9x");
  leave();
  EXPECT_EQ(box->text(), "62");

  // The slider still sets the box.
  slider->setValue(12);
  EXPECT_EQ(box->text(), "12");
  steps.clear();
  Press(QPoint(100, 80));
  EXPECT_EQ(steps, StepsAt({100}, 80, 12));
  Release(QPoint(100, 80));
  EXPECT_TRUE(boxes.errors.empty());
}

TEST_F(FreehandWindowTest, OutlineHidesWhenThePointerLeavesTheViewOrAPictureIsOpened) {
  StartDrawing();
  ChooseTab(1);
  const QPoint inside(View()->width() / 2, View()->height() / 2);
  Send(QEvent::MouseMove, inside, Qt::NoButton);
  ASSERT_TRUE(Outline()->isVisible());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(View(), &leave);
  EXPECT_FALSE(Outline()->isVisible()) << "the pointer left the sketch view";

  Send(QEvent::MouseMove, inside, Qt::NoButton);
  ASSERT_TRUE(Outline()->isVisible());
  window->OpenPicture(FixturePath("coffee.bmp"));
  EXPECT_FALSE(Outline()->isVisible()) << "a new photograph";
  Send(QEvent::MouseMove, inside, Qt::NoButton);
  EXPECT_TRUE(Outline()->isVisible()) << "back at the next move";
}

// A 62 brush near the sketch view's left edge reaches over the photograph and the gap between the
// views: only its part over the sketch view is drawn.
TEST_F(FreehandWindowTest, OutlineIsDrawnOnlyOverTheSketchView) {
  StartDrawing();
  ChooseTab(1);
  Find<QSlider>("TrackBar2")->setValue(62);
  auto* panel = Find<QWidget>("Panel1");
  const QImage without = panel->grab().toImage();
  for (const QPoint at : {QPoint(10, View()->height() / 2), QPoint(View()->width() / 2, 10),
                          QPoint(View()->width() / 2, View()->height() - 10)}) {
    Send(QEvent::MouseMove, at, Qt::NoButton);
    ASSERT_TRUE(Outline()->isVisible());
    const QImage with = panel->grab().toImage();
    ASSERT_EQ(with.size(), without.size());
    const QRect view = View()->geometry();
    int changedInside = 0, changedOutside = 0;
    for (int y = 0; y < with.height(); ++y)
      for (int x = 0; x < with.width(); ++x)
        if (with.pixel(x, y) != without.pixel(x, y))
          ++(view.contains(x, y) ? changedInside : changedOutside);
    EXPECT_GT(changedInside, 0) << "the ring shows over the sketch at " << at.x() << "," << at.y();
    EXPECT_EQ(changedOutside, 0) << "nothing outside the sketch view at " << at.x() << ","
                                 << at.y();
  }
}

// The strokes of every tool, made with QTest on the real view, against the reference loops run
// over squares computed here from the view and photograph sizes.
TEST_F(FreehandWindowTest, StrokesOfEveryToolMatchTheReferencePassAndTheViewShowsThem) {
  StartDrawing();
  ChooseTab(1);
  Find<QSlider>("TrackBar2")->setValue(9);  // K = 3
  Find<QSlider>("TrackBar3")->setValue(2);
  const Raster24& photo = window->SourcePicture();
  Raster24 expected(photo.Width() + 1, photo.Height() + 1);
  const float f = float(double(photo.Height()) / View()->height());
  const int w = View()->width(), h = View()->height();
  const auto at = [f](int v) { return int(double(v) * double(f)); };
  const char* radios[] = {"RadioButton1", "RadioButton4", "RadioButton5", "RadioButton3",
                          "RadioButton2"};
  const DrawingTool tools[] = {DrawingTool::Pen, DrawingTool::Pencil, DrawingTool::Pastel,
                               DrawingTool::Brush, DrawingTool::Eraser};
  for (int t = 0; t < 5; ++t) {
    Find<QRadioButton>(radios[t])->setChecked(true);
    const SketchSettings settings{30, 2, 1, tools[t], SketchMode::Freehand};
    // A diagonal stroke from near the top left (row errors there for L = 2) into the view.
    const QPoint start(3 + 10 * t, 3);
    QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, start);
    for (int i = 0; i <= 10; ++i) {
      const QPoint p = start + QPoint(4 * i, 3 * i);
      if (i > 0) QTest::mouseMove(View(), p);
      const bool draws = i % 3 == 0 || tools[t] == DrawingTool::Brush;
      if (!draws || p.x() <= 2 || p.y() <= 2 || p.x() >= w - 2 || p.y() >= h - 2) continue;
      try {
        SketchRegionReference(settings,
                              {at(p.x() - 9), at(p.y() - 9), at(p.x() + 9), at(p.y() + 9)}, photo,
                              expected);
      } catch (const RasterRowError&) {
      }
    }
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, start + QPoint(40, 30));
    ASSERT_TRUE(window->SketchPicture() == expected) << radios[t];
    // What the view shows equals a fresh view of the same sketch: every step was repainted.
    PictureBox fresh;
    fresh.resize(View()->size());
    fresh.ShowPicture(&window->SketchPicture());
    EXPECT_EQ(View()->FittedImage(), fresh.FittedImage()) << radios[t];
  }
  EXPECT_TRUE(boxes.errors.empty());
}

TEST_F(FreehandWindowTest, ReleaseWhileRecordingAsksForAFrameOfTheSketch) {
  StartDrawing();
  ChooseTab(1);
  QSignalSpy capture(window.get(), &TOldForm::captureFrameRequested);
  recordSteps = false;
  Press(QPoint(60, 60));
  Release(QPoint(60, 60));
  EXPECT_EQ(capture.count(), 0) << "not recording";
  QTest::mouseClick(Find<QCheckBox>("suiCheckBox1"), Qt::LeftButton);
  window->Document().TakeSketchChanges();
  Press(QPoint(80, 60));
  Release(QPoint(80, 60));
  ASSERT_EQ(capture.count(), 1);
  const PixelRect changed = capture.last().at(1).value<PixelRect>();
  const float f = float(double(window->SourcePicture().Height()) / View()->height());
  EXPECT_EQ(changed.left, int(48 * double(f)));
  EXPECT_EQ(changed.top, int(28 * double(f)));
}

TEST_F(FreehandWindowTest, WithoutPhotographEachStepShowsTheErrorAndMoveCountStays) {
  StartDrawing(Folder() + "missing.jpg");
  ASSERT_EQ(boxes.errors.size(), 1u);
  ChooseTab(1);
  Press(QPoint(40, 40));
  ASSERT_EQ(boxes.errors.size(), 2u);
  EXPECT_EQ(boxes.errors[1], "There is no photograph to draw on: open one first.");
  MoveHeld(QPoint(41, 40));
  EXPECT_EQ(boxes.errors.size(), 3u) << "the failed move did not count, so the next one draws";
  EXPECT_EQ(window->CurrentMoveCount(), 0);
  EXPECT_TRUE(window->SketchPicture().Empty());
}

TEST_F(FreehandWindowTest, SecondPressOfADoubleClickStartsNoStroke) {
  StartDrawing();
  ChooseTab(1);
  window->Image2MouseDown(60, 60, Qt::NoModifier, true);
  RecordStep();
  EXPECT_FALSE(window->IsPenDown());
  EXPECT_TRUE(steps.empty());
  window->Image2MouseDown(60, 60, Qt::ControlModifier, true);
  RecordStep();
  EXPECT_EQ(steps.size(), 1u) << "Ctrl still draws";
}

TEST_F(FreehandWindowTest, StrokesAreRefusedWhileTheDocumentIsBusy) {
  StartDrawing();
  ChooseTab(1);
  window->Document().SetBusy(true);
  Press(QPoint(60, 60));
  Release(QPoint(60, 60));
  EXPECT_TRUE(window->SketchPicture().Empty());
  window->Document().SetBusy(false);
  Press(QPoint(60, 60));
  EXPECT_FALSE(window->SketchPicture().Empty());
}

TEST_F(FreehandWindowTest, CtrlZUndoesAStrokeBitForBitAndCtrlYOrCtrlShiftZRedoesIt) {
  StartDrawing();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  window->BitBtn6Click();
  const Raster24 converted = window->SketchPicture();
  ChooseTab(1);
  Find<QRadioButton>("RadioButton2")->setChecked(true);  // the eraser
  Press(QPoint(60, 50));
  for (int x = 61; x < 100; ++x) MoveHeld(QPoint(x, 50 + x / 4));
  // Keys during a stroke are refused: the stroke is not over yet.
  QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
  Release(QPoint(100, 75));
  const Raster24 stroked = window->SketchPicture();
  ASSERT_FALSE(stroked == converted);
  const auto viewShows = [this] {
    PictureBox fresh;
    fresh.resize(View()->size());
    fresh.ShowPicture(&window->SketchPicture());
    return View()->FittedImage() == fresh.FittedImage();
  };

  QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(window->SketchPicture() == converted);
  EXPECT_TRUE(viewShows());
  QTest::keyClick(window.get(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_TRUE(window->SketchPicture() == stroked);
  EXPECT_TRUE(viewShows());
  QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(window->SketchPicture() == stroked);
  // Back past the Convert: the view was empty before it.
  QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(window->SketchPicture().Empty());
  EXPECT_TRUE(viewShows());
  EXPECT_TRUE(boxes.errors.empty());

  // Opening a photograph forgets it all.
  QTest::keyClick(window.get(), Qt::Key_Y, Qt::ControlModifier);
  window->OpenPicture(FixturePath("coffee.bmp"));
  EXPECT_EQ(window->History().UndoCount() + window->History().RedoCount(), 0);
}

TEST_F(FreehandWindowTest, AfterAnUndoTheNextFrameRecordsTheUndoneSketch) {
  StartDrawing();
  recordSteps = false;  // the captures take the changes, as the frames window's do
  ChooseTab(1);
  QTest::mouseClick(Find<QCheckBox>("suiCheckBox1"), Qt::LeftButton);
  // Frames kept as the frames window keeps them: each only by what the window says changed.
  FrameStore store;
  QObject::connect(
      window.get(), &TOldForm::captureFrameRequested,
      [&store](const Raster24& sketch, PixelRect changed) {
        store.Append(sketch, {changed.left, changed.top, changed.right, changed.bottom});
      });
  Press(QPoint(60, 60));
  Release(QPoint(60, 60));
  const Raster24 first = window->SketchPicture();
  Press(QPoint(70, 64));
  Release(QPoint(70, 64));
  const Raster24 second = window->SketchPicture();
  ASSERT_FALSE(first == second);
  window->UndoClick();
  ASSERT_TRUE(window->SketchPicture() == first);
  Press(QPoint(1, 1));  // draws nothing
  Release(QPoint(1, 1));
  ASSERT_EQ(store.Count(), 3);
  EXPECT_TRUE(store.Frame(1) == second) << "the undo leaves the frame recorded";
  EXPECT_TRUE(store.Frame(2) == first);
}

}  // namespace
}  // namespace vellumine
