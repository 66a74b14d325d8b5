/*
 * Checks the byte format of CArchive from both sides, along with its cursor and its refusals.
 * Store collects what a storing archive writes, Loader puts a loading archive over given bytes,
 * and the round-trip tests feed the output of one into the other. Other tests start from
 * handwritten hex fixtures, which pin forms that the storing tests do not produce, such as UTF-16
 * strings and cut input. CauseOf turns an archive exception into a number, so expected failures
 * can be compared like any other value.
 */
#include "platform/framework/archive.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/framework/alloc_probe.h"
#include "tests/framework/bytes.h"

namespace {

using fwtest::Bytes;
using fwtest::Hex;

// The bytes are copied out while ar is still open, so the tests rely on each write having reached
// the file without a close or flush. The copy is needed because file ends with this function.
std::vector<uint8_t> Store(const std::function<void(CArchive&)>& write) {
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  write(ar);
  return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
}

// A loading archive over a copy of the given bytes.
struct Loader {
  // The size is taken from data and not from bytes, which has already been moved from when file is
  // built.
  explicit Loader(std::vector<uint8_t> bytes)
      : data(std::move(bytes)), file(data.data(), data.size()), ar(&file, CArchive::load) {}
  // Members are built in this order, and each one is handed a pointer to the one before it. Moving
  // ar or file up would pass on the address of something not yet constructed.
  std::vector<uint8_t> data;
  CMemFile file;
  CArchive ar;
};

// The cause of the archive exception that body raises; 0 when it raises none.
int CauseOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const CArchiveException& e) {
    // Only archive exceptions are turned into a number. Anything else passes through and fails the
    // test that called.
    return e.m_cause;
  }
  return 0;
}

// Each instantiation is a plain function, so it fits the function pointer column of the short-read
// table. The value is dropped, as callers only look at the exception.
template <typename T>
void ReadOne(CArchive& ar) {
  T v;
  ar >> v;
}

