// What each operation on the picture document reports as changed in the sketch view: the window
// repaints by it, the whole view for a replaced sketch and a rectangle for a part.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "document/freehand_step.h"
#include "document/picture_document.h"
#include "document/sketch_history.h"
#include "formats/picture_error.h"
#include "tests/engine/engine_test_util.h"

namespace vellumine {

// Lets gtest print a change as its kind, looked up in the array by the kind's number, followed by
// its rectangle.
void PrintTo(const SketchChange& change, std::ostream* out) {
  const char* kinds[] = {"None", "Part", "Replaced"};
  *out << kinds[int(change.kind)] << " ";
  PrintTo(change.rect, out);
}

namespace {

using Kind = SketchChange::Kind;

// A 150 x 100 photograph shown in a 150 x 100 view (one picture pixel per view pixel); its
// sketch is 151 x 101 and the history keeps it in 64 x 64 tiles.
constexpr int kWidth = 150, kHeight = 100;
// The sketch is one pixel larger than the photograph each way: 151 x 101.
constexpr PixelRect kWholeSketch{0, 0, kWidth + 1, kHeight + 1};
const SketchSettings kPencil =
    SettingsFromControls(170, 1, DrawingTool::Pencil, SketchMode::Automatic);

// Holds a document with a random 150 x 100 photograph and an empty sketch, plus the history that
// records its strokes and conversions.
struct Session {
  PictureDocument document;
  SketchHistory history;

