#pragma once

#include <cstdint>

#include "core/host_refs.h"
#include "core/register_ref.h"
#include "platform/framework/cstring.h"

// The per-reference rules of the change-to-tag and rename walks. The model reference and the tag
// database go to the tag database unchanged.

// Rewrites a reference that names a register by type and index, or a controller token "^%u^",
// as the tag name the tag database gives for widthBits * count bits there, in the tag
// database's mode (kTagNameOrOffset, or 0 for exact names only). Tags, constants, literals and
// "#R0.0#" stay; so does the reference when the tag database gives no text.
void ChangeRefToTagName(CString& reference, ModelRef model, TagDatabaseRef tagDatabase,
                        uint32_t widthBits, uint32_t count, int32_t mode);

// Follows a rename in the host: the qualifier scope becomes newScope, or the variable or member
// oldName of scope ("(Global)", "(Retain)" or a data type) becomes newName. Only tag references
// take part. 1 when the reference names the renamed thing (renamed unless apply is 0), else 0.
int RenameRefVariable(CString& reference, ModelRef model, TagDatabaseRef tagDatabase,
                      const CString& scope, const CString& newScope, const CString& oldName,
                      const CString& newName, int apply);

// 1 when the part found at that position of the name is a whole component: it starts the name or
// follows a ".", and ends the name or is followed by "[", "." or an element offset's ":".
int IsWholeNamePart(const CString& name, const CString& part, int position);

// "Tanks[3]." gives "Tanks", "Tank1." gives "Tank1": the enclosing variable of a member. A text
// that does not end with "." gives an empty text.
CString StripTrailingMember(const CString& text);

// The reference of the register bitOffset bits after the referenced one: an array element
// further on for a tag array, else the register (or its tag name under tag-name editors), else
// the reference's own form with an offset.
CString OffsetRegisterRef(const CString& reference, int32_t bitOffset, ModelRef model,
                          TagDatabaseRef tagDatabase);
