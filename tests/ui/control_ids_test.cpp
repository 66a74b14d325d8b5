// A dialog that names a control id its template lacks fails the test (tests/support/
// control_id_check.h): every call that looks a dialog's control up by id tells it, an id the
// dialog declares skipped on purpose is passed over, and the lookups of the framework and of a
// script, which only ask whether the control is there, are no fault of the dialog.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ui/dialog.h"
#include "platform/ui/property_sheet.h"
#include "tests/ui/ui_fixture.h"

namespace {

constexpr const char* kIds = R"(dialog 140 "Ids" 0 0 200 80
  edit      10 ""       10 10  80 12
  checkbox  11 "Check"  10 30  60 10
  button     1 "OK"    140 60  50 14 default
end)";

class IdsDialog : public CDialog {
 public:
  IdsDialog() : CDialog(ParseOne(kIds)) {}
  std::function<void(CDialog&, CDataExchange*)> exchange;

  std::span<const SkippedControl> SkippedControls() const override {
    static constexpr SkippedControl kSkipped[] = {{30, "a control of another template"}};
    return kSkipped;
  }

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    if (exchange) exchange(*this, dx);
  }
};

TEST(UiControlIds, EveryLookupOfAnIdTheTemplateLacksFailsTheTest) {
  IdsDialog dialog;
  ASSERT_TRUE(dialog.Create());
  struct Case {
    const char* call;
    std::function<void()> name;
  };
  CString text;
  int value = 0;
  CEdit edit;
  const Case cases[] = {
      {"GetDlgItem", [&] { dialog.GetDlgItem(20); }},
      {"GetDlgItem", [&] { dialog.SetDlgItemText(20, "x"); }},
      {"GetDlgItem", [&] { text = dialog.GetDlgItemText(20); }},
      {"CheckDlgButton", [&] { dialog.CheckDlgButton(20, BST_CHECKED); }},
      {"IsDlgButtonChecked", [&] { value = static_cast<int>(dialog.IsDlgButtonChecked(20)); }},
      {"SubclassDlgItem", [&] { edit.SubclassDlgItem(20, &dialog); }},
      {"GetDlgItem",
       [&] {
         dialog.exchange = [&](CDialog&, CDataExchange* dx) { DDX_Text(dx, 20, text); };
         dialog.UpdateData(false);
       }},
      {"SubclassDlgItem",
       [&] {
         dialog.exchange = [&](CDialog&, CDataExchange* dx) { DDX_Control(dx, 20, edit); };
         dialog.UpdateData(false);
       }},
  };
  for (const Case& c : cases) {
    EXPECT_NONFATAL_FAILURE(c.name(), std::string("dialog 140 \"Ids\" names control 20, which it "
                                                  "lacks (") +
                                          c.call + ")");
  }

  // The controls it has, and the one it declares skipped.
  dialog.exchange = [&](CDialog&, CDataExchange* dx) {
    DDX_Text(dx, 10, text);
    DDX_Check(dx, 11, value);
    DDX_Text(dx, 30, text);
  };
  EXPECT_TRUE(dialog.UpdateData(false));
  EXPECT_EQ(dialog.GetDlgItem(30), nullptr);
  dialog.DestroyWindow();
}

TEST(UiControlIds, APageNamingAnIdItsTemplateLacksIsNamedByItsOwnTemplate) {
  struct Page : CPropertyPage {
    using CPropertyPage::CPropertyPage;
    bool OnInitDialog() override {
      CPropertyPage::OnInitDialog();
      GetDlgItem(20);
      return true;
    }
  } page(ParseOne(R"(dialog 141 "Page" 0 0 150 60
  edit 10 "" 10 10 80 12
end)"));
  CPropertySheet sheet("Sheet");
  sheet.AddPage(&page);
  Play(R"(sheet "Sheet"
    key Escape
  end)",
       [&] {
         EXPECT_NONFATAL_FAILURE(sheet.DoModal(),
                                 "dialog 141 \"Page\" names control 20, which it lacks");
       });
}

TEST(UiControlIds, TheFrameworkAndTheScriptsOnlyAskWhetherAControlIsThere) {
  // Enter and Escape look for the default button and Cancel, which this dialog lacks; the script
  // names a control the dialog lacks and fails for it, the dialog does not.
  ScriptRun run = RunDialogScript(R"(dialog 140
    key Escape
  end
  dialog 140
    click 20
  end)",
                                  [] {
                                    IdsDialog first;
                                    first.DoModal();
                                    IdsDialog second;
                                    second.DoModal();
                                  });
  EXPECT_FALSE(run.passed);
  EXPECT_EQ(run.failure, "line 5: dialog 140 \"Ids\" has no control 20");
}

}  // namespace
