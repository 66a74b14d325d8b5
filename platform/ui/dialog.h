#pragma once

// Dialogs: a CDialog per dialog resource, with data exchange between member values and controls,
// a message map, and the modal run through the installed driver (platform/ui/modal.h).

#include <cstdint>
#include <exception>
#include <span>

#include "platform/ui/controls.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/modal.h"
#include "platform/ui/wnd.h"

// The framework's own prompts of data exchange.
enum : unsigned {
  kPromptParseInt = 61712,       // "Please enter an integer."
  kPromptParseIntRange = 61714,  // "Please enter an integer between %1 and %2."
  kPromptParseByte = 61715,      // "Please enter an integer between 0 and 255."
  kPromptMaxChars = 61716,       // "Please enter at most %1 characters."
  kPromptParseUInt = 61719,      // "Please enter a positive integer."
};
UI_API CString FrameworkPrompt(unsigned id);
// A text with %1 and %2 filled in.
UI_API CString FormatPrompt(const CString& pattern, const CString& first,
                            const CString& second = CString());

// Thrown by CDataExchange::Fail and caught by UpdateData.
class UI_API DataExchangeFailure : public std::exception {
 public:
  const char* what() const noexcept override { return "data exchange refused a value"; }
};

class UI_API CDataExchange {
 public:
  CDataExchange(CWnd* dialog, bool saveAndValidate)
      : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
  // The control that the following checks belong to; NULL when the dialog has no such control.
  CWnd* PrepareCtrl(int id);
  CWnd* PrepareEditCtrl(int id);
  // The last prepared control takes the focus (an edit with its text selected) and the exchange
  // stops; the dialog stays as it is.
  [[noreturn]] void Fail();

  bool m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  int m_idLastControl = 0;
  bool m_bEditLastControl = false;
};

// Edits and combo boxes to integers and texts; check boxes, radio groups and combo selections
// to integers; a control window to a member control object.
UI_API void DDX_Text(CDataExchange* dx, int id, int& value);
UI_API void DDX_Text(CDataExchange* dx, int id, CString& value);
UI_API void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum);
// Unsigned values: decimal digits only, blanks around them allowed, up to 4294967295; the range
// is told with the integer prompt.
UI_API void DDX_Text(CDataExchange* dx, int id, unsigned& value);
UI_API void DDV_MinMaxUInt(CDataExchange* dx, unsigned value, unsigned minimum, unsigned maximum);
// Byte values: an integer 0..255, blanks around it allowed; anything else is told with the byte
// prompt.
UI_API void DDX_Text(CDataExchange* dx, int id, uint8_t& value);
// Saving: at most maximum characters; loading: the control takes no more.
UI_API void DDV_MaxChars(CDataExchange* dx, const CString& value, int maximum);
UI_API void DDX_Check(CDataExchange* dx, int id, int& value);
// id is the first radio button of its group; the value is the index of the checked one, -1 none.
UI_API void DDX_Radio(CDataExchange* dx, int id, int& value);
UI_API void DDX_Control(CDataExchange* dx, int id, CWnd& control);
UI_API void DDX_CBIndex(CDataExchange* dx, int id, int& index);
UI_API void DDX_CBString(CDataExchange* dx, int id, CString& value);

// A control id that a dialog names on purpose although its template may lack it, and why.
struct SkippedControl {
  int id;
  const char* reason;
};

class UI_API CDialog : public CWnd {
 public:
  explicit CDialog(DialogTemplate dialogTemplate = {}, CWnd* parent = nullptr);
  ~CDialog() override;

  // IDOK, IDCANCEL or what EndDialog gave; -1 when the dialog cannot be shown (no template, no
  // driver, or the driver did not open it).
  virtual intptr_t DoModal();
  // Builds the dialog without a modal run: on its own, or as a child of the parent's window.
  bool Create(CWnd* parent = nullptr);
  virtual bool OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  void EndDialog(intptr_t result);
  bool UpdateData(bool saveAndValidate = true);
  bool PreTranslateMessage(MSG* msg) override;
  // The dialog's keys, unless the focused control wants them (WM_GETDLGCODE): Enter (the default
  // button, or the focused push button), Escape (Cancel), Tab and Shift+Tab (the next or previous
  // tab stop in template order, a radio group entered at its checked button), the arrow keys on
  // a radio button (the next or previous button of its group, chosen), and Ctrl+Tab,
  // Ctrl+Shift+Tab, Ctrl+Page Down and Ctrl+Page Up (the next or previous tab of the dialog's
  // tab control: a property sheet's next page).
  bool IsDialogMessage(MSG* msg);
  void GotoDlgCtrl(CWnd* control);
  int GetDefID() const;

  const DialogTemplate& GetTemplate() const { return m_template; }
  void SetTemplate(DialogTemplate dialogTemplate) { m_template = std::move(dialogTemplate); }
  unsigned GetTemplateId() const { return m_template.id; }
  // The ids the dialog names where its template lacks them on purpose (a class shown over
  // templates that differ), each with its reason; the tests' check of control ids passes these
  // over. None by default.
  virtual std::span<const SkippedControl> SkippedControls() const { return {}; }
  bool IsModal() const { return m_bModal; }
  bool IsModalEnded() const { return m_bEnded; }
  intptr_t GetModalResult() const { return m_nResult; }

  CWnd* m_pParentWnd = nullptr;

 protected:
  virtual void DoDataExchange(CDataExchange* dx);
  const MessageMap* GetMessageMap() const override;
  // The dialog's window and its controls, top-level or under the parent window.
  virtual bool CreateDialogWindow(WindowObject* parentWindow);
  // OnInitDialog, then the focus on the first control that takes it when it answers true.
  void InitDialog();
  // The first visible, enabled control with a tab stop, looking into child dialogs too.
  static WindowObject* FirstTabStop(WindowObject* window);
  // The focus to the next (or previous) tab stop after the control, round the dialog's end.
  void MoveToTabStop(WindowObject* from, bool backward);
  // The focused radio button's neighbour in its group, round its ends, chosen.
  void MoveInRadioGroup(WindowObject& button, bool backward);
  // The dialog's tab control one tab on, round its ends, with the focus on it; false when the
  // dialog has none.
  bool StepTabs(bool backward);

 private:
  DialogTemplate m_template;
  bool m_bModal = false;
  bool m_bEnded = false;
  intptr_t m_nResult = IDCANCEL;
};
