/*
 * Reads and switches a dialog's controls by id; only BST_CHECKED counts as checked, so a box in
 * its third state reads as not checked.
 */
#include "platform/ui/dialog_controls.h"

bool Checked(const CWnd& dialog, int id) {
  return dialog.IsDlgButtonChecked(id) == BST_CHECKED;
}

void Enable(CWnd& dialog, std::initializer_list<int> ids, bool enable) {
  for (int id : ids) {
    if (CWnd* control = dialog.GetDlgItem(id)) control->EnableWindow(enable);
  }
}

void Show(CWnd& dialog, std::initializer_list<int> ids, bool show) {
  for (int id : ids) {
    if (CWnd* control = dialog.GetDlgItem(id)) control->ShowWindow(show ? SW_SHOW : SW_HIDE);
  }
}
