#include "platform/ui/dialog.h"

#include <algorithm>
#include <limits>

#include "platform/ui/key_state.h"
#include "platform/ui/message_map.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// An optional sign and decimal digits, blanks around them allowed, within the int range.
bool ParseNumber(const CString& text, int& value) {
  std::string_view s = text.view();
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  bool negative = false;
  // One sign at most, directly before the digits: "+5" is read as 5, while "+-5" and "- 5" fail at
  // the digit test.
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  long long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    // Stopping inside the loop keeps v from overflowing on long input. One more than the int
    // maximum passes here because the sign is not applied yet: "-2147483648" is valid, and
    // "2147483648" is refused by the range test below.
    if (v > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return false;
  }
  if (negative) v = -v;
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  value = static_cast<int>(v);
  return true;
}

// Decimal digits only, blanks around them allowed, within the unsigned range.
bool ParseNumber(const CString& text, unsigned& value) {
  std::string_view s = text.view();
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  if (s.empty()) return false;
  unsigned long long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
    // Tested after each digit, so v is at most 4294967295 before the next multiplication, which
    // fits in 64 bits. A sign is not a digit, so "-1" and "+1" are both refused.
    if (v > std::numeric_limits<unsigned>::max()) return false;
  }
  value = static_cast<unsigned>(v);
  return true;
}

void Prompt(unsigned id, const CString& text) {
  ShowMessageBox(MessageBoxRequest{text, CString(), MB_OK | MB_ICONWARNING, 0, id, nullptr});
}

CString Decimal(int value) {
  return CString(FormatC("%d", value));
}

CString Decimal(unsigned value) {
  return CString(FormatC("%u", value));
}

// The radio buttons of the group that starts at the first one.
std::vector<WindowObject*> RadioGroup(WindowObject* first) {
  std::vector<WindowObject*> group;
  if (!first || !first->parent) return group;
  auto& siblings = first->parent->children;
  bool inside = false;
  for (auto& sibling : siblings) {
    // The first button is tested before the group style, because it may carry that style itself
    // and must not end its own group. The next sibling with the style ends the group, whatever its
    // kind; siblings in between that are not radio buttons are skipped without taking an index.
    if (sibling.get() == first) {
      inside = true;
    } else if (inside && (sibling->style & kStyleGroup)) {
      break;
    }
    if (inside && sibling->kind == ControlKind::RadioButton) group.push_back(sibling.get());
  }
  return group;
}

// An edit's number: shown in decimal, read back with the type's prompt when it is no number.
template <typename T>
void ExchangeNumber(CDataExchange* dx, int id, T& value, unsigned prompt) {
  CWnd* control = dx->PrepareEditCtrl(id);
  if (!control) return;
  if (!dx->m_bSaveAndValidate) {
    control->SetWindowText(Decimal(value));
    return;
  }
  // The type of read picks the ParseNumber overload. The member is written only after a successful
  // parse, since Fail throws, so refused text leaves the old value in place.
  T read = 0;
  if (!ParseNumber(control->GetWindowText(), read)) {
    Prompt(prompt, FrameworkPrompt(prompt));
    dx->Fail();
  }
  value = read;
}

// A value outside the range is told with the integer prompt.
template <typename T>
void CheckRange(CDataExchange* dx, T value, T minimum, T maximum) {
  // Does nothing while loading. When saving, the DDX call before it has already stored the value,
  // so a refusal here does not bring the old one back. Fail goes to the last prepared control, so
  // the check must directly follow the DDX call of its own control.
  if (!dx->m_bSaveAndValidate || (value >= minimum && value <= maximum)) return;
  Prompt(kPromptParseIntRange,
         FormatPrompt(FrameworkPrompt(kPromptParseIntRange), Decimal(minimum), Decimal(maximum)));
  dx->Fail();
}

