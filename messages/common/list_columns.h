#pragma once

#include <cstdint>
#include <vector>

#include "core/host_refs.h"
#include "platform/framework/cstring.h"
#include "platform/ui/controls.h"

// The second base of the modem, SMS and e-mail dialogs: the target's model reference and the
// tag-database handle the dialog was given, list columns, the last selected list row, and one
// place (UpdateControls) where a dialog enables or disables its buttons.
class CListColumns {
 public:
  CListColumns(ModelRef model, TagDatabaseRef tagDatabase, void* unused);
  virtual ~CListColumns() = default;

  // A hook no dialog uses: it does nothing.
  virtual void ListHook(int flag, int number);
  // Enables or disables the dialog's buttons; nothing in the base.
  virtual void UpdateControls();

  // One column per header text: left aligned, 100 wide, subitem equal to its index.
  void InsertColumns(const std::vector<CString>& headers, CListCtrl& list);
  // The index of the last selected row; -1 when no row is selected (after the hook with 1, 0).
  int GetLastSelectedItem(CListCtrl& list);

  ModelRef m_pModel;
  TagDatabaseRef m_pTagDatabase;
  std::vector<CString> m_astrColumnHeaders;
};

// Empties the combo box and fills it with the tag database's I/O names of that kind.
void FillIONameCombo(TagDatabaseRef tagDatabase, CComboBox& combo, uint32_t kind);
// Gives the list the focus; when it has rows, row i becomes selected and focused and the list is
// redrawn.
void SelectListItem(CListCtrl& list, int i);
