// Waiting for something that may take long (a server's answer): without a driver and under the
// script's headless driver the request is stepped to its end with nothing else running, as a
// call that blocks would; a driver of its own serves the wait and may stop it.

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/modal.h"
#include "tests/ui/ui_fixture.h"

namespace {

// A request that ends at its third step, noting the wait each step was given.
struct ThreeSteps {
  std::vector<int> waits;
  WaitRequest Request() {
    return WaitRequest{"Caption", "Waiting", [this](int maxWaitMs) {
                         waits.push_back(maxWaitMs);
                         return waits.size() == 3;
                       }};
  }
};

class StoppingDriver : public ModalDriver {
 public:
  bool BeginModal(CDialog&) override { return false; }
  void RunModal(CDialog&) override {}
  void EndModal(CDialog&, intptr_t) override {}
  bool Wait(const WaitRequest& request) override {
    texts.push_back(request.caption + ": " + request.text);
    request.step(0);
    return false;
  }
  std::vector<CString> texts;
};

TEST(Wait, HeadlessWaitsStepToTheEnd) {
  ASSERT_EQ(GetModalDriver(), nullptr);
  ThreeSteps alone;
  EXPECT_TRUE(WaitFor(alone.Request()));
  EXPECT_EQ(alone.waits, (std::vector<int>{1000, 1000, 1000}));

  ThreeSteps scripted;
  bool waited = false;
  ScriptRun run = RunDialogScript("", [&] { waited = WaitFor(scripted.Request()); });
  EXPECT_TRUE(run.passed) << run.Report();
  EXPECT_TRUE(waited);
  EXPECT_EQ(scripted.waits.size(), 3u);

  // Nothing to step: nothing to wait for.
  EXPECT_TRUE(WaitFor(WaitRequest{"Caption", "Waiting", {}}));
}

TEST(Wait, TheDriverServesTheWaitAndMayStopIt) {
  StoppingDriver driver;
  ModalDriver* previous = SetModalDriver(&driver);
  ThreeSteps request;
  EXPECT_FALSE(WaitFor(request.Request()));
  SetModalDriver(previous);
  EXPECT_EQ(request.waits, std::vector<int>{0});
  EXPECT_EQ(driver.texts, std::vector<CString>{"Caption: Waiting"});
}

// A driver over another passes every call on, the wait among them, unless it serves it itself:
// the host's watch over its edits keeps the renderer's waiting window.
TEST(Wait, ADriverOverAnotherPassesTheWaitOn) {
  StoppingDriver below;
  ModalDriver* previous = SetModalDriver(&below);
  {
    ModalDriverOver over;
    EXPECT_EQ(GetModalDriver(), &over);
    ThreeSteps request;
    EXPECT_FALSE(WaitFor(request.Request()));
    EXPECT_EQ(request.waits, std::vector<int>{0});
    CDialog dialog(ParseOne("dialog 1 \"D\" 0 0 10 10\nend\n"));
    EXPECT_EQ(dialog.DoModal(), -1) << "the driver below refuses to open it";
  }
  EXPECT_EQ(GetModalDriver(), &below);
  EXPECT_EQ(below.texts, std::vector<CString>{"Caption: Waiting"});
  SetModalDriver(previous);

  ModalDriverOver alone;
  ThreeSteps request;
  EXPECT_TRUE(WaitFor(request.Request())) << "nothing below: stepped to its end";
  EXPECT_EQ(request.waits.size(), 3u);
}

}  // namespace
