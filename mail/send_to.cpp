#include "mail/send_to.h"

#include "app/frmOld.h"
#include "mail/frmMail.h"
#include "platform/application.h"

namespace vellumine {

void ConnectSendTo(TOldForm& window, ComposerOpener open) {
  QObject::connect(&window, &TOldForm::sendRequested, &window,
                   Guarded([&window, open = std::move(open)] {
                     SendSketch(window.SketchPicture(), window.WritableFolder(), &window, open);
                   }));
}

void ConnectSendTo(TOldForm& window) {
  ConnectSendTo(window, OpenMailComposer);
}

}  // namespace vellumine
