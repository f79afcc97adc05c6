/*
 * Drives the main window's "&Send to" as ConnectSendTo wires it, with the composer replaced by a
 * lambda that records the owner and path. It also asserts that the composer is centred on its
 * owner. One test clicks Button3 before BitBtn2; the other clicks only BitBtn2 and expects the
 * no-sketch message, no file and no composer.
 */
#include "mail/send_to.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "formats/jpeg.h"
#include "tests/app/main_window_test_util.h"

namespace vellumine {
namespace {

using widget_test::FixturePath;
using widget_test::MainWindowTest;

// "&Send to" of the main window as main() wires it, with the composer recorded.
class SendToTest : public MainWindowTest {
 protected:
  // The sample picture is added before Start, and the connection is made after it, when `window`
  // exists.
  void StartWired() {
    AddSamplePicture();
    Start();
    ConnectSendTo(*window, [this](QWidget* owner, QWidget* centreOn, const QString& path) {
      EXPECT_EQ(centreOn, owner);
      composers.push_back({owner, path});
    });
  }
  std::vector<std::pair<QWidget*, QString>> composers;
};

TEST_F(SendToTest, SendToWritesTheShownSketchAndOpensTheComposerWithIt) {
  StartWired();
  Click("Button3");
  Click("BitBtn2");
  ASSERT_EQ(composers.size(), 1u);
  EXPECT_EQ(composers[0].first, window.get());
  EXPECT_EQ(composers[0].second, QPath("sketch.jpg"));
  const Raster24 sent = ReadJpeg(File("sketch.jpg"));
  EXPECT_EQ(sent.Width(), window->SketchPicture().Width());
  EXPECT_EQ(sent.Height(), window->SketchPicture().Height());
  // Sending must not set the remembered file name.
  EXPECT_TRUE(window->RememberedFileName().isEmpty()) << "a hand-off is no save";
  EXPECT_TRUE(boxes.messages.empty() && boxes.errors.empty());
}

TEST_F(SendToTest, SendToWithoutSketchSaysSoWritesNothingAndOpensNoComposer) {
  StartWired();
  Click("BitBtn2");
  EXPECT_EQ(boxes.messages, std::vector<QString>{"There is no sketch to save."});
  EXPECT_FALSE(std::filesystem::exists(File("sketch.jpg")));
  EXPECT_TRUE(composers.empty());
  EXPECT_TRUE(dialogs.shown.empty());
}

}  // namespace
}  // namespace vellumine
