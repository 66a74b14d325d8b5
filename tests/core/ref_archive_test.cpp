/*
 * Checks how a register reference is written to and read from an archive. Stored and Loaded run
 * SerializeRegisterRef over a memory file; the writer test feeds its expected bytes back through
 * Loaded, so its table covers both directions. CauseOf turns a load into the cause of its archive
 * exception, or 0, and the guard and damage tests are built on it.
 */
#include "core/ref_archive.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/framework/archive.h"
#include "tests/support/test_support.h"

namespace {

std::vector<uint8_t> Stored(CString reference) {
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  SerializeRegisterRef(reference, ar, 2);
  // The length is taken before Detach, which hands the buffer to the caller and leaves the file
  // empty; the buffer is therefore released with free once copied.
  auto length = static_cast<size_t>(file.GetLength());
  uint8_t* data = file.Detach();
  std::vector<uint8_t> bytes(data, data + length);
  std::free(data);
  return bytes;
}

// Reads one reference; the number of bytes left over goes to rest.
CString Loaded(const std::vector<uint8_t>& bytes, int widthCode = 2, uint64_t* rest = nullptr) {
  CMemFile file(bytes.data(), bytes.size());
  CArchive ar(&file, CArchive::load);
  // No table expects this text, so a load that leaves the reference alone is noticed.
  CString reference = "unchanged";
  SerializeRegisterRef(reference, ar, widthCode);
  if (rest) *rest = ar.BytesLeft();
  return reference;
}

// The marker 0x21, one length byte, then the characters. This holds for texts shorter than 255
// characters, since a length byte of 0xFF announces a longer length.
std::vector<uint8_t> TextForm(const std::string& text) {
  std::vector<uint8_t> bytes = {0x21, static_cast<uint8_t>(text.size())};
  for (char c : text) bytes.push_back(static_cast<uint8_t>(c));
  return bytes;
}

// Types 0 to 19 with index zero take two bytes, 0xC0 plus the type and then 0: type 19 gives 0xD3.
// Type 20, negative types and nonzero indexes stay text, as does 4294967296, which would be zero
// if cut to 32 bits.
TEST(ReferenceArchive, WriterForms) {
  struct Case {
    const char* text;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"#R0.0#", Bytes({0xC0, 0x00})},
      {"#R12.0#", Bytes({0xCC, 0x00})},
      {"#R3.0#", Bytes({0xC3, 0x00})},
      {"#R3.00#", Bytes({0xC3, 0x00})},
      {"#R+3.000#", Bytes({0xC3, 0x00})},
      {"#R3.1e-999#", Bytes({0xC3, 0x00})},
      {"#R3.0001#", TextForm("#R3.0001#")},
      {"#R3.4294967296#", TextForm("#R3.4294967296#")},
      {"#Rx.4294967296#", TextForm("#Rx.4294967296#")},
      {"#R19.0#", Bytes({0xD3, 0x00})},
      {"#R20.0#", TextForm("#R20.0#")},
      {"#R-1.0#", TextForm("#R-1.0#")},
      {"#R3.17#", TextForm("#R3.17#")},
      {"#R3.1#", TextForm("#R3.1#")},
      {"#R3.-0#", TextForm("#R3.-0#")},
      {"#R12.0.5#", TextForm("#R12.0.5#")},
      {"#R12.2.5#", TextForm("#R12.2.5#")},
      {"@Pump@", TextForm("@Pump@")},
      {"$0172 55$", TextForm("$0172 55$")},
      {"^3221225477^", TextForm("^3221225477^")},
      {"", TextForm("")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(Stored(c.text)), Hex(c.bytes)) << c.text;
    // Every form reads back; the compact form as the register text with index 0.
    CString back = Loaded(c.bytes);
    if (c.bytes[0] == 0x21) {
      EXPECT_EQ(back, c.text);
    } else {
      // The low six bits hold the type: 0xCC & 0x3F is 12. The spelling of the index is not kept,
      // so #R3.000# comes back as #R3.0#.
      int32_t type = c.bytes[0] & 0x3F;
      EXPECT_EQ(back, CString(FormatC("#R%d.0#", type)));
    }
  }
}