// The controls of a dialog in tab order: template order, a child dialog's (a page's) controls at
// its place, a control's own parts (a selector's browse button) after it.
void CollectControls(WindowObject& parent, std::vector<WindowObject*>& out) {
  for (auto& child : parent.children) {
    if (child->kind != ControlKind::Dialog) out.push_back(child.get());
    CollectControls(*child, out);
  }
}

bool IsRadio(const WindowObject* w) {
  return w && w->kind == ControlKind::RadioButton;
}

// Where the user lands on a radio group: its checked button, or the one reached.
WindowObject* GroupEntry(WindowObject& reached) {
  for (WindowObject* button : RadioGroupOf(reached)) {
    if (button->check == BST_CHECKED && button->IsReachable()) return button;
  }
  return &reached;
}

bool SameGroup(WindowObject& a, WindowObject& b) {
  const std::vector<WindowObject*> group = RadioGroupOf(a);
  return std::find(group.begin(), group.end(), &b) != group.end();
}

// The control the last check was prepared for, found again; its lookup by id was told already.
CWnd* LastControl(const CDataExchange& dx) {
  const CWnd* dialog = dx.m_pDlgWnd;
  return dialog && IsLiveWindow(dialog->m_hWnd)
             ? CWnd::FromHandle(dialog->m_hWnd->Child(dx.m_idLastControl))
             : nullptr;
}

// Windows of the dialog and of child dialogs (pages) are destroyed with the dialog and restored
// in the modal stack, even when a handler throws.
class ModalScope {
 public:
  ModalScope(CDialog& dialog) : m_dialog(dialog), m_focus(CWnd::GetFocus()) { EnterModal(dialog); }
  ~ModalScope() {
    m_dialog.DestroyWindow();
    LeaveModal(m_dialog);
    if (m_focus && IsLiveWindow(m_focus->m_hWnd)) m_focus->SetFocus();
  }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  CDialog& m_dialog;
  CWnd* m_focus;
};

}  // namespace

CString FrameworkPrompt(unsigned id) {
  switch (id) {
    case kPromptParseInt:
      return "Please enter an integer.";
    case kPromptParseIntRange:
      return "Please enter an integer between %1 and %2.";
    case kPromptParseByte:
      return "Please enter an integer between 0 and 255.";
    case kPromptMaxChars:
      return "Please enter at most %1 characters.";
    case kPromptParseUInt:
      return "Please enter a positive integer.";
    default:
      return CString();
  }
}

// Goes through the pattern once, so a "%1" inside an inserted text is not filled in again. With
// "1" and "10", "between %1 and %2" gives "between 1 and 10"; a "%" before any other character is
// copied as it is.
CString FormatPrompt(const CString& pattern, const CString& first, const CString& second) {
  CString out;
  std::string_view p = pattern.view();
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] == '%' && i + 1 < p.size() && (p[i + 1] == '1' || p[i + 1] == '2')) {
      out += p[i + 1] == '1' ? first : second;
      ++i;
    } else {
      out += p[i];
    }
  }
  return out;
}

// ---- Data exchange --------------------------------------------------------------------------

CWnd* CDataExchange::PrepareCtrl(int id) {
  CWnd* control = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(id) : nullptr;
  // Recorded even when the dialog has no such control; Fail then finds nothing to focus and only
  // throws.
  m_idLastControl = id;
  m_bEditLastControl = false;
  return control;
}

CWnd* CDataExchange::PrepareEditCtrl(int id) {
  CWnd* control = PrepareCtrl(id);
  // Set after PrepareCtrl, which resets the flag.
  m_bEditLastControl = true;
  return control;
}

