#include "plugin/download.h"

#include <cstdlib>
#include <cstring>

#include "core/compile_messages.h"
#include "core/le_fields.h"
#include "core/string_pool.h"
#include "messages/cellular/modem_section.h"
#include "messages/sms/gsmsms_block.h"
#include "plugin/storage.h"
#include "resources/string_table.h"

CompileContext::CompileContext(CTelvaneStorage& storage, CCompileMessageList* messages,
                               ModelRef model, TagDatabaseRef tagDatabase, uint16_t firmware,
                               uint32_t option, IoConfigurationRef ioConfiguration)
    : storage(storage) {
  this->owner = &storage;
  this->capabilities = storage.m_pfnGetDeviceCapabilities;
  this->messages = messages;
  this->model = model;
  this->tagDatabase = tagDatabase;
  this->firmware = firmware;
  this->option = option;
  this->ioConfiguration = ioConfiguration;
}

DecompileContext::DecompileContext(CTelvaneStorage& storage, ModelRef model,
                                   TagDatabaseRef tagDatabase, uint16_t firmware,
                                   IoConfigurationRef ioConfiguration)
    : storage(storage) {
  this->capabilities = storage.m_pfnGetDeviceCapabilities;
  this->model = model;
  this->tagDatabase = tagDatabase;
  this->firmware = firmware;
  this->ioConfiguration = ioConfiguration;
}

namespace {

constexpr int kCapGsmGprsSms = 1046;
constexpr unsigned kExceedsMaximumLength = 61365;
constexpr unsigned kUnknownException = 61278;
constexpr uint32_t kShortestModemSection = kModemSectionShort;
constexpr uint32_t kPushFixedSize = 156;

bool HasTag(const uint8_t* p, const char* tag) {
  return std::memcmp(p, tag, 4) == 0;
}

// A compile that failed inside (memory exhausted, a file or archive error) is reported as a
// problem: one line and the result of a compile with problems, so that the host cannot take it
// for an empty download.
void ReportInternalFailure(char16_t** messageText, const CTelvaneStorage& storage) noexcept {
  try {
    CCompileMessageList list(messageText);
    ReportProblem(messageText ? &list : nullptr, &storage, LoadResString(kUnknownException), 2, 0);
  } catch (...) {
    // No memory for the line either: the result alone tells the host.
  }
}

// Runs a compile worker and applies the result rules of the compile exports. Nothing is handed
// out before the last step that can fail.
template <typename Worker>
int RunCompile(const CompileContext& base, char16_t** messageText, uint8_t** out, bool sizeRule,
               Worker worker) noexcept {
  try {
    if (messageText) {
      *messageText = nullptr;  // the previous text stays the host's
      ResetCompileMessages(messageText, true);
    }
    CCompileMessageList list(messageText);
    CompileContext context{
        base.storage, messageText ? &list : nullptr, base.model, base.tagDatabase, base.firmware,
        base.option,  base.ioConfiguration};
    CMemFile file(1024);
    worker(context, file);
    if (list.GetCount() != 0) return kCompileHadProblems;
    const auto length = static_cast<int>(file.GetLength());
    if (sizeRule && static_cast<uint32_t>(length) > kMaxDownloadLength) {
      ReportProblem(context.messages, &context.storage, LoadResString(kExceedsMaximumLength), 2, 0);
    }
    if (out) *out = file.Detach();
    return length;
  } catch (const CompileAbort& abort) {
    return abort.code;
  } catch (...) {
    ReportInternalFailure(messageText, base.storage);
    return kCompileHadProblems;
  }
}

}  // namespace

void CompileExWorker(const CompileContext& context, CMemFile& file, const DownloadBlocks& blocks) {
  CTelvaneStorage& storage = context.storage;
  ModemSettings& modem = storage.m_Modem;
  if (storage.QueryCapability(context.model, kCapGsmGprsSms, 65535) == 0) {
    // The target has no modem services: the enables stay cleared in the project.
    modem.m_bGsmEnabled = 0;
    modem.m_bGprsEnabled = 0;
  }
  if (!modem.m_bSmsEnabled && !modem.m_bGprsEnabled && !modem.m_bGsmEnabled) {
    WriteU32(file, 8);
    file.Write("MSON", 4);
  } else if (blocks.compileGsmSms) {
    blocks.compileGsmSms(context, file);
  }
  if (blocks.compileEmail) blocks.compileEmail(context, file);
  if (blocks.compilePush) blocks.compilePush(context, file);
}

void MqttCompileExWorker(const CompileContext& context, CMemFile& file,
                         const DownloadBlocks& blocks) {
  if (!blocks.compileMqtt) return;
  std::vector<uint8_t> block;
  if (blocks.compileMqtt(context, block) > 0 && !block.empty())
    file.Write(block.data(), block.size());
}

int CompileDownloadData(const CompileContext& context, char16_t** messageText, uint8_t** out,
                        const DownloadBlocks& blocks) noexcept {
  return RunCompile(context, messageText, out, true,
                    [&](const CompileContext& c, CMemFile& f) { CompileExWorker(c, f, blocks); });
}

