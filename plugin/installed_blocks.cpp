// The download blocks this plug-in writes and reads, each from the subsystem that owns it.

#include "dataserver/mqtt/mqtt_download.h"
#include "dataserver/push/push_download.h"
#include "messages/cellular/modem_section.h"
#include "messages/email/email_download.h"
#include "messages/sms/gsmsms_block.h"
#include "plugin/download.h"
#include "plugin/storage.h"

// Fills the three GSM/SMS entries and leaves the rest of the table as it finds them, so it can run
// on a table of the caller's own as well as on the full one below. The lambdas capture nothing and
// reach the project through c.storage when called, so a table belongs to no project.
void InstallGsmSmsBlocks(DownloadBlocks& blocks) {
  blocks.compileGsmSms = [](const CompileContext& c, CMemFile& out) {
    CompileGsmSmsSections(c, c.storage.GsmSms(), out);
  };
  blocks.decompileModem = [](const DecompileContext& c, const uint8_t* section, size_t length,
                             const CStringPool& pool) {
    // The modem section needs only the modem settings, while both SMS entries take the whole
    // record set that GsmSms() assembles.
    DecompileModemSection(c, c.storage.m_Modem, section, length, pool);
  };
  blocks.decompileSms = [](const DecompileContext& c, const uint8_t* block, size_t length,
                           const CStringPool& pool) {
    return DecompileSmsSections(c, c.storage.GsmSms(), block, length, pool);
  };
}

namespace {

DownloadBlocks MakeInstalledBlocks() {
  DownloadBlocks b;
  InstallGsmSmsBlocks(b);
  b.compileEmail = [](const CompileContext& c, CMemFile& out) {
    CompileEmail(c, *c.storage.m_pEmailConfig, out);
  };
  b.decompileEmail = [](const DecompileContext& c, const uint8_t* block, size_t length) {
    DecompileEmail(c, *c.storage.m_pEmailConfig, block, length);
  };
  b.compilePush = [](const CompileContext& c, CMemFile& out) {
    std::vector<uint8_t> block;
    // CompilePushData fills a vector, not a file, so the block is built first and then copied to
    // out. An empty block adds no bytes.
    CompilePushData(c, *c.storage.m_DataServer, block);
    out.Write(block.data(), block.size());
  };
  b.decompilePush = [](const DecompileContext& c, const uint8_t* block, size_t length,
                       const CStringPool& pool) {
    DecompilePushData(c, *c.storage.m_DataServer, block, length, pool);
  };
  b.compileMqtt = [](const CompileContext& c, std::vector<uint8_t>& block) {
    // No copy is needed here, since the caller's vector is filled directly, and CompileMqtt's
    // result goes back to the caller.
    return CompileMqtt(c, *c.storage.m_DataServer, block);
  };
  b.mqttCompilesBlock = [](const CompileContext& c) {
    return MqttCompilesBlock(c, *c.storage.m_DataServer);
  };
  b.decompileMqtt = [](const DecompileContext& c, const uint8_t* data, size_t length) {
    DecompileMqtt(c, *c.storage.m_DataServer, data, length);
  };
  return b;
}

}  // namespace

// The table is built on the first call and shared by later ones. It is const and holds no project
// state, so one table serves every storage.
const DownloadBlocks& InstalledDownloadBlocks() {
  static const DownloadBlocks blocks = MakeInstalledBlocks();
  return blocks;
}
