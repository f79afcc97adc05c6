#include <QApplication>
#include <QFile>
#include <QStringList>

#include "platform/application.h"
#include "platform/folder_dialog.h"
#include "platform/picture_dialog.h"
#include "program/program_files.h"
#include "program/program_windows.h"

int main(int argc, char** argv) {
  vellumine::Application application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vellumine"));
  // Fusion under the style sheets draws the same on every desktop.
  QApplication::setStyle(QStringLiteral("Fusion"));
  return vellumine::Application::RunGuarded([] {
    const std::string folder = vellumine::ProgramFolder();
    vellumine::FileDialogRunner dialogs;
    vellumine::FolderDialogRunner folders;
    // "vellumine PHOTO" opens PHOTO in place of the sample picture (a file manager's "Open with").
    const QStringList arguments = QApplication::arguments();
    const std::string photo =
        arguments.size() > 1 ? QFile::encodeName(arguments[1]).toStdString() : std::string();
    vellumine::MainWindowSetup setup;
    setup.programFolder = vellumine::DataFolder(folder);
    setup.settingsPath = vellumine::SettingsFilePath(folder);
    setup.dialogRunner = &dialogs;
    setup.startPicture = photo;
    vellumine::ProgramWindows windows(setup, &folders);
    windows.Main().show();
    return QApplication::exec();
  });
}
