#include "resources/string_table.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "platform/framework/codepage.h"

extern const unsigned char kStringTableData[];
extern const size_t kStringTableSize;

namespace {

// A backslash before any character other than n, t or r yields that character, so a doubled one
// gives a single backslash. A lone backslash at the very end is kept.
std::string Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      char c = text[++i];
      out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    } else {
      out += text[i];
    }
  }
  return out;
}

const std::map<unsigned, CString>& Table() {
  static const std::map<unsigned, CString> table = [] {
    std::map<unsigned, CString> t;
    std::string_view all(reinterpret_cast<const char*>(kStringTableData), kStringTableSize);
    while (!all.empty()) {
      size_t nl = all.find('\n');
      std::string_view line = all.substr(0, nl);
      // A last line without a newline empties the view, which ends the loop.
      all = nl == std::string_view::npos ? std::string_view() : all.substr(nl + 1);
      size_t tab = line.find('\t');
      if (line.empty() || line[0] == '#' || tab == std::string_view::npos) continue;
      unsigned id = 0;
      // Expects digits only before the tab: "12" becomes 1, then 1 * 10 + 2.
      for (char c : line.substr(0, tab)) id = id * 10 + static_cast<unsigned>(c - '0');
      // Unescaping comes after the split, so an escaped newline or tab in a text cannot break the
      // line apart. A repeated number keeps the last text.
      t[id] = CString(Utf8ToAnsi(Unescape(line.substr(tab + 1))));
    }
    return t;
  }();
  return table;
}

}  // namespace

CString LoadResString(unsigned id) {
  auto it = Table().find(id);
  return it == Table().end() ? CString() : it->second;
}

int AfxMessageBox(unsigned stringId, unsigned type, unsigned helpId) {
  return ShowMessageBox(
      MessageBoxRequest{LoadResString(stringId), CString(), type, helpId, stringId, nullptr});
}

CString LoadResStringWithNumbers(unsigned id, std::initializer_list<long long> numbers) {
  return LoadResStringFilled(id, {}, numbers);
}

CString LoadResStringFilled(unsigned id, std::initializer_list<CString> texts,
                            std::initializer_list<long long> numbers) {
  const std::string text = LoadResString(id).str();
  std::string out;
  auto nextText = texts.begin();
  auto nextNumber = numbers.begin();
  for (size_t i = 0; i < text.size(); ++i) {
    const char kind = text[i] == '%' && i + 1 < text.size() ? text[i + 1] : '\0';
    if (kind == 's' && nextText != texts.end()) {
      out += (nextText++)->str();
      ++i;
    } else if ((kind == 'd' || kind == 'u') && nextNumber != numbers.end()) {
      out += std::to_string(*nextNumber++);
      ++i;
    } else {
      out += text[i];
    }
  }
  return CString(out);
}
