#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/download_block.h"
#include "core/string_pool.h"
#include "messages/email/email_config.h"
#include "platform/framework/cstring.h"
#include "platform/modeldb/model_database.h"

class CCompileMessageList;
class CMemFile;

// The "LAME" download block: a 100-byte header (the last 52 bytes the server part), then the
// contact records, the receive-mail and send-mail records, the value-field table, the field-text
// table (pool offset and length of each mail's field text) and the string pool. A configuration
// that is switched off or holds no mail gives the 8-byte short form.
inline constexpr size_t kEmailShortBlockSize = 8;
inline constexpr size_t kEmailHeaderSize = 100;
inline constexpr size_t kEmailServerPartOffset = 48;
inline constexpr size_t kEmailServerPartSize = 52;
inline constexpr size_t kEmailContactRecordSize = 20;
inline constexpr size_t kEmailMailRecordSize = 16;
// Attachments need controller firmware 12.80 (major version in the high byte).
inline constexpr uint16_t kEmailAttachmentFirmware = 0x0C50;

// What the writers of one block share: the references they report under, and the tables and
// pool they fill.
struct EmailCompileState {
  ModelRef model = nullptr;
  TagDatabaseRef tagDatabase = nullptr;
  const void* owner = nullptr;
  CCompileMessageList* messages = nullptr;  // NULL: problems are dropped
  GetDeviceCapabilitiesFn capabilities = nullptr;
  uint16_t firmware = 0;
  IoConfigurationRef ioConfiguration = nullptr;

  std::array<uint8_t, kEmailServerPartSize> server{};  // header bytes 48 to 99
  std::vector<uint8_t> contacts;
  std::vector<uint8_t> receiveMails;
  std::vector<uint8_t> sendMails;
  std::vector<uint8_t> valueFields;
  std::vector<uint32_t> fieldTexts;  // offset and length per mail, receive mails first
  std::vector<CString> groups;
  CStringPool pool;
};

// The distinct group names of the directory in order of first appearance, compared exactly; the
// empty name counts as a name.
std::vector<CString> BuildEmailGroupList(const CEmailContactArray& contacts);

// Appends the "LAME" block of the configuration to the file; problems become compile messages
// (code 2) in context.messages.
void CompileEmail(const BlockCompileContext& context, const CEmailConfig& config, CMemFile& out);
void CompileEmailServer(const CEmailConfig& config, EmailCompileState& state);
void CompileEmailContacts(const CEmailContactArray& contacts, EmailCompileState& state);
void CompileEmailReceiveMail(const CEmailReceiveMailRecord& mail, int index,
                             EmailCompileState& state);
void CompileEmailSendMail(const CEmailSendMailRecord& mail, int index, EmailCompileState& state);

// Reads a "LAME" block of `length` bytes, taken from a controller, back into the configuration:
// the short form switches e-mail off; the full form switches it on, sets the server and appends
// contacts and mails up to the lists' limits. Nothing outside the block is read; a part that
// would lie outside it is left out.
void DecompileEmail(const BlockDecompileContext& context, CEmailConfig& config,
                    const uint8_t* block, size_t length);
