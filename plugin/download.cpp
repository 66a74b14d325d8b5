#include "plugin/download.h"

#include <cstdlib>

#include "core/byte_cursor.h"
#include "core/compile_messages.h"
#include "core/le_fields.h"
#include "core/string_pool.h"
#include "dataserver/push/push_download.h"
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
// Block 1 when no modem service is enabled: its length word and "MSON".
constexpr uint32_t kModemOffBlockSize = 8;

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
    WriteU32(file, kModemOffBlockSize);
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
  const ByteCursor bytes(block, length);
  if (!bytes.Has(0, kGsmSmsHeaderSize)) return std::nullopt;
  // After the header: the sections before the pool, then the pool.
  const uint64_t start = kGsmSmsHeaderSize + static_cast<uint64_t>(ByteCursor(bytes).U32(40)) +
                         ByteCursor(bytes).U32(44);
  if (!bytes.Has(start, kShortestModemSection) || !IsModemSectionTag(bytes, start))
    return std::nullopt;
  return static_cast<size_t>(start);
}

namespace {

// Block 1, the GSM/SMS block, with its modem section at the end and the pool right before that
// section. The header tells where the section starts; only without it do the probes from the
// end run, so pool bytes that spell a tag cannot mislead the reader. False when the pool does
// not lie there or the SMS reader refuses the block.
bool DecompileGsmSmsBlock(const DecompileContext& context, ByteCursor block,
                          const DownloadBlocks& blocks) {
  uint64_t section = block.size();
  if (std::optional<size_t> start =
          FindModemSectionFromHeader(block.bytes().data(), block.size())) {
    section = *start;
  } else {
    for (uint64_t back : {96, 48, 36}) {
      // A probe never starts inside the header.
      if (block.Has(kGsmSmsHeaderSize, back) && IsModemSectionTag(block, block.size() - back)) {
        section = block.size() - back;
        break;
      }
    }
  }
  const uint64_t poolSize = block.U32(44);
  ByteCursor beforeSection = block.Part(0, section);
  if (!beforeSection.Has(kGsmSmsHeaderSize, poolSize)) return false;
  const std::span<const uint8_t> poolBytes = beforeSection.Bytes(section - poolSize, poolSize);
  const CStringPool pool(poolBytes.data(), poolBytes.size());
  const std::span<const uint8_t> modem = block.Tail(section).bytes();
  if (!modem.empty() && blocks.decompileModem)
    blocks.decompileModem(context, modem.data(), modem.size(), pool);
  return !blocks.decompileSms ||
         blocks.decompileSms(context, block.bytes().data(), block.size(), pool);
}

}  // namespace

int DecompileSections(const DecompileContext& context, const uint8_t* data, size_t length,
                      const DownloadBlocks& blocks) {
  // Each block's length is its first word (the Push Data block's its second).
  ByteCursor all(data, length);
  // Block 1: "MSON" or the GSM/SMS block.
  const uint32_t first = all.U32(0);
  if (!all.ok()) return 0;
  if (first != kModemOffBlockSize) {
    if (first < kGsmSmsHeaderSize) return 0;
    const ByteCursor block = all.Part(0, first);
    if (!all.ok() || !DecompileGsmSmsBlock(context, block, blocks)) return 0;
  }
  // Block 2: e-mail.
  ByteCursor afterModem = all.Tail(first);
  const uint32_t second = afterModem.U32(0);
  const std::span<const uint8_t> email = afterModem.Bytes(0, second);
  if (!afterModem.ok()) return 0;
  if (blocks.decompileEmail) blocks.decompileEmail(context, email.data(), email.size());
  // Block 3: Push Data, when present; it never fails the chain.
  ByteCursor afterEmail = afterModem.Tail(second);
  if (afterEmail.HasTag(0, "PUSH")) {
    const uint32_t third = afterEmail.U32(4);
    const ByteCursor push = afterEmail.Part(0, third);
    if (afterEmail.ok() && third >= kPushFixedSize) {
      const std::span<const uint8_t> texts = ByteCursor(push).Tail(kPushFixedSize).bytes();
      const CStringPool pool(texts.data(), texts.size());
      if (blocks.decompilePush)
        blocks.decompilePush(context, push.bytes().data(), push.size(), pool);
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
