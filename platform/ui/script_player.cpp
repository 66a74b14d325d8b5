// The player of dialog scripts: the headless driver that opens each dialog the steps expect,
// performs each action through the user's actions (platform/ui/user_input.h), reads each
// expectation back, and answers message boxes, help calls, file dialogs, popup menus and browse
// lists in their turn, keeping the transcript and the first failure.

#include <algorithm>

#include "platform/framework/codepage.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/script_words.h"
#include "platform/ui/text_tokens.h"
#include "platform/ui/user_input.h"

namespace {

using Kind = ScriptStep::Kind;

std::string Utf8(const CString& ansi) {
  return AnsiToUtf8(ansi.view());
}

// Windows hold ANSI text while scripts and transcripts are UTF-8, so text passes through these
// conversions before it is compared or shown.
CString Ansi(const std::string& utf8) {
  return CString(Utf8ToAnsi(utf8));
}

std::string Quoted(const CString& ansi) {
  return ui_text::Quote(Utf8(ansi));
}

std::string ResultName(intptr_t result) {
  if (result == IDOK) return "OK";
  if (result == IDCANCEL) return "Cancel";
  return std::to_string(result);
}

// The low four bits of the type select the set of buttons. The answer is the one that declines: a
// Yes/No box has no Cancel and gets No, and the sets left to the default all have a Cancel button.
int DismissAnswer(unsigned type) {
  switch (type & 0xF) {
    case MB_YESNO:
      return IDNO;
    case MB_OK:
      return IDOK;
    case MB_ABORTRETRYIGNORE:
      return IDABORT;
    default:
      return IDCANCEL;
  }
}

// A set of buttons not listed here fits no answer, so a step that answers such a box fails.
bool AnswerFits(unsigned type, int answer) {
  switch (type & 0xF) {
    case MB_OK:
      return answer == IDOK;
    case MB_OKCANCEL:
      return answer == IDOK || answer == IDCANCEL;
    case MB_ABORTRETRYIGNORE:
      return answer == IDABORT || answer == IDRETRY || answer == IDIGNORE;
    case MB_YESNOCANCEL:
      return answer == IDYES || answer == IDNO || answer == IDCANCEL;
    case MB_YESNO:
      return answer == IDYES || answer == IDNO;
    case MB_RETRYCANCEL:
      return answer == IDRETRY || answer == IDCANCEL;
    default:
      return false;
  }
}

std::string DescribeStep(const ScriptStep& s) {
  switch (s.kind) {
    case Kind::Dialog:
      return "dialog " + std::to_string(s.id);
    case Kind::Sheet:
      return "a property sheet";
    case Kind::Message:
      return "message box" + (s.id ? " " + std::to_string(s.id) : std::string()) +
             (s.text ? " " + ui_text::Quote(*s.text) : std::string());
    case Kind::Help:
      return "help call " + std::to_string(s.context);
    case Kind::File:
      return "file dialog";
    case Kind::Menu:
      return "popup menu";
    case Kind::Browse:
      return "browse list";
    case Kind::Action:
      return s.verb;
    case Kind::Expect:
      return "expect " + s.verb;
  }
  return s.verb;
}

// A word that ParseInteger rejects reads as 0, so a caller cannot tell it from a written 0.
int Int(const std::string& word) {
  return static_cast<int>(
      ui_text::ParseInteger(word, -(int64_t{1} << 31), (int64_t{1} << 31) - 1).value_or(0));
}

// Walks the script with a stack of frames, one for the top level and one for each open dialog. A
// dialog that opens consumes its block step in the top frame and pushes a frame over that block's
// own steps; the handlers for boxes, menus and the like take their steps from whichever frame is
// on top. The first failure clears m_run.passed, and from then on dialogs are refused or cancelled
// and questions get a dismissing answer, so that the code under test can run to its end.
class Player : public ModalDriver {
 public:
  // The bottom frame has no dialog and is not popped. Frames point into the script's own steps, so
  // the script must outlive the player.
  explicit Player(const DialogScript& script) {
    m_frames.push_back(Frame{&script.steps(), 0, nullptr, 0, {}});
  }

  // Each setter hands back what was installed before, and the members keep it for Uninstall. The
  // lambdas capture this, so the player must stay alive and in place until then.
  void Install() {
    m_driver = SetModalDriver(this);
    m_boxes = SetMessageBoxHandler([this](const MessageBoxRequest& r) { return OnMessageBox(r); });
    m_help = SetHelpHandler([this](const HelpRequest& r) { return OnHelp(r); });
    m_files = SetFileDialogHandler([this](const FileDialogRequest& r) { return OnFileDialog(r); });
    m_menus = SetPopupMenuHandler([this](const PopupMenuRequest& r) { return OnMenu(r); });
    m_browse = SetBrowseListChooser([this](CWnd& control, const std::vector<CString>& entries) {
      return OnBrowse(control, entries);
    });
  }

