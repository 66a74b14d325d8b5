#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/framework/codepage.h"
#include "platform/symbolstore/symbolstore.h"

// One tag-database handle for the length of a test.
class TagDb {
 public:
  TagDb() : m_handle(CreateSymbolStoreRef()) {}
  ~TagDb() { DestroySymbolStoreRef(m_handle); }
  TagDb(const TagDb&) = delete;
  TagDb& operator=(const TagDb&) = delete;

  void* get() const { return m_handle; }
  bool Load(std::string_view text, std::u16string* error = nullptr) const {
    return SymbolStoreLoadText(m_handle, text, error);
  }

 private:
  void* m_handle;
};

inline std::string SamplePath() {
  return SYMBOLSTORE_TEST_DIR "sample_tags.txt";
}

inline std::string SampleText() {
  std::ifstream in(SamplePath(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A database holding the sample file.
class SampleDb : public TagDb {
 public:
  SampleDb() {
    std::u16string error;
    EXPECT_TRUE(Load(SampleText(), &error)) << Utf16ToUtf8(error);
  }
};

// The documented token of a register: its type in the top bits, the bit index below.
inline uint32_t Token(int32_t type, uint32_t index) {
  return (static_cast<uint32_t>(type) << 26) | index;
}

inline std::string U8(std::u16string_view text) {
  return Utf16ToUtf8(text);
}
