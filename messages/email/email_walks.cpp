/*
 * Walks every register reference the e-mail configuration holds, to list its use in an archive,
 * turn it into a tag name, or rename a variable in it and count the hits. The three walks share
 * one order: status register, server registers, contacts, then the send and receive mails through
 * their own methods. ServerReferences chooses the server fields for each of them, so a register
 * left out by a flag is left out of all three.
 */
#include "messages/email/email_walks.h"

#include <functional>
#include <vector>

#include "core/message_records.h"
#include "core/reference_walks.h"
#include "core/register_ref.h"
#include "core/usage.h"
#include "messages/email/email_config.h"
#include "resources/string_table.h"

namespace {

constexpr uint16_t kEmailSection = 4;
constexpr unsigned kContactAddress = 37724;

// The pointer to member lets one table serve the const configuration of the usage walk and the
// mutable one of the other two. width, count and location go into the usage entry; changeWidth is
// read by EmailChangeToTag alone.
struct ServerReference {
  CString EmailServerRegisters::*field;
  uint8_t width;
  int32_t count;
  unsigned location;
  uint32_t changeWidth;
};

// The server registers the walks visit, in their order, as the settings' flags choose them.
std::vector<ServerReference> ServerReferences(const EmailServerRegisters& server) {
  std::vector<ServerReference> refs;
  if (!server.m_bFromRegisters) return refs;
  using S = EmailServerRegisters;
  if (server.m_bAuthentication) {
    refs.push_back({&S::m_strUserName, 8, 32, 37720, 16});
    refs.push_back({&S::m_strPassword, 8, 32, 37721, 16});
  }
  // One branch or the other, never both. With authentication and DNS on, the list has six entries;
  // with both off it has three: 37717, 37723 and 37716.
  if (!server.m_bUseDns) {
    refs.push_back({&S::m_strSmtpServerIp, 32, 0, 37717, 32});
  } else {
    refs.push_back({&S::m_strDnsServerIp, 32, 0, 37718, 32});
    refs.push_back({&S::m_strSmtpServerName, 8, 32, 37719, 16});
  }
  refs.push_back({&S::m_strPort, 16, 0, 37723, 16});
  refs.push_back({&S::m_strSenderAddress, 8, 32, 37716, 16});
  return refs;
}

}  // namespace

void EmailCollectUsage(const CEmailConfig& config, CArchive& ar, ModelRef model,
                       TagDatabaseRef tagDatabase) {
  auto token = [&](const CString& r) {
    return ResolveRegisterRef(r, model, tagDatabase, kSymbolStoreAllScopes);
  };
  const CString& status = config.m_settings.m_strStatusRegister;
  WriteUsageEntry(ar, token(status), 16, kEmailSection, 2, 0, LoadResString(37715).view());
  // The status takes two registers, so a second entry covers the reference offset by 16.
  // EmailChangeToTag covers the same pair with a count of 2.
  WriteUsageEntry(ar, token(OffsetRegisterRef(status, 16, model, tagDatabase)), 16, kEmailSection,
                  0, 1, " ... ");
  for (const ServerReference& r : ServerReferences(config.m_server)) {
    WriteUsageEntry(ar, token(config.m_server.*r.field), r.width, kEmailSection, r.count, 0,
                    LoadResString(r.location).view());
  }
  for (int i = 0; i < config.m_contacts.GetSize(); ++i) {
    const CString address = config.m_contacts.GetAt(i).m_strAddress;
    // A constant or a typed address uses no register, so it gets no usage entry.
    if (IsConstantRegisterRef(address) || IsDollarToken(address)) continue;
    WriteUsageEntry(ar, token(address), 16, kEmailSection, 0, 0,
                    FormatNumbers(kContactAddress, {i + 1}).view());
  }
  config.m_sendMails.CollectUsage(ar, model, tagDatabase);
  config.m_receiveMails.CollectUsage(ar, model, tagDatabase);
}

void EmailChangeToTag(CEmailConfig& config, ModelRef model, TagDatabaseRef tagDatabase) {
  auto change = [&](CString& r, uint32_t width, uint32_t count) {
    ChangeRefToTagName(r, model, tagDatabase, width, count, kTagNameOrOffset);
  };
  change(config.m_settings.m_strStatusRegister, 16, 2);
  for (const ServerReference& r : ServerReferences(config.m_server))
    change(config.m_server.*r.field, r.changeWidth, 1);
  for (int i = 0; i < config.m_contacts.GetSize(); ++i) {
    // The change is made on a copy, and would be lost without SetAt.
    EmailContact contact = config.m_contacts.GetAt(i);
    change(contact.m_strAddress, 16, 1);
    config.m_contacts.SetAt(i, contact);
  }
  config.m_sendMails.ChangeToTag(model, tagDatabase);
  config.m_receiveMails.ChangeToTag(model, tagDatabase);
}

uint32_t EmailRenameVariables(CEmailConfig& config, ModelRef model, TagDatabaseRef tagDatabase,
                              const CString& scope, const CString& newScope, const CString& oldName,
                              const CString& newName, int apply) {
  auto rename = [&](CString& r) {
    return static_cast<uint32_t>(
        RenameRefVariable(r, model, tagDatabase, scope, newScope, oldName, newName, apply));
  };
  uint32_t count = rename(config.m_settings.m_strStatusRegister);
  for (const ServerReference& r : ServerReferences(config.m_server))
    count += rename(config.m_server.*r.field);
  for (int i = 0; i < config.m_contacts.GetSize(); ++i) {
    EmailContact contact = config.m_contacts.GetAt(i);
    // A contact adds one to the count whatever nonzero value rename returned, while a server
    // register adds the returned value itself. An unmatched contact is not written back.
    if (rename(contact.m_strAddress)) {
      ++count;
      config.m_contacts.SetAt(i, contact);
    }
  }
  count += config.m_sendMails.RenameVariables(model, tagDatabase, scope, newScope, oldName, newName,
                                              apply);
  count += config.m_receiveMails.RenameVariables(model, tagDatabase, scope, newScope, oldName,
                                                 newName, apply);
  return count;
}