  // The saved handlers are moved out, so this may run only once for each Install.
  void Uninstall() {
    SetModalDriver(m_driver);
    SetMessageBoxHandler(std::move(m_boxes));
    SetHelpHandler(std::move(m_help));
    SetFileDialogHandler(std::move(m_files));
    SetPopupMenuHandler(std::move(m_menus));
    SetBrowseListChooser(std::move(m_browse));
  }

  // Looks at the bottom frame alone, since steps left over inside a dialog's block are reported by
  // EndModal. After an earlier failure this changes nothing, because Fail keeps the first one.
  void Finish() {
    const Frame& top = m_frames.front();
    if (top.next < top.steps->size()) {
      const ScriptStep& s = (*top.steps)[top.next];
      Fail(s.line, "the script expects " + DescribeStep(s) + ", which never came");
    }
  }

  ScriptRun& run() { return m_run; }

  // Returning false turns the dialog away. The step is consumed only after kind, template id and
  // caption have all matched, so a refusal leaves the frame where it was.
  bool BeginModal(CDialog& dialog) override {
    auto* sheet = dynamic_cast<CPropertySheet*>(&dialog);
    const std::string name = Name(dialog);
    if (!m_run.passed) {
      m_run.transcript.push_back(name + " not opened after the failure");
      return false;
    }
    Frame& f = m_frames.back();
    const ScriptStep* s = f.next < f.steps->size() ? &(*f.steps)[f.next] : nullptr;
    const bool isBlock = s && (s->kind == Kind::Dialog || s->kind == Kind::Sheet);
    if (!isBlock) {
      Fail(m_line, "unexpected " + name + " opened");
      return false;
    }
    // A sheet and a plain dialog must not stand in for each other: if the step is a sheet and the
    // cast gave null, the comparison is true != false and fails. The template id is checked for
    // plain dialogs only.
    if ((s->kind == Kind::Sheet) != (sheet != nullptr) ||
        (s->kind == Kind::Dialog && s->id != dialog.GetTemplateId())) {
      Fail(s->line, "the script expects " + DescribeStep(*s) + ", but " + name + " opened");
      return false;
    }
    if (s->text && Ansi(*s->text) != dialog.GetWindowText()) {
      Fail(s->line, "the caption of " + name + " is not " + ui_text::Quote(*s->text));
      return false;
    }
    // Advance before pushing: push_back may move the frames in memory and leave f dangling. The
    // pointer s stays good because it refers to the script's steps, not to the stack.
    ++f.next;
    m_frames.push_back(Frame{&s->steps, 0, &dialog, s->line, name});
    m_run.transcript.push_back(name + " opened");
    return true;
  }

  // Performs the block's steps until one of them ends the dialog. A step may open another dialog,
  // whose own RunModal then runs inside Perform on a frame above this one, so this loop goes on
  // only when that frame is gone again.
  void RunModal(CDialog& dialog) override {
    const size_t index = m_frames.size() - 1;
    while (!dialog.IsModalEnded()) {
      // After a failure, or when this dialog's frame is no longer the top one, no further step can
      // be performed here, so the dialog is cancelled to let its caller return.
      if (!m_run.passed || m_frames.size() - 1 != index || m_frames[index].dialog != &dialog) {
        dialog.EndDialog(IDCANCEL);
        break;
      }
      // Looked up anew on each turn, since a dialog opened by the previous step may have made the
      // vector reallocate.
      Frame& f = m_frames[index];
      if (f.next >= f.steps->size()) {
        // An empty block has no last step to point at, so the line that opened the block is
        // reported instead.
        Fail(f.steps->empty() ? f.line : f.steps->back().line,
             Name(dialog) + " is still open after its last step");
        dialog.EndDialog(IDCANCEL);
        break;
      }
      // The index moves on before the step is performed, so that handlers called during the action
      // find the step after it. With a click at 0 and a message at 1, the click sets next to 1,
      // the box it raises takes step 1 and sets next to 2, and the loop resumes at 2.
      const ScriptStep& s = (*f.steps)[f.next++];
      m_line = s.line;
      Perform(s, dialog);
    }
  }

  void EndModal(CDialog& dialog, intptr_t result) override {
    // Ignores a dialog that does not own the top frame, such as one that BeginModal refused, and
    // protects the bottom frame from being popped.
    if (m_frames.size() < 2 || m_frames.back().dialog != &dialog) return;
    Frame f = m_frames.back();
    m_frames.pop_back();
    m_run.transcript.push_back(f.name + " closed: " + ResultName(result));
    // Steps left in the block mean that the dialog closed too early. After a failure leftovers are
    // to be expected and are not reported.
    if (m_run.passed && f.next < f.steps->size()) {
      const ScriptStep& s = (*f.steps)[f.next];
      Fail(s.line, f.name + " closed (" + ResultName(result) + ") before this step");
    }
  }