void CDataExchange::Fail() {
  CWnd* control = LastControl(*this);
  if (control) {
    control->SetFocus();
    if (m_bEditLastControl && IsLiveWindow(control->m_hWnd)) {
      control->m_hWnd->selStart = 0;
      control->m_hWnd->selEnd = control->m_hWnd->text.GetLength();
    }
  }
  throw DataExchangeFailure();
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
  ExchangeNumber(dx, id, value, kPromptParseInt);
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  CWnd* control = dx->PrepareEditCtrl(id);
  if (!control) return;
  if (dx->m_bSaveAndValidate) {
    value = control->GetWindowText();
  } else {
    control->SetWindowText(value);
  }
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum) {
  CheckRange(dx, value, minimum, maximum);
}

void DDX_Text(CDataExchange* dx, int id, unsigned& value) {
  ExchangeNumber(dx, id, value, kPromptParseUInt);
}

void DDX_Text(CDataExchange* dx, int id, uint8_t& value) {
  // Parsed as an int so that 256 or -1 is seen and refused instead of wrapping into a byte. The
  // member changes only after the range test has passed.
  int wide = value;
  CWnd* control = dx->PrepareEditCtrl(id);
  if (!control) return;
  if (!dx->m_bSaveAndValidate) {
    control->SetWindowText(Decimal(wide));
    return;
  }
  if (!ParseNumber(control->GetWindowText(), wide) || wide < 0 || wide > 255) {
    Prompt(kPromptParseByte, FrameworkPrompt(kPromptParseByte));
    dx->Fail();
  }
  value = static_cast<uint8_t>(wide);
}

void DDV_MinMaxUInt(CDataExchange* dx, unsigned value, unsigned minimum, unsigned maximum) {
  CheckRange(dx, value, minimum, maximum);
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int maximum) {
  if (!dx->m_bSaveAndValidate) {
    CWnd* control = LastControl(*dx);
    if (control && IsLiveWindow(control->m_hWnd)) control->m_hWnd->limit = maximum;
    return;
  }
  if (value.GetLength() <= maximum) return;
  Prompt(kPromptMaxChars, FormatPrompt(FrameworkPrompt(kPromptMaxChars), Decimal(maximum)));
  dx->Fail();
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  CWnd* control = dx->PrepareCtrl(id);
  if (!control || !IsLiveWindow(control->m_hWnd)) return;
  if (dx->m_bSaveAndValidate) {
    value = control->m_hWnd->check;
  } else {
    control->m_hWnd->check = value;
    control->Invalidate();
  }
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
  CWnd* control = dx->PrepareCtrl(id);
  if (!control) return;
  std::vector<WindowObject*> group = RadioGroup(control->m_hWnd);
  if (dx->m_bSaveAndValidate) {
    // Starts at -1 for a group with nothing checked; if several buttons are checked, the last one
    // counts.
    value = -1;
    for (size_t i = 0; i < group.size(); ++i) {
      if (group[i]->check == BST_CHECKED) value = static_cast<int>(i);
    }
    return;
  }
  for (size_t i = 0; i < group.size(); ++i) {
    // Sets every button of the group, so the old choice is cleared as well: value 1 in a group of
    // three gives unchecked, checked, unchecked. A value of -1 or past the end leaves none
    // checked.
    group[i]->check = static_cast<int>(i) == value ? BST_CHECKED : BST_UNCHECKED;
    ++group[i]->repaints;
  }
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  // DoDataExchange runs on each UpdateData, so a member already attached to a live window is left
  // alone and only the first pass attaches it.
  if (control.m_hWnd && IsLiveWindow(control.m_hWnd) && control.m_hWnd->owner == &control) return;
  control.SubclassDlgItem(id, dx->m_pDlgWnd);
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  CWnd* control = dx->PrepareCtrl(id);
  if (!control || !IsLiveWindow(control->m_hWnd) || control->m_hWnd->kind != ControlKind::ComboBox)
    return;
  // Goes through the window's stock object, so the CWnd that PrepareCtrl returned need not be a
  // CComboBox itself. The kind test above is what makes the cast valid.
  auto* combo = static_cast<CComboBox*>(control->m_hWnd->stock.get());
  if (dx->m_bSaveAndValidate) {
    index = combo->GetCurSel();
  } else {
    combo->SetCurSel(index);
  }
}

