#pragma once

// Items of the data-server archive, each stored or loaded by the same call, so that every
// record's writer and reader follow one list.

#include <cstdint>

#include "core/archive_fields.h"
#include "platform/framework/archive.h"
#include "platform/framework/cstring.h"

namespace dsarchive {

inline void Item(CArchive& ar, int32_t& value) {
  if (ar.IsStoring()) {
    ar << static_cast<uint32_t>(value);
  } else {
    ar >> value;
  }
}

inline void Item(CArchive& ar, uint8_t& value) {
  if (ar.IsStoring()) {
    ar << value;
  } else {
    ar >> value;
  }
}

// A text, read after the length guard.
inline void Item(CArchive& ar, CString& text) {
  if (ar.IsStoring()) {
    ar << text;
  } else {
    text = ReadGuardedString(ar);
  }
}

// A reference in the project archive's form.
inline void Ref(CArchive& ar, CString& reference) {
  if (ar.IsStoring()) {
    StoreArchiveRef(reference, ar);
  } else {
    LoadArchiveRef(reference, ar);
  }
}

// A record's own version word: the one it writes, or the one it was stored with.
inline uint32_t Version(CArchive& ar, uint32_t written) {
  if (ar.IsStoring()) {
    ar << written;
    return written;
  }
  uint32_t version;
  ar >> version;
  return version;
}

// A count of entries of a fixed table. A stored count never exceeds the table (a count held
// outside it writes the table's bound instead), so that the section always loads again; a
// loaded one outside 0..limit is refused as a bad index before anything is read into the table.
inline int32_t Count(CArchive& ar, int32_t count, int32_t limit) {
  if (ar.IsStoring()) {
    int32_t bounded = count < 0 ? 0 : count > limit ? limit : count;
    ar << static_cast<uint32_t>(bounded);
    return bounded;
  }
  int32_t loaded;
  ar >> loaded;
  if (loaded < 0 || loaded > limit) AfxThrowArchiveException(CArchiveException::badIndex);
  return loaded;
}

}  // namespace dsarchive