 private:
  struct Frame {
    const std::vector<ScriptStep>* steps;
    // Index of the next step to take; equal to steps->size() when all are used up.
    size_t next;
    CDialog* dialog;
    // The line of the step that opened the block, for reporting a block without steps.
    int line;
    std::string name;  // as the dialog opened: its windows are gone when it has closed
  };

  static std::string Name(CDialog& dialog) {
    const CString caption = dialog.GetWindowText();
    if (dynamic_cast<CPropertySheet*>(&dialog)) return "sheet " + Quoted(caption);
    return "dialog " + std::to_string(dialog.GetTemplateId()) + " " + Quoted(caption);
  }

  // Only the first failure is recorded; later calls return at once, so callers may report without
  // checking whether the run has already failed.
  void Fail(int line, const std::string& why) {
    if (!m_run.passed) return;
    m_run.passed = false;
    m_run.failure = "line " + std::to_string(line) + ": " + why;
    m_run.transcript.push_back("FAILED " + m_run.failure);
  }

  // Consumes the top frame's next step only if it has the wanted kind. Otherwise the step stays in
  // place and null is returned, which leaves the caller to decide whether that is a failure.
  const ScriptStep* TakeNext(Kind kind) {
    Frame& f = m_frames.back();
    if (f.next >= f.steps->size() || (*f.steps)[f.next].kind != kind) return nullptr;
    return &(*f.steps)[f.next++];
  }

  // The request is recorded even after a failure. A step's id of 0 or its missing text means that
  // this part is not compared, and the answer is given only if the box really has that button.
  int OnMessageBox(const MessageBoxRequest& r) {
    m_run.messageBoxes.push_back(r);
    std::string shown =
        "message" + (r.stringId ? " " + std::to_string(r.stringId) : "") + " " + Quoted(r.text);
    if (!m_run.passed) {
      m_run.transcript.push_back(shown + " dismissed after the failure");
      return DismissAnswer(r.type);
    }
    const ScriptStep* s = TakeNext(Kind::Message);
    if (!s) {
      Fail(m_line, "unexpected " + shown);
      return DismissAnswer(r.type);
    }
    if (s->id && s->id != r.stringId) {
      Fail(s->line,
           "the script expects message " + std::to_string(s->id) + ", but " + shown + " showed");
      return DismissAnswer(r.type);
    }
    if (s->text && Ansi(*s->text) != r.text) {
      Fail(s->line, "the script expects the text " + ui_text::Quote(*s->text) + ", but " + shown +
                        " showed");
      return DismissAnswer(r.type);
    }
    if (!AnswerFits(r.type, s->answer)) {
      Fail(s->line, std::string("the box has no ") + AnswerName(s->answer) + " button");
      return DismissAnswer(r.type);
    }
    m_run.transcript.push_back(shown + " answered " + AnswerName(s->answer));
    return s->answer;
  }

  // Unlike the other handlers, this one accepts a call the script does not mention: without a help
  // step next, the call is only noted in the transcript. A help step that is next must name the
  // same context.
  bool OnHelp(const HelpRequest& r) {
    m_run.helpCalls.push_back(r);
    m_run.transcript.push_back("help " + ui_text::Quote(r.file) + " command " +
                               std::to_string(r.command) + " context " + std::to_string(r.data));
    if (!m_run.passed) return true;
    if (const ScriptStep* s = TakeNext(Kind::Help); s && s->context != r.data)
      Fail(s->line, "the script expects help context " + std::to_string(s->context) +
                        ", but help for " + std::to_string(r.data) + " was asked");
    return true;
  }

  // An empty result means that the dialog was cancelled. A step answering IDOK must carry text,
  // since that text is the path handed back.
  std::optional<CString> OnFileDialog(const FileDialogRequest& r) {
    m_run.fileDialogs.push_back(r);
    const std::string shown = std::string(r.open ? "open" : "save") + " file dialog";
    if (!m_run.passed) return std::nullopt;
    const ScriptStep* s = TakeNext(Kind::File);
    if (!s) {
      Fail(m_line, "unexpected " + shown);
      return std::nullopt;
    }
    if (s->answer != IDOK) {
      m_run.transcript.push_back(shown + " cancelled");
      return std::nullopt;
    }
    m_run.transcript.push_back(shown + " answered " + ui_text::Quote(*s->text));
    return Ansi(*s->text);
  }

  std::optional<CString> OnBrowse(CWnd& control, const std::vector<CString>& entries) {
    const std::string shown = "browse list of control " + std::to_string(control.GetDlgCtrlID());
    if (!m_run.passed) return std::nullopt;
    const ScriptStep* s = TakeNext(Kind::Browse);
    if (!s) {
      Fail(m_line, "unexpected " + shown);
      return std::nullopt;
    }
    // A browse step without text closes the list without a choice.
    if (!s->text) {
      m_run.transcript.push_back(shown + " dismissed");
      return std::nullopt;
    }
    const CString entry = Ansi(*s->text);
    // The entry must be among those offered, so a script cannot choose what a user would not see
    // in the list.
    if (std::find(entries.begin(), entries.end(), entry) == entries.end()) {
      Fail(s->line, "the " + shown + " has no entry " + ui_text::Quote(*s->text));
      return std::nullopt;
    }
    m_run.transcript.push_back(shown + " answered " + ui_text::Quote(*s->text));
    return entry;
  }