void DDX_CBString(CDataExchange* dx, int id, CString& value) {
  CWnd* control = dx->PrepareCtrl(id);
  if (!control || !IsLiveWindow(control->m_hWnd) || control->m_hWnd->kind != ControlKind::ComboBox)
    return;
  if (dx->m_bSaveAndValidate) {
    value = control->GetWindowText();
    return;
  }
  if (control->m_hWnd->style & kStyleDropDown) {
    control->SetWindowText(value);
  } else {
    // Without a text field the value can only be shown by selecting an item. The match is by
    // beginning and ignores letter case, so "al" can select "Alpha".
    static_cast<CComboBox*>(control->m_hWnd->stock.get())->SelectString(-1, value);
  }
}

// ---- CDialog --------------------------------------------------------------------------------

CDialog::CDialog(DialogTemplate dialogTemplate, CWnd* parent)
    : m_pParentWnd(parent), m_template(std::move(dialogTemplate)) {}

CDialog::~CDialog() {
  // The owner test leaves a window alone that now belongs to another object. Overrides in derived
  // classes are no longer reached from here, as their part of the object is already gone.
  if (IsLiveWindow(m_hWnd) && m_hWnd->owner == this) DestroyWindow();
}

const MessageMap* CDialog::GetMessageMap() const {
  // Built once and shared by all dialogs, with the map of CWnd as its base. OnOK and OnCancel are
  // virtual, so the member pointers reach a derived class's override without a map entry of its
  // own.
  static const MessageMap map = MessageMapOf<CDialog>(CWnd::GetMessageMap())
                                    .OnCommand(IDOK, BN_CLICKED, &CDialog::OnOK)
                                    .OnCommand(IDCANCEL, BN_CLICKED, &CDialog::OnCancel)
                                    .Build();
  return &map;
}

bool CDialog::CreateDialogWindow(WindowObject* parentWindow) {
  // One object holds one window at a time; a second creation is refused while the first window
  // lives.
  if (m_template.IsEmpty() || IsLiveWindow(m_hWnd)) return false;
  WindowObject* window =
      CreateWindowObject(ControlKind::Dialog, 0, m_template.caption, m_template.style,
                         DialogUnitsToPixels(m_template.rect), parentWindow);
  SubclassWindow(window);
  CreateTemplateControls(m_template, window);
  return true;
}

WindowObject* CDialog::FirstTabStop(WindowObject* window) {
  for (auto& child : window->children) {
    // An unreachable child dialog is skipped with all its controls. A reachable one without a tab
    // stop does not end the search, which goes on with the next sibling.
    if (!child->IsReachable()) continue;
    if (child->kind == ControlKind::Dialog) {
      if (WindowObject* inner = FirstTabStop(child.get())) return inner;
    } else if (child->style & kStyleTabStop) {
      return child.get();
    }
  }
  return nullptr;
}

void CDialog::InitDialog() {
  // A false answer leaves the focus where OnInitDialog put it. The handler may also have destroyed
  // the window, hence the second test.
  if (OnInitDialog() && IsLiveWindow(m_hWnd)) {
    if (WindowObject* first = FirstTabStop(m_hWnd)) FromHandle(first)->SetFocus();
  }
}

