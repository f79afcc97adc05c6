/*
 * Connects the main window's send request to SendSketch, reading the window's sketch and folder
 * anew at each request.
 */
#include "mail/send_to.h"

#include "app/frmOld.h"
#include "platform/application.h"

namespace vellumine {

void ConnectSendTo(TOldForm& mainWindow, ComposerOpener open) {
  QObject::connect(&mainWindow, &TOldForm::sendRequested, &mainWindow,
                   Guarded([&mainWindow, open = std::move(open)] {
                     SendSketch(mainWindow.SketchPicture(), mainWindow.WritableFolder(),
                                &mainWindow, open);
                   }));
}

}  // namespace vellumine
