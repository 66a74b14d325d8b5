#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "core/message_records.h"
#include "core/register_ref.h"
#include "platform/framework/cstring.h"

class CArchive;
struct EmailCompileState;

// Limits of the directory and of each mail list; the archive, the download reader and the
// dialogs keep them.
inline constexpr int kMaxEmailContacts = 32;
inline constexpr int kMaxEmailMails = 256;  // per list

// One address of the e-mail directory. Mails name groups, not contacts.
struct EmailContact {
  CString m_strGroup;
  CString m_strComment;
  CString m_strAddress = kNoRegister;  // registers holding the address text, or "$address$"
};

// The e-mail directory, contacts held by value in directory order. An index outside the
// directory raises std::out_of_range.
class CEmailContactArray {
 public:
  EmailContact GetAt(int i) const { return m_contacts.at(static_cast<size_t>(i)); }
  int Add(const EmailContact& contact) {
    m_contacts.push_back(contact);
    return GetSize() - 1;
  }
  void SetAt(int i, const EmailContact& contact) {
    m_contacts.at(static_cast<size_t>(i)) = contact;
  }
  void RemoveAt(int i) {
    m_contacts.erase(m_contacts.begin() + static_cast<std::ptrdiff_t>(CheckedIndex(i)));
  }
  // Grows with new contacts or shrinks; 0 empties the directory.
  void SetSize(int count) { m_contacts.resize(count > 0 ? static_cast<size_t>(count) : 0); }
  int GetSize() const { return static_cast<int>(m_contacts.size()); }

 private:
  size_t CheckedIndex(int i) const {
    if (i < 0 || i >= GetSize()) throw std::out_of_range("e-mail contact index");
    return static_cast<size_t>(i);
  }

  std::vector<EmailContact> m_contacts;
};

// What a send mail attaches, as the mail editor offers it.
enum EmailAttachmentType : int32_t {
  kAttachSpecifiedFile = 1,
  kAttachAllFiles = 2,
  kAttachOldestFile = 3,
  kAttachLatestFile = 4,
  kAttachPreviousToLatestFile = 5,
};

class CEmailSendMailRecord : public CSmsSendMessageRecord {
 public:
  CString m_strSubject;
  int32_t m_bAttach = 0;
  CString m_strAttachPath;
  int32_t m_nAttachType = 0;  // an EmailAttachmentType; the archive keeps its low 16 bits
};

class CEmailReceiveMailRecord : public CSmsReceiveMessageRecord {
 public:
  CString m_strSubject;  // of the expected mail
};

class CEmailSendMailList : public CTypedRecordList<CEmailSendMailRecord> {
 public:
  uint16_t GetUsageSection() const override { return 4; }
  unsigned GetVariableLocationId() const override;
  unsigned GetEmbeddedLocationId() const override;

  // True when a listed mail has the same trigger (exactly), the same text and group (letter case
  // ignored) and value fields that are not different.
  bool Contains(const CEmailSendMailRecord& record) const;
  // Edits mail n in the Message/EMail Configuration dialog; 1 when the user confirmed.
  int Modify(ModelRef model, TagDatabaseRef tagDatabase, int kind, int n,
             const std::vector<CString>& groupNames, IoConfigurationRef ioConfiguration);
  // Appends one record per mail that can be compiled, with its texts and value fields.
  void Compile(EmailCompileState& state) const;
};

class CEmailReceiveMailList : public CTypedRecordList<CEmailReceiveMailRecord> {
 public:
  uint16_t GetUsageSection() const override { return 4; }
  unsigned GetVariableLocationId() const override;
  unsigned GetEmbeddedLocationId() const override;

  // True when a listed mail has the same group and text (letter case ignored), the same notify
  // variable (exactly) and the same acknowledge flag.
  bool Contains(const CEmailReceiveMailRecord& record) const;
  int Modify(ModelRef model, TagDatabaseRef tagDatabase, int kind, int n,
             const std::vector<CString>& groupNames, IoConfigurationRef ioConfiguration);
  void Compile(EmailCompileState& state) const;
};

// The e-mail status register, the switch, and fields kept only to be saved again.
struct EmailServerSettings {
  CString m_strStatusRegister = kNoRegister;  // 32 bits: two 16-bit registers
  CString m_strReservedText1;
  int32_t m_nReserved1 = 0;
  CString m_strReservedText2;
  int32_t m_nReserved2 = 0;
  int32_t m_nReserved3 = 0;
  CString m_strReservedText3;
  CString m_strReservedText4;
  int32_t m_nReserved4 = 0;
  int32_t m_nReserved5 = 0;
  int32_t m_nReserved6 = 0;
  int32_t m_bDisabled = 1;  // the e-mail function is switched off
};

// The SMTP server. With m_bFromRegisters each text names the registers the controller reads the
// value from; without it the port and the IP addresses are constants ("#R12.n#", an address as
// one signed 32-bit number, first octet highest) and the other texts literals ("$text$").
struct EmailServerRegisters {
  int32_t m_nMode = 0;  // 0 Ethernet, 1 GPRS
  int32_t m_bFromRegisters = 0;
  int32_t m_bUseDns = 0;  // the server is given by name
  int32_t m_bAuthentication = 0;
  CString m_strPort = "#R12.25#";
  CString m_strSenderAddress = kNoRegister;
  CString m_strDnsServerIp = kNoRegister;
  CString m_strSmtpServerIp = kNoRegister;
  CString m_strSmtpServerName = kNoRegister;
  CString m_strUserName = kNoRegister;
  CString m_strPassword = kNoRegister;
};

// A project's e-mail configuration. Copies are deep: the mail lists copy their records.
class CEmailConfig {
 public:
  // Writes today's layout when the archive stores; reads any layout a project ever held when it
  // loads, appending contacts and mails. The version reaches only the value-field lists; the
  // handles only the conversions of old records. Damaged data raises the archive exception.
  void Serialize(CArchive& ar, int32_t version, ModelRef model, TagDatabaseRef tagDatabase);

  CEmailContactArray m_contacts;
  CEmailReceiveMailList m_receiveMails;
  CEmailSendMailList m_sendMails;
  EmailServerSettings m_settings;
  EmailServerRegisters m_server;
};
