// Publish in a window against a server that takes the request and never answers: while the
// call waits, a small window says so and every window keeps repainting; its Stop ends the call
// at once with the one box that says it was stopped, and no server response follows.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <string>
#include <vector>

#include "dataserver/portal/portal_client.h"
#include "dataserver/push/push_group_config_dlg.h"
#include "platform/framework/profile.h"
#include "tests/portal/loopback_socket.h"
#include "tests/renderer/renderer_fixture.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

namespace {

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// What the user met in the windows that opened over the group dialog while Publish ran.
struct Seen {
  std::string waitCaption, waitText;
  int paintsBefore = -1, paintsDuring = -1;
  std::vector<std::string> boxes;
};

// While it lives, watches the modal windows: the waiting window has the dialog beneath it
// repainted, then is stopped; every message box is noted and answered with its first button.
class ModalWatch {
 public:
  ModalWatch(QWidget& dialogWindow, Seen& seen) : m_dialog(dialogWindow), m_seen(seen) {
    m_dialog.installEventFilter(&m_counter);
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
    m_timer.start();
  }
  ~ModalWatch() { m_dialog.removeEventFilter(&m_counter); }
  ModalWatch(const ModalWatch&) = delete;
  ModalWatch& operator=(const ModalWatch&) = delete;

 private:
  void Look() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      m_seen.boxes.push_back(box->text().toStdString());
      if (!box->buttons().isEmpty()) rendered::ClickOn(box->buttons().front());
      return;
    }
    if (modal->objectName() != QStringLiteral("wait") || m_stopping) return;
    m_stopping = true;
    m_seen.waitCaption = modal->windowTitle().toStdString();
    if (auto* label = modal->findChild<QLabel*>()) m_seen.waitText = label->text().toStdString();
    // Asked to repaint while the call waits, the dialog beneath does so.
    m_seen.paintsBefore = m_counter.paints;
    m_dialog.update();
    m_later.setSingleShot(true);
    QObject::connect(&m_later, &QTimer::timeout, modal, [this, modal] {
      m_seen.paintsDuring = m_counter.paints;
      for (auto* button : modal->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Stop")) rendered::ClickOn(button);
      }
    });
    m_later.start(100);
  }

  QWidget& m_dialog;
  Seen& m_seen;
  PaintCounter m_counter;
  QTimer m_timer;
  QTimer m_later;  // the Stop, once the dialog had time to repaint
  bool m_stopping = false;
};

TEST(RenderedPortalWait, TheWindowsRepaintWhileTheServerIsAwaitedAndStopEndsTheCall) {
  TempDir profiles;
  SetAppProfilePath(profiles.File("Telvane.ini"));
  LoopbackSocket silent(LoopbackSocket::kSilentServer);
  ASSERT_NE(silent.port(), 0);
  // Long enough that only Stop can end the call within the test's bounds.
  const PortalTransportOptions previous = SetPortalTransportOptions({silent.port(), 2000, 6000});
  TestTagDatabase tags{"editor 0\n"};
  int32_t count = 1;
  PushGroupSet groups;
  groups[0].SetSettings(1, "10", "", 1, 0);
  groups[0].AddBlock("#R3.16#", "INT", "2");
  CString force = "#R0.0#";

  Seen seen;
  std::chrono::steady_clock::duration publish{};
  rendered::Queue queue;
  queue.Then([&](CDialog& d, QWidget& window) {
    {
      ModalWatch watch(window, seen);
      const auto start = std::chrono::steady_clock::now();
      rendered::Click(d, 1018);
      publish = std::chrono::steady_clock::now() - start;
    }
    rendered::Click(d, 2);
  });
  queue.Then([](CDialog& d, QWidget&) {
    rendered::TypeOver(d, 1208, "operator");
    rendered::TypeOver(d, 1209, "secret");
    rendered::Click(d, 1);
  });
  EXPECT_FALSE(RunPushGroupConfig(
      count, groups, force, PushGroupDevice{"Nord", "00:E0:01:02:03:04", "127.0.0.1", "svc.asmx"},
      ModelRef{reinterpret_cast<void*>(0x253)}, tags.ref()));
  EXPECT_EQ(queue.shown(), 2);
  EXPECT_EQ(seen.waitCaption, "Remote Data Server");
  EXPECT_EQ(seen.waitText, "Waiting for the answer of the server 127.0.0.1 ...");
  EXPECT_GT(seen.paintsDuring, seen.paintsBefore) << "the dialog did not repaint while waiting";
  EXPECT_LT(publish, std::chrono::seconds(4)) << "the call was not stopped";
  EXPECT_EQ(seen.boxes,
            std::vector<std::string>{"Exception occurred : The request was stopped before the "
                                     "server answered; the server may still have received it."});
  SetPortalTransportOptions(previous);
  SetAppProfilePath("");
}

}  // namespace
