#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/download_block.h"
#include "platform/framework/memfile.h"

class CTelvaneStorage;
class CCompileMessageList;
class CStringPool;

// Longest download data the controller takes.
constexpr uint32_t kMaxDownloadLength = 32760;
// The compile exports' result when a problem was reported: no data is handed out.
constexpr int kCompileHadProblems = -2;

// A compile of the storage: its blocks get the context without the storage.
struct CompileContext : BlockCompileContext {
  CompileContext(CTelvaneStorage& storage, CCompileMessageList* messages, ModelRef model,
                 TagDatabaseRef tagDatabase, uint16_t firmware, uint32_t option,
                 IoConfigurationRef ioConfiguration);
  CTelvaneStorage& storage;
};

struct DecompileContext : BlockDecompileContext {
  DecompileContext(CTelvaneStorage& storage, ModelRef model, TagDatabaseRef tagDatabase,
                   uint16_t firmware, IoConfigurationRef ioConfiguration);
  CTelvaneStorage& storage;
};

// The writers and readers of the download blocks, in the order the data holds them. Each
// subsystem fills its entries as it lands; an empty entry has no block yet.
struct DownloadBlocks {
  // Block 1 when any modem service is enabled ("1VMS"), else the driver writes "MSON".
  std::function<void(const CompileContext&, CMemFile&)> compileGsmSms;
  std::function<void(const CompileContext&, CMemFile&)> compileEmail;  // block 2, "LAME"
  std::function<void(const CompileContext&, CMemFile&)> compilePush;   // block 3, "PUSH"
  // The MQTT block alone; returns its length, 0 when nothing can be compiled for the target.
  std::function<size_t(const CompileContext&, std::vector<uint8_t>&)> compileMqtt;
  // Whether compileMqtt gives more than the empty block, decided without writing it.
  std::function<bool(const CompileContext&)> mqttCompilesBlock;

  // Readers get only bytes that lie within the data.
  // The modem section at the end of the GSM/SMS block, with the block's pool.
  std::function<void(const DecompileContext&, const uint8_t*, size_t, const CStringPool&)>
      decompileModem;
  std::function<bool(const DecompileContext&, const uint8_t*, size_t, const CStringPool&)>
      decompileSms;
  std::function<void(const DecompileContext&, const uint8_t*, size_t)> decompileEmail;
  std::function<void(const DecompileContext&, const uint8_t*, size_t, const CStringPool&)>
      decompilePush;
  std::function<void(const DecompileContext&, const uint8_t*, size_t)> decompileMqtt;
};

// Fills the GSM/SMS entries of a table of download blocks.
void InstallGsmSmsBlocks(DownloadBlocks& blocks);
// The blocks this plug-in writes and reads.
const DownloadBlocks& InstalledDownloadBlocks();

// The compile exports: a new message text is started when messageText is not NULL; -2 when any
// line was written or the compile failed inside (then with a line of its own; nothing handed
// out), the thrown code of an aborted compile, else the length. The data goes to *out when out
// is not NULL (a malloc block the host releases). No exception leaves them.
int CompileDownloadData(const CompileContext& context, char16_t** messageText, uint8_t** out,
                        const DownloadBlocks& blocks = InstalledDownloadBlocks()) noexcept;
int CompileMqttDownloadData(const CompileContext& context, char16_t** messageText, uint8_t** out,
                            const DownloadBlocks& blocks = InstalledDownloadBlocks()) noexcept;

void CompileExWorker(const CompileContext& context, CMemFile& file, const DownloadBlocks& blocks);
void MqttCompileExWorker(const CompileContext& context, CMemFile& file,
                         const DownloadBlocks& blocks);

// Hands each block to its reader, stopping at the first step whose framing is damaged; 1 when
// all steps succeeded.
int DecompileSections(const DecompileContext& context, const uint8_t* data, size_t length,
                      const DownloadBlocks& blocks = InstalledDownloadBlocks());
int DecompileMqttSections(const DecompileContext& context, const uint8_t* data, size_t length,
                          const DownloadBlocks& blocks = InstalledDownloadBlocks());

// Where the header of a GSM/SMS block of `length` bytes places its modem section (after the
// 48-byte header, the sections and the pool), when a section fits there and carries its tag.
std::optional<size_t> FindModemSectionFromHeader(const uint8_t* block, size_t length);

// The one-line summary of the configured features: "GSM and GPRS,SMS,Email,MQTT" at most.
std::u16string BuildFeatureSummary(CTelvaneStorage& storage, ModelRef model,
                                   TagDatabaseRef tagDatabase, uint16_t firmware,
                                   const DownloadBlocks& blocks = InstalledDownloadBlocks());
