#include "core/ref_archive.h"

#include <cmath>

#include "core/register_ref.h"
#include "core/text_scan.h"
#include "platform/framework/archive.h"

namespace {

constexpr uint8_t kTextForm = 0x21;  // "!"
constexpr int32_t kCompactTypes = 20;

// Only decimal digits between the first "." and a closing "#" at the end.
bool DigitsAfterDot(std::string_view text) {
  size_t dot = text.find('.');
  if (dot == std::string_view::npos || text.size() < dot + 3 || text.back() != '#') return false;
  for (size_t i = dot + 1; i + 1 < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// A register text whose index reads as the number zero, of a type the compact header holds.
bool IsCompactZero(const CString& reference, int32_t& type) {
  const std::string_view text = reference.view();
  // Plain digits that are not all 0 never read as the number zero, whatever the first number
  // reads as: most register texts are passed over without reading their numbers.
  const bool plainDigits = DigitsAfterDot(text);
  if (plainDigits && text.find_first_not_of('0', text.find('.') + 1) + 1 < text.size())
    return false;
  int32_t index = 0;
  if (ScanRegisterText(text, type, index) != 2) return false;
  // Plain digits that do not read as zero cannot read as the number zero either.
  if (index != 0 && plainDigits) return false;
  int32_t type2 = 0;
  double value = 0;
  ScanText(reference.view(), "#R%d.%lg#", {&type2, &value});
  return value == 0 && !std::signbit(value) && type >= 0 && type < kCompactTypes;
}

// Little-endian index bytes; the high bytes that are not present are 0.
int32_t ReadIndex(CArchive& ar, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) {
    uint8_t b;
    ar >> b;
    v |= static_cast<uint32_t>(b) << (8 * i);
  }
  return static_cast<int32_t>(v);
}

}  // namespace

void StoreRegisterRef(const CString& reference, CArchive& ar) {
  int32_t type = 0;
  if (IsCompactZero(reference, type)) {
    ar << static_cast<uint8_t>(0xC0 + type) << static_cast<uint8_t>(0);
  } else {
    ar << kTextForm << reference;
  }
}

void SerializeRegisterRef(CString& reference, CArchive& ar, int widthCode) {
  if (ar.IsStoring()) return StoreRegisterRef(reference, ar);
  uint8_t header;
  ar >> header;
  if (header >= 0x40 && (header & 0x3F) < kCompactTypes) {
    int bytes = 4 - (header >> 6);
    FormatRegisterRef(reference, header & 0x3F, ReadIndex(ar, bytes));
  } else if (header == kTextForm) {
    CheckArchiveReadSize(ar);
    ar >> reference;
  } else {
    int bytes = widthCode == 0 ? 1 : widthCode == 1 ? 2 : 4;
    FormatRegisterRef(reference, header, ReadIndex(ar, bytes));
  }
}

uint64_t PeekArchiveStringLength(CArchive& ar) {
  return ar.PeekStringLength();
}

void ArchiveMoveCursor(CArchive& ar, int64_t n) {
  ar.MoveCursor(n);
}

void CheckArchiveReadSize(CArchive& ar) {
  if (ar.IsStoring()) return;
  if (ar.BytesLeft() < PeekArchiveStringLength(ar))
    AfxThrowArchiveException(CArchiveException::badIndex);
}
