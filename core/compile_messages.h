#pragma once

#include <string>
#include <string_view>

#include "platform/framework/cstring.h"

// The host's compile-message text: NUL-terminated UTF-16 on the C heap, lines of four
// tab-separated fields ("kind TAB 3 TAB text TAB code TAB LF"). The caller owns the pointer.

// Frees the text the pointer holds and sets it to NULL; with allocate, starts a new empty text.
void ResetCompileMessages(char16_t** text, bool allocate);
// Appends "a TAB b TAB line TAB LF". A NULL text is started empty first; a LF inside the line
// becomes a blank, so the line keeps its fields.
void AppendMessageLine(char16_t** text, std::u16string_view line, int a, int b);
// Converts the ANSI text and appends it with its code character as a line of the given kind.
// TAB and LF inside the text become blanks.
void AddCompileMessage(const CString& text, char16_t** target, int kind, int code);
int CountMessageLines(char16_t* const* text);
// Line n (from 0) without its LF; empty when there is none.
std::u16string GetMessageLine(char16_t* const* text, int n);
// What follows the second TAB of a line, up to its LF.
std::u16string GetMessageLineText(std::u16string_view line);

// Message kind of a severity: 2 error, 3 warning, 4 notice.
int MessageKindFromSeverity(int severity);

// One problem, as a reporter describes it.
class CCompileMessage {
 public:
  CCompileMessage(const void* owner, const char16_t* itemName, int itemKind, CString text,
                  int severity)
      : m_pOwner(owner),
        m_pszItemName(itemName),
        m_nItemKind(itemKind),
        m_strText(std::move(text)),
        m_nSeverity(severity) {}
  virtual ~CCompileMessage() = default;

  const void* m_pOwner;
  const char16_t* m_pszItemName;
  int m_nItemKind;
  CString m_strText;
  int m_nSeverity;
};

// A view of one message text; owns nothing. Reporters given no list report into nothing.
class CCompileMessageList {
 public:
  explicit CCompileMessageList(char16_t** text) : m_ppText(text) {}
  virtual ~CCompileMessageList() = default;

  int GetCount() const { return CountMessageLines(m_ppText); }
  // What follows the second TAB of line n: the line text, TAB, the code character, TAB.
  std::u16string GetMessageText(int n) const;
  char16_t** GetTextPointer() const { return m_ppText; }

 private:
  char16_t** m_ppText;
};

// Writes the line of a problem: "Telvane: " and its text, with the kind of its severity and the
// reporter's code. A NULL list drops it.
void ReportCompileMessage(CCompileMessageList* list, const CCompileMessage& message, int code);
// The same for a message given by its text alone (no item).
void ReportProblem(CCompileMessageList* list, const void* owner, const CString& text, int severity,
                   int code);

// Small text helpers shared by the whole library.
std::u16string AnsiToWide(const CString& text);
CString WideToAnsi(std::u16string_view text);
CString IntToStringRadix(long value, int radix);
// The decimal number at the start of the text (leading blanks and a sign allowed), 0 when none.
long StringToLong(const char* text);
// 1 when the text holds anything but digits and the signs , ( ) - + *.
int HasInvalidPhoneChar(const CString& text);
