// Dialog scripts, which the host reads from a file: the reader, and the player on the dialogs the
// script names (the resource's template, or one of every control kind), each step acting on the
// controls it names.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/property_sheet.h"
#include "resources/dialog_resources.h"

namespace {

// Feeds the input to the script parser and, if it parses, plays the script against modal dialogs
// opened by a callback. Failing is a normal outcome at both stages, but the failure text must then
// begin with "line ", and any other text aborts the process. The callback walks the same steps the
// player runs, so the ids and titles of what opens come from the script itself. This text is the
// fallback template, and FilledDialog looks up its ids 18 to 22, so the two change together.
constexpr std::string_view kEveryKind = R"(dialog 1 "Every kind" 0 0 300 200
  static     10 "Label"   10  10  40   8
  edit       11 ""        60  10  80  12
  edit       12 ""        60  26  80  12 password
  edit       13 ""        60  42  80  30 multiline wantreturn
  richedit   14 ""       150  10 140  40 multiline
  checkbox   15 "Check"   10  80  60  10
  radio      16 "One"     10  92  60  10 group tabstop
  radio      17 "Two"     10 104  60  10
  combo      18 ""        80  80  60  60 dropdownlist group
  combo      19 ""        80  96  60  60 dropdown
  listview   20 ""       150  60 140  50 report
  tree       21 ""       150 112 140  40
  tab        22 ""        10 120  60  20
  edit       23 ""        10 144  30  12
  spin       24 ""        40 144  10  12 autobuddy setbuddyint arrowkeys wrap
  ipaddress  25 ""        60 144  80  12
  custom     26 ""       150 156  40  20 class Painted
  button      1 "OK"     190 180  50  14 default group
  button      2 "Cancel" 245 180  50  14
end)";

// The resource's template, else the dialog of every control kind under that id.
DialogTemplate TemplateOf(unsigned id) {
  DialogTemplate t = LoadDialogResource(id);
  if (!t.IsEmpty()) return t;
  std::vector<DialogTemplate> parsed;
  std::string error;
  // The fallback text is constant, so failing to parse it cannot be the input's doing and aborts
  // instead of being skipped.
  if (!ParseDialogTemplates(kEveryKind, parsed, error) || parsed.empty()) std::abort();
  t = parsed.front();
  // The parsed template carries id 1; a step naming dialog 500 without a resource needs 500 here.
  t.id = id;
  return t;
}

class FilledDialog : public CDialog {
 public:
  explicit FilledDialog(DialogTemplate t) : CDialog(std::move(t)) {}
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    // A resource template may lack these ids or use them for another kind of control; the casts
    // then give null and that control is left alone.
    for (int id : {18, 19}) {
      if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(id))) {
        combo->AddString("one");
        combo->AddString("two");
      }
    }
    if (auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(20))) {
      list->InsertColumn(0, "Name");
      list->InsertItem(0, "a");
      list->InsertItem(1, "b");
    }
    if (auto* tree = dynamic_cast<CTreeCtrl*>(GetDlgItem(21))) {
      HTREEITEM root = tree->InsertItem("Root");
      tree->InsertItem("Leaf", root);
    }
    if (auto* tabs = dynamic_cast<CTabCtrl*>(GetDlgItem(22))) {
      tabs->InsertItem(0, "A");
      tabs->InsertItem(1, "B");
    }
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  DialogScript script;
  std::string error;
  if (!DialogScript::Parse(text, script, error)) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (error.rfind("line ", 0) != 0) std::abort();
    return 0;
  }
  // The dialogs the script's first blocks expect open one after the other.
  const ScriptRun run = RunDialogScript(script, [&] {
    size_t opened = 0;
    for (const ScriptStep& step : script.steps()) {
      // The counter advances on every step looked at, whatever its kind, so only steps 0 to 3 can
      // open something and a long script cannot open dialogs without end.
      if (opened++ == 4) break;
      if (step.kind == ScriptStep::Kind::Dialog) {
        FilledDialog dialog(TemplateOf(step.id));
        dialog.DoModal();
      } else if (step.kind == ScriptStep::Kind::Sheet) {
        CPropertySheet sheet(step.text ? CString(*step.text) : CString("Sheet"));
        // The sheet is given the addresses of these locals, so they must live until DoModal
        // returns.
        CPropertyPage first(TemplateOf(1)), second(TemplateOf(2));
        sheet.AddPage(&first);
        sheet.AddPage(&second);
        sheet.DoModal();
      }
    }
  });
  if (!run.passed && run.failure.rfind("line ", 0) != 0) std::abort();
  return 0;
}
