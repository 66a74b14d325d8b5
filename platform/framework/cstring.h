#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "platform/framework/export.h"

// ANSI byte string in the Windows-1252 code page; the plug-in's own text type.
class FW_API CString {
 public:
  CString() = default;
  CString(const char* text) : m_s(text ? text : "") {}  // NOLINT: implicit like the framework's
  CString(const char* text, int length) : m_s(text, static_cast<size_t>(length)) {}
  CString(std::string text) : m_s(std::move(text)) {}  // NOLINT
  CString(std::string_view text) : m_s(text) {}        // NOLINT
  CString(char ch, int repeat) : m_s(static_cast<size_t>(repeat), ch) {}

  int GetLength() const { return static_cast<int>(m_s.size()); }
  bool IsEmpty() const { return m_s.empty(); }
  void Empty() { m_s.clear(); }
  // Replaces the text in the storage it has, where it fits.
  void Assign(std::string_view text) { m_s.assign(text); }
  const char* GetString() const { return m_s.c_str(); }
  operator const char*() const { return m_s.c_str(); }  // NOLINT
  const std::string& str() const { return m_s; }
  std::string_view view() const { return m_s; }
  // A position outside the text reads as 0 and takes no write.
  char GetAt(int i) const { return Holds(i) ? m_s[static_cast<size_t>(i)] : '\0'; }
  void SetAt(int i, char ch) {
    if (Holds(i)) m_s[static_cast<size_t>(i)] = ch;
  }

  CString& operator+=(const CString& other) {
    m_s += other.m_s;
    return *this;
  }
  CString& operator+=(const char* other) {
    m_s += other ? other : "";
    return *this;
  }
  CString& operator+=(char ch) {
    m_s += ch;
    return *this;
  }
  friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
  friend CString operator+(const CString& a, const char* b) {
    return CString(a.m_s + (b ? b : ""));
  }
  friend CString operator+(const char* a, const CString& b) {
    return CString(std::string(a ? a : "") + b.m_s);
  }
  friend CString operator+(const CString& a, char b) { return CString(a.m_s + b); }
  friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
  friend bool operator==(const CString& a, const char* b) { return a.m_s == (b ? b : ""); }
  friend bool operator<(const CString& a, const CString& b) { return a.m_s < b.m_s; }

  int Compare(const char* other) const;
  // Without regard to case (ASCII and the Latin letters of Windows-1252).
  int CompareNoCase(const char* other) const;

  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Left(int count) const;
  CString Right(int count) const;
  int Find(char ch, int start = 0) const;
  int Find(const char* sub, int start = 0) const;
  int ReverseFind(char ch) const;
  // Replaces every occurrence; returns how many were replaced.
  int Replace(const char* oldText, const char* newText);
  int Replace(char oldCh, char newCh);
  CString& TrimLeft();
  CString& TrimRight();
  CString& Trim();
  CString& TrimLeft(const char* chars);
  CString& TrimRight(const char* chars);
  CString& MakeUpper();
  CString& MakeLower();

  // printf formatting, always in the "C" locale whatever the process locale is.
  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void FormatV(const char* format, va_list args);

 private:
  bool Holds(int i) const { return i >= 0 && static_cast<size_t>(i) < m_s.size(); }
  std::string m_s;
};

// printf formatting in the "C" locale into an owning string.
FW_API std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
FW_API std::string FormatCV(const char* format, va_list args);