// The top two bits choose the index size: 0xC0 one byte, 0x80 two, 0x40 three, and none the size
// given by the width code (0, 1, 2 for one, two, four bytes), low byte first. In 0xD4 the low six
// bits are 20, beyond the packed types, so the whole byte is type 212 and four index bytes follow.
TEST(ReferenceArchive, ReaderForms) {
  struct Case {
    std::vector<uint8_t> bytes;
    int widthCode;
    const char* text;
  } cases[] = {
      {Bytes({0xC3, 0x11}), 2, "#R3.17#"},
      {Bytes({0x83, 0x11, 0x00}), 2, "#R3.17#"},
      {Bytes({0x43, 0x11, 0x00, 0x00}), 2, "#R3.17#"},
      {Bytes({0x43, 0xFF, 0xFF, 0xFF}), 2, "#R3.16777215#"},
      {Bytes({0xD4, 0x01, 0x00, 0x00, 0x80}), 2, "#R212.-2147483647#"},
      {Bytes({0x05, 0xFF, 0xFF, 0xFF, 0xFF}), 2, "#R5.-1#"},
      {Bytes({0x05, 0xFF}), 0, "#R5.255#"},
      {Bytes({0x05, 0xFF, 0xFF}), 1, "#R5.65535#"},
      {Bytes({0x00, 0x00, 0x00, 0x00, 0x00}), 2, "#R0.0#"},
  };
  for (const auto& c : cases) {
    // Each form must use up exactly its own bytes, or the next item in the archive would be read
    // from the wrong place.
    uint64_t rest = 99;
    EXPECT_EQ(Loaded(c.bytes, c.widthCode, &rest), c.text) << Hex(c.bytes);
    EXPECT_EQ(rest, 0u) << Hex(c.bytes);
  }
}

int CauseOf(const std::vector<uint8_t>& bytes) {
  try {
    Loaded(bytes);
  } catch (const CArchiveException& e) {
    return e.m_cause;
  }
  return 0;
}

TEST(ReferenceArchive, GuardBeforeTheText) {
  // "!" and a prefix declaring 300 characters: the bytes left, counted from the prefix, decide.
  auto declared300 = [](size_t leftFromPrefix) {
    std::vector<uint8_t> bytes = {0x21, 0xFF, 0x2C, 0x01};
    bytes.resize(1 + leftFromPrefix, 'x');
    return bytes;
  };
  // With 301 or 300 bytes left the guard is satisfied, but three of them are the prefix, so the
  // text runs out. 299 is below the declared 300 and the guard throws badIndex; 303 is prefix plus
  // text and loads.
  EXPECT_EQ(CauseOf(declared300(301)), CArchiveException::endOfFile);
  EXPECT_EQ(CauseOf(declared300(300)), CArchiveException::endOfFile);
  EXPECT_EQ(CauseOf(declared300(299)), CArchiveException::badIndex);
  EXPECT_EQ(CauseOf(declared300(303)), 0);
  EXPECT_EQ(CauseOf(Bytes({0x21, 0xFF, 0x2C})), CArchiveException::endOfFile);
  EXPECT_EQ(CauseOf(Bytes({0x43, 0x11})), CArchiveException::endOfFile);
  EXPECT_EQ(CauseOf(Bytes({})), CArchiveException::endOfFile);

  // The guard leaves the read position where it was.
  auto bytes = TextForm("#R3.17#");
  // Skipping the marker puts the archive at the length prefix, where the guard and the peek read.
  CMemFile file(bytes.data() + 1, bytes.size() - 1);
  CArchive ar(&file, CArchive::load);
  CheckArchiveReadSize(ar);
  EXPECT_EQ(ar.BytesLeft(), bytes.size() - 1);
  EXPECT_EQ(PeekArchiveStringLength(ar), 7u);
  ArchiveMoveCursor(ar, 1);
  EXPECT_EQ(ar.BytesLeft(), bytes.size() - 2);

  // On a storing archive the guard reads and writes nothing.
  CMemFile out;
  CArchive store(&out, CArchive::store);
  CheckArchiveReadSize(store);
  EXPECT_EQ(out.GetLength(), 0u);
}

TEST(ReferenceArchive, DamagedBytesGiveAReferenceOrTheArchiveException) {
  std::vector<uint8_t> sample = Stored("@Tank1.Level:16@");
  auto more = Stored("#R0.0#");
  for (uint8_t b : more) sample.push_back(b);
  // The fixed seed repeats the same damage on each run, so a failing round can be reproduced.
  std::mt19937 random(7);
  for (int round = 0; round < 4000; ++round) {
    std::vector<uint8_t> bytes = sample;
    int edits = 1 + static_cast<int>(random() % 3);
    for (int e = 0; e < edits; ++e) bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
    // The new length runs from 0 to the full size, so empty and uncut inputs both occur.
    bytes.resize(random() % (bytes.size() + 1));
    int cause = CauseOf(bytes);
    EXPECT_TRUE(cause == 0 || cause == CArchiveException::endOfFile ||
                cause == CArchiveException::badIndex)
        << Hex(bytes);
  }
}

}  // namespace
