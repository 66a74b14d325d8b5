// The renderer's tests run on Qt's offscreen platform: no display is needed.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/qt/qt_renderer.h"

namespace {

// The offscreen platform tells of every window call it cannot do (raise, size hints); the rest
// of Qt's messages stay.
void QuietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QStringLiteral("This plugin does not support"))) return;
  std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  qInstallMessageHandler(QuietOffscreen);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  if (!qtui::Install()) return 2;
  const int result = RUN_ALL_TESTS();
  qtui::Uninstall();
  return result;
}
