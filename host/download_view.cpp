#include "host/download_view.h"

#include <algorithm>

#include "host/block_view.h"
#include "platform/framework/archive.h"
#include "platform/framework/codepage.h"
#include "platform/framework/cstring.h"
#include "platform/symbolstore/symbolstore.h"

namespace {

uint32_t Word(const std::vector<uint8_t>& d, size_t at) {
  return static_cast<uint32_t>(d[at]) | static_cast<uint32_t>(d[at + 1]) << 8 |
         static_cast<uint32_t>(d[at + 2]) << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

std::string Tag(const std::vector<uint8_t>& d, size_t at) {
  std::string tag;
  for (size_t i = at; i < at + 4; ++i) {
    char c = static_cast<char>(d[i]);
    tag += c >= 0x20 && c < 0x7F ? c : '.';
  }
  return tag;
}

std::string Hex(const std::vector<uint8_t>& d, size_t at, size_t count) {
  std::string out;
  for (size_t i = 0; i < count && at + i < d.size(); ++i) {
    if (i && i % 16 == 0) out += "\n             ";
    out += FormatC("%02X ", d[at + i]);
  }
  if (count < d.size() - at) out += "...";
  return out;
}

}  // namespace

std::string DescribeDownloadData(const std::vector<uint8_t>& data) {
  std::string out = FormatC("download data: %zu bytes\n", data.size());
  size_t at = 0;
  for (int block = 1; at + 8 <= data.size(); ++block) {
    // Blocks 1 and 2 carry their length first and their tag second; "PUSH" the other way round.
    bool tagFirst = Tag(data, at) == "PUSH";
    uint32_t length = tagFirst ? Word(data, at + 4) : Word(data, at);
    std::string tag = tagFirst ? Tag(data, at) : Tag(data, at + 4);
    out += FormatC("  block %d at %zu: \"%s\", %u bytes\n", block, at, tag.c_str(), length);
    if (length < 8) {
      out += "    (a length below 8 bytes; listing ends)\n";
      return out;
    }
    const size_t present = std::min<size_t>(length, data.size() - at);
    if (tag != "1VMS" && tag != "MSON" && tag != "LAME" && tag != "PUSH")
      out += "    bytes:   " + Hex(data, at, present < 64 ? present : 64) + "\n";
    else
      out += DescribeBlock(tag, data.data() + at, present, length);
    if (present < length) {
      out += FormatC("    (the data ends %zu bytes into this block, %zu short; listing ends)\n",
                     present, length - present);
      return out;
    }
    at += length;
  }
  if (at < data.size()) out += FormatC("  %zu bytes after the last block\n", data.size() - at);
  return out;
}

std::string DescribeUsageReport(const uint8_t* data, size_t length, void* tagDatabase) {
  CMemFile file(data, length);
  CArchive ar(&file, CArchive::load);
  std::string out = FormatC("%-10s %-14s %5s %7s %5s  %s\n", "token", "register", "width",
                            "section", "count", "used at");
  int entries = 0;
  for (;;) {
    uint32_t token;
    uint8_t width, reserved;
    uint16_t marker, version, section;
    CString location;
    int32_t continued, count;
    uint32_t attribute, reserved2;
    ar >> token >> width >> reserved >> marker >> location >> version >> section >> continued >>
        count >> attribute >> reserved2;
    if (token == 0xFFFFFFFF) break;
    int32_t type = 0, index = 0;
    std::string point;
    if (DataConversionUtilities::TranslateLinearTokenToIoPoint(nullptr, token, type, index))
      point = Utf16ToUtf8(DataConversionUtilities::IoPointToString(type, index, 1));
    if (point.empty() && tagDatabase)
      point = Utf16ToUtf8(
          GetAppliTagNameFromLinearToken(nullptr, tagDatabase, token, 0, 0xFFFFFFFF, 0));
    out += FormatC("0x%08X %-14s %5u %7u %5s  %s%s\n", token, point.empty() ? "-" : point.c_str(),
                   width, section, continued ? "+" : FormatC("%d", count).c_str(),
                   AnsiToUtf8(location.view()).c_str(), continued ? " (continued)" : "");
    ++entries;
  }
  out += FormatC("%d entr%s\n", entries, entries == 1 ? "y" : "ies");
  return out;
}