  Session() {
    document.TakeConversionResult(testing::RandomPicture(kWidth, kHeight, 3), Raster24(), "");
    document.Clear(nullptr, TextureLayout::Tile);
  }
  // A freehand Pen step with a brush of radius 5 at view point (x, y): square x - 5 .. x + 5.
  PixelRect Step(int x, int y) {
    return FreehandStep(
        document,
        FreehandInput{
            x, y, kWidth, kHeight, 5, {40, 1, 1, DrawingTool::Pen, SketchMode::Freehand}});
  }
  void Stroke(int x, int y) {
    // The declared area x - 7 .. x + 8 encloses the brush square. The area is given before the
    // step, and the stroke is closed after it.
    history.BeforeDrawing(document, {x - 7, y - 7, x + 8, y + 8});
    Step(x, y);
    history.EndStroke(document);
  }
  void RecordedConvert() {
    // The Convert runs inside RecordWhole, so Undo and Redo can take it back as one step over the
    // whole sketch.
    history.RecordWhole(document, [this] { document.Convert(kPencil, {}); });
  }
};

// One row holds the setup, the operation whose report is checked and the expected report; an empty
// change means nothing was reported.
struct ChangeCase {
  const char* name;
  std::function<void(Session&)> before;  // brings the session to where the operation starts
  std::function<void(Session&)> operation;
  SketchChange reported;
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
  *out << c.name;
}

void Nothing(Session&) {}

void Convert(Session& s) {
  s.document.Convert(kPencil, {});
}

// An operation that fails: its error is expected, only the report counts.
std::function<void(Session&)> Failing(std::function<void(Session&)> operation) {
  return [operation](Session& s) {
    try {
      operation(s);
      ADD_FAILURE() << "the operation should have failed";
    } catch (const std::exception&) {
    }
  };
}

std::string Fixture(const std::string& name) {
  return std::string(VELLUMINE_FIXTURES) + "/" + name;
}

class SketchChangeReports : public ::testing::TestWithParam<ChangeCase> {};

// The report is taken twice: the first take must match the row and the second must be empty,
// because a take clears it.
TEST_P(SketchChangeReports, EachOperationReportsWhatItChanged) {
  const ChangeCase& c = GetParam();
  Session session;
  c.before(session);
  session.document.TakeShownChange();  // what came before is not the operation's
  c.operation(session);
  EXPECT_EQ(session.document.TakeShownChange(), c.reported);
  EXPECT_EQ(session.document.TakeShownChange(), SketchChange{}) << "reported once";
}

// Replaced with an empty rectangle means the sketch became empty, as after Clear without a
// texture, Open, a failed Open or undoing the first Convert. Nothing is reported for a step at x =
// 1 with line step 1, for Undo after a Convert that was never recorded, or for a name that is no
// picture.
INSTANTIATE_TEST_SUITE_P(
    Operations, SketchChangeReports,
    ::testing::Values(
        ChangeCase{"Convert", Nothing, Convert, {Kind::Replaced, kWholeSketch}},
        // The same raster and size, every pixel drawn again.
        ChangeCase{"ConvertOverAConvert",
                   Convert,
                   [](Session& s) {
                     // Uses different settings from the first Convert, yet the report is still
                     // Replaced over the whole 151 x 101 sketch.
                     s.document.Convert(
                         SettingsFromControls(90, 3, DrawingTool::Pen, SketchMode::Automatic), {});
                   },
                   {Kind::Replaced, kWholeSketch}},
        ChangeCase{"ConvertWithoutPhotograph",
                   [](Session& s) { s.document = PictureDocument(); },
                   Failing(Convert),
                   {}},
        ChangeCase{"Clear",
                   Convert,
                   [](Session& s) { s.document.Clear(nullptr, TextureLayout::Tile); },
                   {Kind::Replaced, {}}},
        ChangeCase{"ClearOnAPaper",
                   Nothing,
                   [](Session& s) {
                     const Raster24 paper = testing::RandomPicture(7, 5, 9);
                     // A textured Clear lays a full sheet over an empty view, so the whole sketch
                     // is reported.
                     s.document.Clear(&paper, TextureLayout::Tile);
                   },
                   {Kind::Replaced, kWholeSketch}},
        ChangeCase{"StepOnTheEmptyViewMakesASheet",
                   Nothing,
                   [](Session& s) { s.Step(40, 30); },
                   {Kind::Replaced, kWholeSketch}},
        // The pass reaches the square less its last row and column.
        ChangeCase{"StepOnASketch",
                   Convert,
                   [](Session& s) { s.Step(40, 30); },
                   {Kind::Part, {35, 25, 44, 34}}},
        ChangeCase{"StepOnASketchOfAnotherSize",
                   [](Session& s) {
                     // A 20 x 20 sketch is not one pixel larger than the 150 x 100 photograph, so
                     // the step reports the whole 151 x 101 sketch as replaced.
                     s.document.TakeConversionResult(Raster24(s.document.Source()),
                                                     Raster24(20, 20), "");
                   },
                   [](Session& s) { s.Step(40, 30); },
                   {Kind::Replaced, kWholeSketch}},
        ChangeCase{"StepOutsideTheStrokeBounds", Convert, [](Session& s) { s.Step(1, 30); }, {}},
        ChangeCase{"StepWhileBusy",
                   [](Session& s) {
                     Convert(s);
                     // The document is busy over a drawn sketch, so the step draws nothing and
                     // reports nothing.
                     s.document.SetBusy(true);
                   },
                   [](Session& s) { s.Step(40, 30); },
                   {}},
        ChangeCase{"UndoOfAStrokePutsBackItsTile",
                   [](Session& s) {
                     s.RecordedConvert();
                     // The stroke's declared area, 33..48 by 23..38, lies inside the first 64 x 64
                     // tile, so Undo reports just that tile.
                     s.Stroke(40, 30);
                   },
                   [](Session& s) { s.history.Undo(s.document); },
                   {Kind::Part, {0, 0, 64, 64}}},
        ChangeCase{"UndoOfAConvertGivesBackTheEmptyView",
                   [](Session& s) { s.RecordedConvert(); },
                   [](Session& s) { s.history.Undo(s.document); },
                   {Kind::Replaced, {}}},
        ChangeCase{"RedoOfAConvert",
                   [](Session& s) {
                     s.RecordedConvert();
                     // Undo leaves the empty view, and Redo gives back the whole converted sketch.
                     s.history.Undo(s.document);
                   },
                   [](Session& s) { s.history.Redo(s.document); },
                   {Kind::Replaced, kWholeSketch}},
        ChangeCase{
            "UndoWithNothingToUndo", Convert, [](Session& s) { s.history.Undo(s.document); }, {}},
        ChangeCase{"DrawnSketchShown",
                   Nothing,
                   [](Session& s) {
                     Raster24 drawn(kWidth + 1, kHeight + 1);
                     // Showing a drawn sketch of the document's size reports it whole.
                     s.document.ShowDrawnSketch(drawn);
                   },
                   {Kind::Replaced, kWholeSketch}},
        ChangeCase{"BatchResultShown",
                   Convert,
                   [](Session& s) {
                     // The report takes the new sketch's size, 21 x 11, not the old 151 x 101.
                     s.document.TakeConversionResult(Raster24(20, 10), Raster24(21, 11), "a.bmp");
                   },
                   {Kind::Replaced, {0, 0, 21, 11}}},
        ChangeCase{"Open",
                   Convert,
                   [](Session& s) { s.document.Open(Fixture("coffee.bmp")); },
                   {Kind::Replaced, {}}},
        // The Open command empties the sketch before it reads.
        ChangeCase{"FailedOpen",
                   Convert,
                   Failing([](Session& s) { s.document.Open(Fixture("missing.jpg")); }),
                   {Kind::Replaced, {}}},
        ChangeCase{"FailedOpenFromTheBatchList",
                   Convert,
                   Failing([](Session& s) {
                     // With KeepsPictures, a failed Open leaves the pictures and reports nothing,
                     // unlike the plain Open, which empties the sketch first.
                     s.document.Open(Fixture("missing.jpg"), FailedOpen::KeepsPictures);
                   }),
                   {}},
        ChangeCase{"NameOfNoPicture",
                   Convert,
                   Failing([](Session& s) { s.document.Open(Fixture("notes.txt")); }),
                   {}}),
    [](const ::testing::TestParamInfo<ChangeCase>& row) { return std::string(row.param.name); });

// Parts join while they are not taken: 10, 10, 20, 20 with the clipped 0, 50, 12, 101 gives 0, 10,
// 20, 101, and a zero-width rectangle adds nothing.
TEST(SketchChange, PartsAddUpUntilTakenAndAReplacementCoversThem) {
  Session s;
  Convert(s);
  s.document.TakeShownChange();
  s.document.MarkSketchChanged({10, 10, 20, 20});
  s.document.MarkSketchChanged({-5, 50, 12, 200});  // clipped to the sketch
  s.document.MarkSketchChanged({30, 30, 30, 40});   // empty: adds nothing
  EXPECT_EQ(s.document.TakeShownChange(), (SketchChange{Kind::Part, {0, 10, 20, 101}}));

  s.document.MarkSketchChanged({10, 10, 20, 20});
  // A Convert after a part turns the report into Replaced over the whole sketch, and a later part
  // does not shrink it.
  Convert(s);
  s.document.MarkSketchChanged({1, 1, 2, 2});
  EXPECT_EQ(s.document.TakeShownChange(), (SketchChange{Kind::Replaced, kWholeSketch}));
  // The frames' account is kept apart: the window taking its report leaves it whole.
  EXPECT_EQ(s.document.TakeSketchChanges(), kWholeSketch);
}

}  // namespace
}  // namespace vellumine