intptr_t CDialog::DoModal() {
  ModalDriver* driver = GetModalDriver();
  // Each of these refusals returns before the flags are touched, so calling DoModal on a dialog
  // that is already open does not disturb its state.
  if (!driver || IsLiveWindow(m_hWnd) || !CreateDialogWindow(nullptr)) return -1;
  m_bModal = true;
  m_bEnded = false;
  m_nResult = IDCANCEL;
  bool opened = false;
  {
    ModalScope scope(*this);
    opened = driver->BeginModal(*this);
    if (opened) {
      InitDialog();
      // Messages posted during initialization are handled before the driver takes over. They, or
      // OnInitDialog itself, may already call EndDialog, and then RunModal is skipped.
      ProcessPostedMessages();
      if (!m_bEnded) driver->RunModal(*this);
      // A driver that returns without an EndDialog call counts as a cancel.
      if (!m_bEnded) EndDialog(IDCANCEL);
    }
  }
  m_bModal = false;
  const intptr_t result = opened ? m_nResult : -1;
  // Called after the scope has closed, so the window is already destroyed and the dialog is off
  // the modal stack when the driver hears the result.
  if (opened) driver->EndModal(*this, result);
  return result;
}

bool CDialog::Create(CWnd* parent) {
  if (!CreateDialogWindow(parent ? parent->m_hWnd : nullptr)) return false;
  m_bEnded = false;
  InitDialog();
  return true;
}

bool CDialog::OnInitDialog() {
  // Loads the controls from the members, so an override must set its members before calling this,
  // or call UpdateData(false) again afterwards.
  UpdateData(false);
  return true;
}

void CDialog::OnOK() {
  if (!UpdateData(true)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() {
  EndDialog(IDCANCEL);
}

// Only records the result and the end; the window stays until ModalScope destroys it. A dialog
// built with Create is therefore not closed by this call.
void CDialog::EndDialog(intptr_t result) {
  m_nResult = result;
  m_bEnded = true;
}

bool CDialog::UpdateData(bool saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (const DataExchangeFailure&) {
    return false;
  }
  return true;
}

void CDialog::DoDataExchange(CDataExchange* /*dx*/) {}

bool CDialog::PreTranslateMessage(MSG* msg) {
  // Dialog keys are translated only during a modal run; for a dialog built with Create, a caller
  // has to use IsDialogMessage directly.
  return m_bModal && IsDialogMessage(msg);
}

// Looks at direct children only and ignores whether the button is enabled, which IsDialogMessage
// checks. IDOK is the answer even when no such button exists.
int CDialog::GetDefID() const {
  if (IsLiveWindow(m_hWnd)) {
    for (auto& child : m_hWnd->children) {
      if (child->kind == ControlKind::PushButton && (child->style & kStyleDefault))
        return child->id;
    }
  }
  return IDOK;
}

bool CDialog::IsDialogMessage(MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN || !IsLiveWindow(m_hWnd)) return false;
  WindowObject* focus = IsLiveWindow(msg->hwnd) ? msg->hwnd : m_hWnd;
  const unsigned code = focus->owner
                            ? static_cast<unsigned>(focus->owner->SendMessage(
                                  WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)))
                            : 0;
  if (!IsLiveWindow(focus)) return true;
  const bool wantsAll = (code & DLGC_WANTALLKEYS) != 0;
  const bool control = (ui::GetKeyState(VK_CONTROL) & 0x8000) != 0;
  const bool shift = (ui::GetKeyState(VK_SHIFT) & 0x8000) != 0;
  switch (msg->wParam) {
    case VK_ESCAPE:
      // A dialog that keeps the focus itself is still cancelled by Escape.
      if (wantsAll && focus != m_hWnd) return false;
      SendMessage(WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED),
                  reinterpret_cast<LPARAM>(m_hWnd->Child(IDCANCEL)));
      return true;
    case VK_TAB:
      if (wantsAll || (code & DLGC_WANTTAB)) return false;
      if (control) return StepTabs(shift);
      MoveToTabStop(focus, shift);
      return true;
    case VK_PRIOR:
    case VK_NEXT:
      return control && !wantsAll && StepTabs(msg->wParam == VK_PRIOR);
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      if (!IsRadio(focus) || (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS))) return false;
      MoveInRadioGroup(*focus, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
      return true;
    case VK_RETURN:
      break;
    default:
      return false;
  }
  if (wantsAll) return false;
  if ((focus->kind == ControlKind::Edit || focus->kind == ControlKind::RichEdit) &&
      (focus->style & kStyleMultiLine) && (focus->style & kStyleWantReturn))
    return false;
  if (focus->kind == ControlKind::PushButton && focus->IsReachable()) {
    NotifyParentCommand(*focus, BN_CLICKED);
    return true;
  }
  const int defaultId = GetDefID();
  WindowObject* button = m_hWnd->Child(defaultId);
  if (button && !button->IsReachable()) return true;
  SendMessage(WM_COMMAND, MakeWParam(static_cast<unsigned>(defaultId), BN_CLICKED),
              reinterpret_cast<LPARAM>(button));
  return true;
}

