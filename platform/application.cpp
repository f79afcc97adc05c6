/*
 * Catches exceptions at event dispatch and around start-up, and passes each one to
 * ReportException, which turns it into text for the error box.
 */
#include "platform/application.h"

#include <QWidget>
#include <new>

#include "platform/message_box.h"

namespace vellumine {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ReportException(std::current_exception());
  }
  // Reached only after an exception, so the event counts as not handled.
  return false;
}

int Application::RunGuarded(const std::function<int()>& run) {
  try {
    return run();
  } catch (...) {
    ReportException(std::current_exception());
  }
  return 1;
}

void ReportException(const std::exception_ptr& error, QWidget* window) {
  QString text;
  try {
    // Rethrowing the stored exception lets the catch clauses choose the text by the exception's
    // type; any other thrown object leaves the text empty.
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    // The library's own text ("std::bad_alloc") tells the user nothing.
    text = QStringLiteral("There is not enough memory to do this.");
  } catch (const std::exception& e) {
    text = QString::fromUtf8(e.what());
  } catch (...) {
    // Not one of ours: shown with an empty message.
  }
  // Without a window, the box goes to the active one.
  ShowErrorBox(window != nullptr ? window : QApplication::activeWindow(), text);
}

}  // namespace vellumine