  // The items of a menu as the transcript shows them: sub-menus as "Title/Item", the items that
  // cannot be chosen marked.
  static void ListItems(const std::vector<MenuItem>& items, const std::string& prefix,
                        std::vector<const MenuItem*>& commands, std::vector<std::string>& paths) {
    for (const MenuItem& item : items) {
      if (item.kind == MenuItem::Kind::Popup) {
        ListItems(item.items, prefix + Utf8(item.text) + "/", commands, paths);
      } else if (item.kind == MenuItem::Kind::Command) {
        // Both lists grow together, so one index means the same command in each. The pointers
        // refer to the items of the request and hold only as long as it does.
        commands.push_back(&item);
        paths.push_back(prefix + Utf8(item.text));
      }
    }
  }

  // Returns the id of the chosen command, or 0 when nothing is chosen. The whole menu is described
  // first, so that the transcript and the failures show the same list.
  unsigned OnMenu(const PopupMenuRequest& r) {
    m_run.menus.push_back(r);
    std::vector<const MenuItem*> commands;
    std::vector<std::string> paths;
    ListItems(r.items, "", commands, paths);
    std::string shown = "popup menu";
    std::vector<std::string> greyed;
    for (size_t i = 0; i < commands.size(); ++i) {
      shown += " " + ui_text::Quote(paths[i]);
      if (!commands[i]->IsChoosable()) {
        shown += " (greyed)";
        greyed.push_back(paths[i]);
      }
    }
    if (!m_run.passed) {
      m_run.transcript.push_back(shown + " dismissed after the failure");
      return 0;
    }
    const ScriptStep* s = TakeNext(Kind::Menu);
    if (!s) {
      Fail(m_line, "unexpected " + shown);
      return 0;
    }
    // The greyed items are compared as a list in menu order, so the right names in another order
    // fail too. When they match, control goes on to the dismissal or choice below.
    if (s->verb == "greyed" && s->words != greyed) {
      std::string want, is;
      for (const std::string& w : s->words) want += (want.empty() ? "" : " ") + ui_text::Quote(w);
      for (const std::string& g : greyed) is += (is.empty() ? "" : " ") + ui_text::Quote(g);
      Fail(s->line, "expected the greyed items to be " + (want.empty() ? "none" : want) +
                        ", they are " + (is.empty() ? "none" : is));
      return 0;
    }
    if (!s->text && s->id == 0) {
      m_run.transcript.push_back(shown + " dismissed");
      return 0;
    }
    for (size_t i = 0; i < commands.size(); ++i) {
      // A text is compared with the full path, so an item "Open" in the sub-menu "File" must be
      // named "File/Open". The first match decides: if it is greyed the step fails, even if a
      // later item has the same name or id.
      const bool named = s->text ? paths[i] == *s->text : commands[i]->id == s->id;
      if (!named) continue;
      if (!commands[i]->IsChoosable()) {
        Fail(s->line, "the menu item " + ui_text::Quote(paths[i]) + " is greyed");
        return 0;
      }
      m_run.transcript.push_back(shown + " answered " + ui_text::Quote(paths[i]));
      return commands[i]->id;
    }
    Fail(s->line,
         "the menu has no item " + (s->text ? ui_text::Quote(*s->text) : std::to_string(s->id)));
    return 0;
  }

  // The control a step names: on a sheet, the active page's first. The script asks whether the
  // dialog has it; a step naming a control the dialog lacks fails the script itself.
  static CWnd* Control(CDialog& dialog, int id) {
    auto child = [id](const CWnd& window) {
      return IsLiveWindow(window.m_hWnd) ? CWnd::FromHandle(window.m_hWnd->Child(id)) : nullptr;
    };
    // The page is searched before the sheet itself, so where both have a control with the same id,
    // the page's control is found. The sheet's own controls are still reached when the page has
    // none.
    if (auto* sheet = dynamic_cast<CPropertySheet*>(&dialog)) {
      if (CPropertyPage* page = sheet->GetActivePage()) {
        if (CWnd* c = child(*page)) return c;
      }
    }
    return child(dialog);
  }

  // Reports the missing control itself, so callers only have to return when they get null.
  CWnd* Need(const ScriptStep& s, CDialog& dialog, const std::string& word) {
    int id = Int(word);
    CWnd* c = Control(dialog, id);
    if (!c) Fail(s.line, Name(dialog) + " has no control " + std::to_string(id));
    return c;
  }

