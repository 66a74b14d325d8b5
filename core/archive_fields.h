#pragma once

// Fields of the project archive that every section's records use: guarded strings, words,
// counts, references in the archive's forms and value-field lists.

#include <cstdint>

#include "core/value_fields.h"
#include "platform/framework/cstring.h"

class CArchive;

// The marker before new-format records and references in the project archive.
inline constexpr const char* kNewFormatMarker = "$$@@NewFormat@@$$";

// A string read after the read guard.
CString ReadGuardedString(CArchive& ar);
// An old project's point text into a reference field (no tag database).
void ReferenceFromPointText(CString& field, const CString& pointText);
// A reference as the project archive holds it: the compact or text form, an old form's index
// four bytes wide.
void StoreArchiveRef(const CString& reference, CArchive& ar);
void LoadArchiveRef(CString& reference, CArchive& ar);
// The marker and a reference, or an old point text converted.
void LoadMarkedReference(CString& field, CArchive& ar);
uint32_t ReadU32(CArchive& ar);

// Value-field lists.
void StoreValueFieldList(const CValueFieldList& fields, CArchive& ar);
void SerializeValueFieldData(const ValueFieldData& data, CArchive& ar);
// Appends the fields read; more than 20 raise the archive exception (bad index).
void LoadValueFieldList(CValueFieldList& fields, CArchive& ar, int32_t version);

// A count read from the archive, refused (bad index) outside 0..limit.
int32_t ReadCount(CArchive& ar, int32_t limit);