// The letters differ from their neighbours and repeat after 26, so a lost or shifted byte shows in
// a comparison where a run of one letter would hide it.
std::string Pattern(size_t length) {
  std::string s(length, '\0');
  for (size_t i = 0; i < length; ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

TEST(ArchiveNumbers, AreLittleEndianAndRoundTrip) {
  std::vector<uint8_t> bytes = Store([](CArchive& ar) {
    // The expected text follows this order. For example, 258 is 0x00000102 and gives 02 01 00 00,
    // each -2 gives FE followed by FF up to its width, and 1.5f is 0x3FC00000 and gives 00 00 C0
    // 3F.
    ar << uint8_t{0xAB} << int8_t{-2} << uint16_t{0x0102} << int16_t{-2} << uint32_t{258}
       << int32_t{-2} << uint64_t{0x0102030405060708} << int64_t{-2} << 1.5f << 1.0;
  });
  EXPECT_EQ(Hex(bytes),
            "AB FE 02 01 FE FF 02 01 00 00 FE FF FF FF 08 07 06 05 04 03 02 01 "
            "FE FF FF FF FF FF FF FF 00 00 C0 3F 00 00 00 00 00 00 F0 3F");

  Loader in(bytes);
  uint8_t u8;
  int8_t i8;
  uint16_t u16;
  int16_t i16;
  uint32_t u32;
  int32_t i32;
  uint64_t u64;
  int64_t i64;
  float f;
  double d;
  // The stream carries no type marks, so the reads must repeat the order and widths of the writes.
  // One wrong width would shift every later value.
  in.ar >> u8 >> i8 >> u16 >> i16 >> u32 >> i32 >> u64 >> i64 >> f >> d;
  EXPECT_EQ(u8, 0xAB);
  EXPECT_EQ(i8, -2);
  EXPECT_EQ(u16, 0x0102);
  EXPECT_EQ(i16, -2);
  EXPECT_EQ(u32, 258u);
  EXPECT_EQ(i32, -2);
  EXPECT_EQ(u64, 0x0102030405060708u);
  EXPECT_EQ(i64, -2);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(d, 1.0);
  EXPECT_EQ(in.ar.BytesLeft(), 0u);
}

TEST(ArchiveNumbers, ExtremesRoundTripBitForBit) {
  const double doubles[] = {0.1,
                            -0.0,
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::max(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
  const uint64_t u64 = std::numeric_limits<uint64_t>::max();
  const int32_t i32 = std::numeric_limits<int32_t>::min();
  const int64_t i64 = std::numeric_limits<int64_t>::min();
  std::vector<uint8_t> bytes = Store([&](CArchive& ar) {
    for (double v : doubles) ar << v;
    ar << u64 << i32 << i64;
  });
  ASSERT_EQ(bytes.size(), std::size(doubles) * 8 + 8 + 4 + 8);

  Loader in(bytes);
  for (double v : doubles) {
    double got;
    in.ar >> got;
    // Compares bits because == would reject the NaN, which never equals itself, and would accept
    // 0.0 in place of -0.0.
    EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(v)) << v;
  }
  uint64_t gotU64;
  int32_t gotI32;
  int64_t gotI64;
  in.ar >> gotU64 >> gotI32 >> gotI64;
  EXPECT_EQ(gotU64, u64);
  EXPECT_EQ(gotI32, i32);
  EXPECT_EQ(gotI64, i64);
}

// Lengths up to 254 take one byte, those up to 65533 take FF and two bytes, and longer ones take
// FF FF FF and four bytes. 65534 cannot use the middle form: it would give FF FE FF, the mark of a
// UTF-16 string. 65535 would give FF FF FF, the mark of the four-byte form.
TEST(ArchiveStrings, LengthPrefixFollowsTheThreeForms) {
  const struct {
    size_t length;
    const char* prefix;
  } cases[] = {
      {0, "00"},
      {1, "01"},
      {254, "FE"},
      {255, "FF FF 00"},
      {65533, "FF FD FF"},
      {65534, "FF FF FF FE FF 00 00"},
      {65535, "FF FF FF FF FF 00 00"},
      {70000, "FF FF FF 70 11 01 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string text = Pattern(c.length);
    std::vector<uint8_t> bytes = Store([&](CArchive& ar) { ar << CString(text); });
    std::vector<uint8_t> prefix = Bytes(c.prefix);
    // Has to stop the test on a mismatch, since the next two checks read prefix.size() bytes and
    // would run past a shorter result.
    ASSERT_EQ(bytes.size(), prefix.size() + c.length);
    EXPECT_EQ(Hex(bytes.data(), prefix.size()), c.prefix);
    EXPECT_EQ(std::string(bytes.begin() + static_cast<ptrdiff_t>(prefix.size()), bytes.end()),
              text);

    Loader in(bytes);
    EXPECT_EQ(in.ar.PeekStringLength(), c.length);
    // The peek must leave the prefix unread, or the extraction below would take text bytes for a
    // length.
    EXPECT_EQ(in.file.GetPosition(), 0u);
    CString back;
    in.ar >> back;
    EXPECT_EQ(back.str(), text);
    EXPECT_EQ(in.ar.BytesLeft(), 0u);
  }
}

TEST(ArchiveStrings, StringsFollowEachOtherWithoutPadding) {
  std::vector<uint8_t> bytes =
      Store([](CArchive& ar) { ar << CString("AB") << CString() << CString("\x80"); });
  EXPECT_EQ(Hex(bytes), "02 41 42 00 01 80");
}

// After the mark FF FE FF comes a length in UTF-16 units, then the units, low byte first. AC 20 is
// U+20AC and becomes the byte 0x80. In the last row four units give three characters, because the
// pair 3D D8 00 DE shrinks to a single question mark.
TEST(ArchiveStrings, Utf16FormIsReadAsAnsi) {
  const struct {
    const char* fixture;
    const char* expected;
  } cases[] = {
      {"FF FE FF 00", ""},
      // A, EURO SIGN, a-umlaut, WHITE SMILING FACE (not in the code page).
      {"FF FE FF 04 41 00 AC 20 E4 00 3A 26", "A\x80\xE4?"},
      // U+0178 and U+0081 are the bytes 0x9F and 0x81; U+0080 has no byte of its own.
      {"FF FE FF 03 78 01 81 00 80 00", "\x9F\x81?"},
      // A surrogate pair is one character outside the code page; a lone one is damaged text.
      {"FF FE FF 04 3D D8 00 DE 00 DC 42 00", "??B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    Loader in(Bytes(c.fixture));
    CString s;
    in.ar >> s;
    EXPECT_EQ(s.str(), c.expected);
    EXPECT_EQ(in.ar.BytesLeft(), 0u);
  }
}

// The length after the mark uses the same three forms as a plain string, so 255 is again FF FF 00.
// It counts units, not bytes: 255 units take 510 bytes in the file and give 255 characters.
TEST(ArchiveStrings, Utf16FormTakesTheLongerLengthPrefixes) {
  const struct {
    size_t length;
    const char* prefix;
  } cases[] = {
      {255, "FF FE FF FF FF 00"},
      {65534, "FF FE FF FF FF FF FE FF 00 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    std::vector<uint8_t> bytes = Bytes(c.prefix);
    std::string expected;
    for (size_t i = 0; i < c.length; ++i) {
      // Alternates between ASCII and the euro sign so that every unit is converted.
      bool euro = i % 2;
      bytes.push_back(euro ? 0xAC : static_cast<uint8_t>('a' + i % 26));
      bytes.push_back(euro ? 0x20 : 0x00);
      expected += euro ? '\x80' : static_cast<char>('a' + i % 26);
    }
    bytes.push_back(0x5A);  // what follows the string stays unread

    Loader in(bytes);
    EXPECT_EQ(in.ar.PeekStringLength(), c.length);
    CString s;
    in.ar >> s;
    EXPECT_EQ(s.str(), expected);
    EXPECT_EQ(in.ar.BytesLeft(), 1u);
  }
}

TEST(ArchiveShortRead, RaisesEndOfFile) {
  const struct {
    const char* what;
    const char* fixture;
    // A plain function pointer, so the lambda in the last row must not capture anything.
    void (*read)(CArchive&);
  } cases[] = {
      {"u32", "01 02 03", ReadOne<uint32_t>},
      {"u16", "01", ReadOne<uint16_t>},
      {"double", "00 00 00 00 00 00 F0", ReadOne<double>},
      {"u8 of nothing", "", ReadOne<uint8_t>},
      {"string body", "05 41 42", ReadOne<CString>},
      {"two-byte prefix", "FF 01", ReadOne<CString>},
      {"four-byte prefix", "FF FF FF 01 00", ReadOne<CString>},
      {"prefix after the marker", "FF FE FF FF 01", ReadOne<CString>},
      {"UTF-16 body", "FF FE FF 02 41 00 42", ReadOne<CString>},
      {"raw bytes", "01 02",
       [](CArchive& ar) {
         uint8_t b[3];
         ar.Read(b, sizeof b);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Loader in(Bytes(c.fixture));
    // Each fixture ends before the read is satisfied. "05 41 42" declares five bytes and holds
    // two, and the UTF-16 body needs four bytes and has three.
    EXPECT_EQ(CauseOf([&] { c.read(in.ar); }), CArchiveException::endOfFile);
  }
}

TEST(ArchiveShortRead, HugeDeclaredLengthIsRefusedBeforeAllocating) {
  const char* fixtures[] = {
      "FF FF FF FF FF FF 7F 41 42",              // 2^31 - 1 bytes declared
      "FF FF FF FF FF FF FF 41 42",              // 2^32 - 1 bytes declared
      "FF FE FF FF FF FF FF FF FF FF 41 00 42",  // 2^32 - 1 UTF-16 characters declared
  };
  for (const char* fixture : fixtures) {
    SCOPED_TRACE(fixture);
    Loader in(Bytes(fixture));
    int cause = 0;
    size_t largest = fwtest::LargestAllocation([&] {
      CString s;
      // CauseOf sits inside the measured body so that the exception is caught there. If it
      // escaped, LargestAllocation would not return its figure.
      cause = CauseOf([&] { in.ar >> s; });
    });
    EXPECT_EQ(cause, CArchiveException::endOfFile);
    // The bound leaves room for small allocations such as those of raising the exception, yet lies
    // far below any of the declared lengths.
    EXPECT_LT(largest, 4096u);
  }

  // The probe does see what a read allocates.
  Loader in(Store([](CArchive& ar) { ar << CString(Pattern(5000)); }));
  CString s;
  // The loader and s exist before the probe is armed, so the copies of the fixture do not count
  // and the 5000 bytes must come from the read.
  EXPECT_GE(fwtest::LargestAllocation([&] { in.ar >> s; }), 5000u);
}

// The fixtures hold a prefix and no text after it. The peek therefore has to report the declared
// length without checking it against the bytes left, which extraction does.
TEST(ArchivePeek, ReturnsTheDeclaredLengthAndStaysPut) {
  const struct {
    const char* fixture;
    uint64_t length;
  } cases[] = {
      {"00", 0},
      {"FE", 254},
      {"FF 00 01", 256},
      {"FF FD FF", 65533},
      {"FF FF FF 00 00 01 00", 65536},
      {"FF FF FF FF FF FF FF", 0xFFFFFFFFu},
      {"FF FE FF 03", 3},
      {"FF FE FF FF 00 01", 256},
      {"FF FE FF FF FF FF 00 00 01 00", 65536},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    // One byte before the prefix, so that "stays put" is not just "back to the start".
    std::vector<uint8_t> bytes = Bytes(c.fixture);
    bytes.insert(bytes.begin(), 0x99);
    Loader in(bytes);
    in.ar.MoveCursor(1);
    EXPECT_EQ(in.ar.PeekStringLength(), c.length);
    EXPECT_EQ(in.file.GetPosition(), 1u);
    EXPECT_EQ(in.ar.PeekStringLength(), c.length);
  }
}

// The position must be restored on failure too, even when part of the prefix was readable, as in
// "FF FE FF" where only the length after the mark is absent.
TEST(ArchivePeek, CutPrefixRaisesEndOfFileAndStaysPut) {
  for (const char* fixture : {"", "FF", "FF FF", "FF FF FF 00 00", "FF FE FF", "FF FE FF FF 00"}) {
    SCOPED_TRACE(fixture);
    Loader in(Bytes(fixture));
    EXPECT_EQ(CauseOf([&] { in.ar.PeekStringLength(); }), CArchiveException::endOfFile);
    EXPECT_EQ(in.file.GetPosition(), 0u);
  }
}

TEST(ArchiveCursor, MovesInsideTheFileOnly) {
  Loader in(Bytes("00 01 02 03 04 05 06 07 08 09"));
  // Moves are relative. From 4 the read advances to 5, -3 leads back to 2, and the next read ends
  // at 3.
  in.ar.MoveCursor(4);
  uint8_t b;
  in.ar >> b;
  EXPECT_EQ(b, 4);
  in.ar.MoveCursor(-3);
  in.ar >> b;
  EXPECT_EQ(b, 2);
  // 3 + 7 is 10, the size of the file. Standing right at the end is allowed, and going one further
  // is not.
  in.ar.MoveCursor(7);
  EXPECT_EQ(in.ar.BytesLeft(), 0u);
  in.ar.MoveCursor(-10);
  EXPECT_EQ(in.file.GetPosition(), 0u);
  in.ar.MoveCursor(0);
  EXPECT_EQ(in.file.GetPosition(), 0u);

  // From the middle: one byte before the start, one past the end, and moves that would
  // overflow a naive bounds check.
  for (int64_t n : {int64_t{-6}, int64_t{6}, std::numeric_limits<int64_t>::max(),
                    std::numeric_limits<int64_t>::min()}) {
    SCOPED_TRACE(n);
    // Starts each case from the middle again, whatever the previous one did to the position.
    in.file.Seek(5, CMemFile::begin);
    EXPECT_EQ(CauseOf([&] { in.ar.MoveCursor(n); }), CArchiveException::endOfFile);
  }
}

// The cause names what the archive can do, not what was tried: reading from a storing archive
// gives writeOnly.
TEST(ArchiveMode, ReadingAStoreAndWritingALoadAreRefused) {
  CMemFile file;
  CArchive store(&file, CArchive::store);
  EXPECT_TRUE(store.IsStoring());
  EXPECT_EQ(CauseOf([&] { ReadOne<uint8_t>(store); }), CArchiveException::writeOnly);

  Loader in(Bytes("01"));
  EXPECT_TRUE(in.ar.IsLoading());
  EXPECT_EQ(CauseOf([&] { in.ar << uint8_t{1}; }), CArchiveException::readOnly);
  EXPECT_EQ(Hex(in.data), "01");
}

}  // namespace
