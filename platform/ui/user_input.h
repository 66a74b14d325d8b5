#pragma once

// The user's actions on the controls of a running dialog, as the headless driver performs them
// and as a renderer forwards them. Each checks that the user could do it (the control is shown,
// enabled and of a fitting kind), changes the control as the user's action would, and sends the
// notifications that follow. Each returns an empty text, or why the action cannot be done, which
// the caller cannot drop unread.
// Posted messages are delivered before an action returns.

#include <string>
#include <vector>

#include "platform/framework/cstring.h"
#include "platform/ui/key_state.h"
#include "platform/ui/ui_types.h"

class CDialog;
class CWnd;

namespace ui {

// A push button pressed, a check box toggled, a radio button chosen.
[[nodiscard]] UI_API std::string Click(CWnd& control);
// Replaces the text of an edit, an editable combo box or an IP address control as typed:
// characters the control refuses (digits only, its length limit, line breaks in a one-line edit)
// are not entered, letters become capitals where the control says so.
[[nodiscard]] UI_API std::string EnterText(CWnd& control, const CString& text);
// Types the characters one by one at the caret, each through the dialog's key handling.
[[nodiscard]] UI_API std::string TypeText(CWnd& control, const CString& text);
// An item of a combo box or a tab control, or one row of a list view.
[[nodiscard]] UI_API std::string SelectItem(CWnd& control, int index);
[[nodiscard]] UI_API std::string SelectItemByText(CWnd& control, const CString& text);
// Exactly these rows of a list view selected (the last one focused), then a click.
[[nodiscard]] UI_API std::string SelectRows(CWnd& list, const std::vector<int>& rows);
[[nodiscard]] UI_API std::string DoubleClickRow(CWnd& list, int row);
// A left click on a list view's row (-1: below the rows) with the modifiers held, as the
// platform's list view takes it: alone the row is selected (a click below the rows selects
// none), with Ctrl its selection turns over, with Shift the rows from the selection mark to it
// are selected (with Ctrl+Shift added to the selection); then NM_CLICK.
[[nodiscard]] UI_API std::string ClickRow(CWnd& list, int row, unsigned modifiers = 0);
// The characters from start to end of an edit selected (in either order), as a drag of the mouse
// selects them.
[[nodiscard]] UI_API std::string SelectText(CWnd& control, int start, int end);
// A double click in an edit with the caret at the position.
[[nodiscard]] UI_API std::string DoubleClickText(CWnd& control, int position);
// The tree item reached through the item texts from the top.
[[nodiscard]] UI_API std::string SelectTreePath(CWnd& tree, const std::vector<CString>& path);
// One item of the tree, as a click on it chooses it.
[[nodiscard]] UI_API std::string SelectTreeItem(CWnd& tree, HTREEITEM item);
// A double click on a tree item: the item chosen, then NM_DBLCLK (which names no item: the
// handler asks for the selected one).
[[nodiscard]] UI_API std::string DoubleClickTreeItem(CWnd& tree, HTREEITEM item);
[[nodiscard]] UI_API std::string DoubleClickTreePath(CWnd& tree, const std::vector<CString>& path);
[[nodiscard]] UI_API std::string SpinTo(CWnd& spin, int position);
// One click on an arrow of the spin: a step towards its upper or lower end, which stops there,
// or goes round to the other end when the spin wraps.
[[nodiscard]] UI_API std::string StepSpin(CWnd& spin, bool up);
// A right click on the control (on a list view's row, -1 for none): an unselected row becomes
// the one selected row, a selected row keeps the rows selected with it and takes the focus, a
// click below the rows leaves none selected; the list tells its parent (NM_RCLICK), and the
// control asks for its context menu (WM_CONTEXTMENU at the middle of the control, in screen
// pixels).
[[nodiscard]] UI_API std::string RightClick(CWnd& control, int row = -1);
// The same with the pointer at a point of the control, in its client coordinates: the context
// menu is asked for there.
[[nodiscard]] UI_API std::string RightClickAt(CWnd& control, int row, CPoint at);
[[nodiscard]] UI_API std::string FocusControl(CWnd& control);
// A combo box's list opened (with the focus on the box) or closed, as a click on its arrow does.
[[nodiscard]] UI_API std::string DropDown(CWnd& combo, bool open);
// The browse list of a control that offers one (a register selector): the entry chosen there is
// entered as typed; dismissed, nothing changes.
[[nodiscard]] UI_API std::string Browse(CWnd& control);
// A key pressed while the focus is where it is (within the dialog).
[[nodiscard]] UI_API std::string PressKey(CDialog& dialog, unsigned key, unsigned modifiers = 0);
// The left mouse button at a point of a window that paints itself (a dialog's client area, a
// custom control), in its client coordinates: pressed, released, or pressed again as a double
// click. A custom control pressed takes the focus.
[[nodiscard]] UI_API std::string MouseDown(CWnd& window, CPoint point);
[[nodiscard]] UI_API std::string MouseUp(CWnd& window, CPoint point);
[[nodiscard]] UI_API std::string MouseDoubleClick(CWnd& window, CPoint point);
// A click at the point: down and up; a double click: down, up, the double click, up.
[[nodiscard]] UI_API std::string ClickAt(CWnd& window, CPoint point);
[[nodiscard]] UI_API std::string DoubleClickAt(CWnd& window, CPoint point);
// The window's close box.
[[nodiscard]] UI_API std::string CloseDialog(CDialog& dialog);

}  // namespace ui
