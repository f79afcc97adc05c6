#include <QApplication>
#include <QFile>
#include <QStringList>

#include "app/file_locations.h"
#include "app/frmOld.h"
#include "batch/frmBatch.h"
#include "freehand/freehand_step.h"
#include "freehand/frmAnimate.h"
#include "mail/send_to.h"
#include "platform/application.h"
#include "platform/folder_dialog.h"
#include "platform/picture_dialog.h"

int main(int argc, char** argv) {
  vellumine::Application application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vellumine"));
  // Fusion under the style sheets draws the same on every desktop.
  QApplication::setStyle(QStringLiteral("Fusion"));
  return vellumine::Application::RunGuarded([] {
    const std::string folder = vellumine::ProgramFolder();
    vellumine::FileDialogRunner dialogs;
    // "vellumine PHOTO" opens PHOTO in place of the sample picture (a file manager's "Open with").
    const QStringList arguments = QApplication::arguments();
    const std::string photo =
        arguments.size() > 1 ? QFile::encodeName(arguments[1]).toStdString() : std::string();
    vellumine::MainWindowSetup setup;
    setup.programFolder = vellumine::DataFolder(folder);
    setup.settingsPath = vellumine::SettingsFilePath(folder);
    setup.dialogRunner = &dialogs;
    setup.startPicture = photo;
    setup.hooks.freehandStep = vellumine::FreehandStep;
    // The later windows (freehand/, batch/, mail/) are wired here: their services go into
    // setup.hooks, and they connect to the main window's signals once it exists.
    vellumine::FolderDialogRunner folders;
    vellumine::TOldForm window(setup);
    vellumine::ConnectBatchWindow(window, &folders);
    vellumine::ConnectSendTo(window);
    // The frames window, hidden until "Record  Animate" is ticked; destroyed before the main
    // window.
    vellumine::TAnimateForm frames({&window, &dialogs, {}});
    vellumine::ConnectFramesWindow(window, frames);
    window.show();
    return QApplication::exec();
  });
}
