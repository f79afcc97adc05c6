/*
 * Tests how Application keeps the program running when code throws: an exception escaping an event
 * handler, a slot wrapped in Guarded and a start-up function passed to RunGuarded each have their
 * message recorded as an error box. The last test checks that DialogMessageBoxes opens a modal box
 * with the program's title, an OK button and the icon for its kind.
 */
#include "platform/application.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <new>
#include <stdexcept>

#include "platform/message_box.h"
#include "tests/platform/widget_test_util.h"

namespace vellumine {
namespace {

using widget_test::RecordedBoxes;

// Throws from its event handler what the test asks for.
class ThrowingObject : public QObject {
 public:
  enum class Throw { Nothing, RuntimeError, OutOfMemory, NonStandard };
  Throw what = Throw::Nothing;
  int handled = 0;

  bool event(QEvent* e) override {
    // Only User events are counted or can throw; every other event goes to QObject as usual.
    if (e->type() != QEvent::User) return QObject::event(e);
    ++handled;
    if (what == Throw::RuntimeError) throw std::runtime_error("cannot read x.jpg: truncated file");
    if (what == Throw::OutOfMemory) throw std::bad_alloc();
    if (what == Throw::NonStandard) throw 7;
    return true;
  }
};

TEST(ApplicationTest, AnExceptionEscapingAnEventIsShownAndTheNextEventIsHandled) {
  RecordedBoxes boxes;
  ThrowingObject object;
  QEvent event(QEvent::User);

  object.what = ThrowingObject::Throw::RuntimeError;
  // sendEvent returns false when the handler threw, and the count below shows the handler still
  // ran for each of the four events.
  EXPECT_FALSE(QCoreApplication::sendEvent(&object, &event));
  object.what = ThrowingObject::Throw::OutOfMemory;
  EXPECT_FALSE(QCoreApplication::sendEvent(&object, &event));
  object.what = ThrowingObject::Throw::NonStandard;
  EXPECT_FALSE(QCoreApplication::sendEvent(&object, &event));
  object.what = ThrowingObject::Throw::Nothing;
  EXPECT_TRUE(QCoreApplication::sendEvent(&object, &event));

  EXPECT_EQ(object.handled, 4);
  // Running out of memory is said in words, not as the library's "std::bad_alloc"; a thrown
  // object that is not one of ours is shown with an empty message.
  EXPECT_EQ(
      boxes.errors,
      (std::vector<QString>{QStringLiteral("cannot read x.jpg: truncated file"),
                            QStringLiteral("There is not enough memory to do this."), QString()}));
}

TEST(ApplicationTest, GuardedHandlerReportsItsErrorAndTheButtonStaysUsable) {
  RecordedBoxes boxes;
  QPushButton button;
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, Guarded([&clicks](bool) {
    if (++clicks == 1) throw std::runtime_error("first click fails");
  }));
  // The second click reaching the slot shows that a throw does not disconnect or disable the
  // button.
  button.click();
  button.click();
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(boxes.errors, std::vector<QString>{QStringLiteral("first click fails")});
}

TEST(ApplicationTest, StartUpFailureIsShownAndEndsWithNonZeroStatus) {
  RecordedBoxes boxes;
  EXPECT_EQ(Application::RunGuarded([] { return 0; }), 0);
  // A throwing start-up function gives status 1 in place of its result.
  EXPECT_EQ(Application::RunGuarded([]() -> int { throw std::runtime_error("no window"); }), 1);
  EXPECT_EQ(boxes.errors, std::vector<QString>{QStringLiteral("no window")});
}

struct BoxCase {
  const char* name;
  bool error;
  QMessageBox::Icon icon;
  // Prints the case name in test output in place of the raw bytes of the struct.
  friend void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.name; }
};

class DialogBoxesTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(DialogBoxesTest, ModalBoxWithOkAndTheApplicationsTitle) {
  DialogMessageBoxes boxes;
  bool seen = false;
  // The zero-delay timer fires inside the box's own modal event loop, after the box is shown;
  // clicking OK ends that loop so that ShowError or ShowMessage returns.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // A failed ASSERT only leaves this lambda, so seen stays false and the check after the box
    // fails instead.
    ASSERT_NE(box, nullptr);
    seen = true;
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Vellumine"));
    EXPECT_EQ(box->text(), QStringLiteral("Please save the sketch ,Then edit it."));
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(box->icon(), GetParam().icon);
    box->button(QMessageBox::Ok)->click();
  });
  const QString text = QStringLiteral("Please save the sketch ,Then edit it.");
  if (GetParam().error)
    boxes.ShowError(nullptr, text);
  else
    boxes.ShowMessage(nullptr, text);
  // Proves the timer ran while the box was open, so the checks inside it were made.
  EXPECT_TRUE(seen);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DialogBoxesTest,
                         ::testing::Values(BoxCase{"Message", false, QMessageBox::NoIcon},
                                           BoxCase{"Error", true, QMessageBox::Critical}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace vellumine