  // Message, help, file, menu and browse steps are normally taken by their handlers while an
  // earlier action runs, and dialog and sheet steps by BeginModal. If the loop in RunModal reaches
  // one of them here, the event it waits for did not come, and that is the failure.
  void Perform(const ScriptStep& s, CDialog& dialog) {
    switch (s.command) {
      case ScriptVerb::Dialog:
      case ScriptVerb::Sheet:
        return Fail(s.line, "the script expects " + DescribeStep(s) + " to open, but it did not");
      case ScriptVerb::End:
        return;  // ends a block; no step of its own
      case ScriptVerb::Message:
        return Fail(s.line, "the script expects " + DescribeStep(s) + ", but none showed");
      case ScriptVerb::Help:
        return Fail(s.line, "the script expects a help call, but none came");
      case ScriptVerb::File:
        return Fail(s.line, "the script expects a file dialog, but none opened");
      case ScriptVerb::Menu:
        return Fail(s.line, "the script expects a popup menu, but none opened");
      case ScriptVerb::Browse:
        return Fail(s.line, "the script expects a browse list, but none opened");
      case ScriptVerb::Expect:
        return Check(s, dialog);
      case ScriptVerb::Click:
      case ScriptVerb::Check:
      case ScriptVerb::Uncheck:
      case ScriptVerb::Text:
      case ScriptVerb::Type:
      case ScriptVerb::Select:
      case ScriptVerb::DoubleClick:
      case ScriptVerb::RightClick:
      case ScriptVerb::Key:
      case ScriptVerb::Focus:
      case ScriptVerb::Spin:
      case ScriptVerb::Page:
      case ScriptVerb::Close:
        return Act(s, dialog);
    }
  }

  // Sorts out the actions that need more than one control, or none, and hands the rest to ActOn.
  // The ui functions return a reason when an action could not be done, and an empty string
  // otherwise.
  void Act(const ScriptStep& s, CDialog& dialog) {
    const ScriptVerb v = s.command;
    std::string error;
    if (v == ScriptVerb::Close) {
      error = ui::CloseDialog(dialog);
    } else if (v == ScriptVerb::Key) {
      unsigned key = 0, modifiers = 0;
      ParseKey(s.words[0], key, modifiers);
      if (s.words.size() == 2) {
        CWnd* c = Need(s, dialog, s.words[1]);
        if (!c) return;
        error = ui::FocusControl(*c);
      }
      // The key is not pressed if focusing the named control failed, since it would go to another
      // control.
      if (error.empty()) error = ui::PressKey(dialog, key, modifiers);
    } else if (v == ScriptVerb::Page) {
      auto* sheet = dynamic_cast<CPropertySheet*>(&dialog);
      CTabCtrl* tabs = sheet ? sheet->GetTabControl() : nullptr;
      if (!tabs) return Fail(s.line, "page works on a property sheet");
      // Quotes decide the meaning of a word: a quoted "2" is the tab with that title, a bare 2 is
      // the tab with that index.
      error = s.quoted[0] ? ui::SelectItemByText(*tabs, Ansi(s.words[0]))
                          : ui::SelectItem(*tabs, Int(s.words[0]));
    } else if (v == ScriptVerb::Click && IsRowClick(s.words)) {
      CWnd* c = Need(s, dialog, s.words[0]);
      if (!c) return;
      unsigned modifiers = 0;
      ParseModifiers(s.words[2], modifiers);
      error = ui::ClickRow(*c, Int(s.words[1]), modifiers);
    } else if ((v == ScriptVerb::Click || v == ScriptVerb::DoubleClick) && s.words.size() == 3) {
      // Control 0 stands for the dialog itself, so a point on its own surface can be clicked.
      CWnd* c = Int(s.words[0]) == 0 ? &dialog : Need(s, dialog, s.words[0]);
      if (!c) return;
      const CPoint at{Int(s.words[1]), Int(s.words[2])};
      error = v == ScriptVerb::Click ? ui::ClickAt(*c, at) : ui::DoubleClickAt(*c, at);
    } else {
      CWnd* c = Need(s, dialog, s.words[0]);
      if (!c) return;
      error = ActOn(s, *c);
    }
    if (!error.empty()) Fail(s.line, error);
  }

