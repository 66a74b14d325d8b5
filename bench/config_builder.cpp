/*
 * Fills a plug-in storage with synthetic SMS, mail, MQTT and push data whose values depend only on
 * the size asked for, and writes the matching tag file text. The constants below tie the two
 * together: BenchTagText sizes its arrays from them, and BuildBenchStorage hands each message,
 * topic and push block its own stretch of those arrays. The tag text is made for the full size, so
 * smaller configurations use just the front of each array. A change to a count or a register base
 * must therefore keep the arrays large enough and apart from one another.
 */
#include "bench/config_builder.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "dataserver/config/dataserver_config.h"
#include "messages/email/email_config.h"
#include "plugin/storage.h"

namespace {

constexpr int kContacts = 32;
constexpr int kSmsMessages = 128;  // send and receive together
constexpr int kMails = 256;        // send and receive together
constexpr int kFields = 20;
constexpr int kBrokers = 8;
constexpr int kTopics = 511;
constexpr int kEntries = 64;
constexpr int kGroups = 5;
constexpr int kBlocks = 16;  // a Push Data group's register blocks

// Register bases (16-bit registers) of the tag arrays.
constexpr int kSmsValBase = 1000;
// The ranges must not overlap: SmsVal ends at 1000 + 128 * 20 - 1 = 3559, MailVal at 10119,
// MqttVal at 12000 + 511 * 64 - 1 = 44703 and PushVal at 50639.
constexpr int kMailValBase = 5000;
constexpr int kMqttValBase = 12000;
constexpr int kPushValBase = 50000;

// Rounds up and never gives less than one, so no kind of item vanishes at the small sizes. For
// example, 5 groups at 1/8 give (5 + 7) / 8 = 1 and at 4/8 give 27 / 8 = 3, while 8 eighths give
// the full count back.
int Scaled(int full, int eighths) {
  return std::max(1, (full * eighths + 7) / 8);
}

std::string Tag(const char* name, int index) {
  return "@" + std::string(name) + "[" + std::to_string(index) + "]@";
}

// Every second value field names its register ("#R3.n#") so that change to tag has work.
std::string FieldRef(const char* name, int base, int index) {
  // The number is the register's number times its 16 bits: element 1 of SmsVal lies in register
  // 1001 and becomes #R3.16016#. Even elements keep the tag form.
  if (index % 2 == 1) return "#R3." + std::to_string((base + index) * 16) + "#";
  return Tag(name, index);
}

// A template because send and receive records of SMS and mail are separate types that share these
// member names. Since firstVal is a multiple of kFields, which is even, a message gets ten tag
// references and ten register references.
template <class Record>
void FillMessage(Record& r, const char* valName, int valBase, int firstVal, const char* trig, int n,
                 int groups) {
  std::string text = "V";
  for (int f = 0; f < kFields; ++f) {
    text += ' ';
    ValueFieldRecord field;
    field.m_strReference = FieldRef(valName, valBase, firstVal + f);
    field.m_nDigits = 3;
    // The position is taken after the space and before the three placeholder bytes, so it points
    // at the field's first byte. Field f lands at 2 + 4 * f: 2, 6, 10 and so on to 78, in a text
    // of 81 bytes.
    field.m_nPosition = static_cast<int32_t>(text.size());
    text += std::string(3, '\x01');
    r.m_valueFields.Add(field);
  }
  r.m_strText = text;
  r.m_strVariable = Tag(trig, n);
  r.m_strGroup = "G" + std::to_string(n % groups);
}

}  // namespace

std::string BenchTagText() {
  auto line = [](const char* name, const char* type, const std::string& point, int count) {
    return "tag (Global) " + std::string(name) + " " + type + " " + point + " " +
           std::to_string(count) + "\n";
  };
  // TagDatabaseOf looks for this exact text to set another editor, and counts the lines after it
  // as tags, so the header must stay a single line.
  std::string t = "editor 0\n";
  t += line("SmsStatus", "INT", "%R200", 4);
  t += line("SmsBuffer", "BYTE", "%B0", 160);
  t += line("EmailStatus", "INT", "%R210", 2);
  t += line("MqttStatus", "INT", "%R500", 26);
  t += line("MqttTrigger", "BOOL", "%M40", 1);
  t += line("PushStatus", "INT", "%R530", 26);
  t += line("SmsTrig", "BOOL", "%M1000", kSmsMessages);
  t += line("MailTrig", "BOOL", "%M2000", kMails);
  t += line("SmsVal", "INT", "%R" + std::to_string(kSmsValBase), kSmsMessages * kFields);
  t += line("MailVal", "INT", "%R" + std::to_string(kMailValBase), kMails * kFields);
  t += line("MqttVal", "INT", "%R" + std::to_string(kMqttValBase), kTopics * kEntries);
  t += line("PushVal", "INT", "%R" + std::to_string(kPushValBase), kGroups * kBlocks * 8);
  return t;
}

// Stands in for the model database's function. The model, the reserved value and the firmware are
// ignored, so the answer depends on the capability number alone, and a number not listed here
// counts as absent.
intptr_t BenchCapabilities(void*, int capability, int, unsigned) {
  switch (capability) {
    case 1003:
      return 4;
    case 1046:
    case 1050:
    case 4400:
    case 10100:
    case 10229:
    case 10273:
      return 1;
    default:
      return 0;
  }
}

