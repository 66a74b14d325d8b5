#pragma once

// The installed renderer: what it shows and the parts that show it, each with one job. The
// parts reach each other through it: the input runs the user's actions, after which every
// shown window is brought up to date; the refresh makes the widgets new windows need.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/qt/qt_screen.h"

namespace qtui {

class DialogDriver;
class InputMapper;
class WidgetFactory;
class WidgetSync;

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  Screen& screen() { return m_screen; }
  InputMapper& input() { return *m_input; }
  DialogDriver& driver() { return *m_driver; }

  // Runs a user's action on the framework, then brings the windows up to date and leaves the
  // loops of the dialogs it ended. Nothing runs while the widgets are being brought up to date.
  void Act(const std::function<std::string()>& action);
  void Refresh();
  void SyncFocus();

 private:
  Screen m_screen;
  std::unique_ptr<InputMapper> m_input;
  std::unique_ptr<WidgetFactory> m_factory;
  std::unique_ptr<WidgetSync> m_sync;
  std::unique_ptr<DialogDriver> m_driver;
};

}  // namespace qtui
