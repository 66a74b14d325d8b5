#pragma once

#include <cstdint>
#include <string_view>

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

// What a rename asks of every reference, read once for a whole walk: most references are passed
// over on a look at their own text, without a copy or a call. The old name must outlive it.
class RenameFilter {
 public:
  RenameFilter(const CString& scope, const CString& newScope, const CString& oldName)
      : m_oldName(oldName.GetString()),
        m_hasOldName(!oldName.IsEmpty()),
        m_scopeChanges(!newScope.IsEmpty() && newScope != scope) {}
  // False when the reference cannot name the renamed thing: it is no tag, or the scope stays and
  // the old name is not in its text.
  bool MayName(const CString& reference) const {
    const std::string_view text = reference.view();
    if (text.size() < 2 || text.front() != '@' || text.back() != '@') return false;
    return m_scopeChanges || (m_hasOldName && Holds(text.substr(1), m_oldName));
  }

 private:
  // A tag is a few characters long: a plain scan for the first character costs less than a
  // library search.
  static bool Holds(std::string_view text, std::string_view part) {
    if (part.empty()) return true;
    if (part.size() > text.size()) return false;
    const size_t last = text.size() - part.size();
    for (size_t at = 0; at <= last; ++at) {
      if (text[at] == part.front() && text.substr(at, part.size()) == part) return true;
    }
    return false;
  }

  std::string_view m_oldName;
  bool m_hasOldName;
  bool m_scopeChanges;
};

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
