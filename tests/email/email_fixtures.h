#pragma once

// Shared pieces of the e-mail suites: tokens, a byte builder for download blocks, a compile
// harness over a storage, and comparisons that never print the bytes (blocks and archives carry
// the SMTP password).

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/compile_messages.h"
#include "messages/email/email_config.h"
#include "messages/email/email_download.h"
#include "platform/framework/memfile.h"
#include "platform/hwlayout/hwlayout.h"
#include "plugin/download.h"
#include "plugin/storage.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

// Download-block bytes written by hand, field by field as the tables give them.
class BlockBytes {
 public:
  BlockBytes& u8(uint32_t v) {
    m_bytes.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  BlockBytes& u16(uint32_t v) { return u8(v).u8(v >> 8); }
  BlockBytes& u32(uint32_t v) { return u16(v).u16(v >> 16); }
  BlockBytes& words(std::initializer_list<uint32_t> values) {
    for (uint32_t v : values) u32(v);
    return *this;
  }
  BlockBytes& text(const std::string& s) {
    for (char c : s) u8(static_cast<uint8_t>(c));
    return *this;
  }
  BlockBytes& zeros(size_t n) {
    m_bytes.insert(m_bytes.end(), n, 0);
    return *this;
  }
  // A compiled value-field entry.
  BlockBytes& field(uint32_t token, uint8_t bits, uint8_t format, uint8_t digits, uint8_t flags,
                    uint8_t decimals) {
    return u32(token).u8(bits).u8(format).u8(digits).u8(flags).u8(decimals).zeros(3);
  }
  void put32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) m_bytes.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
  }
  size_t size() const { return m_bytes.size(); }
  const std::vector<uint8_t>& bytes() const { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
};

// An I/O configuration with a communication module fitted.
class IoConfiguration {
 public:
  explicit IoConfiguration(uint16_t moduleId)
      : m_handle(HwLayoutCreateIoConfiguration(moduleId, 0)) {}
  ~IoConfiguration() { HwLayoutDestroyIoConfiguration(m_handle); }
  IoConfiguration(const IoConfiguration&) = delete;
  IoConfiguration& operator=(const IoConfiguration&) = delete;
  void* handle() const { return m_handle; }

 private:
  void* m_handle;
};

// Compiles configurations into the "LAME" block and keeps the message lines.
class EmailCompiler {
 public:
  EmailCompiler() : storage(std::make_unique<CTelvaneStorage>()) {
    ResetCompileMessages(&m_text, true);
  }
  ~EmailCompiler() { ResetCompileMessages(&m_text, false); }
  EmailCompiler(const EmailCompiler&) = delete;
  EmailCompiler& operator=(const EmailCompiler&) = delete;

  // withList false: no message list, as a compile without message text runs.
  std::vector<uint8_t> Compile(const CEmailConfig& config, uint16_t firmware = 0x0C50,
                               void* ioConfiguration = nullptr, bool withList = true) {
    ResetCompileMessages(&m_text, true);
    CCompileMessageList list(&m_text);
    CompileContext context{*storage,
                           withList ? &list : nullptr,
                           nullptr,
                           TagDatabaseRef{tagDatabase},
                           firmware,
                           0,
                           IoConfigurationRef{ioConfiguration}};
    CMemFile file;
    CompileEmail(context, config, file);
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
  }

  // The lines written, each without its line feed: "kind TAB 3 TAB text TAB code TAB".
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (int i = 0; i < CountMessageLines(&m_text); ++i)
      out.push_back(WideToAnsi(GetMessageLine(&m_text, i)).str());
    return out;
  }

  std::unique_ptr<CTelvaneStorage> storage;
  void* tagDatabase = nullptr;

 private:
  char16_t* m_text = nullptr;
};