  // An action on the control the step names first; why it could not be done, or nothing.
  std::string ActOn(const ScriptStep& s, CWnd& c) {
    switch (s.command) {
      case ScriptVerb::Click:
        return ui::Click(c);
      case ScriptVerb::Check:
      case ScriptVerb::Uncheck: {
        const bool want = s.command == ScriptVerb::Check;
        if (!IsLiveWindow(c.m_hWnd) || c.m_hWnd->kind != ControlKind::CheckBox) {
          Fail(s.line, "control " + s.words[0] + " is not a check box");
          return {};
        }
        // Clicks only if the state differs, since a click on a box that is already right would
        // change it. For uncheck on a checked box, true != false gives a click; on a clear box,
        // false != false gives none.
        return (c.m_hWnd->check == BST_CHECKED) != want ? ui::Click(c) : std::string();
      }
      case ScriptVerb::Focus:
        return ui::FocusControl(c);
      case ScriptVerb::Text:
        return ui::EnterText(c, Ansi(s.words[1]));
      case ScriptVerb::Type:
        return ui::TypeText(c, Ansi(s.words[1]));
      case ScriptVerb::Select:
        // Quoted text names an item, or a path in a tree. Bare numbers are a row, several rows, or
        // a range of characters, depending on their count and on the control.
        if (s.quoted[1]) {
          return IsLiveWindow(c.m_hWnd) && c.m_hWnd->kind == ControlKind::TreeView
                     ? ui::SelectTreePath(c, SplitPath(s.words[1]))
                     : ui::SelectItemByText(c, Ansi(s.words[1]));
        }
        // Two numbers are a start and an end in a text entry but two rows elsewhere, so this test
        // has to come before the one for several rows.
        if (s.words.size() == 3 && IsLiveWindow(c.m_hWnd) && IsTextEntry(*c.m_hWnd))
          return ui::SelectText(c, Int(s.words[1]), Int(s.words[2]));
        if (s.words.size() > 2) {
          std::vector<int> rows;
          for (size_t i = 1; i < s.words.size(); ++i) rows.push_back(Int(s.words[i]));
          return ui::SelectRows(c, rows);
        }
        return ui::SelectItem(c, Int(s.words[1]));
      case ScriptVerb::DoubleClick:
        if (s.quoted[1]) return ui::DoubleClickTreePath(c, SplitPath(s.words[1]));
        if (IsLiveWindow(c.m_hWnd) && IsTextEntry(*c.m_hWnd))
          return ui::DoubleClickText(c, Int(s.words[1]));
        return ui::DoubleClickRow(c, Int(s.words[1]));
      case ScriptVerb::Spin: {
        // Only a bare up or down counts as an arrow; other words are read as the value to spin to.
        const std::string arrow = s.quoted[1] ? std::string() : Lower(s.words[1]);
        return arrow == "up" || arrow == "down" ? ui::StepSpin(c, arrow == "up")
                                                : ui::SpinTo(c, Int(s.words[1]));
      }
      case ScriptVerb::RightClick:
        // -1 tells RightClick that the step named no row.
        return ui::RightClick(c, s.words.size() > 1 ? Int(s.words[1]) : -1);
      case ScriptVerb::Dialog:
      case ScriptVerb::Sheet:
      case ScriptVerb::End:
      case ScriptVerb::Message:
      case ScriptVerb::File:
      case ScriptVerb::Menu:
      case ScriptVerb::Help:
      case ScriptVerb::Browse:
      case ScriptVerb::Key:
      case ScriptVerb::Page:
      case ScriptVerb::Close:
      case ScriptVerb::Expect:
        break;  // no action on one control
    }
    return {};
  }

  // A browse button is described by the control it belongs to, because that is how a script names
  // it.
  static std::string FocusName(CWnd* focus) {
    if (!focus || !IsLiveWindow(focus->m_hWnd)) return "nowhere";
    const WindowObject& w = *focus->m_hWnd;
    if (w.parent && BrowseButtonOf(*w.parent) == &w)
      return "on the browse button of control " + std::to_string(w.parent->id);
    return "on control " + std::to_string(w.id);
  }

  // Splits on each slash and keeps empty parts: "a/b" gives two parts, "a//b" three, and an empty
  // path one empty part. Splitting the UTF-8 text before converting it works because a slash byte
  // is never part of a longer UTF-8 character.
  static std::vector<CString> SplitPath(const std::string& path) {
    std::vector<CString> parts;
    size_t start = 0;
    for (size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1)
      parts.push_back(Ansi(path.substr(start, slash - start)));
    parts.push_back(Ansi(path.substr(start)));
    return parts;
  }

  // For a tree only the root items are listed, for other controls the first column. A row without
  // texts still adds an empty string, so positions match row numbers.
  static std::vector<CString> Items(const WindowObject& w) {
    std::vector<CString> items;
    if (w.kind == ControlKind::TreeView) {
      for (const auto& item : w.treeRoots) items.push_back(item->text);
      return items;
    }
    for (const ListItem& item : w.items)
      items.push_back(item.texts.empty() ? CString() : item.texts[0]);
    return items;
  }

  static std::string Join(const std::vector<CString>& texts) {
    std::string out;
    for (const CString& t : texts) out += (out.empty() ? "" : " ") + Quoted(t);
    return out.empty() ? "none" : out;
  }

  static std::string JoinNumbers(const std::vector<int>& numbers) {
    std::string out;
    for (int n : numbers) out += (out.empty() ? "" : " ") + std::to_string(n);
    return out.empty() ? "none" : out;
  }

