#pragma once

#include <cstdint>
#include <exception>

#include "platform/framework/cstring.h"
#include "platform/framework/export.h"
#include "platform/framework/memfile.h"

// Raised by a loading archive for damaged data. The plug-in lets it reach the host on the load
// paths, so it lives in the framework library that both share.
class FW_API CArchiveException : public std::exception {
 public:
  enum Cause {
    none = 0,
    genericException = 1,
    readOnly = 2,
    endOfFile = 3,
    writeOnly = 4,
    badIndex = 5,
    badClass = 6,
    badSchema = 7
  };
  explicit CArchiveException(int cause) : m_cause(cause) {}
  ~CArchiveException() override;
  const char* what() const noexcept override;
  int m_cause;
};

[[noreturn]] FW_API void AfxThrowArchiveException(int cause);

// The framework's archive over a memory file: little-endian words and the length-prefixed
// string forms, written and read byte for byte.
class FW_API CArchive {
 public:
  enum Mode { store = 0, load = 1 };

  CArchive(CMemFile* file, Mode mode) : m_file(file), m_mode(mode) {}
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  bool IsStoring() const { return m_mode == store; }
  bool IsLoading() const { return m_mode == load; }
  CMemFile* GetFile() const { return m_file; }
  void Flush() {}
  void Close() {}

  void Write(const void* data, size_t count) {
    if (!IsStoring()) ThrowNotStoring();
    m_file->Write(data, count);
  }
  // Reads exactly count bytes, or raises endOfFile.
  void Read(void* buffer, size_t count) {
    if (!IsLoading() || BytesLeft() < count) return ReadFailing();
    m_file->Read(buffer, count);
  }
  // Bytes between the read position and the end of the file.
  uint64_t BytesLeft() const { return m_file->GetLength() - m_file->GetPosition(); }

  CArchive& operator<<(uint8_t v) { return Put(&v, 1); }
  CArchive& operator<<(int8_t v) { return Put(&v, 1); }
  CArchive& operator<<(uint16_t v) { return StoreLE(v); }
  CArchive& operator<<(int16_t v) { return *this << static_cast<uint16_t>(v); }
  CArchive& operator<<(uint32_t v) { return StoreLE(v); }
  CArchive& operator<<(int32_t v) { return *this << static_cast<uint32_t>(v); }
  CArchive& operator<<(uint64_t v) { return StoreLE(v); }
  CArchive& operator<<(int64_t v) { return *this << static_cast<uint64_t>(v); }
  CArchive& operator<<(float v);
  CArchive& operator<<(double v);
  CArchive& operator<<(const CString& s) {
    const auto length = static_cast<size_t>(s.GetLength());
    if (length >= 0xFF || !IsStoring()) return StoreString(s);
    const auto prefix = static_cast<uint8_t>(length);
    m_file->Write(&prefix, 1);
    m_file->Write(s.GetString(), length);
    return *this;
  }

  CArchive& operator>>(uint8_t& v) { return Get(&v, 1); }
  CArchive& operator>>(int8_t& v) { return Get(&v, 1); }
  CArchive& operator>>(uint16_t& v) { return LoadInto<uint16_t>(v); }
  CArchive& operator>>(int16_t& v) { return LoadInto<uint16_t>(v); }
  CArchive& operator>>(uint32_t& v) { return LoadInto<uint32_t>(v); }
  CArchive& operator>>(int32_t& v) { return LoadInto<uint32_t>(v); }
  CArchive& operator>>(uint64_t& v) { return LoadInto<uint64_t>(v); }
  CArchive& operator>>(int64_t& v) { return LoadInto<uint64_t>(v); }
  CArchive& operator>>(float& v);
  CArchive& operator>>(double& v);
  // Any of the four prefix forms; a UTF-16 string is converted to the ANSI code page. A declared
  // length beyond the bytes left raises endOfFile before anything is allocated.
  CArchive& operator>>(CString& s) {
    // The one-byte length form in place; the longer and the UTF-16 forms out of line.
    const uint8_t* at = ShortStringAt();
    if (!at) return LoadString(s);
    s.Assign(std::string_view(reinterpret_cast<const char*>(at + 1), at[0]));
    m_file->Skip(at[0] + 1u);
    return *this;
  }

  void WriteStringLength(uint64_t length);
  // Reads a length prefix; sets utf16 when it announced the UTF-16 form.
  uint64_t ReadStringLength(bool& utf16);
  // The length the next prefix declares (in characters for the UTF-16 form); the read position
  // stays where it was. A prefix cut short raises endOfFile.
  uint64_t PeekStringLength() {
    const uint8_t* at = ShortStringAt();
    return at ? at[0] : PeekLongStringLength();
  }
  // Moves the read position by n bytes (negative: back); a move outside the file raises
  // endOfFile.
  void MoveCursor(int64_t n);

 private:
  [[noreturn]] static void ThrowNotStoring();
  CArchive& StoreString(const CString& s);
  CArchive& LoadString(CString& s);
  uint64_t PeekLongStringLength();
  // The position of a string in the one-byte length form whose bytes are all there, else NULL.
  const uint8_t* ShortStringAt() const {
    if (!IsLoading() || BytesLeft() == 0) return nullptr;
    const uint8_t* at = m_file->GetData() + m_file->GetPosition();
    return at[0] < 0xFF && at[0] < BytesLeft() ? at : nullptr;
  }
  [[noreturn]] void ReadFailing();
  template <typename T>
  CArchive& StoreLE(T v) {
    uint8_t bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
      bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
    Write(bytes, sizeof(T));
    return *this;
  }
  template <typename Wire, typename T>
  CArchive& LoadInto(T& v) {
    v = static_cast<T>(LoadLE<Wire>());
    return *this;
  }
  template <typename T>
  T LoadLE() {
    uint8_t bytes[sizeof(T)];
    Read(bytes, sizeof(T));
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    return static_cast<T>(v);
  }

  CArchive& Put(const void* data, size_t count) {
    Write(data, count);
    return *this;
  }
  CArchive& Get(void* data, size_t count) {
    Read(data, count);
    return *this;
  }

  CMemFile* m_file;
  Mode m_mode;
};
