/*
 * Turns the bytes of a compiled block into a readable listing. DescribeBlock picks a listing
 * function by tag and DescribeMqttBlock uses the MQTT one; both go through Run, which runs the
 * function twice over a Lister, first to collect the areas of secrets and then to write the text
 * with those areas masked. The functions expect damaged input: a fixed field beyond the bytes
 * throws Beyond, which Pass catches to end the listing, while a bad offset to a text gives a
 * remark and the listing goes on.
 */
#include "host/block_view.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "core/byte_cursor.h"
#include "platform/framework/cstring.h"

namespace {

// Thrown by a read that would leave the bytes of the block.
struct Beyond {
  // Where the refused read starts, counted from the start of the block; Pass prints it.
  uint64_t at;
};

// In a text's length field, this value says that the offset field beside it holds a register token
// instead.
constexpr uint32_t kTokenKind = 0xFFFFFFFF;

// A pool (or data area) of a block: where it starts in the block and how many bytes it has.
struct Area {
  // 64 bits wide, so that the sum of two 32-bit fields read from a block cannot wrap.
  uint64_t at = 0;
  uint64_t size = 0;
};

std::string Quoted(const uint8_t* p, uint64_t length) {
  // Longer texts are cut and their true length is added: 70 bytes show the first 64, then an
  // ellipsis and "(70 bytes)". Bytes outside printable ASCII appear as \x and two hex digits, so a
  // zero byte does not end the text.
  constexpr uint64_t kShown = 64;
  std::string out = "\"";
  for (uint64_t i = 0; i < length && i < kShown; ++i) {
    const uint8_t c = p[i];
    if (c == '"' || c == '\\')
      out += std::string("\\") + static_cast<char>(c);
    else if (c >= 0x20 && c < 0x7F)
      out += static_cast<char>(c);
    else
      out += FormatC("\\x%02X", c);
  }
  out += length > kShown ? "\"..." : "\"";
  if (length > kShown) out += FormatC(" (%llu bytes)", static_cast<unsigned long long>(length));
  return out;
}

std::string Token(uint32_t token) {
  return FormatC("token 0x%08X", token);
}

std::string Dotted(uint32_t ip) {
  // The highest byte comes first: 0x01020304 gives the numbers 1, 2, 3, 4.
  return FormatC("%u.%u.%u.%u", ip >> 24, ip >> 16 & 0xFF, ip >> 8 & 0xFF, ip & 0xFF);
}

std::string Bytes(uint64_t n) {
  return FormatC("%llu byte%s", static_cast<unsigned long long>(n), n == 1 ? "" : "s");
}

// The names of the set bits of a flag value, "none" when none is set.
std::string FlagNames(uint32_t value,
                      std::initializer_list<std::pair<uint32_t, const char*>> names) {
  // Bits without a name are left out without a remark. With 0x01 GSM, 0x02 GPRS and 0x04 SMS, the
  // value 0x05 gives "GSM, SMS".
  std::string out;
  for (const auto& [bit, name] : names) {
    if (!(value & bit)) continue;
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out.empty() ? "none" : out;
}

// "; " and the names of the set bits, nothing when none is set.
std::string AlsoFlags(uint32_t value,
                      std::initializer_list<std::pair<uint32_t, const char*>> names) {
  const std::string set = FlagNames(value, names);
  return set == "none" ? "" : "; " + set;
}

constexpr const char* kMask = "****";

bool Overlap(const Area& a, const Area& b) {
  // Areas are half open and an empty one overlaps nothing: 4 bytes at 4 and 2 bytes at 8 only
  // touch, while 4 bytes at 4 and 1 byte at 7 overlap.
  return a.size && b.size && a.at < b.at + b.size && b.at < a.at + a.size;
}

// Reads the bytes of one block and collects the listing. Every read is checked: one that would
// leave the bytes throws Beyond, and the listing then ends saying where.
//
// A block is listed twice. The first pass only notes where the secrets lie (the bytes their
// fields name), so that the second, the one shown, masks every text and field it reads from
// those bytes, however early in the listing a damaged offset makes it read them.
class Lister {
 public:
  // The first pass: m_shown stays false, so no read is masked and AlsoSecret collects areas.
  Lister(const uint8_t* p, size_t size) : m_bytes(p, size) {}
  // The second pass: the areas are given, and AlsoSecret adds none.
  Lister(const uint8_t* p, size_t size, std::vector<Area> secrets)
      : m_bytes(p, size), m_secrets(std::move(secrets)), m_shown(true) {}

  bool Has(uint64_t at, uint64_t width) const { return m_bytes.Has(at, width); }
  uint8_t U8(uint64_t at) const { return Read(at, 1, &ByteCursor::U8); }
  uint16_t U16(uint64_t at) const { return Read(at, 2, &ByteCursor::U16); }
  uint32_t U32(uint64_t at) const { return Read(at, 4, &ByteCursor::U32); }
  // A field of 1 to 4 bytes for finding the secrets: none where the bytes end, and the listing
  // goes on.
  std::optional<uint32_t> Peek(uint64_t at, uint64_t width) const {
    // The copy takes the failure mark, so m_bytes stays usable after a field that is not there.
    ByteCursor bytes = m_bytes;
    const std::span<const uint8_t> field = bytes.Bytes(at, width);
    if (!bytes.ok()) return std::nullopt;
    uint32_t value = 0;
    // The last byte goes in first because the fields are little-endian: 34 12 gives 0x12, then
    // 0x1234.
    for (auto b = field.rbegin(); b != field.rend(); ++b) value = value << 8 | *b;
    return value;
  }
  bool HasTag(uint64_t at, const char* tag) const { return m_bytes.HasTag(at, tag); }

  // A text of a pool; one that does not lie within the pool, or lies beyond the bytes at hand,
  // says so.
  std::string Text(const Area& pool, uint64_t offset, uint64_t length) const {
    // The pool is checked before the block, and both failures come back as text instead of Beyond,
    // so one damaged offset costs one entry and not the rest of the listing.
    if (!FitsWithin(offset, length, pool.size))
      return FormatC("(outside the pool: offset %llu, %s)", static_cast<unsigned long long>(offset),
                     Bytes(length).c_str());
    ByteCursor bytes = m_bytes;
    const std::span<const uint8_t> text = bytes.Bytes(pool.at + offset, length);
    if (!bytes.ok()) return "(beyond the data)";
    // One byte in common with a secret is enough to hide the whole text.
    if (IsSecret({pool.at + offset, length})) return kMask;
    return Quoted(text.data(), length);
  }
  // A text named by a 32-bit offset and length at `at`.
  std::string Text32(const Area& pool, uint64_t at) const {
    // The two fields are read with U32, so they throw when they lie beyond the block; a wrong
    // value in them only gives the remark from Text.
    return Text(pool, U32(at), U32(at + 4));
  }

  // A secret text of a pool: never shown, not even its length.
  std::string Secret(const Area& pool, uint64_t offset, uint64_t length) {
    // Notes the area in the first pass and does nothing in the second; the result is the mask in
    // both.
    AlsoSecret(pool, offset, length);
    return kMask;
  }
  // Bytes that hold a secret when the pool starts where the area says: a damaged field can move
  // where the listing takes the pool to be, and the secret's bytes stay secret all the same.
  // The pool's own size may be the damaged field, so only the block bounds them.
  void AlsoSecret(const Area& pool, uint64_t offset, uint64_t length) {
    // A start beyond the block's bytes has nothing to hide and is not noted.
    if (m_shown || !Has(pool.at, offset)) return;
    const uint64_t at = pool.at + offset;
    // The length is cut at the end of the block: 5000 claimed with 100 bytes left notes 100.
    m_secrets.push_back({at, std::min<uint64_t>(length, ByteCursor(m_bytes).Tail(at).size())});
  }
  // The same for the secret whose offset and length fields stand at those places, of those
  // widths, when the bytes hold them.
  void AlsoSecretAt(const Area& pool, uint64_t offsetAt, uint64_t offsetWidth, uint64_t lengthAt,
                    uint64_t lengthWidth) {
    // Peek is used because a missing field must not stop the first pass, which may still have
    // other secrets to note.
    const std::optional<uint32_t> offset = Peek(offsetAt, offsetWidth);
    const std::optional<uint32_t> length = Peek(lengthAt, lengthWidth);
    if (offset && length) AlsoSecret(pool, *offset, *length);
  }

  void Heading(const std::string& title) {
    // The masked form is kept, since Pass repeats it in its closing line.
    m_where = Masked(title);
    m_out += "    " + m_where + "\n";
  }
  void Field(const std::string& name, const std::string& value) {
    m_out += "      " + name + ": " + Masked(value) + "\n";
  }
  void Note(const std::string& text) { m_out += "      (" + Masked(text) + ")\n"; }

  size_t size() const { return static_cast<size_t>(m_bytes.size()); }
  const std::string& where() const { return m_where; }
  std::string& out() { return m_out; }
  const std::vector<Area>& secrets() const { return m_secrets; }

 private:
  bool IsSecret(const Area& bytes) const {
    // In the first pass the areas are still being collected, so nothing counts as secret yet.
    return m_shown && std::any_of(m_secrets.begin(), m_secrets.end(),
                                  [&](const Area& s) { return Overlap(s, bytes); });
  }
  // What a line shows: the mask when anything it was made of was read from a secret's bytes.
  std::string Masked(const std::string& text) {
    const bool secret = m_readSecret;
    // Cleared here, so that the mark left by one line does not mask the next.
    m_readSecret = false;
    return secret ? kMask : text;
  }

  // One read of the listing: the value, or Beyond where the bytes end.
  template <typename Value>
  Value Read(uint64_t at, uint64_t width, Value (ByteCursor::*read)(uint64_t)) const {
    ByteCursor bytes = m_bytes;
    // width serves the secret check alone and must equal the size of the value that the member
    // function reads.
    const Value value = (bytes.*read)(at);
    if (!bytes.ok()) throw Beyond{at};
    if (IsSecret({at, width})) m_readSecret = true;
    return value;
  }

  ByteCursor m_bytes;
  std::vector<Area> m_secrets;
  bool m_shown = false;  // the second pass
  mutable bool m_readSecret = false;
  std::string m_out;
  std::string m_where = "the block";
};

// The 12-byte compiled value-field entries of an SMS or e-mail block.
void ValueFields(Lister& l, uint64_t at, uint64_t size) {
  // Whole entries are listed and the rest is noted: 40 bytes give 3 entries and 4 bytes left over.
  for (uint64_t i = 0; i < size / 12; ++i) {
    const uint64_t e = at + 12 * i;
    l.Field(
        FormatC("field %llu", static_cast<unsigned long long>(i)),
        Token(l.U32(e)) + FormatC(", %u bits, format %u, digits %u, flags 0x%02X, decimals %u",
                                  l.U8(e + 4), l.U8(e + 5), l.U8(e + 6), l.U8(e + 7), l.U8(e + 8)));
  }
  if (size % 12)
    l.Note(FormatC("%llu bytes left over", static_cast<unsigned long long>(size % 12)));
}

// The value-field texts of the messages: an offset and a length per message.
void FieldTexts(Lister& l, const Area& pool, uint64_t at, uint64_t size, const char* noun) {
  // The number of messages follows from the size, 8 bytes each: 24 bytes give numbers 1 to 3.
  for (uint64_t i = 0; i < size / 8; ++i)
    l.Field(FormatC("%s %llu", noun, static_cast<unsigned long long>(i) + 1),
            l.Text32(pool, at + 8 * i));
}

// ---- "1VMS": the GSM/SMS block --------------------------------------------------------------

constexpr uint64_t kGsmSmsHeader = 48;
constexpr uint64_t kShortestModemSection = 36;
// ModemSection and GsmSmsSecrets must test the same bit: it decides whether the fields at 20 and
// 24 are tokens or the places of secret texts.
constexpr uint16_t kApnFromRegisters = 0x02;

bool IsModemSection(const Lister& l, uint64_t at) {
  return l.HasTag(at, "EMSG") || l.HasTag(at, "GSON");
}

// The length decides how far the fields are read: up to the source port below 48 bytes, up to the
// provider below 96, and to the end from 96 on. An unexpected length is noted and the listing goes
// on by the same limits.
void ModemSection(Lister& l, const Area& pool, uint64_t at, uint64_t length) {
  l.Heading(FormatC("modem section \"%s\", %s at %llu", l.HasTag(at, "EMSG") ? "EMSG" : "GSON",
                    Bytes(length).c_str(), static_cast<unsigned long long>(at)));
  if (length != 36 && length != 48 && length != 96) l.Note("36, 48 or 96 bytes expected");
  auto text16 = [&](uint64_t field) {
    return l.Text(pool, l.U16(at + field), l.U16(at + field + 2));
  };
  // The four bytes of an offset and length pair taken as one value, low half first: 0x5678 and
  // 0x1234 give 0x12345678.
  auto token16 = [&](uint64_t field) {
    return Token(static_cast<uint32_t>(l.U16(at + field)) |
                 static_cast<uint32_t>(l.U16(at + field + 2)) << 16);
  };
  const uint8_t services = l.U8(at + 4);
  const uint16_t sources = l.U16(at + 6);
  l.Field("services", FlagNames(services, {{0x01, "GSM"}, {0x02, "GPRS"}, {0x04, "SMS"}}) +
                          "; options " +
                          FlagNames(services, {{0x08, "send forward character"},
                                               {0x10, "compile option"},
                                               {0x20, "PAD server mode"},
                                               {0x40, "disconnect on idle"}}));
  l.Field("idle timeout", FormatC("%u", l.U8(at + 5)));
  l.Field("sources", FlagNames(sources, {{0x01, "source IP from register"},
                                         {0x02, "access point from registers"},
                                         {0x04, "manual network"},
                                         {0x08, "provider from register"},
                                         {0x10, "disconnect on trigger"},
                                         {0x20, "RTK server by name"}}));
  l.Field("PAD block size", text16(8));
  l.Field("PAD timeout", text16(12));
  // With this flag the three access point fields hold register tokens, so there is no text to
  // mask.
  const bool apnFromRegisters = sources & kApnFromRegisters;
  auto secret16 = [&](uint64_t field) {
    return l.Secret(pool, l.U16(at + field), l.U16(at + field + 2));
  };
  l.Field("access point", apnFromRegisters ? token16(16) : text16(16));
  l.Field("access point user", apnFromRegisters ? token16(20) : secret16(20));
  l.Field("access point password", apnFromRegisters ? token16(24) : secret16(24));
  l.Field("forward character", text16(28));
  l.Field("source port", text16(32));
  if (length < 48) return;
  const uint32_t sourceIp = l.U32(at + 36);
  l.Field("source IP", sources & 0x01 ? Token(sourceIp) : Dotted(sourceIp));
  l.Field("network status register", Token(l.U32(at + 40)));
  l.Field("signal strength register", Token(l.U32(at + 44)));
  if (sources & 0x04) {
    // The provider follows the source-port text in the pool.
    const uint64_t start = static_cast<uint64_t>(l.U16(at + 32)) + l.U16(at + 34);
    if (sources & 0x08) {
      l.Field("provider", FitsWithin(start, 4, pool.size) && l.Has(pool.at + start, 4)
                              ? Token(l.U32(pool.at + start))
                              : "(outside the pool)");
    } else {
      // The provider text has no length field. It ends at a zero byte, at the pool's end, or where
      // the RTK server's name starts if that is not before it: start 30, name at 42 and no zero
      // byte give 12 bytes.
      uint64_t end = start;
      uint64_t limit = pool.size;
      // The field at 60 is the place of a text only when the section reaches that far and the flag
      // for a name is set; otherwise it is no limit.
      if (length >= 64 && (sources & 0x20) && l.U16(at + 60) >= start) limit = l.U16(at + 60);
      while (end < limit && l.Has(pool.at + end, 1) && l.U8(pool.at + end) != 0) ++end;
      l.Field("provider", FitsWithin(start, 0, pool.size) ? l.Text(pool, start, end - start)
                                                          : "(outside the pool)");
    }
  }
  if (length < 96) return;
  l.Field("disconnect trigger register", Token(l.U32(at + 48)));
  l.Field("disconnect timeout register", Token(l.U32(at + 52)));
  l.Field("debug log register", Token(l.U32(at + 56)));
  l.Field("RTK server", sources & 0x20 ? text16(60) : Dotted(l.U32(at + 60)));
  l.Field("RTK port", FormatC("%u", l.U16(at + 64)));
  l.Field("GPS port", FormatC("%u", l.U16(at + 66)));
  l.Field("GPS status register", Token(l.U32(at + 68)));
}

// The packed layout lacks two bytes before offset 12, so the later fields stand 2 lower: the
// status register, at 12 in the aligned layout, is at 10 in the packed one.
constexpr uint32_t kPackedSettings = 50, kAlignedSettings = 52;

// Notes the secrets of a GSM/SMS block wherever a damaged field could have moved them from: in
// the pool where the plug-in finds it and where the header puts it, the SIM PIN in the settings
// layout their size tells (in both when it tells neither), the access point's user and password
// in the modem section where the plug-in finds it and where the header puts it, its tag damaged
// or not.
void GsmSmsSecrets(Lister& l, const uint32_t (&w)[12], std::initializer_list<Area> pools,
                   std::initializer_list<std::optional<uint64_t>> sections) {
  for (const Area& pool : pools) {
    // Both sizes zero means that no settings stand before the pool, so there is no PIN field to
    // look at.
    if (w[2] != 0 || w[10] != 0) {
      for (const uint64_t shift : {0, 2}) {
        // Skips the layout that the size rules out: 50 skips shift 0, 52 skips shift 2, and
        // another size tries both.
        if (w[2] == (shift ? kAlignedSettings : kPackedSettings)) continue;
        l.AlsoSecretAt(pool, kGsmSmsHeader + 24 - shift, 4, kGsmSmsHeader + 28 - shift, 4);
      }
    }
    for (const std::optional<uint64_t>& section : sections) {
      // Sections that were not found, or whose flags lie beyond the block, are passed over, and so
      // are those whose fields hold tokens.
      const std::optional<uint32_t> sources = section ? l.Peek(*section + 6, 2) : std::nullopt;
      if (!sources || (*sources & kApnFromRegisters)) continue;
      for (const uint64_t field : {20, 24})
        l.AlsoSecretAt(pool, *section + field, 2, *section + field + 2, 2);
    }
  }
}

void GsmSmsBlock(Lister& l, uint32_t length) {
  l.Heading("header");
  uint32_t w[12];
  // Word 1 is neither read nor listed; it is set to 0 so that the other indexes match the
  // header's.
  for (int i = 0; i < 12; ++i) w[i] = i == 1 ? 0 : l.U32(4 * static_cast<uint64_t>(i));
  // The header carries running sums beside the sizes. With A 52 and B 40, A + B must say 92; the
  // 64-bit sum keeps an overflow from matching by accident.
  auto sum = [](uint32_t value, uint64_t expected) {
    return FormatC("%u", value) + (value == expected ? "" : " (does not match the sizes)");
  };
  l.Field("total length", Bytes(w[0]));
  l.Field("settings (A)", Bytes(w[2]));
  l.Field("directory (B)", Bytes(w[3]));
  l.Field("A + B", sum(w[4], uint64_t{w[2]} + w[3]));
  l.Field("receive messages (C)", Bytes(w[5]));
  l.Field("A + B + C", sum(w[6], uint64_t{w[4]} + w[5]));
  l.Field("send messages (D)", Bytes(w[7]));
  l.Field("A + B + C + D", sum(w[8], uint64_t{w[6]} + w[7]));
  l.Field("value fields (E)", Bytes(w[9]));
  l.Field("to the pool", Bytes(w[10]) + " after the header");
  l.Field("pool (G)", Bytes(w[11]));

  constexpr uint64_t kHeader = kGsmSmsHeader;
  // Sizes other than 50, 0 included, are read in the aligned layout, and the choice also holds for
  // the directory and message records.
  const bool aligned = w[2] != kPackedSettings;
  const uint64_t shift = aligned ? 0 : 2;
  // The modem section and the pool where the plug-in finds them: the section where the header
  // puts it, right after the pool, when its tag stands there; else 96, 48 or 36 bytes before
  // the block's end. The pool ends where the section starts.
  const uint64_t byHeader = kHeader + uint64_t{w[10]} + w[11];
  const bool headerSection = l.Has(byHeader, kShortestModemSection) && IsModemSection(l, byHeader);
  std::optional<uint64_t> fromEnd;
  // The longest is tried first and the first tag found wins: a block of 200 bytes is probed at
  // 104, 152 and 164. The check from kHeader also keeps length - back from wrapping.
  for (const uint64_t back : {96, 48, 36}) {
    // The last `back` bytes, when they follow the header.
    if (l.Has(kHeader, back) && IsModemSection(l, length - back)) {
      fromEnd = length - back;
      break;
    }
  }
  // Without a section this is the block's end, and the last test of the function relies on that to
  // say that there is none.
  const uint64_t section = headerSection ? byHeader : fromEnd.value_or(length);
  if (!FitsWithin(kHeader, w[11], section)) {
    l.Heading("the pool does not fit between the header and the modem section; listing ends");
    return;
  }
  // Measured back from the section and not forward by w[10]; the check above keeps the start at 48
  // or more.
  const Area pool{section - w[11], w[11]};
  // Stands before the parts are listed, because a read beyond the end stops the first pass, and
  // the second masks what was noted by then.
  GsmSmsSecrets(l, w, {pool, Area{kHeader + w[10], w[11]}}, {byHeader, fromEnd});
  if (w[2] != 0) {
    const uint64_t a = kHeader;
    l.Heading(FormatC("SMS settings (A), %s layout", aligned ? "aligned" : "packed"));
    if (w[2] != 50 && w[2] != 52) l.Note("50 or 52 bytes expected");
    l.Field("centre number", l.Text32(pool, a));
    l.Field("command interval", FormatC("%u", l.U8(a + 9)));
    l.Field("status register", Token(l.U32(a + 12 - shift)));
    l.Field("message buffer", Token(l.U32(a + 16 - shift)));
    l.Field("use centre number", FormatC("%u", l.U8(a + 20 - shift)));
    l.Field("use SIM PIN", FormatC("%u", l.U8(a + 21 - shift)));
    l.Field("modem init type", FormatC("%u", l.U8(a + 22 - shift)));
    l.Field("SIM PIN", l.Secret(pool, l.U32(a + 24 - shift), l.U32(a + 28 - shift)));
    l.Field("init script", l.Text32(pool, a + 32 - shift));
    l.Field("init status register", Token(l.U32(a + 40 - shift)));
    const uint64_t s = a + 44 - shift;
    l.Field("serial port",
            FormatC("port %u, baud rate %u, parity %u, data bits %u, stop bits %u, handshake %u, "
                    "mode %u",
                    l.U8(s), l.U8(s + 1), l.U8(s + 2), l.U8(s + 3), l.U8(s + 4), l.U8(s + 5),
                    l.U8(s + 7)));
  }
  if (w[3] != 0) {
    const uint64_t b = kHeader + w[2], size = aligned ? 20 : 18;
    l.Heading(
        FormatC("directory (B), %llu contacts", static_cast<unsigned long long>(w[3] / size)));
    for (uint64_t i = 0; i < w[3] / size; ++i) {
      const uint64_t r = b + size * i;
      // A length of 0 marks a phone number held in a register: the offset field is then its token.
      const uint32_t phoneLength = l.U32(r + 4);
      l.Field(FormatC("contact %llu", static_cast<unsigned long long>(i) + 1),
              "phone " + (phoneLength ? l.Text(pool, l.U32(r), phoneLength) : Token(l.U32(r))) +
                  ", group " + l.Text32(pool, r + 8) + FormatC(" (index %u)", l.U8(r + 16)));
    }
  }
  // The two bytes that the packed layout leaves out stand right before the token, at 10 and 11.
  const uint64_t recordSize = aligned ? 16 : 14, tokenAt = aligned ? 12 : 10;
  if (w[5] != 0) {
    const uint64_t c = kHeader + w[4];
    l.Heading("receive messages (C)");
    for (uint64_t i = 0; i < w[5] / recordSize; ++i) {
      const uint64_t r = c + recordSize * i;
      l.Field(FormatC("message %llu", static_cast<unsigned long long>(i) + 1),
              l.Text32(pool, r) +
                  FormatC(", acknowledge %u, group %u, notify ", l.U8(r + 8), l.U8(r + 9)) +
                  Token(l.U32(r + tokenAt)));
    }
  }
  if (w[7] != 0) {
    const uint64_t d = kHeader + w[6];
    l.Heading("send messages (D)");
    for (uint64_t i = 0; i < w[7] / recordSize; ++i) {
      const uint64_t r = d + recordSize * i;
      l.Field(FormatC("message %llu", static_cast<unsigned long long>(i) + 1),
              l.Text32(pool, r) + FormatC(", group %u, trigger ", l.U8(r + 8)) +
                  Token(l.U32(r + tokenAt)));
    }
  }
  const uint64_t e = kHeader + w[8];
  if (w[9] != 0) {
    l.Heading("value fields (E)");
    ValueFields(l, e, w[9]);
  }
  const uint64_t f = e + w[9];
  // F has no size field; it is what remains between E and the pool by the header. With E ending
  // 184 bytes after the header and the pool starting at 200, the 16 bytes give two texts.
  if (kHeader + w[10] > f) {
    l.Heading("value-field texts (F), per message: receive messages, then send messages");
    FieldTexts(l, pool, f, kHeader + w[10] - f, "message");
  } else if (kHeader + w[10] < f) {
    l.Heading("the pool begins before the end of section E; listing ends");
    return;
  }
  l.Heading(FormatC("pool (G), %s at %llu", Bytes(pool.size).c_str(),
                    static_cast<unsigned long long>(pool.at)));
  if (section == length) {
    l.Heading("no modem section");
    return;
  }
  ModemSection(l, pool, section, length - section);
}

// ---- "LAME": the e-mail block -----------------------------------------------------------------

constexpr uint8_t kEmailFromRegisters = 0x04;

// Notes the SMTP user and password of literal settings in the pool where the header puts it
// and where it ends with the block, as it is written: a damaged pool offset moves the one, a
// damaged block length the other.
void EmailSecrets(Lister& l, uint32_t length) {
  // These are the places that EmailBlock reads too: the flags at 94 and the pool's offset and size
  // at 40 and 44.
  const std::optional<uint32_t> flags = l.Peek(94, 1), at = l.Peek(40, 4), size = l.Peek(44, 4);
  if (!flags || (*flags & kEmailFromRegisters) || !at || !size) return;
  std::vector<Area> pools{{*at, *size}};
  // The check keeps length - *size from wrapping when the size is larger than the block.
  if (l.Has(0, *size)) pools.push_back({length - *size, *size});
  for (const Area& pool : pools) {
    l.AlsoSecretAt(pool, 60, 4, 90, 1);
    l.AlsoSecretAt(pool, 64, 4, 91, 1);
  }
}

void EmailBlock(Lister& l, uint32_t length) {
  if (length == 8) {
    l.Heading("short form: e-mail off or no mails");
    return;
  }
  // Comes before the first read that can throw, for the same reason as in GsmSmsBlock.
  EmailSecrets(l, length);
  l.Heading("header");
  struct Part {
    const char* name;
    uint64_t at, size;
  };
  const Part parts[] = {{"contacts (S1)", l.U32(8), l.U32(12)},
                        {"receive mails (S2)", l.U32(16), l.U32(20)},
                        {"send mails (S3)", l.U32(24), l.U32(28)},
                        {"value fields (S4)", l.U32(32), l.U32(36)},
                        {"pool (P)", l.U32(40), l.U32(44)}};
  for (const Part& p : parts)
    l.Field(p.name, Bytes(p.size) + FormatC(" at %llu", static_cast<unsigned long long>(p.at)));
  const Area pool{parts[4].at, parts[4].size};

  l.Heading("server");
  const uint8_t flags = l.U8(94);
  // This flag turns the sender address, the login and the server fields into tokens. Without it
  // the texts are offsets into the pool, with one-byte lengths between 88 and 93.
  const bool fromRegisters = flags & kEmailFromRegisters, useDns = flags & 0x02;
  l.Field("flags", std::string(flags & 0x01 ? "GPRS" : "Ethernet") +
                       AlsoFlags(flags, {{0x02, "DNS"}, {0x04, "settings from registers"}}));
  l.Field("authentication", FormatC("%u", l.U8(96)));
  l.Field("status register", Token(l.U32(48)));
  l.Field(fromRegisters ? "placeholder" : "sender name", l.Text(pool, l.U32(52), l.U8(88)));
  l.Field("sender address", fromRegisters ? Token(l.U32(56)) : l.Text(pool, l.U32(56), l.U8(89)));
  l.Field("SMTP user", fromRegisters ? Token(l.U32(60)) : l.Secret(pool, l.U32(60), l.U8(90)));
  l.Field("SMTP password", fromRegisters ? Token(l.U32(64)) : l.Secret(pool, l.U32(64), l.U8(91)));
  const uint32_t server = l.U32(72);
  l.Field("SMTP server", fromRegisters ? Token(server)
                         : useDns      ? l.Text(pool, server, l.U8(93))
                                       : Dotted(server));
  l.Field("DNS server", fromRegisters ? Token(l.U32(76)) : Dotted(l.U32(76)));
  l.Field("SMTP port", fromRegisters ? Token(l.U32(84)) : FormatC("%u", l.U32(84)));

  if (parts[0].size) {
    l.Heading("contacts (S1)");
    for (uint64_t i = 0; i < parts[0].size / 20; ++i) {
      const uint64_t r = parts[0].at + 20 * i;
      const uint32_t addressLength = l.U32(r + 4);
      l.Field(FormatC("contact %llu", static_cast<unsigned long long>(i) + 1),
              "address " +
                  (addressLength ? l.Text(pool, l.U32(r), addressLength) : Token(l.U32(r))) +
                  ", group " + l.Text32(pool, r + 8) + FormatC(" (index %u)", l.U8(r + 16)));
    }
  }
  if (parts[1].size) {
    l.Heading("receive mails (S2)");
    for (uint64_t i = 0; i < parts[1].size / 16; ++i) {
      const uint64_t r = parts[1].at + 16 * i;
      // The subject has no offset of its own and starts where the text ends: a text at 100 with 30
      // bytes puts it at 130. The 64-bit values keep that sum from wrapping.
      const uint64_t text = l.U32(r), textLength = l.U32(r + 4);
      l.Field(FormatC("mail %llu", static_cast<unsigned long long>(i) + 1),
              l.Text(pool, text, textLength) + ", subject " +
                  l.Text(pool, text + textLength, l.U16(r + 10)) +
                  FormatC(", acknowledge %u, group %u, notify ", l.U8(r + 8), l.U8(r + 9)) +
                  Token(l.U32(r + 12)));
    }
  }
  if (parts[2].size) {
    l.Heading("send mails (S3)");
    for (uint64_t i = 0; i < parts[2].size / 16; ++i) {
      const uint64_t r = parts[2].at + 16 * i;
      // Here the subject's length is one byte at 9, and the attachment's text follows the subject:
      // 100, 30 and 12 put it at 142.
      const uint64_t text = l.U32(r), textLength = l.U32(r + 4), subjectLength = l.U8(r + 9);
      std::string value = l.Text(pool, text, textLength) + ", subject " +
                          l.Text(pool, text + textLength, subjectLength);
      if (l.U8(r + 11))
        value += FormatC(", attachment type %u ", l.U8(r + 11)) +
                 l.Text(pool, text + textLength + subjectLength, l.U8(r + 10));
      value += FormatC(", group %u, trigger ", l.U8(r + 8)) + Token(l.U32(r + 12));
      l.Field(FormatC("mail %llu", static_cast<unsigned long long>(i) + 1), value);
    }
  }
  if (parts[3].size) {
    l.Heading("value fields (S4)");
    ValueFields(l, parts[3].at, parts[3].size);
  }
  // As in the SMS block, the texts fill the gap up to the pool and have no size field.
  const uint64_t t = parts[3].at + parts[3].size;
  if (pool.at > t) {
    l.Heading("value-field texts (T), per mail: receive mails, then send mails");
    FieldTexts(l, pool, t, pool.at - t, "mail");
  }
}

// ---- "PUSH": the Push Data block --------------------------------------------------------------

void PushBlock(Lister& l, uint32_t length) {
  l.Heading("fixed part");
  // The size of the fixed part is also the pool's offset.
  const uint32_t fixed = l.U32(8);
  l.Field("fixed part", Bytes(fixed));
  l.Field("version", FormatC("%u", l.U32(12)));
  // A fixed part larger than the block leaves an empty pool instead of a wrapped size, and a text
  // with a length is then reported as outside it.
  const Area pool{fixed, l.Has(fixed, 0) ? length - fixed : 0};
  auto textField = [&](uint64_t at) {
    return l.U32(at + 4) == kTokenKind ? Token(l.U32(at)) : l.Text32(pool, at);
  };
  l.Field("service name", textField(16));
  l.Field("node name", textField(24));
  l.Field("MAC address", textField(32));
  l.Field("file path", l.U32(40) == 0 && l.U32(44) == 0 ? "none" : l.Text32(pool, 40));
  l.Field("mode value", FormatC("%u", l.U32(48)));
  l.Field("file-transfer interval", FormatC("%u", l.U32(52)));
  l.Field("delete history", FormatC("%u", l.U32(56)));
  l.Field("status register", Token(l.U32(60)));
  l.Field("force-data-push register", Token(l.U32(64)));
  const uint32_t server = l.U32(68);
  // The second field is a marker here and no length: without the token value the first is a
  // numeric address.
  l.Field("server address", l.U32(72) == kTokenKind ? Token(server) : Dotted(server));
  l.Field("trigger register", Token(l.U32(76)));
  l.Field("connection mode", l.U32(80) ? FormatC("%u (GPRS)", l.U32(80)) : "0 (Ethernet)");
  l.Field("server timeout", FormatC("%u s", l.U32(84)));
  l.Field("command timeout", FormatC("%u s", l.U32(88)));
  const uint16_t groups = l.U16(92);
  l.Field("flags",
          FlagNames(l.U16(94), {{1u << 13, "encrypt with SSL"}, {1u << 15, "push alarm status"}}));
  l.Field("groups", FormatC("%u", groups));
  // The table has five entries, up to byte 156; a larger count is noted below and not followed.
  for (uint64_t i = 0; i < groups && i < 5; ++i) {
    const uint64_t g = 96 + 12 * i;
    l.Field(FormatC("group %llu", static_cast<unsigned long long>(i) + 1),
            FormatC("buffer on fail %u, interval %u s, force-data-push ", l.U32(g), l.U32(g + 4)) +
                Token(l.U32(g + 8)));
  }
  if (groups > 5) l.Note("more than the 5 group entries");
  l.Heading(FormatC("pool, %s at %u", Bytes(pool.size).c_str(), fixed));
}

// ---- The MQTT block ---------------------------------------------------------------------------

const char* DataTypeName(uint8_t code) {
  static const char* const names[] = {"BOOL", "SINT",  "INT",  "DINT",  "USINT",
                                      "UINT", "UDINT", "REAL", "STRING"};
  // Codes start at 1: 1 is BOOL, 9 is STRING, and 0 or a code from 10 on gives a question mark.
  return code >= 1 && code <= 9 ? names[code - 1] : "?";
}

// The tables stand one after the other behind the 40-byte header: brokers of 184 bytes, publish
// topics of 48 and subscriptions of 24. Their places follow from the counts alone, so a wrong
// count moves what comes after: 2 brokers and 2 topics put the subscriptions at 40 + 368 + 96 =
// 504.
void MqttBlock(Lister& l) {
  l.Heading("header");
  const uint32_t total = l.U32(8), brokers = l.U32(20), publishes = l.U32(24),
                 subscriptions = l.U32(28), poolAt = l.U32(32), dataAt = l.U32(36);
  l.Field("format", FormatC("%u, record %u bytes", l.U8(0), l.U16(2)));
  l.Field("mode", l.U8(4) == 2 ? "2 (MQTT)" : FormatC("%u", l.U8(4)));
  l.Field("total length",
          Bytes(total) + (total == l.size() ? "" : FormatC(" (the data has %zu)", l.size())));
  l.Field("status register", Token(l.U32(12)));
  l.Field("trigger register", Token(l.U32(16)));
  l.Field("brokers", FormatC("%u", brokers));
  l.Field("publish topics", FormatC("%u", publishes));
  l.Field("subscriptions", FormatC("%u", subscriptions));
  l.Field("pool", FormatC("at %u", poolAt));
  l.Field("data area", FormatC("at %u", dataAt));
  // Past this check the two sizes below cannot wrap. A total that differs from the real size does
  // not end the listing; it was remarked on above.
  if (dataAt < poolAt || total < dataAt) {
    l.Heading("the pool and data area offsets do not fit the block; listing ends");
    return;
  }
  const Area pool{poolAt, dataAt - poolAt};
  const Area data{dataAt, total - dataAt};
  // A record in the data area: its block offset, or nothing when it lies outside.
  auto inData = [&](uint64_t offset, uint64_t size) -> std::optional<uint64_t> {
    // Two checks, because the data area's size comes from the header while the bytes at hand may
    // be fewer.
    if (!FitsWithin(offset, size, data.size) || !l.Has(data.at + offset, size)) return std::nullopt;
    return data.at + offset;
  };

  std::vector<uint8_t> types;
  for (uint64_t i = 0; i < brokers; ++i) {
    const uint64_t b = 40 + 184 * i;
    const uint8_t type = l.U8(b + 6);
    types.push_back(type);
    l.Heading(FormatC("broker %u, ", l.U8(b + 4)) + l.Text32(pool, b + 36));
    // The low five bits are flags and the top three a role number: 0x25 is will, clean session and
    // role 1.
    const uint8_t flags = l.U8(b + 5);
    l.Field("type", type == 1   ? "1 (Generic)"
                    : type == 2 ? "2 (Sparkplug B)"
                                : FormatC("%u (IoT plug-in)", type));
    l.Field("flags", FlagNames(flags, {{0x01, "will"},
                                       {0x02, "TLS"},
                                       {0x04, "clean session"},
                                       {0x08, "will retained"},
                                       {0x10, "will topic filled in"}}) +
                         FormatC("; role %u", flags >> 5));
    static const char* const modes[] = {"?", "IP address", "URL", "IP address from a register",
                                        "URL from a register"};
    const uint8_t mode = l.U8(b + 7);
    l.Field("address mode", FormatC("%u (%s)", mode, mode <= 4 ? modes[mode] : "?"));
    const uint32_t address = l.U32(b + 60);
    // A length other than 0 means a text in the pool, whatever the mode; without one the field is
    // a number in mode 1 and a token otherwise.
    l.Field("address", l.U32(b + 64) ? l.Text32(pool, b + 60)
                       : mode == 1   ? FormatC("%u", address)
                                     : Token(address));
    l.Field("port", FormatC("%u", l.U16(b + 12)));
    l.Field("client ID", l.U32(b + 56) ? l.Text32(pool, b + 52) : Token(l.U32(b + 52)));
    l.Field("protocol", FormatC("MQTT_V_%u.%u.%u", l.U16(b + 14), l.U16(b + 16), l.U16(b + 18)));
    l.Field("keep alive", FormatC("%u s", l.U32(b + 24)));
    l.Field("user name", l.Text32(pool, b + 68));
    l.Field("password", l.Secret(pool, l.U32(b + 76), l.U32(b + 80)));
    l.Field("will", FormatC("QoS %u, topic ", l.U8(b + 8)) + l.Text32(pool, b + 84) + ", message " +
                        l.Text32(pool, b + 92));
    l.Field("TLS",
            FormatC("TLSv%u.%u, certificate mode %u", l.U16(b + 20), l.U16(b + 22), l.U8(b + 9)));
    l.Field("CA certificate", Bytes(l.U32(b + 104)) + ", path " + l.Text32(pool, b + 140));
    l.Field("CA file", Bytes(l.U32(b + 112)) + ", path " + l.Text32(pool, b + 148));
    l.Field("client certificate", Bytes(l.U32(b + 120)) + ", path " + l.Text32(pool, b + 156));
    // The key and its password go through Secret; the path beside the key is listed as ordinary
    // text.
    l.Field("client key",
            l.Secret(pool, l.U32(b + 124), l.U32(b + 128)) + ", path " + l.Text32(pool, b + 164));
    l.Field("key password", l.Secret(pool, l.U32(b + 132), l.U32(b + 136)));
    l.Field("publish topics", FormatC("%u", l.U16(b + 172)));
    l.Field("subscription entries", FormatC("%u", l.U16(b + 174)));
    const uint32_t moduleLength = l.U32(b + 180);
    l.Field("runtime module",
            moduleLength ? Bytes(moduleLength) + FormatC(" at data offset %u", l.U32(b + 176))
                         : "none");
    // The Sparkplug B identity record with its own pool.
    const uint64_t idSize = l.U8(b) >= 2 ? 56 : 48;
    // The record must hold at least the fields read below, even if its own length says less, so
    // the larger of the two is checked.
    if (auto r = inData(l.U32(b + 28), std::max<uint64_t>(l.U32(b + 32), idSize))) {
      // The record's pool is counted from the record itself and is separate from the block's pool.
      const Area own{*r + l.U32(*r + 40), l.U32(*r + 44)};
      std::string id = "UUID " + l.Text32(own, *r + 8) + ", node " + l.Text32(own, *r + 16) +
                       ", group " + l.Text32(own, *r + 24) + ", name space " +
                       l.Text32(own, *r + 32);
      if (idSize == 56) id += ", primary host " + l.Text32(own, *r + 48);
      l.Field("identity", id);
    } else {
      l.Field("identity", "(outside the data area)");
    }
  }

  for (uint64_t j = 0; j < publishes; ++j) {
    const uint64_t p = 40 + 184 * uint64_t{brokers} + 48 * j;
    l.Heading(FormatC("publish topic %llu, ", static_cast<unsigned long long>(j) + 1) +
              l.Text32(pool, p + 20));
    const uint8_t broker = l.U8(p + 5), update = l.U8(p + 8);
    l.Field("broker",
            FormatC("%u, QoS %u, data format %u", broker, l.U8(p + 6), l.U8(p + 7)) +
                AlsoFlags(l.U8(p + 4),
                          {{0x01, "topic filled in"}, {0x02, "retained"}, {0x04, "time/date"}}));
    const uint32_t parameter = l.U32(p + 28);
    // The same field is a number of seconds or a register token, depending on the update type. The
    // dead band is signed, so 0xFFFFFFFB shows as -5.
    std::string how = update == 1   ? FormatC("periodic, every %u s", parameter)
                      : update == 2 ? "trigger register " + Token(parameter)
                      : update == 3 ? "change of state " + Token(parameter)
                      : update == 4
                          ? "change of value " + Token(parameter) +
                                FormatC(", dead band %d to %d", static_cast<int32_t>(l.U32(p + 32)),
                                        static_cast<int32_t>(l.U32(p + 36)))
                          : FormatC("type %u", update);
    l.Field("update", how);
    if (auto r = inData(l.U32(p + 12), std::max<uint64_t>(l.U32(p + 16), 28))) {
      const Area own{*r + l.U32(*r + 20), l.U32(*r + 24)};
      l.Field("hierarchy", FormatC("%u, device ID ", l.U8(*r + 4)) + l.Text32(own, *r + 12));
    } else {
      l.Field("hierarchy", "(outside the data area)");
    }
    const uint16_t count = l.U16(p + 10);
    const uint32_t recordsLength = l.U32(p + 44);
    // The size of a record is found from the total: 64 bytes for 4 registers give 16, and for 2
    // they give 32. A count of 0 is kept out of the division.
    const uint64_t size = count ? recordsLength / count : 0;
    if (count && size != 16 && size != 32) {
      l.Note(FormatC("%u registers in %s: neither 16 nor 32 bytes each", count,
                     Bytes(recordsLength).c_str()));
      continue;
    }
    // Checks the whole table at once, so that inData in the loop below has a value for each
    // register and *r may be used without a test.
    if (count && !inData(l.U32(p + 40), uint64_t{size} * count)) {
      l.Field("registers", "(outside the data area)");
      continue;
    }
    for (uint64_t k = 0; k < count; ++k) {
      const auto r = inData(uint64_t{l.U32(p + 40)} + size * k, size);
      const uint64_t at = size == 32 ? *r + 8 : *r;  // a metric record carries 8 bytes first
      std::string value = Token(l.U32(at + 4)) +
                          FormatC(", count %u, %s", l.U32(at + 8), DataTypeName(l.U8(at + 12)));
      if (size == 32)
        value += FormatC(", metric type %u, name ", l.U8(*r + 4)) + l.Text32(pool, *r + 24);
      l.Field(FormatC("register %llu", static_cast<unsigned long long>(k) + 1), value);
    }
  }

  for (uint64_t k = 0; k < subscriptions; ++k) {
    const uint64_t s = 40 + 184 * uint64_t{brokers} + 48 * uint64_t{publishes} + 24 * k;
    std::string value =
        FormatC("broker %u, QoS %u, ", l.U8(s + 5), l.U8(s + 6)) + l.Text32(pool, s + 8);
    if (l.U8(s + 4)) value += ", topic filled in";
    if (auto r = inData(l.U32(s + 16), 20)) value += FormatC(", hierarchy %u", l.U8(*r + 4));
    if (k == 0) l.Heading("subscriptions");
    l.Field(FormatC("subscription %llu", static_cast<unsigned long long>(k) + 1), value);
  }
  l.Heading(FormatC("pool, %s at %u", Bytes(pool.size).c_str(), poolAt));
  l.Heading(FormatC("data area, %s at %u", Bytes(data.size).c_str(), dataAt));
}

template <typename Fn>
void Pass(Lister& l, Fn& list) {
  // What was collected before the failure stays: the secrets noted so far for the second pass, the
  // lines so far for the reader.
  try {
    list(l);
  } catch (const Beyond& b) {
    l.out() +=
        FormatC("    (listing stops in %s: it needs byte %llu, the block's bytes end at %zu)\n",
                l.where().c_str(), static_cast<unsigned long long>(b.at), l.size());
  }
}

// The listing of a block, its secrets noted first.
template <typename Fn>
std::string Run(const uint8_t* p, size_t size, Fn&& list) {
  // The text of this pass is dropped and only its areas go on. list is called twice and must take
  // the same course both times, so it may not keep state between the calls.
  Lister secrets(p, size);
  Pass(secrets, list);
  Lister l(p, size, secrets.secrets());
  Pass(l, list);
  return l.out();
}

}  // namespace

std::string DescribeBlock(const std::string& tag, const uint8_t* block, uint32_t length) {
  // block must hold length bytes. The tag comes from the caller and is not compared with the
  // block; the last two cases read no bytes at all.
  return Run(block, length, [&](Lister& l) {
    if (tag == "1VMS")
      GsmSmsBlock(l, length);
    else if (tag == "LAME")
      EmailBlock(l, length);
    else if (tag == "PUSH")
      PushBlock(l, length);
    else if (tag == "MSON")
      l.Heading("no modem service");
    else
      l.Heading("(a block this host does not know)");
  });
}

std::string DescribeMqttBlock(const uint8_t* data, size_t size) {
  // size is the number of bytes at hand, which MqttBlock compares with the total length in the
  // header.
  return Run(data, size, [](Lister& l) { MqttBlock(l); });
}