  void Expect(const ScriptStep& s, bool holds, const std::string& what, const std::string& want,
              const std::string& is) {
    if (!holds) Fail(s.line, "expected " + what + " to be " + want + ", it is " + is);
  }

  // Reads one property and compares it with the step's words. Caption and page come first because
  // they belong to the dialog: there words[0] is the expected value, while for the other
  // properties it is the id of a control.
  void Check(const ScriptStep& s, CDialog& dialog) {
    const std::string& p = s.verb;
    if (s.property == ScriptProperty::Caption) {
      CString caption = dialog.GetWindowText();
      return Expect(s, caption == Ansi(s.words[0]), "the caption", ui_text::Quote(s.words[0]),
                    Quoted(caption));
    }
    if (s.property == ScriptProperty::Page) {
      auto* sheet = dynamic_cast<CPropertySheet*>(&dialog);
      if (!sheet) return Fail(s.line, "expect page works on a property sheet");
      CPropertyPage* page = sheet->GetActivePage();
      if (s.quoted[0]) {
        CString title = page ? page->GetTitle() : CString();
        return Expect(s, page && title == Ansi(s.words[0]), "the active page",
                      ui_text::Quote(s.words[0]), page ? Quoted(title) : "none");
      }
      return Expect(s, sheet->GetActiveIndex() == Int(s.words[0]), "the active page", s.words[0],
                    std::to_string(sheet->GetActiveIndex()));
    }
    CWnd* c = Need(s, dialog, s.words[0]);
    if (!c || !IsLiveWindow(c->m_hWnd)) return;
    const WindowObject& w = *c->m_hWnd;
    const std::string what = p + " of control " + s.words[0];
    switch (s.property) {
      case ScriptProperty::Caption:
      case ScriptProperty::Page:
        return;  // read above: the dialog's, not a control's
      case ScriptProperty::Text: {
        CString text = c->GetWindowText();
        const bool holds = text == Ansi(s.words[1]);
        // For a password field neither text goes into the failure message, so the transcript does
        // not reveal it.
        if (w.style & kStylePassword)
          return Expect(s, holds, "the masked text of control " + s.words[0], "the expected text",
                        "another");
        return Expect(s, holds, "the text of control " + s.words[0], ui_text::Quote(s.words[1]),
                      Quoted(text));
      }
      case ScriptProperty::Checked:
        // Compared as a number rather than as yes or no, so a script can also expect 2, the
        // indeterminate state.
        return Expect(s, w.check == Int(s.words[1]), what, s.words[1], std::to_string(w.check));
      case ScriptProperty::Enabled: {
        // Reads the control's own style only; a disabled parent does not count.
        const int enabled = (w.style & kStyleDisabled) ? 0 : 1;
        return Expect(s, enabled == Int(s.words[1]), what, s.words[1], std::to_string(enabled));
      }
      case ScriptProperty::Visible: {
        const int visible = w.IsVisible() ? 1 : 0;
        return Expect(s, visible == Int(s.words[1]), what, s.words[1], std::to_string(visible));
      }
      case ScriptProperty::Focus: {
        // A second word asks for the control's browse button instead of the control. If it has
        // none, want is null and the expectation fails.
        const bool browse = s.words.size() == 2;
        const WindowObject* want = browse ? BrowseButtonOf(w) : &w;
        CWnd* focus = CWnd::GetFocus();
        const bool holds = focus && want && focus->m_hWnd == want;
        return Expect(s, holds, "the focus",
                      (browse ? "on the browse button of control " : "on control ") + s.words[0],
                      FocusName(focus));
      }
      case ScriptProperty::Dropped: {
        const int dropped = w.dropped ? 1 : 0;
        return Expect(s, dropped == Int(s.words[1]),
                      "whether the list of control " + s.words[0] + " is open", s.words[1],
                      std::to_string(dropped));
      }
      case ScriptProperty::Items:
      case ScriptProperty::Cells: {
        const bool items = s.property == ScriptProperty::Items;
        std::vector<CString> want, is;
        // For cells, word 1 is the row, so the expected texts start one word later than for items.
        size_t first = items ? 1 : 2;
        for (size_t i = first; i < s.words.size(); ++i) want.push_back(Ansi(s.words[i]));
        if (items) {
          is = Items(w);
        } else {
          int row = Int(s.words[1]);
          if (row >= static_cast<int>(w.items.size()))
            return Fail(s.line, "control " + s.words[0] + " has no row " + s.words[1]);
          is = w.items[static_cast<size_t>(row)].texts;
          // A row may hold fewer texts than there are columns. It is padded with empty ones, so
          // with three columns a row holding "a" and "b" must be expected as "a" "b" "".
          is.resize(std::max(is.size(), w.columns.size()));
        }
        return Expect(s, want == is, what, Join(want), Join(is));
      }
      case ScriptProperty::Count: {
        // A tree keeps its items under treeRoots and not in w.items, so its count is asked of the
        // control object.
        const int count = w.kind == ControlKind::TreeView
                              ? static_cast<int>(static_cast<CTreeCtrl*>(w.stock.get())->GetCount())
                              : static_cast<int>(w.items.size());
        return Expect(s, count == Int(s.words[1]), what, s.words[1], std::to_string(count));
      }
      case ScriptProperty::Runs: {
        std::vector<int> want, is;
        for (size_t i = 1; i < s.words.size(); ++i) want.push_back(Int(s.words[i]));
        // Each run becomes two numbers, start and length: runs {2, 3} and {5, 1} are expected as 2
        // 3 5 1. Colour is not listed, but a change of colour still splits a run.
        for (const ProtectedRun& run : ProtectedRunsOf(w)) {
          is.push_back(run.start);
          is.push_back(run.length);
        }
        return Expect(s, want == is, "the protected runs of control " + s.words[0],
                      JoinNumbers(want), JoinNumbers(is));
      }
      case ScriptProperty::Selected:
        return CheckSelected(s, w, what);
    }
  }

