// The window of a wait: while a dialog waits for something (a server's answer), Qt's loop runs
// between the steps of what it waits for, so every window keeps repainting, and the user can
// stop the wait. The window is modal, so no dialog beneath it takes input meanwhile.

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/ui/qt/qt_modal.h"
#include "platform/ui/qt/qt_text.h"

namespace qtui {

bool DialogDriver::Wait(const WaitRequest& request) {
  if (!qApp) return ModalDriver::Wait(request);
  // Short steps, so that input and painting are never held up for long.
  constexpr int kStepMs = 15;

  QDialog window(QApplication::activeModalWidget());
  window.setObjectName(QStringLiteral("wait"));
  window.setWindowTitle(ToQt(request.caption));
  window.setFont(DialogFont());
  window.setModal(true);
  auto* text = new QLabel(ToQt(request.text), &window);
  text->setTextFormat(Qt::PlainText);
  auto* stop = new QPushButton(QStringLiteral("Stop"), &window);
  stop->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(stop);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(text);
  layout->addLayout(buttons);
  // Stop, Escape and the close box all reject the window.
  QObject::connect(stop, &QPushButton::clicked, &window, &QDialog::reject);

  bool ended = false;
  QTimer pump;
  pump.setInterval(0);
  QObject::connect(&pump, &QTimer::timeout, &window, [&] {
    if (ended || !request.step(kStepMs)) return;
    ended = true;
    window.accept();
  });
  pump.start();
  window.exec();
  pump.stop();
  return ended;
}

}  // namespace qtui