std::unique_ptr<CTelvaneStorage> BuildBenchStorage(int eighths) {
  auto s = std::make_unique<CTelvaneStorage>();
  s->m_pfnGetDeviceCapabilities = BenchCapabilities;
  const int contacts = Scaled(kContacts, eighths);
  // Must not exceed the contacts, or a group that messages name would have no contact in it. With
  // 4 contacts at 1/8, each of the 4 groups has exactly one.
  const int groups = std::min(4, contacts);
  s->m_Modem.m_bSmsEnabled = 1;
  s->m_SmsHead.m_strStatusRegister = "@SmsStatus@";
  s->m_SmsHead.m_strMessageBuffer = "@SmsBuffer@";
  for (int c = 0; c < contacts; ++c) {
    SmsContact contact;
    contact.m_strPhone = "$+4917100" + std::to_string(10000 + c) + "$";
    contact.m_strGroup = "G" + std::to_string(c % groups);
    contact.m_strComment = "Contact " + std::to_string(c);
    s->m_SmsContacts.Add(contact);
  }
  const int sms = Scaled(kSmsMessages, eighths);
  for (int n = 0; n < sms; ++n) {
    if (n % 2 == 0) {
      CSmsSendMessageRecord r;
      // Message n owns elements n * 20 to n * 20 + 19 and trigger n, whether it sends or receives,
      // so no two messages share a value or a trigger.
      FillMessage(r, "SmsVal", kSmsValBase, n * kFields, "SmsTrig", n, groups);
      s->m_SmsSendMessages.Add(r);
    } else {
      CSmsReceiveMessageRecord r;
      FillMessage(r, "SmsVal", kSmsValBase, n * kFields, "SmsTrig", n, groups);
      s->m_SmsReceiveMessages.Add(r);
    }
  }

  CEmailConfig& email = *s->m_pEmailConfig;
  email.m_settings.m_bDisabled = 0;
  email.m_settings.m_strStatusRegister = "@EmailStatus@";
  email.m_server.m_strPort = "#R12.25#";
  email.m_server.m_strSenderAddress = "$plant@example.com$";
  email.m_server.m_strSmtpServerIp = "#R12.-1073741302#";
  for (int c = 0; c < contacts; ++c) {
    email.m_contacts.Add({"G" + std::to_string(c % groups), "Contact " + std::to_string(c),
                          "$user" + std::to_string(c) + "@example.com$"});
  }
  const int mails = Scaled(kMails, eighths);
  for (int n = 0; n < mails; ++n) {
    if (n % 2 == 0) {
      CEmailSendMailRecord r;
      FillMessage(r, "MailVal", kMailValBase, n * kFields, "MailTrig", n, groups);
      r.m_strSubject = "Report " + std::to_string(n);
      email.m_sendMails.Add(r);
    } else {
      CEmailReceiveMailRecord r;
      FillMessage(r, "MailVal", kMailValBase, n * kFields, "MailTrig", n, groups);
      r.m_strSubject = "Command " + std::to_string(n);
      email.m_receiveMails.Add(r);
    }
  }

  CDataServerConfig& ds = *s->m_DataServer;
  ds.m_strUuid = "bench-uuid";
  ds.m_strNodeId = "Bench";
  ds.m_strGroupId = "Plant";
  ds.m_strNamespace = "spBv1.0";
  ds.m_strPrimaryHost = "Scada";
  ds.m_strClientId = "$telvane-bench$";
  ds.m_strMqttStatusRegister = "@MqttStatus@";
  ds.m_strMqttTriggerRegister = "@MqttTrigger@";
  const int brokers = Scaled(kBrokers, eighths);
  for (int b = 0; b < brokers; ++b) {
    // The count doubles as the index of the next free slot, so it must start at zero in the new
    // storage.
    BrokerRecord& broker = ds.m_brokers[static_cast<size_t>(ds.m_nBrokerCount++)];
    broker.m_strConnectionName = "Broker" + std::to_string(b);
    broker.m_byBrokerType = 1;
    broker.m_byAddressMode = 2;
    broker.m_strAddress = "$mqtt" + std::to_string(b) + ".example.net$";
    broker.m_nPublishTopicCount = 0;
  }
  const int topics = Scaled(kTopics, eighths);
  for (int t = 0; t < topics; ++t) {
    // Topics go round the brokers in turn, and the broker's own count must follow. At full size,
    // 511 topics over 8 brokers give 64 each to the first seven and 63 to the last.
    const int b = t % brokers;
    ds.m_brokers[static_cast<size_t>(b)].m_nPublishTopicCount++;
    PublishTopicRecord& topic = ds.m_publishTopics[static_cast<size_t>(ds.m_nPublishCount++)];
    topic.m_nBrokerIndex = b;
    topic.m_strBrokerName = ds.m_brokers[static_cast<size_t>(b)].m_strConnectionName;
    topic.m_strTopic = "plant/t" + std::to_string(t);
    topic.m_nPeriod = 10;
    for (int e = 0; e < kEntries; ++e) {
      TopicRegisterEntry& entry = topic.m_entries[static_cast<size_t>(topic.m_nEntryCount++)];
      entry.m_strRegister = FieldRef("MqttVal", kMqttValBase, t * kEntries + e);
      entry.m_nCount = 1;
      entry.m_strDataType = "INT";
      entry.m_strName = "v" + std::to_string(e);
    }
  }

  ds.m_strPushStatusRegister = "@PushStatus@";
  ds.m_nGroupCount = Scaled(kGroups, eighths);
  for (int g = 0; g < ds.m_nGroupCount; ++g) {
    ds.m_groups[static_cast<size_t>(g)].SetSettings(1, "60", "%M50", 1, 1);
    for (int k = 0; k < kBlocks; ++k) {
      // A block covers 8 elements, so starts lie 8 apart. The last one, group 4 and block 15,
      // starts at (4 * 16 + 15) * 8 = 632 and ends on element 639, the last of PushVal.
      ds.m_groups[static_cast<size_t>(g)].AddBlock(Tag("PushVal", (g * kBlocks + k) * 8).c_str(),
                                                   "INT", "8");
    }
  }
  return s;
}
