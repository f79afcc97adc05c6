// The run and the worker thread, without Qt, so that ThreadSanitizer sees all of it.
#include "batch/batch_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "batch/do_conv.h"
#include "formats/bmp.h"
#include "job/convert_job.h"
#include "tests/cli/cli_test_util.h"

namespace vellumine {

// Found by argument-dependent lookup, so beside the enumeration rather than in the unnamed
// namespace.
void PrintTo(BatchPictures pictures, std::ostream* out) {
  *out << (pictures == BatchPictures::Keep ? "Keep" : "Discard");
}

namespace {

using testing::Fixture;
using testing::ReadWholeFile;
using testing::TemporaryFolder;
using testing::WriteWholeFile;
namespace fs = std::filesystem;

BatchPictureSettings Look(DrawingTool tool) {
  BatchPictureSettings look;
  look.settings =
      SettingsFromControls(kDefaultPrecision, kDefaultLineStep, tool, SketchMode::Automatic);
  return look;
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Three pictures, the middle one damaged.
struct RunFixture {
  TemporaryFolder src, out;
  std::vector<std::string> list;
  RunFixture() {
    fs::copy_file(Fixture("chelsea.jpg"), src / "cat.jpg");
    WriteWholeFile(src / "broken.jpg", "not a picture at all");
    fs::copy_file(Fixture("coffee.bmp"), src / "cup.bmp");
    list = {src / "cat.jpg", src / "broken.jpg", src / "cup.bmp"};
  }
};

// Both ways of running: streaming each picture, or keeping the pictures.
class BatchRunModes : public ::testing::TestWithParam<BatchPictures> {};

TEST_P(BatchRunModes, StopsAtTheFailingPictureAndKeepsEarlierSketches) {
  RunFixture k;
  std::vector<std::size_t> asked, done;
  BatchCallbacks callbacks;
  callbacks.settingsFor = [&](std::size_t i) {
    asked.push_back(i);
    return Look(DrawingTool::Pencil);
  };
  callbacks.pictureDone = [&](const BatchPictureDone& picture) {
    EXPECT_EQ(picture.count, 3u);
    EXPECT_EQ(picture.photograph != nullptr, GetParam() == BatchPictures::Keep);
    done.push_back(picture.index);
  };
  const BatchResult result = BatchRun(k.list, k.out.Path().string(), callbacks, GetParam()).Run();

  EXPECT_EQ(result.outcome, BatchOutcome::Failed);
  EXPECT_EQ(result.written, 1u);
  EXPECT_EQ(result.lastOutput, k.out / "cat.jpg");
  ASSERT_TRUE(result.failure);
  EXPECT_EQ(result.failure->index, 1u);
  EXPECT_EQ(result.failure->source, k.list[1]);
  EXPECT_EQ(result.failure->file, k.list[1]);
  EXPECT_FALSE(result.failure->reason.empty());
  EXPECT_EQ(done, (std::vector<std::size_t>{0}));
  // Two pictures are drawn side by side, so the one after the failing picture may have been
  // started (and asked for) before the failure was known.
  const std::vector<std::size_t> upToTheFailure = {0, 1}, oneMore = {0, 1, 2};
  EXPECT_TRUE(asked == upToTheFailure || asked == oneMore) << asked.size() << " asked";
  // Nothing at the failing picture's name, no temporary file, the later picture not written
  // (or taken away again when it had been started).
  EXPECT_EQ(Names(k.out.Path()), (std::vector<std::string>{"cat.jpg"}));
}

// A damaged photograph further down the list is read while earlier pictures are still being
// drawn; the run still draws and writes every picture before it and names the right one.
TEST_P(BatchRunModes, AFailureReadAheadEndsTheRunAtItsOwnPicture) {
  RunFixture k;
  const std::vector<std::string> list = {k.list[0], k.list[2], k.list[0], k.list[1], k.list[2]};
  std::vector<std::size_t> done;
  BatchCallbacks callbacks;
  callbacks.settingsFor = [](std::size_t) { return Look(DrawingTool::Pen); };
  callbacks.pictureDone = [&](const BatchPictureDone& picture) { done.push_back(picture.index); };
  const BatchResult result = BatchRun(list, k.out.Path().string(), callbacks, GetParam()).Run();

  ASSERT_EQ(result.outcome, BatchOutcome::Failed);
  EXPECT_EQ(result.failure->index, 3u);
  EXPECT_EQ(result.failure->file, k.list[1]);
  EXPECT_EQ(result.written, 3u);
  EXPECT_EQ(done, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(Names(k.out.Path()), (std::vector<std::string>{"cat.jpg", "cat2.jpg", "cup.bmp"}));
}

TEST(BatchRun, AnOutputThatCannotBeWrittenNamesTheOutput) {
  RunFixture k;
  BatchCallbacks callbacks;
  callbacks.settingsFor = [](std::size_t) { return Look(DrawingTool::Pen); };
  const std::string missing = k.out / "gone";
  const BatchResult result = BatchRun({k.list[2]}, missing, callbacks).Run();
  ASSERT_EQ(result.outcome, BatchOutcome::Failed);
  EXPECT_EQ(result.failure->file, missing + "/cup.bmp");
  EXPECT_EQ(result.failure->reason, "no such file or directory");
}

// Each picture is drawn with the settings given for it, and the pictures handed back are the
// photograph and the very sketch written.
TEST(BatchRun, KeepsPicturesAndAsksSettingsPerPicture) {
  RunFixture k;
  const std::vector<std::string> list = {k.list[2], k.list[2]};
  const DrawingTool tools[] = {DrawingTool::Pen, DrawingTool::Pastel};
  std::vector<BatchPictureDone> done;
  BatchCallbacks callbacks;
  callbacks.settingsFor = [&](std::size_t i) { return Look(tools[i]); };
  callbacks.pictureDone = [&](const BatchPictureDone& picture) { done.push_back(picture); };
  const BatchResult result =
      BatchRun(list, k.out.Path().string(), callbacks, BatchPictures::Keep).Run();
  ASSERT_EQ(result.outcome, BatchOutcome::Finished);
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(done[0].output, k.out / "cup.bmp");
  EXPECT_EQ(done[1].output, k.out / "cup1.bmp");
  EXPECT_EQ(result.lastOutput, done[1].output);
  for (std::size_t i = 0; i < 2; ++i) {
    ASSERT_NE(done[i].photograph, nullptr);
    ASSERT_NE(done[i].sketch, nullptr);
    EXPECT_EQ(done[i].photograph->Width() + 1, done[i].sketch->Width());
    const Raster24 written = ReadBmp(done[i].output);
    EXPECT_TRUE(
        std::equal(written.Data(), written.Data() + written.ByteCount(), done[i].sketch->Data()));
    // The same sketch as the converter draws with those settings.
    const BatchPictureSettings look = Look(tools[i]);
    const std::string single =
        RunConvertJob({list[i], k.src / ("single" + std::to_string(i)), look.settings, std::nullopt,
                       TextureLayout::Tile, PictureFileType::Bitmap});
    EXPECT_EQ(ReadWholeFile(single), ReadWholeFile(done[i].output)) << i;
  }
  EXPECT_NE(ReadWholeFile(done[0].output), ReadWholeFile(done[1].output));
}

// A texture handed over in memory (the window's chosen one) draws the same sketch as the same
// texture read from its file.
TEST_P(BatchRunModes, TextureInMemoryDrawsAsTheTextureFile) {
  RunFixture k;
  const std::string texture = Fixture("camera-palette.bmp");
  const std::vector<std::string> list = {k.list[2]};
  std::vector<std::string> written;
  for (const bool inMemory : {false, true}) {
    BatchCallbacks callbacks;
    callbacks.settingsFor = [&](std::size_t) {
      BatchPictureSettings look = Look(DrawingTool::Pencil);
      look.layout = TextureLayout::Stretch;
      if (inMemory)
        look.texturePicture = std::make_shared<const Raster24>(ReadBmp(texture));
      else
        look.texture = texture;
      return look;
    };
    const BatchResult result = BatchRun(list, k.out.Path().string(), callbacks, GetParam()).Run();
    ASSERT_EQ(result.outcome, BatchOutcome::Finished);
    written.push_back(result.lastOutput);
  }
  EXPECT_EQ(ReadWholeFile(written[0]), ReadWholeFile(written[1]));
  // Not the plain sketch: the texture was laid.
  const std::string plain =
      RunConvertJob({list[0], k.src / "plain", Look(DrawingTool::Pencil).settings, std::nullopt,
                     TextureLayout::Tile, PictureFileType::Bitmap});
  EXPECT_NE(ReadWholeFile(plain), ReadWholeFile(written[0]));
}

// Names are taken in list order when the sketches are finished: a small picture drawn beside a
// large one of the same name waits for it, so the numbering never depends on which is done first.
// A named pipe in the list fails at once with its reason (never waited on) and, with KeepGoing,
// the run goes on past it.
TEST(BatchRun, NamesFollowTheListAndAPipeFailsWithoutHoldingUpTheRun) {
  TemporaryFolder src, out, small;
  ASSERT_EQ(mkfifo((src / "pipe.jpg").c_str(), 0600), 0);
  Raster24 large(2400, 1600);
  for (int y = 0; y < large.Height(); ++y) large.Row(y)[3 * (y % 2400)] = 255;
  WriteBmp(src / "cup.bmp", large);
  fs::copy_file(Fixture("coffee.bmp"), small / "cup.bmp");
  const std::vector<std::string> list = {src / "cup.bmp", small / "cup.bmp", src / "pipe.jpg",
                                         small / "cup.bmp"};
  std::vector<BatchFailure> failed;
  std::vector<std::string> written;
  BatchCallbacks callbacks;
  callbacks.settingsFor = [](std::size_t) { return Look(DrawingTool::Pen); };
  callbacks.pictureDone = [&](const BatchPictureDone& done) { written.push_back(done.output); };
  callbacks.pictureFailed = [&](const BatchFailure& failure) { failed.push_back(failure); };
  const BatchResult result = BatchRun(list, out.Path().string(), callbacks, BatchPictures::Discard,
                                      BatchOnFailure::KeepGoing)
                                 .Run();
  EXPECT_EQ(result.outcome, BatchOutcome::Finished);
  EXPECT_EQ(written,
            (std::vector<std::string>{out / "cup.bmp", out / "cup1.bmp", out / "cup3.bmp"}));
  EXPECT_EQ(ReadBmp(out / "cup.bmp").Width(), 2401);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].index, 2u);
  EXPECT_EQ(failed[0].reason, "not a regular file");
  ASSERT_EQ(result.failures.size(), 1u);
  EXPECT_EQ(result.failures[0].file, list[2]);
  EXPECT_EQ(result.written, 3u);
  EXPECT_EQ(PlanBatchOutputs(list, out.Path().string()),
            (std::vector<std::string>{out / "cup0.bmp", out / "cup1-1.bmp", out / "pipe.jpg",
                                      out / "cup3-1.bmp"}));
}

// Stop from another thread while pictures are being drawn: the two drawn side by side (the first
// and the second) are finished and delivered, no later one is started.
TEST_P(BatchRunModes, StopEndsTheRunAfterTheCurrentPicture) {
  RunFixture k;
  const std::vector<std::string> list(5, k.list[0]);
  std::promise<void> firstDone, stopped;
  std::shared_future<void> stoppedFuture = stopped.get_future().share();
  BatchCallbacks callbacks;
  callbacks.settingsFor = [](std::size_t) { return Look(DrawingTool::Pencil); };
  callbacks.pictureDone = [&](const BatchPictureDone& picture) {
    if (picture.index != 0) return;
    firstDone.set_value();
    stoppedFuture.wait();
  };
  BatchRun run(list, k.out.Path().string(), callbacks, GetParam());
  BatchResult result;
  DoConv worker(true, [&run, &result] { result = run.Run(); });
  worker.Resume();
  firstDone.get_future().wait();
  run.Stop();
  stopped.set_value();
  worker.WaitFor();

  EXPECT_EQ(worker.FatalException(), nullptr);
  EXPECT_EQ(result.outcome, BatchOutcome::Stopped);
  EXPECT_EQ(result.written, 2u);
  EXPECT_EQ(Names(k.out.Path()), (std::vector<std::string>{"cat.jpg", "cat1.jpg"}));
}

// A run continued after a stop: the entries before the first are left out, the others keep
// their positions (and so their numbered names).
TEST(BatchRun, StartWithLeavesOutEarlierEntriesAndKeepsTheirIndices) {
  RunFixture k;
  const std::vector<std::string> list(3, k.list[2]);
  fs::copy_file(Fixture("coffee.bmp"), k.out / "cup.bmp");
  std::vector<std::size_t> asked, done;
  BatchCallbacks callbacks;
  callbacks.settingsFor = [&](std::size_t i) {
    asked.push_back(i);
    return Look(DrawingTool::Pen);
  };
  callbacks.pictureDone = [&](const BatchPictureDone& picture) { done.push_back(picture.index); };
  BatchRun run(list, k.out.Path().string(), callbacks);
  run.StartWith(1);
  const BatchResult result = run.Run();
  EXPECT_EQ(result.outcome, BatchOutcome::Finished);
  EXPECT_EQ(result.written, 2u);
  EXPECT_EQ(asked, (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(done, (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(Names(k.out.Path()), (std::vector<std::string>{"cup.bmp", "cup1.bmp", "cup2.bmp"}));
}

INSTANTIATE_TEST_SUITE_P(Pictures, BatchRunModes,
                         ::testing::Values(BatchPictures::Discard, BatchPictures::Keep),
                         [](const auto& row) {
                           return row.param == BatchPictures::Keep ? "Keep" : "Discard";
                         });

TEST(DoConv, RunsTheRoutineOnceAndKeepsWhatItThrew) {
  int calls = 0;
  {
    DoConv worker(false, [&calls] { ++calls; });
    worker.Resume();
    worker.WaitFor();
    EXPECT_EQ(calls, 1);
  }
  DoConv suspended(true, [] { throw std::runtime_error("lost"); });
  suspended.WaitFor();
  EXPECT_EQ(suspended.FatalException(), nullptr);  // never started
  suspended.Resume();
  suspended.WaitFor();
  EXPECT_NE(suspended.FatalException(), nullptr);
}

// The window's side of a hand-over, played by the test's thread: pictures handed over arrive in
// a mailbox, as they would be posted to the window's thread.
class Receiver {
 public:
  void Deliver(const BatchPictureDone& done) {
    {
      const std::lock_guard lock(mutex_);
      arrived_.push_back(done);
    }
    changed_.notify_all();
  }
  BatchPictureDone Next() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !arrived_.empty(); });
    BatchPictureDone done = arrived_.front();
    arrived_.pop_front();
    return done;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<BatchPictureDone> arrived_;
};

// The run's callbacks through `handOver`, recording which entries were asked for.
struct RecordedHandOver {
  std::shared_ptr<BatchHandOver> handOver;
  Receiver receiver;
  std::mutex mutex;
  std::vector<std::size_t> asked;  // guarded by mutex

  explicit RecordedHandOver(DrawingTool tool)
      : handOver(std::make_shared<BatchHandOver>(Look(tool))) {}
  BatchCallbacks Callbacks() {
    BatchCallbacks callbacks = HandOverCallbacks(
        handOver, [this](const BatchPictureDone& done) { receiver.Deliver(done); });
    callbacks.settingsFor = [this, settingsFor = callbacks.settingsFor](std::size_t i) {
      {
        const std::lock_guard lock(mutex);
        asked.push_back(i);
      }
      return settingsFor(i);
    };
    return callbacks;
  }
  std::vector<std::size_t> Asked() {
    const std::lock_guard lock(mutex);
    return asked;
  }
};

// Polls until `path` exists (the run renames each finished sketch into place).
bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 6000 && !fs::exists(path); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return fs::exists(path);
}

// While a picture handed over is not shown, the run starts no further picture (the one drawn
// beside it is finished meanwhile); settings set before Shown are those of the next pictures.
TEST(BatchHandOver, RunWaitsUntilEachPictureIsShownAndTakesTheSettingsSetMeanwhile) {
  RunFixture k;
  const std::vector<std::string> list(4, k.list[2]);
  RecordedHandOver shared(DrawingTool::Pencil);
  BatchRun run(list, k.out.Path().string(), shared.Callbacks(), BatchPictures::Keep);
  BatchResult result;
  DoConv worker(false, [&run, &result] { result = run.Run(); });

  EXPECT_EQ(shared.receiver.Next().index, 0u);
  ASSERT_TRUE(WaitForFile(k.out / "cup1.bmp"));
  for (int i = 0; i < 6000 && !shared.handOver->RunWaits(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(shared.handOver->RunWaits());
  EXPECT_EQ(shared.Asked(), (std::vector<std::size_t>{0, 1}));
  shared.handOver->SetSettings(Look(DrawingTool::Pastel));
  shared.handOver->Shown();
  for (std::size_t i = 1; i < list.size(); ++i) {
    const BatchPictureDone done = shared.receiver.Next();
    EXPECT_EQ(done.index, i);
    ASSERT_NE(done.sketch, nullptr);
    shared.handOver->Shown();
  }
  worker.WaitFor();
  EXPECT_FALSE(shared.handOver->RunWaits());
  EXPECT_EQ(result.outcome, BatchOutcome::Finished);
  EXPECT_EQ(shared.Asked(), (std::vector<std::size_t>{0, 1, 2, 3}));

  const auto reference = [&](DrawingTool tool) {
    return ReadWholeFile(RunConvertJob({list[0], k.src / ("reference" + std::to_string(int(tool))),
                                        Look(tool).settings, std::nullopt, TextureLayout::Tile,
                                        PictureFileType::Bitmap}));
  };
  const std::string pencil = reference(DrawingTool::Pencil),
                    pastel = reference(DrawingTool::Pastel);
  ASSERT_NE(pencil, pastel);
  // Compared as booleans: a failure would print whole bitmaps.
  EXPECT_TRUE(ReadWholeFile(k.out / "cup.bmp") == pencil);
  EXPECT_TRUE(ReadWholeFile(k.out / "cup1.bmp") == pencil);
  EXPECT_TRUE(ReadWholeFile(k.out / "cup2.bmp") == pastel);
  EXPECT_TRUE(ReadWholeFile(k.out / "cup3.bmp") == pastel);
}

// A receiver that goes away (the program closing) while a picture waits to be shown: the run
// goes on to its end without waiting, still delivering every picture.
TEST(BatchHandOver, ReceiverGoneReleasesTheRunNowAndLater) {
  RunFixture k;
  const std::vector<std::string> list(3, k.list[2]);
  RecordedHandOver shared(DrawingTool::Pen);
  BatchRun run(list, k.out.Path().string(), shared.Callbacks());
  BatchResult result;
  DoConv worker(false, [&run, &result] { result = run.Run(); });
  EXPECT_EQ(shared.receiver.Next().index, 0u);
  shared.handOver->ReceiverGone();
  worker.WaitFor();
  EXPECT_EQ(result.outcome, BatchOutcome::Finished);
  EXPECT_EQ(result.written, 3u);
  EXPECT_EQ(shared.receiver.Next().index, 1u);
  EXPECT_EQ(shared.receiver.Next().index, 2u);
}

}  // namespace
}  // namespace vellumine
