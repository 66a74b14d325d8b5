/*
 * Rewrites single reference fields held as marked text: a register or controller token into a tag
 * name, a tag after a rename, and a reference moved on by some bits. The functions work mostly on
 * the text between the marks, ask the tag database where the text alone cannot decide, and wrap
 * the outcome again through RegisterRefFromText or BuildRegisterRefText. Nothing is kept between
 * calls. Where the database gives no usable answer, the reference keeps its own form.
 */
#include "core/reference_walks.h"

#include <string>
#include <utility>

#include "core/compile_messages.h"
#include "core/register_ref.h"
#include "core/text_scan.h"
#include "platform/framework/codepage.h"
#include "platform/symbolstore/symbolstore.h"

namespace {

// Names in these two scopes carry no qualifier, so a name with nothing before it can belong to
// them but not to a data type.
bool IsUnqualifiedScope(const CString& scope) {
  return scope == "(Global)" || scope == "(Retain)";
}

// The qualifier scope as a component of a name: at its start before a ".", or between two ".".
bool NamesScope(const CString& name, const CString& scope) {
  // The "." belongs to the search so that scope Tank does not match Tank1.Level. A name that is
  // the scope alone, or ends with it, does not count.
  return name.view().starts_with((scope + ".").view()) ||
         name.Find(("." + scope + ".").GetString()) >= 0;
}

CString ReplaceScope(const CString& name, const CString& scope, const CString& newScope) {
  std::string text = name.str();
  if (text.starts_with((scope + ".").str())) text.replace(0, scope.str().size(), newScope.str());
  const std::string inner = "." + scope.str() + ".";
  // The closing "." may open the next component, so the search goes on from it.
  for (size_t at = text.find(inner); at != std::string::npos;
       at = text.find(inner, at + 1 + newScope.str().size())) {
    // The leading "." stays. With scope A, newScope BC and X.A.A.y, the first pass gives X.BC.A.y
    // and the search resumes at 4, the "." that opens the second match.
    text.replace(at + 1, scope.str().size(), newScope.str());
  }
  return CString(std::move(text));
}

}  // namespace

void ChangeRefToTagName(CString& reference, ModelRef model, TagDatabaseRef tagDatabase,
                        uint32_t widthBits, uint32_t count, int32_t mode) {
  // A controller token always asks; tags, constants, literals and unset fields never do.
  if (!IsCaretToken(reference) && (IsTagToken(reference) || IsConstantRegisterRef(reference) ||
                                   reference == kNoRegister || IsDollarToken(reference))) {
    return;
  }
  std::string name = Utf16ToAnsi(ChangeToAppliTagName(model.get(), tagDatabase.get(),
                                                      AnsiAsUtf16(reference.view()), widthBits,
                                                      kSymbolStoreAllScopes, mode, count));
  // An empty answer would leave the field without its register.
  if (!name.empty()) reference = CString(std::move(name));
}

int RenameRefVariable(CString& reference, ModelRef model, TagDatabaseRef tagDatabase,
                      const CString& scope, const CString& newScope, const CString& oldName,
                      const CString& newName, int apply) {
  // A hit in the filter may still be part of a longer word; whether it is a whole component is
  // decided below.
  if (!RenameFilter(scope, newScope, oldName).MayName(reference)) return 0;
  const bool scopeChanges = !newScope.IsEmpty() && newScope != scope;
  CString name = InnerText(reference);
  int result = 0;

  if (scopeChanges && NamesScope(name, scope)) {
    // Set whether or not apply is. With apply, the steps below search the name that already
    // carries the new scope.
    result = 1;
    if (apply) {
      name = ReplaceScope(name, scope, newScope);
      RegisterRefFromText(reference, name);
    }
  }

  if (oldName.IsEmpty()) return result;
  if (name == oldName) {
    if (!IsUnqualifiedScope(scope)) return result;
    if (apply) RegisterRefFromText(reference, newName);
    return 1;
  }
  // Finds the first whole component. For oldName Level in Level2.Level the hit at 0 is followed by
  // "2" and rejected, the search goes on from 5, and the hit at 7 counts.
  int at = name.Find(oldName.GetString());
  while (at >= 0 && !IsWholeNamePart(name, oldName, at))
    at = name.Find(oldName.GetString(), at + oldName.GetLength());
  if (at < 0) return result;

  // For Tanks[3].Level this is "Tanks[3].", and the type of Tanks is compared with scope. Without
  // that test a member of the same name in another data type would be renamed too.
  CString enclosing = name.Left(at);
  bool matches = enclosing.IsEmpty()
                     ? IsUnqualifiedScope(scope)
                     : TagIsVariableTypeFromTagSameAsType(
                           model.get(), tagDatabase.get(),
                           AnsiToWide(StripTrailingMember(enclosing)), AnsiToWide(scope));
  if (!matches) return result;
  if (apply)
    RegisterRefFromText(reference, enclosing + newName + name.Mid(at + oldName.GetLength()));
  return 1;
}

