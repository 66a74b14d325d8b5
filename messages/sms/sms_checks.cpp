/*
 * Checks the SMS directory and the message lists before they are accepted. One check looks at each
 * contact's phone number; the other two share a template that looks up each message's group in the
 * set of groups the contacts name. A finding goes to the caller's message list as a line, and the
 * return value tells whether there was one.
 */
#include "messages/sms/sms_checks.h"

#include <set>
#include <string>

#include "core/compile_messages.h"
#include "core/register_ref.h"
#include "messages/sms/sms_message_lists.h"
#include "resources/string_table.h"

namespace {

constexpr unsigned kInvalidGroup = 1732;
constexpr unsigned kPhoneRegister = 1760;
constexpr unsigned kInvalidRegister = 1764;
constexpr unsigned kNotAvailable = 37195;
constexpr unsigned kNoContacts = 37196;
constexpr int kCode = 1;

// An itemName of 0 means no item: the message then gets a null item pointer, not an empty string.
void Report(CCompileMessageList* list, unsigned text, unsigned itemName, int severity) {
  const std::u16string item = itemName ? AnsiToWide(LoadResString(itemName)) : std::u16string();
  CCompileMessage message(nullptr, itemName ? item.c_str() : nullptr, 0, LoadResString(text),
                          severity);
  ReportCompileMessage(list, message, kCode);
}

// A phone number the controller cannot dial: no register chosen, or a typed number with
// characters other than digits and the dialling signs (an empty one included).
bool IsBadPhone(const CString& phone) {
  if (phone == kNoRegister) return true;
  if (IsDollarToken(phone)) {
    CString digits = InnerText(phone);
    return digits.IsEmpty() || HasInvalidPhoneChar(digits);
  }
  // Other text passes as it stands; whether it names an existing register is not looked up here.
  return false;
}

// Contacts that share a group give one entry. An empty group counts as a name too, so it matches
// messages whose group is empty.
std::set<std::string> GroupsOf(const CSmsContactArray& contacts) {
  std::set<std::string> groups;
  for (int i = 0; i < contacts.GetSize(); ++i) groups.insert(contacts.GetAt(i).m_strGroup.str());
  return groups;
}

template <typename List>
int CheckGroups(CCompileMessageList* list, const CSmsContactArray& contacts, const List& messages) {
  const std::set<std::string> groups = GroupsOf(contacts);
  int found = 0;
  for (int i = 0; i < messages.GetCount(); ++i) {
    // The comparison is exact, case included. The loop goes on after a miss, so each message with
    // an unknown group gets its own line.
    if (!groups.count(messages.ElementAt(i).m_strGroup.str())) {
      Report(list, kInvalidGroup, 0, 0);
      found = 1;
    }
  }
  return found;
}

}  // namespace

int CheckSmsContacts(CCompileMessageList* list, ModelRef, TagDatabaseRef,
                     const CSmsContactArray& contacts) {
  // An empty directory is a finding in itself, since the loop below would report nothing for it.
  if (contacts.GetSize() == 0) {
    Report(list, kNoContacts, kNotAvailable, 2);
    return 1;
  }
  int found = 0;
  for (int i = 0; i < contacts.GetSize(); ++i) {
    if (IsBadPhone(contacts.GetAt(i).m_strPhone)) {
      Report(list, kInvalidRegister, kPhoneRegister, 2);
      found = 1;
    }
  }
  return found;
}

int CheckSendMessageGroups(CCompileMessageList* list, ModelRef, TagDatabaseRef,
                           const CSmsContactArray& contacts, const CSmsSendMessageList& messages) {
  return CheckGroups(list, contacts, messages);
}

int CheckReceiveMessageGroups(CCompileMessageList* list, ModelRef, TagDatabaseRef,
                              const CSmsContactArray& contacts,
                              const CSmsReceiveMessageList& messages) {
  return CheckGroups(list, contacts, messages);
}