// The line a problem gives: kind 2 for severity 2, 3 for severity 1; code 2.
inline std::string ErrorLine(const std::string& text) {
  return "2\t3\tTelvane: " + text + "\t2\t";
}
inline std::string WarningLine(const std::string& text) {
  return "3\t3\tTelvane: " + text + "\t2\t";
}
inline std::string BadReferenceLine(const std::string& location) {
  return ErrorLine(location + " - Bad Reference Specified");
}
inline std::string DoesNotFitLine(const std::string& location) {
  return ErrorLine("A text or the string pool does not fit its field in the download data. (" +
                   location + ")");
}

inline ValueFieldRecord Field(const char* reference, int position) {
  ValueFieldRecord field;
  field.m_strReference = reference;
  field.m_nPosition = position;
  return field;
}

// A configuration that uses every part of the block, with literal server settings: contacts in
// two groups that differ only in letter case, a receive mail and a send mail with a value field
// each, the send mail with an attachment.
inline CEmailConfig LiteralConfig() {
  CEmailConfig c;
  c.m_settings.m_bDisabled = 0;
  c.m_settings.m_strStatusRegister = "#R3.32#";
  EmailServerRegisters& s = c.m_server;
  s.m_bAuthentication = 1;
  s.m_strPort = "#R12.587#";
  s.m_strSenderAddress = "$plant@example.com$";
  s.m_strDnsServerIp = "#R12.167772161#";     // 10.0.0.1
  s.m_strSmtpServerIp = "#R12.-1062731510#";  // 192.168.1.10
  s.m_strSmtpServerName = "$mail.example.com$";
  s.m_strUserName = "$plant$";
  s.m_strPassword = "$s3cret$";
  c.m_contacts.Add({"Ops", "night shift", "$ops@example.com$"});
  c.m_contacts.Add({"Ops", "", "#R3.48#"});
  c.m_contacts.Add({"ops", "", "$x@y.z$"});

  CEmailReceiveMailRecord receive;
  receive.m_strText = "Stop";
  receive.m_strVariable = "#R3.64#";
  receive.m_strGroup = "ops";
  receive.m_strSubject = "Alarm";
  receive.m_bAck = 1;
  receive.m_valueFields.Add(Field("#R3.80#", 2));
  c.m_receiveMails.Add(receive);

  CEmailSendMailRecord send;
  send.m_strText = "Level now";
  send.m_strVariable = "#R3.96#";
  send.m_strGroup = "Ops";
  send.m_strSubject = "Report!";
  send.m_bAttach = 1;
  send.m_strAttachPath = "C:\\LOG\\DAY.CSV";
  send.m_nAttachType = kAttachSpecifiedFile;
  ValueFieldRecord level = Field("#R7.0#", 6);
  level.m_nWidthCode = 3;
  level.m_strFormat = "DINT";
  level.m_nDigits = 8;
  level.m_bFillZeroes = 1;
  level.m_bRightJustified = 0;
  level.m_nDecimalPosition = 2;
  send.m_valueFields.Add(level);
  c.m_sendMails.Add(send);
  return c;
}

// The server taken from registers, by name through DNS, in GPRS mode, with authentication.
inline CEmailConfig RegisterConfig() {
  CEmailConfig c;
  c.m_settings.m_bDisabled = 0;
  c.m_settings.m_strStatusRegister = "#R3.32#";
  EmailServerRegisters& s = c.m_server;
  s.m_nMode = 1;
  s.m_bFromRegisters = 1;
  s.m_bUseDns = 1;
  s.m_bAuthentication = 1;
  s.m_strPort = "#R3.112#";
  s.m_strSenderAddress = "#R11.800#";
  s.m_strDnsServerIp = "#R7.64#";
  s.m_strSmtpServerName = "#R11.1600#";
  s.m_strUserName = "#R11.2400#";
  s.m_strPassword = "#R11.3200#";
  c.m_contacts.Add({"Ops", "", "#R11.4000#"});
  CEmailSendMailRecord send;
  send.m_strText = "Hi!";
  send.m_strVariable = "#R3.96#";
  send.m_strGroup = "Ops";
  c.m_sendMails.Add(send);
  return c;
}