int IsWholeNamePart(const CString& name, const CString& part, int position) {
  if (position < 0 || position + part.GetLength() > name.GetLength() ||
      name.Mid(position, part.GetLength()) != part) {
    return 0;
  }
  if (position > 0 && name.GetAt(position - 1) != '.') return 0;
  // In Tank[2].Level:3 the part Level at 8 ends at 13, where ":" closes the component.
  int end = position + part.GetLength();
  if (end == name.GetLength()) return 1;
  char next = name.GetAt(end);
  return next == '[' || next == '.' || next == ':' ? 1 : 0;
}

CString StripTrailingMember(const CString& text) {
  if (text.IsEmpty() || text.GetAt(text.GetLength() - 1) != '.') return CString();
  CString result = text.Left(text.GetLength() - 1);
  if (!result.IsEmpty() && result.GetAt(result.GetLength() - 1) == ']') {
    // One bracket group goes: "M[1][2]." gives M[1].
    int open = result.ReverseFind('[');
    if (open >= 0) result = result.Left(open);
  }
  return result;
}

CString OffsetRegisterRef(const CString& reference, int32_t bitOffset, ModelRef model,
                          TagDatabaseRef tagDatabase) {
  if (bitOffset == 0) return reference;
  if (IsTagToken(reference)) {
    CString name = InnerText(reference);
    // A program's variable is looked up as "Program/Variable".
    int dot = name.Find('.');
    bool program = dot > 0 && IsProgramName(tagDatabase.get(), AnsiToWide(name.Left(dot)));
    // The swap keeps the length, so dot stays valid for putting the "." back into base below.
    if (program) name.SetAt(dot, '/');
    int open = name.ReverseFind('[');
    int close = name.ReverseFind(']');
    if (open >= 0 && open > name.ReverseFind('.') && close > open) {
      int32_t k = 0;
      ScanText(name.Mid(open + 1, close - open - 1).view(), "%d", {&k});
      // Text after the closing bracket, as in Tanks[3]:2, leaves base empty and sends the
      // reference to the register path.
      CString base = name.GetLength() > 0 && name.GetAt(name.GetLength() - 1) == ']'
                         ? name.Left(open)
                         : CString();
      VariableDescription d;
      if (!base.IsEmpty() &&
          GetVariableDescriptionFromTagEx(model.get(), tagDatabase.get(), AnsiToWide(base), d) &&
          d.elementBits != 0 && static_cast<uint32_t>(bitOffset) % d.elementBits == 0) {
        // With 16-bit elements, offset 32 on index 3 gives 3 + 32 / 16 = 5. The arithmetic is
        // unsigned: offset -16 gives 3 + 268435455, which the count test turns away unless the
        // array is that large.
        uint32_t element =
            static_cast<uint32_t>(k) + static_cast<uint32_t>(bitOffset) / d.elementBits;
        if (element < d.elementCount) {
          if (program) base.SetAt(dot, '.');
          CString result;
          RegisterRefFromText(result, base + FormatC("[%u]", element).c_str());
          return result;
        }
      }
    }
  }
  int32_t type = 0, index = 0;
  if (IsTagToken(reference)) {
    if (tagDatabase) {
      int32_t value = 0;
      GetIoPointFromAppliTagName(tagDatabase.get(), AnsiToWide(InnerText(reference)), type, index,
                                 value);
      index += GetTagRefOffset(reference);
    }
  } else if (!reference.IsEmpty() && !IsDollarToken(reference)) {
    ScanRegisterText(reference.view(), type, index);
  }
  // Starting unset lets the logic editor type choose between tag name and register text, and shows
  // afterwards whether a register was found: type 0 leaves it unset.
  CString result = kNoRegister;
  BuildRegisterRefText(
      result, type,
      static_cast<int32_t>(static_cast<uint32_t>(index) + static_cast<uint32_t>(bitOffset)), model,
      tagDatabase, kAnyTagName, false);
  if (result != kNoRegister) return result;
  // Nothing resolved: the reference keeps its own form with the offset added.
  int colon = reference.Find(':', 1);
  // The offsets are added up: @Tank:3@ moved by 4 becomes @Tank:7@.
  if (colon > 0) {
    return reference.Left(colon + 1) +
           FormatC("%d@", GetTagRefOffset(reference) + bitOffset).c_str();
  }
  // The closing mark is cut off first, so @Tank@ moved by 4 becomes @Tank:4@.
  return reference.Left(reference.GetLength() - 1) + FormatC(":%d@", bitOffset).c_str();
}
