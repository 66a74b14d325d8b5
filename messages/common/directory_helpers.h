#pragma once

// What the SMS and e-mail directory dialogs and the message lists share: the group names of a
// directory, the duplicate question, the rows a Delete removes, the group combo box and the I/O
// name a contact's register carries.

#include <vector>

#include "core/host_refs.h"
#include "platform/framework/cstring.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

// A directory holds at most this many contacts: its Add button goes off there.
inline constexpr int kMaxDirectoryContacts = 32;

// The distinct, non-empty group names in the order of their first appearance, compared exactly.
std::vector<CString> DistinctGroupNames(const std::vector<CString>& groups);
// The same over a contact array (GetSize, GetAt(i).m_strGroup).
template <class Contacts>
std::vector<CString> DirectoryGroupNames(const Contacts& contacts) {
  std::vector<CString> groups;
  groups.reserve(static_cast<size_t>(contacts.GetSize()));
  for (int i = 0; i < contacts.GetSize(); ++i) groups.push_back(contacts.GetAt(i).m_strGroup);
  return DistinctGroupNames(groups);
}

// Asks whether an entry equal to a listed one is to be added all the same; true for Yes.
bool ConfirmDuplicateEntry(CWnd& owner);
// The selected rows of the list, highest first, so that deleting them one by one keeps the
// indices of the rest.
std::vector<int> SelectedRowsDescending(const CListCtrl& list);
// The Delete key pressed while the list has the focus: the dialog deletes the selected rows.
bool IsDeleteKeyIn(const MSG& msg, const CListCtrl& list);
// The combo box lists the names, and the one equal to the text (letter case ignored) is chosen.
void FillGroupCombo(CComboBox& combo, const std::vector<CString>& names, const CString& chosen);
// A contact's group name is at most this long.
inline constexpr int kMaxContactGroupLength = 16;

// What a contact dialog exchanges with its group combo box and comment edit.
void ExchangeContactTexts(CDataExchange* dx, int groupId, CComboBox& groupCombo, CString& group,
                          int commentId, CString& comment);
// A contact dialog opens on its contact: the group combo box offers the directory's groups with
// the contact's chosen, the comment shows, a contact being modified says so in the caption, and
// the focus goes to the group.
void ShowContactEntry(CDialog& dialog, CComboBox& groupCombo, const std::vector<CString>& groups,
                      const CString& group, int commentId, const CString& comment, bool modify);
// The tag database's I/O name of the register a reference names (none for a literal).
CString ReferenceIoName(TagDatabaseRef tagDatabase, const CString& reference);
