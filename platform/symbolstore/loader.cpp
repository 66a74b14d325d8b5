// The tag file: UTF-8 text, one statement a line, fields separated by blanks or tabs. Empty
// lines and lines whose first field begins with "#" are skipped; a line may end with CR LF.
//
//   editor N                    logic editor type, 0 to 3 (default 0); at most once
//   compilemode N               0 or 1 (default 0): nonzero shows tags by name; at most once
//   program NAME                a program; its variables are named NAME.VAR
//   tag SCOPE NAME TYPE POINT [COUNT [BITS]]
//                               a variable: SCOPE is (Global), (Retain) or a program declared
//                               above; NAME components joined by "." (a structure member is a
//                               tag of its own: Tank1.Level); TYPE a data type name; POINT a
//                               point text (%R17, %R17.3, %M5) or "-" for a variable without a
//                               register; COUNT elements (default 1, more make an array whose
//                               elements are NAME[0] ...); BITS the element size (default: that
//                               of an elementary TYPE such as INT or BOOL, else the width POINT
//                               names)
//   ioname POINT BITS NAME [DESCRIPTION]
//                               an I/O name of the register at POINT seen at BITS (1, 8, 16, 32
//                               or 64); DESCRIPTION is the rest of the line
//
// Every bad line is reported as "line N: reason"; one bad line and nothing is loaded.

#include <string>
#include <vector>

#include "platform/framework/codepage.h"
#include "platform/symbolstore/database.h"
#include "platform/symbolstore/points.h"

namespace symbolstore {

namespace {

struct Field {
  std::string_view text;
  size_t begin = 0;  // offset within the line
};

std::vector<Field> SplitFields(std::string_view line) {
  std::vector<Field> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t begin = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > begin) fields.push_back(Field{line.substr(begin, i - begin), begin});
  }
  return fields;
}

bool HasControlCharacter(std::string_view line) {
  for (char c : line) {
    unsigned char u = static_cast<unsigned char>(c);
    if ((u < 0x20 && u != '\t') || u == 0x7F) return true;
  }
  return false;
}

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no surrogates,
// nothing above U+10FFFF.
bool IsUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      cp = lead & 0x07;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (next & 0x3F);
    }
    if ((length == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (length == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
      return false;
    }
    i += length;
  }
  return true;
}

std::u16string Text(std::string_view field) {
  return Utf8ToUtf16(field);
}

class Parser {
 public:
  explicit Parser(Database& database) : m_db(database) {}

  // None when the line is good, else the reason.
  std::optional<std::u16string> Line(std::string_view line) {
    if (HasControlCharacter(line)) return u"control character";
    if (!IsUtf8(line)) return u"not valid UTF-8";
    std::vector<Field> fields = SplitFields(line);
    if (fields.empty() || fields[0].text[0] == '#') return std::nullopt;
    std::string_view keyword = fields[0].text;
    if (keyword == "editor") return Setting(fields, 3, m_editorSeen, m_db.editorType);
    if (keyword == "compilemode") return Setting(fields, 1, m_compileModeSeen, m_db.compileMode);
    if (keyword == "program") return Program(fields);
    if (keyword == "tag") return TagLine(fields);
    if (keyword == "ioname") return IoNameLine(line, fields);
    return u"unknown statement";
  }

 private:
  std::optional<std::u16string> Setting(const std::vector<Field>& fields, uint64_t max, bool& seen,
                                        int32_t& target) {
    if (fields.size() != 2) return u"wrong number of fields";
    if (seen) return u"setting given twice";
    uint64_t value = 0;
    if (!ParseDecimal(Text(fields[1].text), max, value)) {
      return u"value must be 0 to " + Decimal(static_cast<int64_t>(max));
    }
    seen = true;
    target = static_cast<int32_t>(value);
    return std::nullopt;
  }

  std::optional<std::u16string> Program(const std::vector<Field>& fields) {
    if (fields.size() != 2) return u"wrong number of fields";
    std::u16string error;
    if (!m_db.AddProgram(Text(fields[1].text), error)) return error;
    return std::nullopt;
  }

  std::optional<std::u16string> TagLine(const std::vector<Field>& fields) {
    if (fields.size() < 5 || fields.size() > 7) return u"wrong number of fields";
    SymbolStoreTag tag;
    tag.scope = Text(fields[1].text);
    tag.name = Text(fields[2].text);
    tag.dataType = Text(fields[3].text);
    uint32_t addressedWidth = 0;
    if (fields[4].text != "-") {
      std::optional<Point> point = ParsePointText(Text(fields[4].text));
      if (!point) return u"bad register";
      tag.type = point->type;
      tag.index = static_cast<int32_t>(point->index);
      addressedWidth = point->width;
    }
    uint64_t number = 0;
    if (fields.size() > 5) {
      if (!ParseDecimal(Text(fields[5].text), kKindCapacity, number) || number == 0) {
        return u"bad element count";
      }
      tag.count = static_cast<uint32_t>(number);
    }
    if (fields.size() > 6) {
      if (!ParseDecimal(Text(fields[6].text), kMaxElementBits, number) || number == 0) {
        return u"bad element size";
      }
      tag.elementBits = static_cast<uint32_t>(number);
    }
    std::u16string error;
    if (!m_db.AddTag(tag, addressedWidth, error)) return error;
    return std::nullopt;
  }

  std::optional<std::u16string> IoNameLine(std::string_view line,
                                           const std::vector<Field>& fields) {
    if (fields.size() < 4) return u"wrong number of fields";
    std::optional<Point> point = ParsePointText(Text(fields[1].text));
    if (!point) return u"bad register";
    uint64_t bits = 0;
    if (!ParseDecimal(Text(fields[2].text), 64, bits)) return u"bad I/O name width";
    std::u16string description;
    if (fields.size() > 4) {
      std::string_view rest = line.substr(fields[4].begin);
      while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
      description = Text(rest);
    }
    return m_db.AddIoName(Text(fields[3].text), point->type, static_cast<uint32_t>(bits),
                          static_cast<int32_t>(point->index), description);
  }

  Database& m_db;
  bool m_editorSeen = false;
  bool m_compileModeSeen = false;
};

}  // namespace

bool ParseTagText(std::string_view text, Database& database, std::u16string& errors) {
  errors.clear();
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  Parser parser(database);
  size_t lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (std::optional<std::u16string> problem = parser.Line(line)) {
      if (!errors.empty()) errors += u'\n';
      errors += u"line " + Decimal(static_cast<int64_t>(lineNumber)) + u": " + *problem;
    }
  }
  return errors.empty();
}

}  // namespace symbolstore
