#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/host_refs.h"
#include "platform/framework/codepage.h"
#include "platform/symbolstore/symbolstore.h"

// A tag database of the test's own, loaded from tag-file text.
class TestTagDatabase {
 public:
  explicit TestTagDatabase(const std::string& text) : handle(CreateSymbolStoreRef()) {
    std::u16string error;
    EXPECT_TRUE(SymbolStoreLoadText(handle, text, &error)) << Utf16ToUtf8(error);
  }
  ~TestTagDatabase() { DestroySymbolStoreRef(handle); }
  TestTagDatabase(const TestTagDatabase&) = delete;
  TestTagDatabase& operator=(const TestTagDatabase&) = delete;
  // The database as the plug-in's functions take it.
  TagDatabaseRef ref() const { return TagDatabaseRef{handle}; }
  void* handle;
};

// The linear token the tag database gives a register.
inline uint32_t Token(int32_t type, int32_t index) {
  return DataConversionUtilities::TranslateIoPointToLinearToken(nullptr, nullptr, type, index);
}