void CDialog::MoveToTabStop(WindowObject* from, bool backward) {
  std::vector<WindowObject*> order;
  CollectControls(*m_hWnd, order);
  const size_t count = order.size();
  // A radio button stands at its group's place.
  WindowObject* at = from;
  if (IsRadio(from)) {
    const std::vector<WindowObject*> group = RadioGroupOf(*from);
    if (!group.empty()) at = group.front();
  }
  const size_t found =
      static_cast<size_t>(std::find(order.begin(), order.end(), at) - order.begin());
  for (size_t step = 1; step <= count; ++step) {
    // Not in the order (the dialog itself): the walk starts before the first control.
    const size_t i = found == count ? (backward ? count - step : step - 1)
                                    : (backward ? found + count - step : found + step) % count;
    WindowObject* candidate = order[i];
    if (!(candidate->style & kStyleTabStop)) continue;
    if (IsRadio(candidate) && IsRadio(from) && SameGroup(*candidate, *from)) continue;
    WindowObject* target = IsRadio(candidate) ? GroupEntry(*candidate) : candidate;
    if (!target->IsReachable()) continue;
    GotoDlgCtrl(FromHandle(target));
    return;
  }
}

void CDialog::MoveInRadioGroup(WindowObject& button, bool backward) {
  std::vector<WindowObject*> group;
  for (WindowObject* b : RadioGroupOf(button)) {
    if (b == &button || b->IsReachable()) group.push_back(b);
  }
  const size_t count = group.size();
  const size_t self =
      static_cast<size_t>(std::find(group.begin(), group.end(), &button) - group.begin());
  if (count < 2 || self == count) return;
  WindowObject* next = group[(self + (backward ? count - 1 : 1)) % count];
  if (next->owner && PressButton(*next)) ProcessPostedMessages();
}

bool CDialog::StepTabs(bool backward) {
  std::vector<WindowObject*> order;
  CollectControls(*m_hWnd, order);
  auto tabs = std::find_if(order.begin(), order.end(), [](const WindowObject* w) {
    return w->kind == ControlKind::TabControl && w->IsReachable();
  });
  if (tabs == order.end()) return false;
  WindowObject* tab = *tabs;
  const int count = static_cast<int>(tab->items.size());
  if (count < 2 || !tab->owner) return true;
  const int from = tab->curSel < 0 ? 0 : tab->curSel;
  const int to = (from + (backward ? count - 1 : 1)) % count;
  if (ChooseTab(*tab, to)) ProcessPostedMessages();
  // The focus goes to the tabs, where the user switches on; a page that refused to be left keeps
  // it where its check put it.
  if (IsLiveWindow(tab) && tab->owner && tab->curSel == to) tab->owner->SetFocus();
  return true;
}

void CDialog::GotoDlgCtrl(CWnd* control) {
  if (!control || !IsLiveWindow(control->m_hWnd)) return;
  control->SetFocus();
  WindowObject& w = *control->m_hWnd;
  if (w.kind == ControlKind::Edit ||
      (w.kind == ControlKind::ComboBox && (w.style & kStyleDropDown))) {
    w.selStart = 0;
    w.selEnd = w.text.GetLength();
  }
}