int CompileMqttDownloadData(const CompileContext& context, char16_t** messageText, uint8_t** out,
                            const DownloadBlocks& blocks) noexcept {
  return RunCompile(context, messageText, out, false, [&](const CompileContext& c, CMemFile& f) {
    MqttCompileExWorker(c, f, blocks);
  });
}

std::optional<size_t> FindModemSectionFromHeader(const uint8_t* block, size_t length) {
  if (!block || length < kGsmSmsHeaderSize) return std::nullopt;
  const uint64_t start =
      kGsmSmsHeaderSize + static_cast<uint64_t>(LoadU32(block + 40)) + LoadU32(block + 44);
  if (start > length || length - start < kShortestModemSection) return std::nullopt;
  if (!HasTag(block + start, "EMSG") && !HasTag(block + start, "GSON")) return std::nullopt;
  return static_cast<size_t>(start);
}

int DecompileSections(const DecompileContext& context, const uint8_t* data, size_t length,
                      const DownloadBlocks& blocks) {
  if (!data) return 0;
  // Block 1: "MSON" or the GSM/SMS block with its modem section at the end.
  if (length < 4) return 0;
  const uint64_t L = length;
  const uint64_t t1 = LoadU32(data);
  if (t1 != 8) {
    if (t1 > L || t1 < kGsmSmsHeaderSize) return 0;
    // The header tells where the modem section starts; only without it do the probes from the
    // end run, so pool bytes that spell a tag cannot mislead the reader.
    uint64_t s = t1;
    if (std::optional<size_t> start = FindModemSectionFromHeader(data, static_cast<size_t>(t1))) {
      s = *start;
    } else {
      for (uint64_t back : {96, 48, 36}) {
        if (t1 < back || t1 - back < kGsmSmsHeaderSize) continue;
        const uint8_t* probe = data + (t1 - back);
        if (HasTag(probe, "EMSG") || HasTag(probe, "GSON")) {
          s = t1 - back;
          break;
        }
      }
    }
    const uint64_t poolSize = LoadU32(data + 44);
    if (poolSize > s || s - poolSize < kGsmSmsHeaderSize) return 0;
    CStringPool pool(data + (s - poolSize), static_cast<size_t>(poolSize));
    if (s < t1 && blocks.decompileModem) {
      blocks.decompileModem(context, data + s, static_cast<size_t>(t1 - s), pool);
    }
    if (blocks.decompileSms && !blocks.decompileSms(context, data, static_cast<size_t>(t1), pool)) {
      return 0;
    }
  }
  // Block 2: e-mail, its total length in its first word.
  if (t1 + 4 > L) return 0;
  const uint64_t t2 = LoadU32(data + t1);
  if (t1 + t2 > L) return 0;
  if (blocks.decompileEmail) blocks.decompileEmail(context, data + t1, static_cast<size_t>(t2));
  // Block 3: Push Data, when present; it never fails the chain.
  const uint64_t p = t1 + t2;
  if (L - p >= 8 && HasTag(data + p, "PUSH")) {
    const uint64_t t3 = LoadU32(data + p + 4);
    if (t3 >= kPushFixedSize && t3 <= L - p) {
      CStringPool pool(data + p + kPushFixedSize, static_cast<size_t>(t3 - kPushFixedSize));
      if (blocks.decompilePush)
        blocks.decompilePush(context, data + p, static_cast<size_t>(t3), pool);
    }
  }
  return 1;
}

int DecompileMqttSections(const DecompileContext& context, const uint8_t* data, size_t length,
                          const DownloadBlocks& blocks) {
  if (!data || !blocks.decompileMqtt) return 0;
  blocks.decompileMqtt(context, data, length);
  return 1;
}

std::u16string BuildFeatureSummary(CTelvaneStorage& storage, ModelRef model,
                                   TagDatabaseRef tagDatabase, uint16_t firmware,
                                   const DownloadBlocks& blocks) {
  const ModemSettings& modem = storage.m_Modem;
  bool gsm = modem.m_bGsmEnabled != 0;
  bool gprs = modem.m_bGprsEnabled != 0;
  bool sms = storage.m_SmsHead.m_strStatusRegister != "#R0.0#" && modem.m_bSmsEnabled != 0;
  bool email = storage.m_pEmailConfig && storage.m_pEmailConfig->m_settings.m_bDisabled == 0;
  bool mqtt = false;
  if (blocks.mqttCompilesBlock) {
    // A block beyond the empty one means MQTT is configured; its messages are dropped.
    CompileContext context{storage, nullptr, model, tagDatabase, firmware, 0, nullptr};
    mqtt = blocks.mqttCompilesBlock(context);
  }
  std::string text;
  if (gsm) text = "GSM\r\n";
  if (gprs) text = "GPRS\r\n";
  if (gsm && gprs) text = "GSM and GPRS\r\n";
  if (sms) text += "SMS\r\n";
  if (email) text += "Email\r\n";
  if (mqtt) text += "MQTT";
  CString summary(text);
  summary.Replace("\r\n", ",");
  summary.TrimRight(",");
  summary.TrimLeft();
  return AnsiToWide(summary);
}
