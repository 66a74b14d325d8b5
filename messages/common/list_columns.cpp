/*
 * Supports list controls with column headers and selection, and fills combo boxes with I/O names.
 * The tag database knows a combo box only as an untyped pointer, so the hooks defined here do the
 * window work and convert between its UTF-16 text and the code page.
 */
#include "messages/common/list_columns.h"

#include <string>

#include "platform/framework/codepage.h"
#include "platform/symbolstore/symbolstore.h"

namespace {

// The tag database fills and reads combo boxes through these.
void FillCombo(void* combo, const std::vector<std::u16string>& items) {
  auto* box = static_cast<CComboBox*>(combo);
  for (const std::u16string& item : items) box->AddString(CString(Utf16ToAnsi(item)));
}

std::u16string ComboText(void* combo) {
  return AnsiToUtf16(static_cast<CComboBox*>(combo)->GetWindowText().view());
}

void SetText(void* window, const std::u16string& text) {
  static_cast<CWnd*>(window)->SetWindowText(CString(Utf16ToAnsi(text)));
}

void BindWindowHooks() {
  // Static, because the store is given its address and the object must not end with this call.
  static const SymbolStoreWindowHooks hooks{&FillCombo, &ComboText, &SetText};
  SymbolStoreSetWindowHooks(&hooks);
}

}  // namespace

CListColumns::CListColumns(ModelRef model, TagDatabaseRef tagDatabase, void* /*unused*/)
    : m_pModel(model), m_pTagDatabase(tagDatabase) {}

void CListColumns::ListHook(int /*flag*/, int /*number*/) {}

void CListColumns::UpdateControls() {}

void CListColumns::InsertColumns(const std::vector<CString>& headers, CListCtrl& list) {
  m_astrColumnHeaders = headers;
  for (size_t i = 0; i < headers.size(); ++i) {
    const int index = static_cast<int>(i);
    list.InsertColumn(index, headers[i], LVCFMT_LEFT, 100, index);
  }
}

int CListColumns::GetLastSelectedItem(CListCtrl& list) {
  int last = -1;
  for (int i = list.GetNextItem(-1, LVNI_SELECTED); i != -1; i = list.GetNextItem(i, LVNI_SELECTED))
    last = i;
  // Row numbers start at 0, so -1 means that nothing is selected; ListHook is told before the
  // caller gets that result.
  if (last == -1) ListHook(1, 0);
  return last;
}

void FillIONameCombo(TagDatabaseRef tagDatabase, CComboBox& combo, uint32_t kind) {
  combo.ResetContent();
  // The hooks must be in place before FillIONames, which receives the combo box as a bare pointer.
  BindWindowHooks();
  FillIONames(tagDatabase.get(), static_cast<void*>(&combo), kind);
}

void SelectListItem(CListCtrl& list, int i) {
  list.SetFocus();
  // An empty list still takes the focus, but there is no row to select.
  if (list.GetItemCount() == 0) return;
  list.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  list.Invalidate();
}