  void CheckSelected(const ScriptStep& s, const WindowObject& w, const std::string& what) {
    if (IsTextEntry(w)) {
      // The selection may have been made backwards, so its ends are put in order: from 7 to 3
      // reads as 3 7. A bare caret at 4 reads as 4 4, so a step needs two numbers here.
      std::vector<int> want, is{std::min(w.selStart, w.selEnd), std::max(w.selStart, w.selEnd)};
      for (size_t i = 1; i < s.words.size(); ++i) want.push_back(Int(s.words[i]));
      return Expect(s, want == is, what, JoinNumbers(want), JoinNumbers(is));
    }
    if (w.kind == ControlKind::TreeView) {
      std::string path;
      // Walks from the selected item up to its root and puts each name in front: "C", then "B/C",
      // then "A/B/C". Without a selection the path stays empty, which matches a step that gives no
      // path.
      for (const TreeItem* i = w.treeSelected; i; i = i->parent)
        path = Utf8(i->text) + (path.empty() ? "" : "/" + path);
      const std::string want = s.words.size() > 1 ? s.words[1] : std::string();
      return Expect(s, path == want, what, ui_text::Quote(want), ui_text::Quote(path));
    }
    std::vector<int> want, is;
    for (size_t i = 1; i < s.words.size(); ++i) want.push_back(Int(s.words[i]));
    // Selected rows are collected in ascending order, and the step must list them that way.
    // Controls other than list views have at most one, with a negative curSel meaning none; a step
    // without numbers expects no selection.
    if (w.kind == ControlKind::ListView) {
      for (size_t i = 0; i < w.items.size(); ++i) {
        if (w.items[i].state & LVIS_SELECTED) is.push_back(static_cast<int>(i));
      }
    } else if (w.curSel >= 0) {
      is.push_back(w.curSel);
    }
    return Expect(s, want == is, what, JoinNumbers(want), JoinNumbers(is));
  }

  std::vector<Frame> m_frames;
  ScriptRun m_run;
  // Line of the step last performed by RunModal, blamed for things that come up without a step of
  // their own. It is 0 until a first step has run.
  int m_line = 0;
  ModalDriver* m_driver = nullptr;
  MessageBoxHandler m_boxes;
  HelpHandler m_help;
  FileDialogHandler m_files;
  PopupMenuHandler m_menus;
  BrowseListChooser m_browse;
};

// Ties the handlers to a scope, so the previous ones come back even if the body throws.
class Installed {
 public:
  explicit Installed(Player& player) : m_player(player) { player.Install(); }
  ~Installed() { m_player.Uninstall(); }
  Installed(const Installed&) = delete;
  Installed& operator=(const Installed&) = delete;

 private:
  Player& m_player;
};

}  // namespace

std::string ScriptRun::Report() const {
  std::string out = passed ? "passed\n" : failure + "\n";
  for (const std::string& line : transcript) out += "  " + line + "\n";
  return out;
}

// Finish has to follow the body, since only then is a step still waiting one that never came. The
// inner scope puts the previous handlers back before the result is copied out of the player.
ScriptRun RunDialogScript(const DialogScript& script, const std::function<void()>& body) {
  Player player(script);
  {
    Installed installed(player);
    body();
    player.Finish();
  }
  return player.run();
}

ScriptRun RunDialogScript(std::string_view utf8Text, const std::function<void()>& body) {
  DialogScript script;
  std::string error;
  // If the text does not parse, the body is not run at all; the result carries the parser's error
  // and an empty transcript.
  if (!DialogScript::Parse(utf8Text, script, error)) {
    ScriptRun run;
    run.passed = false;
    run.failure = error;
    return run;
  }
  return RunDialogScript(script, body);
}
