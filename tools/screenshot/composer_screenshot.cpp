// Draws the mail composer over an owner window in a chosen interface style, to look at it:
//   mail_composer_screenshot OWNER_STYLE_INDEX OUT.png
// Run it under a display (Xvfb). The composer keeps the "MacOS" style whatever its owner's.
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "mail/frmMail.h"
#include "platform/application.h"

int main(int argc, char** argv) {
  vellumine::Application application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vellumine"));
  QApplication::setStyle(QStringLiteral("Fusion"));
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OWNER_STYLE_INDEX OUT.png\n", argv[0]);
    return 2;
  }
  const auto style = vellumine::UiStyleFromIndex(std::atoi(argv[1]));
  if (!style) return 2;
  QWidget owner;
  vellumine::ThemeManager ownerStyle(&owner, *style);
  auto* label =
      new QLabel(QStringLiteral("Owner in the style %1").arg(UiStyleName(*style)), &owner);
  label->move(10, 10);
  owner.setGeometry(60, 60, 640, 480);
  owner.show();
  if (!QTest::qWaitForWindowExposed(&owner)) return 1;
  int status = 1;
  QTimer::singleShot(0, [&] {
    auto* composer = owner.findChild<vellumine::TMailForm*>();
    if (composer != nullptr && QTest::qWaitForWindowExposed(composer)) {
      QTest::qWait(200);
      const QPixmap screen = owner.screen()->grabWindow(0);
      status = screen.save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    if (composer != nullptr) composer->reject();
  });
  vellumine::OpenMailComposer(&owner, nullptr, QStringLiteral("/tmp/sketch.jpg"));
  return status;
}
