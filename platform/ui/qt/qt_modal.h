#pragma once

// The renderer's modal driver: each modal dialog in a window of its own over the window of the
// dialog that opened it, a modal loop of Qt's while it waits for the user; and the start of the
// application the windows need.

#include <memory>

#include "platform/ui/modal.h"
#include "platform/ui/qt/qt_renderer.h"

class QApplication;

namespace qtui {

class Renderer;
struct ShownDialog;

class DialogDriver : public ModalDriver {
 public:
  explicit DialogDriver(Renderer& renderer) : m_renderer(renderer) {}

  bool BeginModal(CDialog& dialog) override;
  void RunModal(CDialog& dialog) override;
  void EndModal(CDialog& dialog, intptr_t result) override;
  // A small window over the innermost one says what is waited for and offers Stop; Qt's loop
  // runs between the steps, so every window keeps repainting (qt_wait.cpp).
  bool Wait(const WaitRequest& request) override;

  // Leaves the loops of the dialogs that have ended.
  void QuitEnded();
  ShownHook SetHook(ShownHook hook);

 private:
  ShownDialog* Find(const CDialog& dialog);

  Renderer& m_renderer;
  ShownHook m_hook;
};

// A new application object, when Qt's platform starts: Qt ends the process when it cannot (a
// display that does not answer, a platform that is not installed), so a child process tries it
// first. NULL when there is no display or the platform does not start.
std::unique_ptr<QApplication> StartApplication();

}  // namespace qtui
