/*
 * Shows modal dialogs, each in a nested Qt event loop, and starts the application object they
 * need. BeginModal makes the window and appends it to the screen's list, RunModal shows it and
 * blocks in its loop, and EndModal takes it off the list and disposes of the window. QuitEnded
 * links them by stopping the loops of dialogs that have ended. Because nested dialogs change that
 * list, entries are found again by dialog after other code has run.
 */
#include "platform/ui/qt/qt_modal.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QScreen>
#include <QTimer>
#include <cerrno>

#include "platform/ui/dialog.h"
#include "platform/ui/qt/qt_renderer_core.h"
#include "platform/ui/qt/qt_screen.h"
#include "platform/ui/qt/qt_widget_factory.h"

namespace qtui {
namespace {

// Centred on the window it stands over, or on the screen.
void Place(QWidget& window) {
  QRect area;
  if (QWidget* parent = window.parentWidget()) {
    area = parent->frameGeometry();
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    area = screen->availableGeometry();
  }
  // A window 200 wide over a centre at x = 500 is moved to x = 400.
  if (area.isValid()) window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
}

}  // namespace

bool DialogDriver::BeginModal(CDialog& dialog) {
  if (!qApp || !IsLiveWindow(dialog.m_hWnd)) return false;
  Screen& screen = m_renderer.screen();
  // The parent is the innermost window before this one is added, so the new dialog stands over it.
  auto* window = new DialogWindow(dialog, m_renderer.input(), screen.Innermost());
  window->setFont(DialogFont());
  window->setModal(true);
  screen.dialogs.push_back(ShownDialog{&dialog, window, nullptr});
  screen.bindings.Bind(*dialog.m_hWnd, window, WidgetFactory::KeyOf(*dialog.m_hWnd));
  return true;
}

void DialogDriver::RunModal(CDialog& dialog) {
  ShownDialog* shown = Find(dialog);
  if (!shown || !shown->window) return;
  m_renderer.Refresh();
  DialogWindow* window = shown->window;
  Place(*window);
  window->show();
  window->raise();
  window->activateWindow();
  m_renderer.SyncFocus();
  QEventLoop loop;
  shown->loop = &loop;
  // Fires once the loop is running. The window is its context, so the call is dropped if the
  // window is destroyed first.
  QTimer::singleShot(0, window, [this, &dialog] {
    ShownDialog* s = Find(dialog);
    if (!s || !s->window || dialog.IsModalEnded()) return;
    if (m_hook) m_hook(dialog, *s->window);
    m_renderer.Refresh();
    QuitEnded();
  });
  // A quit before exec has no effect, so a dialog that has already ended must not enter the loop.
  if (!dialog.IsModalEnded()) loop.exec();
  // The loop is a local, so the entry must not keep its address.
  if (ShownDialog* s = Find(dialog)) s->loop = nullptr;
}

void DialogDriver::EndModal(CDialog& dialog, intptr_t) {
  std::vector<ShownDialog>& dialogs = m_renderer.screen().dialogs;
  for (auto it = dialogs.begin(); it != dialogs.end(); ++it) {
    if (it->dialog != &dialog) continue;
    QPointer<DialogWindow> window = it->window;
    dialogs.erase(it);
    m_renderer.screen().bindings.Purge();
    if (window) {
      window->hide();
      // Deferred, because the end may come from within one of the window's own event handlers.
      window->deleteLater();
    }
    break;
  }
  m_renderer.Refresh();
}

void DialogDriver::QuitEnded() {
  for (ShownDialog& s : m_renderer.screen().dialogs) {
    // A quit outer loop returns only after the loops nested in it have returned.
    if (s.loop && s.dialog->IsModalEnded()) s.loop->quit();
  }
}

// The previous hook is handed back so that the caller can restore it.
ShownHook DialogDriver::SetHook(ShownHook hook) {
  ShownHook previous = std::move(m_hook);
  m_hook = std::move(hook);
  return previous;
}

ShownDialog* DialogDriver::Find(const CDialog& dialog) {
  for (ShownDialog& s : m_renderer.screen().dialogs) {
    if (s.dialog == &dialog) return &s;
  }
  return nullptr;
}

namespace {

// QApplication keeps a reference to argc and the argv pointer, so both need static storage.
int& AppArgc() {
  static int argc = 1;
  return argc;
}

char** AppArgv() {
  static char name[] = "telvane";
  static char* argv[] = {name, nullptr};
  return argv;
}

// Qt aborts the process when no platform plugin can start, so a forked child tries first. An abort
// there leaves WIFEXITED false and the parent unharmed.
bool PlatformStarts() {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) dup2(devNull, STDERR_FILENO);
    { QGuiApplication probe(AppArgc(), AppArgv()); }
    // Skips exit handlers and the flushing of buffers copied from the parent.
    _exit(0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::unique_ptr<QApplication> StartApplication() {
  if (!DisplayAvailable() || !PlatformStarts()) return nullptr;
  return std::make_unique<QApplication>(AppArgc(), AppArgv());
}

}  // namespace qtui
