/*
 * Puts a Qt renderer in the place of the current modal driver and takes it down again. Install
 * makes sure that an application object exists, creates the Renderer, hooks its input mapper into
 * the application's events and swaps the driver; Uninstall undoes these steps. In between, an
 * action passed to Act runs first, then the widgets are refreshed, then the loops of ended dialogs
 * are left. The lookups share the one installation record and answer NULL or an empty hook while
 * nothing is installed.
 */
#include "platform/ui/qt/qt_renderer.h"

#include <QApplication>
#include <QStyleFactory>
#include <cstdlib>
#include <memory>

#include "platform/ui/qt/qt_input.h"
#include "platform/ui/qt/qt_modal.h"
#include "platform/ui/qt/qt_refresh.h"
#include "platform/ui/qt/qt_renderer_core.h"
#include "platform/ui/qt/qt_widget_factory.h"
#include "platform/ui/qt/qt_windows.h"
#include "platform/ui/wnd.h"

namespace qtui {

// The parts are built in the order the members are declared: the factory takes the input mapper,
// and the sync takes the screen and the factory.
Renderer::Renderer()
    : m_input(std::make_unique<InputMapper>(*this)),
      m_factory(std::make_unique<WidgetFactory>(*m_input)),
      m_sync(std::make_unique<WidgetSync>(m_screen, *m_factory)),
      m_driver(std::make_unique<DialogDriver>(*this)) {}

Renderer::~Renderer() = default;

void Renderer::Act(const std::function<std::string()>& action) {
  // A signal raised while a refresh writes into the widgets is dropped here, not queued; run as an
  // action, it would change the controls being copied.
  if (m_screen.syncing) return;
  action();
  m_sync->Refresh();
  m_driver->QuitEnded();
}

void Renderer::Refresh() {
  m_sync->Refresh();
}

void Renderer::SyncFocus() {
  m_sync->SyncFocus();
}

namespace {

// What Install set up, for Uninstall to take down.
struct Installation {
  std::unique_ptr<Renderer> renderer;
  ModalDriver* previousDriver = nullptr;
  std::unique_ptr<QApplication> ownApplication;
};

// Never destroyed: Qt's objects must not go in the static destructors at exit; Uninstall takes
// them down.
Installation& TheInstallation() {
  static Installation* installation = new Installation;
  return *installation;
}

Renderer* Installed() {
  return TheInstallation().renderer.get();
}

}  // namespace

bool DisplayAvailable() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

bool Install() {
  Installation& installation = TheInstallation();
  if (installation.renderer) return true;
  if (!qApp) {
    // An application the host made is not stored here, so Uninstall leaves it running.
    installation.ownApplication = StartApplication();
    if (!installation.ownApplication) return false;
  }
  // One look wherever it runs, so that the layouts and screenshots are the same.
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  installation.renderer = std::make_unique<Renderer>();
  qApp->installEventFilter(&installation.renderer->input());
  installation.previousDriver = SetModalDriver(&installation.renderer->driver());
  InstallWindowHandlers();
  return true;
}

void Uninstall() {
  Installation& installation = TheInstallation();
  if (!installation.renderer) return;
  UninstallWindowHandlers();
  SetModalDriver(installation.previousDriver);
  qApp->removeEventFilter(&installation.renderer->input());
  // The renderer goes while the application still exists, since its input mapper is a QObject that
  // filtered the application's events.
  installation.renderer.reset();
  installation.ownApplication.reset();
}

QFont DialogFont() {
  QFont font(QStringLiteral("DejaVu Sans Condensed"));
  // Pixels, not points, keep the metrics independent of the screen's resolution.
  font.setPixelSize(11);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

QWidget* WidgetFor(const WindowObject* window) {
  Renderer* renderer = Installed();
  // The bindings are keyed by address and can outlast a window until the next purge, hence the
  // check.
  return renderer && IsLiveWindow(window) ? renderer->screen().bindings.WidgetOf(window) : nullptr;
}

WindowObject* WindowFor(const QWidget* widget) {
  return Bindings::WindowOf(widget);
}

ShownHook SetShownHook(ShownHook hook) {
  Renderer* renderer = Installed();
  return renderer ? renderer->driver().SetHook(std::move(hook)) : ShownHook();
}

}  // namespace qtui

int TelvaneRendererDisplayAvailable() {
  return qtui::DisplayAvailable() ? 1 : 0;
}

int TelvaneRendererInstall() {
  return qtui::Install() ? 1 : 0;
}

void TelvaneRendererUninstall() {
  qtui::Uninstall();
}
