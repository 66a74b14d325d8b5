#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/host_refs.h"
#include "messages/cellular/modem_records.h"
#include "messages/sms/sms_contacts.h"
#include "messages/sms/sms_head_record.h"
#include "messages/sms/sms_message_lists.h"
#include "platform/framework/cstring.h"
#include "platform/modeldb/model_database.h"

struct BlockCompileContext;
struct BlockDecompileContext;
class CMemFile;
class CStringPool;

// The records the GSM/SMS block carries, as the configuration holds them.
struct GsmSmsRecords {
  ModemSettings& modem;
  SmsHeadRecord& smsHead;
  SerialPortRecord& serialPort;
  ModemInitRecord& modemInit;
  CSmsContactArray& contacts;
  CSmsReceiveMessageList& receiveMessages;
  CSmsSendMessageList& sendMessages;
};

// The GSM/SMS download block: a 48-byte header of twelve words, then the SMS settings (A), the
// directory (B), the receive (C) and send (D) messages, the value-field entries (E), the
// value-field text table (F), the string pool (G) and the modem section (H).
inline constexpr size_t kGsmSmsHeaderSize = 48;
inline constexpr uint32_t kGsmSmsMagic = 0x534D5631;  // "1VMS"
inline constexpr uint32_t kOldSmsMagic = 0x534D5320;  // " SMS"

// Layout class of the target: 1 (packed) when capability 4400 is 4 or 8, else 3 (aligned).
int GetCompileTargetClass(GetDeviceCapabilitiesFn capabilities, ModelRef model, uint16_t firmware);

// The distinct group names of the contacts in order of first appearance, compared exactly; the
// empty name is a name like any other.
std::vector<CString> BuildGroupTable(const CSmsContactArray& contacts);

// Appends the "1VMS" block of the records to the file; the SMS part only when SMS is enabled and
// has a status register. Problems become compile messages.
void CompileGsmSmsSections(const BlockCompileContext& context, const GsmSmsRecords& records,
                           CMemFile& out);

// Reads the SMS sections of a block of `length` bytes, taken from a controller, into the records,
// with the pool the modem section ends. Contacts and messages are appended up to what the
// project archive holds. False when the block's sections break its own framing: what was read
// before the broken section stays, nothing after it is read.
bool DecompileSmsSections(const BlockDecompileContext& context, const GsmSmsRecords& records,
                          const uint8_t* block, size_t length, const CStringPool& pool);
