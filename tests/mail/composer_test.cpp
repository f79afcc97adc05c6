/*
 * Tests the mail composer dialog TMailForm and OpenMailComposer. Some tests inject a sender
 * callback that records each MailMessage and calls its completion itself, to check what Start Send
 * builds and which status text follows. Others put a fake or broken xdg-email on PATH, so the real
 * sender's arguments and failure reports can be seen. Tests that open the modal composer through
 * OpenMailComposer queue their checks with a zero-delay single-shot timer that runs inside the
 * dialog's event loop and ends it with reject. Error and message boxes are read through
 * RecordedBoxes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mail/frmMail.h"
#include "tests/platform/widget_test_util.h"

namespace vellumine {
namespace {

using widget_test::RecordedBoxes;

// The note a new composer starts with.
const QString kDefaultNote = QStringLiteral(
    "Look at the Attachment,please!\n"
    "\n"
    "============================\n"
    "Vellumine: an easy way to turn photographs into sketches.");

// Looks a control up by object name among all descendants; a missing one is recorded as a failure
// naming it, and nullptr is returned.
template <typename T>
T* Find(QWidget& window, const char* name) {
  T* child = window.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// The owner carries the Protein style, yet the composer must come up in MacOS style with that
// style's sheet, fixed at 425 by 296 because its minimum and maximum sizes match.
TEST(Composer, StartsWithItsControlsAndDefaultsInTheMacOSStyle) {
  QWidget owner;
  ThemeManager ownerStyle(&owner, UiStyle::Protein);
  TMailForm composer(&owner);
  EXPECT_EQ(composer.windowTitle(), "give your friends a pleasantly surprised!");
  EXPECT_TRUE(composer.isModal());
  EXPECT_EQ(composer.minimumSize(), QSize(425, 296));
  EXPECT_EQ(composer.maximumSize(), QSize(425, 296));
  EXPECT_FALSE(composer.windowFlags() & Qt::WindowMinMaxButtonsHint);
  EXPECT_FALSE(composer.windowFlags() & Qt::WindowContextHelpButtonHint);
  EXPECT_EQ(composer.CurrentStyle(), UiStyle::MacOS) << "whatever style its owner has";
  EXPECT_EQ(composer.styleSheet(), StyleSheetOf(UiStyle::MacOS));
  EXPECT_TRUE(composer.AttachmentPath.isEmpty());

  EXPECT_EQ(Find<QLabel>(composer, "Label1")->text(), "Subject :");
  EXPECT_EQ(Find<QLabel>(composer, "Label2")->text(), "Content :");
  auto* subject = Find<QComboBox>(composer, "ComboBox1");
  EXPECT_FALSE(subject->isEditable());
  ASSERT_EQ(subject->count(), 3);
  EXPECT_EQ(subject->itemText(0), "Look! my self-portrait");
  EXPECT_EQ(subject->itemText(1), "Look! I figure a sketch for you");
  EXPECT_EQ(subject->itemText(2), "Hi,Commend a interesting software to you");
  // Index 1, the second subject, is the default selection.
  EXPECT_EQ(subject->currentIndex(), 1);
  auto* note = Find<QPlainTextEdit>(composer, "Memo1");
  EXPECT_EQ(note->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(note->toPlainText(), kDefaultNote);
  EXPECT_EQ(Find<QGroupBox>(composer, "GroupBox1")->title(), "Attachment Content");
  auto* attach = Find<QCheckBox>(composer, "CheckBox1");
  EXPECT_EQ(attach->text(), "Current Sketch");
  EXPECT_TRUE(attach->isChecked());
  EXPECT_EQ(Find<QPushButton>(composer, "Button1")->text(), "Start Send");

  // Every control lies inside the client area.
  for (QWidget* child : composer.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    EXPECT_TRUE(composer.rect().contains(child->geometry())) << child->objectName().toStdString();
}

// The injected sender records each message and reports success at once, so both presses complete
// synchronously and the status is final when the clicks return.
TEST(Composer, StartSendHandsOverEveryPressAndStaysOpen) {
  std::vector<MailMessage> sent;
  TMailForm composer(nullptr, [&sent](const MailMessage& m, const MailHandOffDone& done) {
    sent.push_back(m);
    done({true, {}});
  });
  EXPECT_TRUE(composer.StatusText().isEmpty());
  composer.AttachmentPath = "/home/ann/sketch.jpg";
  composer.show();
  auto* send = Find<QPushButton>(composer, "Button1");
  QTest::mouseClick(send, Qt::LeftButton);
  QTest::mouseClick(send, Qt::LeftButton);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], sent[1]);
  EXPECT_EQ(sent[0].subject, "Look! I figure a sketch for you");
  // The note goes out with CRLF line ends, as the find below confirms for the blank line after the
  // first line.
  const std::string note = WithCrLfLineEnds(kDefaultNote.toStdString());
  EXPECT_EQ(sent[0].noteText, note);
  EXPECT_NE(note.find("please!\r\n\r\n===="), std::string::npos);
  ASSERT_EQ(sent[0].FileCount(), 1);
  // The attachment's position is the index of the last character of the note in CRLF form, which
  // is its length minus one.
  EXPECT_EQ(sent[0].files[0], (MailFile{int(note.size()) - 1, "/home/ann/sketch.jpg"}));
  EXPECT_TRUE(composer.isVisible());
  EXPECT_EQ(composer.StatusText(), "The message was handed to the mail program.");

  Find<QComboBox>(composer, "ComboBox1")->setCurrentIndex(2);
  Find<QPlainTextEdit>(composer, "Memo1")->clear();
  Find<QCheckBox>(composer, "CheckBox1")->setChecked(false);
  QTest::mouseClick(send, Qt::LeftButton);
  ASSERT_EQ(sent.size(), 3u);
  // With the box unticked and the note cleared, the message has an empty note and no files at all.
  EXPECT_EQ(sent[2], (MailMessage{"Hi,Commend a interesting software to you", "", {}}));
}

// Each opening gets a new dialog that is freed on closing, so the changes made in the first
// opening must not survive into the second.
TEST(Composer, OpensCentredOnItsOwnerWithTheDefaultsEveryTime) {
  QWidget owner;
  // The owner's centre is (340, 310); the composer's centre may differ from it by at most 2 pixels
  // in x plus y, allowing for rounding.
  owner.setGeometry(40, 60, 600, 500);
  owner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  std::vector<QString> seen;
  // OpenMailComposer does not return until the dialog closes, so the checks run from a timer that
  // fires inside its modal loop, and reject ends that loop.
  const auto openAndLook = [&](auto look) {
    QTimer::singleShot(0, [&] {
      auto* composer = owner.findChild<TMailForm*>();
      ASSERT_NE(composer, nullptr);
      EXPECT_TRUE(QTest::qWaitForWindowExposed(composer));
      EXPECT_EQ(QApplication::activeModalWidget(), composer);
      look(*composer);
      composer->reject();
    });
    OpenMailComposer(&owner, nullptr, "/tmp/sketch.gif");
    // Checked after OpenMailComposer returns: the closed dialog must be gone from the owner's
    // children.
    EXPECT_EQ(owner.findChild<TMailForm*>(), nullptr) << "freed when closed";
  };
  openAndLook([&](TMailForm& composer) {
    EXPECT_EQ(composer.AttachmentPath, "/tmp/sketch.gif");
    const QPoint offset = composer.geometry().center() - owner.geometry().center();
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
    Find<QComboBox>(composer, "ComboBox1")->setCurrentIndex(0);
    Find<QPlainTextEdit>(composer, "Memo1")->setPlainText("changed");
    Find<QCheckBox>(composer, "CheckBox1")->setChecked(false);
  });
  openAndLook([&](TMailForm& composer) {
    EXPECT_EQ(Find<QComboBox>(composer, "ComboBox1")->currentIndex(), 1);
    EXPECT_EQ(Find<QPlainTextEdit>(composer, "Memo1")->toPlainText(), kDefaultNote);
    EXPECT_TRUE(Find<QCheckBox>(composer, "CheckBox1")->isChecked());
  });
}

// A fake xdg-email first on PATH: every call leaves a file "<pid>.call" in its folder holding
// its arguments, each followed by a NUL byte, so that spaces and line ends arrive as they were.
class FakeMailClient {
 public:
  // Writes a bash script into its own temporary bin folder and puts that folder first on PATH,
  // keeping the old PATH for the destructor to restore.
  FakeMailClient() : savedPath_(qgetenv("PATH")) {
    QFile script(bin_.filePath("xdg-email"));
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    // Each call writes its arguments to a dot file named by the shell's process id, then renames
    // it to <pid>.call, so Calls, which matches only *.call, never reads a half-written file.
    script.write(QString("#!/bin/bash\nout='%1'\n"
                         "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$out/.$$\"\n"
                         "mv \"$out/.$$\" \"$out/$$.call\"\n")
                     .arg(calls_.path())
                     .toLocal8Bit());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", bin_.path().toLocal8Bit() + ":" + savedPath_);
  }
  ~FakeMailClient() { qputenv("PATH", savedPath_); }

  // The arguments of the calls so far, waiting up to ten seconds for `count` of them.
  std::vector<std::vector<std::string>> Calls(int count) const {
    const QDir folder(calls_.path());
    QDeadlineTimer deadline(10000);
    while (folder.entryList({"*.call"}, QDir::Files).size() < count && !deadline.hasExpired())
      QThread::msleep(20);
    std::vector<std::vector<std::string>> calls;
    // Files come back in name order, that is by process id, not by the order of the calls.
    for (const QString& name : folder.entryList({"*.call"}, QDir::Files)) {
      QFile file(folder.filePath(name));
      EXPECT_TRUE(file.open(QIODevice::ReadOnly));
      std::vector<std::string> arguments;
      for (const QByteArray& argument : file.readAll().split('\0'))
        arguments.push_back(argument.toStdString());
      // Each argument ends in a NUL, so split leaves one empty piece after the last: "a\0b\0"
      // splits into "a", "b" and "", and popping leaves the two arguments.
      arguments.pop_back();  // after the last NUL
      calls.push_back(arguments);
    }
    return calls;
  }

 private:
  // Both folders are removed when the client is destroyed, after the destructor body has restored
  // PATH.
  QTemporaryDir bin_, calls_;
  QByteArray savedPath_;
};

// The frames window, on top of the others, sits on the main window's corner: it would cover the
// modal composer.
TEST(Composer, StaysOnTopWhileAWindowThatStaysOnTopIsShown) {
  QWidget owner;
  owner.show();
  // A tool window with the stays-on-top hint, shown in the first round and hidden in the second;
  // the composer must carry WindowStaysOnTopHint exactly when that window is visible.
  QWidget onTop(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
  for (const bool shown : {true, false}) {
    onTop.setVisible(shown);
    // Left empty if the timer never found the composer, so the comparison below fails instead of
    // passing on a default.
    std::optional<bool> staysOnTop;
    QTimer::singleShot(0, [&] {
      auto* composer = owner.findChild<TMailForm*>();
      ASSERT_NE(composer, nullptr);
      staysOnTop = composer->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
      composer->reject();
    });
    OpenMailComposer(&owner, nullptr, "/tmp/sketch.gif");
    EXPECT_EQ(staysOnTop, shown);
  }
}

// The sketch lies in a folder whose name has a space, so the fake client shows whether the path
// arrives as a single argument.
TEST(Composer, TheMailClientReceivesSubjectNoteAndAttachmentIntact) {
  QTemporaryDir folder;
  ASSERT_TRUE(QDir(folder.path()).mkdir("program folder"));
  const QString sketch = folder.filePath("program folder/sketch.jpg");
  QFile file(sketch);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("JPEG bytes");
  file.close();
  FakeMailClient client;
  TMailForm composer(nullptr);
  composer.AttachmentPath = sketch;
  composer.show();
  auto* send = Find<QPushButton>(composer, "Button1");
  QTest::mouseClick(send, Qt::LeftButton);
  QTest::mouseClick(send, Qt::LeftButton);
  // The real hand-off finishes later, so the status is awaited for up to ten seconds while events
  // are processed.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return composer.StatusText() == "The message was handed to the mail program."; },
      10000))
      << composer.StatusText().toStdString();

  const std::vector<std::string> attached = {
      "--subject", "Look! I figure a sketch for you",
      "--body",    WithCrLfLineEnds(kDefaultNote.toStdString()),
      "--attach",  sketch.toStdString()};
  // Two presses must give two identical calls; their order does not matter because they are equal.
  EXPECT_EQ(client.Calls(2), (std::vector<std::vector<std::string>>{attached, attached}));

  Find<QCheckBox>(composer, "CheckBox1")->setChecked(false);
  Find<QPlainTextEdit>(composer, "Memo1")->setPlainText("two  spaces\nand a line");
  QTest::mouseClick(send, Qt::LeftButton);
  // The three files are read in process-id order, which need not match press order, so the
  // unticked call is counted among them rather than taken from a fixed place.
  const auto calls = client.Calls(3);
  ASSERT_EQ(calls.size(), 3u);
  const std::vector<std::string> unticked = {"--subject", "Look! I figure a sketch for you",
                                             "--body", "two  spaces\r\nand a line"};
  EXPECT_EQ(std::count(calls.begin(), calls.end(), unticked), 1);
  // Reopened after sending, to show the sketch file still holds exactly what was written.
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "JPEG bytes") << "the sketch file is left alone";
}

// The composer is owned by the frames window passed first but centred on the window passed second;
// mainWindow's centre is (390, 310), well away from the frames window.
TEST(Composer, OpenedFromTheFramesWindowItIsCentredOnTheMainWindow) {
  QWidget mainWindow, frames;
  mainWindow.setGeometry(40, 60, 700, 500);
  frames.setGeometry(760, 80, 323, 316);
  mainWindow.show();
  frames.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frames));
  QTimer::singleShot(0, [&] {
    auto* composer = frames.findChild<TMailForm*>();
    ASSERT_NE(composer, nullptr) << "owned by the frames window";
    const QPoint offset = composer->geometry().center() - mainWindow.geometry().center();
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
    composer->reject();
  });
  OpenMailComposer(&frames, &mainWindow, "/tmp/sketch.gif");
}

TEST(Composer, TheStatusFollowsTheHandOffEvenALateFailureButNotAfterClosing) {
  std::vector<MailHandOffDone> pending;
  RecordedBoxes boxes;
  // The sender only stores each completion, so the test decides when and how often it runs. The
  // first completion is called twice, success then a late failure; the failure still replaces the
  // status and raises one error box with the reason after a line break.
  auto composer = std::make_unique<TMailForm>(
      nullptr,
      [&pending](const MailMessage&, MailHandOffDone done) { pending.push_back(std::move(done)); });
  composer->show();
  QTest::mouseClick(Find<QPushButton>(*composer, "Button1"), Qt::LeftButton);
  EXPECT_EQ(composer->StatusText(), "Handing the message to the mail program...");
  ASSERT_EQ(pending.size(), 1u);
  pending[0]({true, {}});
  EXPECT_EQ(composer->StatusText(), "The message was handed to the mail program.");
  EXPECT_TRUE(boxes.errors.empty());
  // xdg-email, still running when the message counted as handed over, failed after all.
  pending[0]({false, "late"});
  EXPECT_EQ(composer->StatusText(), "No mail program could be started.");
  EXPECT_EQ(boxes.errors, std::vector<QString>{"No mail program could be started.\nlate"});

  QTest::mouseClick(Find<QPushButton>(*composer, "Button1"), Qt::LeftButton);
  // Destroys the composer while its second hand-off is still pending; that completion's later
  // failure must raise no box.
  composer.reset();
  ASSERT_EQ(pending.size(), 2u);
  pending[1]({false, "too late"});
  EXPECT_EQ(boxes.errors.size(), 1u);
  // Success never raises a message box; it only changes the status line.
  EXPECT_TRUE(boxes.messages.empty());
}

// An xdg-email that does not hand the message over: none on PATH, one that cannot be started,
// one that finds no mail program or no attachment, one that crashes.
struct NoMailProgramCase {
  const char* name;
  const char* script;  // the xdg-email put on PATH; nullptr: none
  const char* reason;  // a part of the reason given
};

class NoMailProgram : public ::testing::TestWithParam<NoMailProgramCase> {};

// PATH is set to the bin folder alone, which is empty in the NotOnPath case, so no other xdg-email
// can be found; the scripts name their interpreter by full path, so they still run. The direct
// SendWithXdgEmail call and a press on the composer must both report the failure.
TEST_P(NoMailProgram, StartSendSaysSoWithTheReasonOnTheComposer) {
  const QByteArray savedPath = qgetenv("PATH");
  QTemporaryDir bin;
  if (GetParam().script != nullptr) {
    QFile script(bin.filePath("xdg-email"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(GetParam().script);
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  qputenv("PATH", bin.path().toLocal8Bit());
  std::optional<MailHandOffResult> direct;
  SendWithXdgEmail(BuildMailMessage("s", "n", true, "/tmp/sketch.jpg"),
                   [&direct](const MailHandOffResult& result) { direct = result; });
  RecordedBoxes boxes;
  TMailForm composer(nullptr);
  composer.AttachmentPath = "/tmp/sketch.jpg";
  composer.show();
  QTest::mouseClick(Find<QPushButton>(composer, "Button1"), Qt::LeftButton);
  // PATH is put back right after the press, before waiting, so the fake PATH covers only the
  // moments when both sends are started.
  qputenv("PATH", savedPath);
  // Waits up to ten seconds until both the direct result and the composer's error box have
  // arrived.
  ASSERT_TRUE(QTest::qWaitFor([&] { return direct && !boxes.errors.empty(); }, 10000));

  EXPECT_FALSE(direct->handedOver);
  EXPECT_NE(direct->reason.find(GetParam().reason), std::string::npos) << direct->reason;
  EXPECT_TRUE(boxes.messages.empty());
  ASSERT_EQ(boxes.errors.size(), 1u);
  // The box text is the status sentence, a line break, then the reason the sender gave.
  EXPECT_EQ(boxes.errors[0],
            "No mail program could be started.\n" + QString::fromStdString(direct->reason));
  EXPECT_EQ(boxes.owners, std::vector<QWidget*>{&composer}) << "the box is the composer's";
  EXPECT_EQ(composer.StatusText(), "No mail program could be started.");
  EXPECT_TRUE(composer.isVisible());
}

// Crashed kills its own shell with SIGSEGV, so it ends by a signal rather than an exit code; exit
// codes 3 and 2 must be reported as no mail program found and a missing attachment.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoMailProgram,
    ::testing::Values(
        NoMailProgramCase{"NotOnPath", nullptr, "was not found"},
        NoMailProgramCase{"InterpreterMissing", "#!/nonexistent/shell\n", "could not be started"},
        NoMailProgramCase{"NoMailProgramFound", "#!/bin/sh\nexit 3\n", "found no mail program"},
        NoMailProgramCase{"AttachmentMissing", "#!/bin/sh\nexit 2\n", "does not exist"},
        NoMailProgramCase{"Crashed", "#!/bin/sh\nkill -SEGV $$\n", "crashed"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace vellumine
