#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/host_refs.h"
#include "core/register_selector.h"
#include "platform/framework/cstring.h"
#include "platform/ui/wnd.h"

// What the message dialogs do with their register selectors and controls, written once.

// Whether the field may stay empty (no register).
enum SelectorEntry : int { kRequired = 0, kMayStayEmpty = 1 };

// Sets the selector up in the dialog over its placeholder control, showing the reference.
void InitialiseSelector(void* selector, CWnd* dialog, ModelRef model, TagDatabaseRef tagDatabase,
                        const CString& reference, int widthBits, SelectorEntry entry,
                        int placeholder, uint32_t dataFilter);
// The same for a field that may also hold a typed text of up to textLength characters (a
// contact's phone number or address); the range is recorded by the selector library, which gives
// it no meaning.
void InitialiseTextSelector(void* selector, CWnd* dialog, ModelRef model,
                            TagDatabaseRef tagDatabase, const CString& reference, int widthBits,
                            int placeholder, uint32_t dataFilter, int range, unsigned textLength);
// The validation the dialogs ask of a selector on OK; false when the selector refused the entry
// (it has told the user itself).
bool ValidateSelector(void* selector);
// The same validation with a register width of its own instead of the width set up.
bool ValidateSelectorWidth(void* selector, int widthBits);
// Keeps the selector from telling the user why it refuses an entry, or lets it again.
void SuppressSelectorMessages(void* selector, bool suppress);
// The selector's entry as a register reference.
CString SelectorReference(void* selector);
void EnableSelector(void* selector, bool enable);
void ShowSelector(void* selector, bool show);

// Whether the check box or radio button is checked.
bool Checked(const CWnd& dialog, int id);
// Enables or disables the dialog's controls of these ids; ids the dialog lacks are passed over.
void Enable(CWnd& dialog, std::initializer_list<int> ids, bool enable);
// Shows or hides them the same way.
void Show(CWnd& dialog, std::initializer_list<int> ids, bool show);
