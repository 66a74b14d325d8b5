#include "host/download_view.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "core/byte_cursor.h"
#include "core/usage.h"
#include "host/block_view.h"
#include "platform/framework/archive.h"
#include "platform/framework/codepage.h"
#include "platform/framework/cstring.h"
#include "platform/symbolstore/symbolstore.h"

namespace {

void PutWord(std::vector<uint8_t>& d, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) d[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A block of `size` zero bytes but for its length word and its tag.
std::vector<uint8_t> Framed(size_t size, size_t lengthAt, const char* tag, size_t tagAt) {
  std::vector<uint8_t> block(size, 0);
  PutWord(block, lengthAt, static_cast<uint32_t>(size));
  std::memcpy(block.data() + tagAt, tag, 4);
  return block;
}

std::vector<uint8_t> Joined(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> data;
  for (const auto& part : parts) data.insert(data.end(), part.begin(), part.end());
  return data;
}

constexpr size_t kEmailHeaderSize = 100;
constexpr size_t kPushFixedSize = 156;
constexpr size_t kMqttHeaderSize = 40;

// Blocks the questions put around the block asked about. The modem services off and e-mail off
// fill the places before it; the e-mail header alone turns e-mail on and sets nothing else.
const std::vector<uint8_t> kModemOff = Framed(8, 0, "MSON", 4);
const std::vector<uint8_t> kEmailOff = Framed(8, 0, "LAME", 4);
const std::vector<uint8_t> kEmailHeaderOnly = Framed(kEmailHeaderSize, 0, "LAME", 4);
const std::vector<uint8_t> kModemAndEmailOff = Joined({kModemOff, kEmailOff});

// A Push Data block whose server address is a text no compiled block holds: whatever Push Data
// block the plug-in reads after it replaces that address.
std::vector<uint8_t> PushMarker() {
  std::vector<uint8_t> block = Framed(kPushFixedSize + 4, 4, "PUSH", 0);
  PutWord(block, 8, kPushFixedSize);
  PutWord(block, 12, 4);  // version
  PutWord(block, 68, 0);  // the server address: the pool text at 0 ...
  PutWord(block, 72, 4);  // ... of 4 bytes
  std::fill_n(block.begin() + kPushFixedSize, 4, 0x7F);
  return block;
}

// An MQTT block of its header alone, with a status register token no compiled block holds:
// whatever MQTT block the plug-in reads after it replaces that register.
std::vector<uint8_t> MqttMarker() {
  std::vector<uint8_t> block(kMqttHeaderSize, 0);
  block[0] = 1;  // format
  block[2] = kMqttHeaderSize;
  PutWord(block, 8, kMqttHeaderSize);   // total length
  PutWord(block, 12, 0xFFFFFFFE);       // status register
  PutWord(block, 32, kMqttHeaderSize);  // pool
  PutWord(block, 36, kMqttHeaderSize);  // data area
  return block;
}

const std::vector<uint8_t> kPushMarker = Joined({kModemAndEmailOff, PushMarker()});
const std::vector<uint8_t> kMqttMarker = MqttMarker();

template <typename Fn>
Fn Resolve(const std::function<void*(const char*)>& resolve, int ordinal) {
  return reinterpret_cast<Fn>(resolve(kTelvaneExports[ordinal - 1].name));
}

}  // namespace

PluginReaders::PluginReaders(const std::function<void*(const char*)>& resolve, const Target& target)
    : m_create(Resolve<telvane_api::CreateStorage>(resolve, 1)),
      m_destroy(Resolve<telvane_api::DestroyStorage>(resolve, 2)),
      m_information(Resolve<telvane_api::GetInformation>(resolve, 3)),
      m_decompile(Resolve<telvane_api::Decompile>(resolve, 5)),
      m_mqttDecompile(Resolve<telvane_api::Decompile>(resolve, 22)),
      m_saveData(Resolve<telvane_api::GetSaveDataEx>(resolve, 16)),
      m_release(Resolve<telvane_api::ReleaseBuffer>(resolve, 27)),
      m_target(target),
      m_emailScratch(nullptr, {m_destroy}),
      m_pushScratch(nullptr, {m_destroy}),
      m_mqttScratch(nullptr, {m_destroy}) {}

bool PluginReaders::Accepts(const std::string& tag, const uint8_t* block, size_t size) const {
  const std::vector<uint8_t> bytes(block, block + size);
  // The plug-in goes on to the e-mail block only after it took the GSM/SMS block; it turns
  // e-mail on when it reads a full e-mail block.
  if (tag == "1VMS") return TurnsEmailOn(Joined({bytes, kEmailHeaderOnly}));
  if (tag == "LAME") return TurnsEmailOn(Joined({kModemOff, bytes}));
  if (tag == "PUSH")
    return Changes(m_decompile, m_pushScratch, kPushMarker, Joined({kModemAndEmailOff, bytes}));
  if (tag == "MQTT") return Changes(m_mqttDecompile, m_mqttScratch, kMqttMarker, bytes);
  return false;
}

void* PluginReaders::ScratchStorage(Scratch& scratch) const {
  if (!scratch) scratch.reset(m_create());
  return scratch.get();
}

void PluginReaders::Read(telvane_api::Decompile read, void* storage,
                         std::vector<uint8_t> data) const {
  read(storage, m_target.model, m_target.tagDatabase, m_target.firmware, data.data(),
       static_cast<int>(data.size()), m_target.ioConfiguration);
}

bool PluginReaders::TurnsEmailOn(const std::vector<uint8_t>& data) const {
  void* storage = ScratchStorage(m_emailScratch);
  if (!storage) return false;
  Read(m_decompile, storage, kModemAndEmailOff);
  Read(m_decompile, storage, data);
  char16_t summary[64] = {};
  m_information(storage, m_target.model, m_target.tagDatabase, m_target.firmware, summary);
  const std::u16string features = u"," + std::u16string(summary) + u",";
  return features.find(u",Email,") != std::u16string::npos;
}

bool PluginReaders::Changes(telvane_api::Decompile read, Scratch& scratch,
                            const std::vector<uint8_t>& before,
                            const std::vector<uint8_t>& data) const {
  void* storage = ScratchStorage(scratch);
  if (!storage) return false;
  Read(read, storage, before);
  const std::vector<uint8_t> first = SaveData(storage);
  Read(read, storage, data);
  return SaveData(storage) != first;
}

std::vector<uint8_t> PluginReaders::SaveData(void* storage) const {
  uint8_t* block = nullptr;
  const int length = m_saveData(storage, &block, m_target.model, m_target.tagDatabase);
  std::vector<uint8_t> bytes(block, block + (block && length > 0 ? length : 0));
  if (block) m_release(block);
  return bytes;
}

std::string DescribeDownloadData(const std::vector<uint8_t>& data, const PluginReaders& readers) {
  std::string out = FormatC("download data: %zu bytes\n", data.size());
  ByteCursor rest(data.data(), data.size());  // from the next block to the end
  size_t at = 0;
  for (int block = 1; rest.Has(0, 8); ++block) {
    // Blocks 1 and 2 carry their length first and their tag second; "PUSH" the other way round.
    const bool tagFirst = rest.HasTag(0, "PUSH");
    const char* tag = nullptr;
    for (const char* known : {"1VMS", "MSON", "LAME", "PUSH"}) {
      if (rest.HasTag(tagFirst ? 0 : 4, known)) tag = known;
    }
    // Nothing tells where a block of another tag starts and ends, nor whose bytes it shows.
    if (!tag) {
      out += FormatC("  block %d at %zu: no tag this host knows; listing ends\n", block, at);
      return out;
    }
    const uint32_t length = rest.U32(tagFirst ? 4 : 0);
    out += FormatC("  block %d at %zu: \"%s\", %u bytes\n", block, at, tag, length);
    if (length < 8) {
      out += "    (a length below 8 bytes; listing ends)\n";
      return out;
    }
    if (!rest.Has(0, length)) {
      const auto present = static_cast<size_t>(rest.size());
      out += FormatC("    (the data ends %zu bytes into this block, %zu short; listing ends)\n",
                     present, length - present);
      return out;
    }
    // "MSON" and the short e-mail block hold nothing but their framing.
    const bool bare =
        std::strcmp(tag, "MSON") == 0 || (length == 8 && std::strcmp(tag, "LAME") == 0);
    const uint8_t* p = rest.Bytes(0, length).data();
    if (bare || readers.Accepts(tag, p, length))
      out += DescribeBlock(tag, p, length);
    else
      out += "    (the plug-in does not read this block; listed by its framing only)\n";
    rest = rest.Tail(length);
    at += length;
  }
  if (rest.size() != 0)
    out += FormatC("  %zu bytes after the last block\n", static_cast<size_t>(rest.size()));
  return out;
}

std::string DescribeMqttData(const uint8_t* data, size_t size, const PluginReaders& readers) {
  std::string out = FormatC("MQTT download data: %zu byte%s\n", size, size == 1 ? "" : "s");
  if (size == 0) return out + "  no MQTT block\n";
  if (size == 8 && std::all_of(data, data + 8, [](uint8_t b) { return b == 0; }))
    return out + "  empty MQTT block, 8 bytes: no broker, or no MQTT data for this firmware\n";
  if (!readers.Accepts("MQTT", data, size))
    return out + "  MQTT block: the plug-in does not read it; listed by its size only\n";
  return out + "  MQTT block\n" + DescribeMqttBlock(data, size);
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
    if (token == UsageEntry::kTerminator) break;
    // An extended entry carries two more words and a point record.
    const bool extended = token == UsageEntry::kExtended;
    if (extended) {
      uint32_t extra1, extra2;
      ar >> extra1 >> extra2;
      ar.MoveCursor(static_cast<int64_t>(UsagePoint::kArchiveSize));
    }
    int32_t type = 0, index = 0;
    std::string point;
    if (DataConversionUtilities::TranslateLinearTokenToIoPoint(nullptr, token, type, index))
      point = Utf16ToUtf8(DataConversionUtilities::IoPointToString(type, index, 1));
    if (point.empty() && tagDatabase)
      point = Utf16ToUtf8(
          GetAppliTagNameFromLinearToken(nullptr, tagDatabase, token, 0, 0xFFFFFFFF, 0));
    out += FormatC("0x%08X %-14s %5u %7u %5s  %s%s%s\n", token, point.empty() ? "-" : point.c_str(),
                   width, section, continued ? "+" : FormatC("%d", count).c_str(),
                   AnsiToUtf8(location.view()).c_str(), continued ? " (continued)" : "",
                   extended ? " (extended)" : "");
    ++entries;
  }
  out += FormatC("%d entr%s\n", entries, entries == 1 ? "y" : "ies");
  return out;
}
