/*
 * Checks the in-memory e-mail configuration: defaults, copying, location texts, duplicate search,
 * dialog editing and the contact array, without compiling a block. Expected values come from the
 * literals in LiteralConfig, so a change there has to be followed here. The dialog test swaps in a
 * lambda through BoundDialog, which has to stay alive for as long as Modify is called, because its
 * destructor puts the earlier runner back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/email/email_fixtures.h"

namespace {

// Restores the dialog binding a test changed.
class BoundDialog {
 public:
  // SetMessageConfigDialog hands back the runner it replaces, so one call both installs the new
  // runner and saves the old one for the destructor.
  explicit BoundDialog(MessageConfigDialogRunner runner)
      : m_previous(SetMessageConfigDialog(std::move(runner))) {}
  // Runs on an early exit from the test as well, so no later test can reach a lambda whose
  // captured locals are gone.
  ~BoundDialog() { SetMessageConfigDialog(std::move(m_previous)); }
  // A copy would put the earlier runner back a second time, possibly over a binding made in the
  // meantime.
  BoundDialog(const BoundDialog&) = delete;
  BoundDialog& operator=(const BoundDialog&) = delete;

 private:
  MessageConfigDialogRunner m_previous;
};

TEST(EmailConfig, NewConfigurationIsSwitchedOffWithDefaults) {
  CEmailConfig c;
  EXPECT_EQ(c.m_settings.m_bDisabled, 1);
  EXPECT_EQ(c.m_settings.m_strStatusRegister, "#R0.0#");
  for (const CString* text : {&c.m_settings.m_strReservedText1, &c.m_settings.m_strReservedText2,
                              &c.m_settings.m_strReservedText3, &c.m_settings.m_strReservedText4})
    EXPECT_TRUE(text->IsEmpty());
  // A braced list in a range-for needs one element type, so a member of another integer type
  // cannot simply be added here.
  for (int32_t n : {c.m_settings.m_nReserved1, c.m_settings.m_nReserved2, c.m_settings.m_nReserved3,
                    c.m_settings.m_nReserved4, c.m_settings.m_nReserved5, c.m_settings.m_nReserved6,
                    c.m_server.m_nMode, c.m_server.m_bFromRegisters, c.m_server.m_bUseDns,
                    c.m_server.m_bAuthentication})
    EXPECT_EQ(n, 0);
  // An R12 token carries the number after the dot as a constant, so the default is port 25 itself
  // and not a register.
  EXPECT_EQ(c.m_server.m_strPort, "#R12.25#");
  // EXPECT_TRUE on the comparison prints only the expression when it fails, whereas EXPECT_EQ
  // would print the value, and the password is among these members.
  for (const CString* r :
       {&c.m_server.m_strSenderAddress, &c.m_server.m_strDnsServerIp, &c.m_server.m_strSmtpServerIp,
        &c.m_server.m_strSmtpServerName, &c.m_server.m_strUserName, &c.m_server.m_strPassword})
    EXPECT_TRUE(*r == "#R0.0#");
  EXPECT_EQ(c.m_contacts.GetSize(), 0);
  EXPECT_EQ(c.m_receiveMails.GetCount(), 0);
  EXPECT_EQ(c.m_sendMails.GetCount(), 0);

  const EmailContact contact;
  EXPECT_EQ(contact.m_strAddress, "#R0.0#");
  EXPECT_TRUE(contact.m_strGroup.IsEmpty() && contact.m_strComment.IsEmpty());
  const CEmailSendMailRecord send;
  EXPECT_TRUE(send.m_strSubject.IsEmpty() && send.m_strAttachPath.IsEmpty());
  EXPECT_EQ(send.m_bAttach, 0);
  EXPECT_EQ(send.m_nAttachType, 0);
  EXPECT_EQ(send.m_strVariable, "#R0.0#");
  const CEmailReceiveMailRecord receive;
  EXPECT_TRUE(receive.m_strSubject.IsEmpty());
  EXPECT_EQ(receive.m_bAck, 0);
}

TEST(EmailConfig, CopiesAreDeepAndCarryNoLegacyText) {
  CEmailConfig source = LiteralConfig();
  source.m_settings.m_nReserved5 = 55;
  source.m_settings.m_strReservedText3 = "kept";
  // Both mails get a legacy text so that the empty ones found in the copies show that copying
  // drops it.
  source.m_sendMails.ElementAt(0).m_strLegacyFieldIndex = "1:0:";
  source.m_receiveMails.ElementAt(0).m_strLegacyFieldIndex = "2:0:";

  // Starts with one contact and one send mail of its own. Appending instead of replacing would
  // give 1 + 3 = 4 contacts and two send mails below.
  CEmailConfig copy = RegisterConfig();  // replaced wholesale
  copy = source;
  EXPECT_EQ(copy.m_contacts.GetSize(), 3);
  EXPECT_EQ(copy.m_settings.m_nReserved5, 55);
  EXPECT_EQ(copy.m_settings.m_strReservedText3, "kept");
  EXPECT_EQ(copy.m_settings.m_bDisabled, 0);
  EXPECT_TRUE(copy.m_server.m_strPassword == source.m_server.m_strPassword);
  // RegisterConfig had set this to 1, so the 0 can only come from the assignment.
  EXPECT_EQ(copy.m_server.m_bFromRegisters, 0);
  ASSERT_EQ(copy.m_sendMails.GetCount(), 1);
  const CEmailSendMailRecord& mail = copy.m_sendMails.ElementAt(0);
  // Different addresses show that the copy owns its records; with shared ones the edit further
  // down would reach the source.
  EXPECT_NE(&mail, &source.m_sendMails.ElementAt(0));
  EXPECT_EQ(mail.m_strSubject, "Report!");
  EXPECT_EQ(mail.m_bAttach, 1);
  EXPECT_EQ(mail.m_strAttachPath, "C:\\LOG\\DAY.CSV");
  EXPECT_EQ(mail.m_nAttachType, 1);
  EXPECT_EQ(mail.m_valueFields.GetSize(), 1);
  EXPECT_TRUE(mail.m_strLegacyFieldIndex.IsEmpty());
  EXPECT_EQ(copy.m_receiveMails.ElementAt(0).m_bAck, 1);
  EXPECT_EQ(copy.m_receiveMails.ElementAt(0).m_strSubject, "Alarm");
  EXPECT_TRUE(copy.m_receiveMails.ElementAt(0).m_strLegacyFieldIndex.IsEmpty());

  // Editing or deleting in the copy leaves the source alone.
  copy.m_sendMails.ElementAt(0).m_strSubject = "changed";
  copy.m_receiveMails.RemoveAt(0);
  copy.m_contacts.SetSize(0);
  EXPECT_EQ(source.m_sendMails.ElementAt(0).m_strSubject, "Report!");
  EXPECT_EQ(source.m_receiveMails.GetCount(), 1);
  EXPECT_EQ(source.m_contacts.GetSize(), 3);

  // The copy constructor is a path of its own beside assignment and has to drop the legacy text
  // too.
  const auto constructed = std::make_unique<CEmailConfig>(source);
  EXPECT_EQ(constructed->m_sendMails.ElementAt(0).m_strSubject, "Report!");
  EXPECT_TRUE(constructed->m_sendMails.ElementAt(0).m_strLegacyFieldIndex.IsEmpty());
}

TEST(EmailConfig, ListsReportSectionFourWithTheirLocationTexts) {
  const CEmailSendMailList send;
  const CEmailReceiveMailList receive;
  EXPECT_EQ(send.GetUsageSection(), 4);
  EXPECT_EQ(receive.GetUsageSection(), 4);
  // The mail number goes into the text unchanged, with no shift from a zero-based index. In the
  // embedded texts the mail number comes first and the object number second.
  EXPECT_EQ(send.GetVariableLocationText(3), "Email: Send Mail 3: Trigger Address");
  EXPECT_EQ(send.GetEmbeddedLocationText(3, 2), "Email: In Send Mail 3: Embedded object 2");
  EXPECT_EQ(receive.GetVariableLocationText(1), "Email: Receive Mail 1: Notify Address");
  EXPECT_EQ(receive.GetEmbeddedLocationText(1, 7), "Email: In Receive Mail 1: Embedded object 7");
}

TEST(EmailConfig, ContainsComparesLikeTheMessageLists) {
  const CEmailConfig config = LiteralConfig();
  CEmailSendMailRecord send = config.m_sendMails.GetAt(0);
  // Text and group differ from the stored "Level now" and "Ops" only in letter case, which the
  // search ignores, although the contacts treat "Ops" and "ops" as two groups.
  send.m_strText = "LEVEL NOW";
  send.m_strGroup = "ops";
  send.m_strSubject = "other subjects do not count";
  EXPECT_TRUE(config.m_sendMails.Contains(send));
  // The stored field has 8 digits, so one differing value-field property is enough to make the
  // mail a different one.
  send.m_valueFields.ElementAt(0).m_nDigits = 9;
  EXPECT_FALSE(config.m_sendMails.Contains(send));

  CEmailReceiveMailRecord receive = config.m_receiveMails.GetAt(0);
  receive.m_strText = "stop";
  EXPECT_TRUE(config.m_receiveMails.Contains(receive));
  // Unlike the subject of a send mail, the acknowledge flag of a receive mail takes part in the
  // comparison.
  receive.m_bAck = 0;
  EXPECT_FALSE(config.m_receiveMails.Contains(receive));
}

TEST(EmailConfig, ModifyRunsTheMailDialogOnACopy) {
  CEmailConfig config = LiteralConfig();
  MessageConfigDialogData seen;
  bool confirm = false;
  BoundDialog dialog([&](MessageConfigDialogData& data) {
    // Taken before the edits, so seen holds what Modify passed in and not what the dialog made of
    // it.
    seen = data;
    data.record.m_strText = "edited";
    data.subject = "new subject";
    data.attachFile = 0;
    data.attachmentPath = "";
    data.attachmentType = kAttachLatestFile;
    data.ack = 0;
    // confirm is captured by reference, so setting it later turns the same dialog from cancel into
    // OK.
    return confirm;
  });
  const std::vector<CString> groups = {"Ops", "ops"};

  const CEmailSendMailRecord* before = &config.m_sendMails.ElementAt(0);
  EXPECT_EQ(config.m_sendMails.Modify(nullptr, nullptr, 1, 0, groups, nullptr), 0);
  // After a cancel the record is still the same object with its old text, although the dialog had
  // already changed its data.
  EXPECT_EQ(&config.m_sendMails.ElementAt(0), before);
  EXPECT_EQ(config.m_sendMails.ElementAt(0).m_strText, "Level now");
  EXPECT_EQ(seen.kind, 1);
  EXPECT_EQ(seen.receiveMode, 0);
  EXPECT_EQ(seen.subject, "Report!");
  EXPECT_EQ(seen.attachFile, 1);
  EXPECT_EQ(seen.attachmentPath, "C:\\LOG\\DAY.CSV");
  EXPECT_EQ(seen.attachmentType, 1);
  EXPECT_EQ(seen.groupNames, groups);

  confirm = true;
  EXPECT_EQ(config.m_sendMails.Modify(nullptr, nullptr, 1, 0, groups, nullptr), 1);
  // Fetched again after Modify, so the checks hold whether the record was edited in place or
  // replaced.
  const CEmailSendMailRecord& sent = config.m_sendMails.ElementAt(0);
  EXPECT_EQ(sent.m_strText, "edited");
  EXPECT_EQ(sent.m_strSubject, "new subject");
  EXPECT_EQ(sent.m_bAttach, 0);
  EXPECT_EQ(sent.m_nAttachType, kAttachLatestFile);
  // The dialog left the value fields alone, and they survive the write-back.
  EXPECT_EQ(sent.m_valueFields.GetSize(), 1);

  EXPECT_EQ(config.m_receiveMails.Modify(nullptr, nullptr, 1, 0, groups, nullptr), 1);
  EXPECT_EQ(seen.receiveMode, 1);
  EXPECT_EQ(seen.ack, 1);
  EXPECT_EQ(seen.subject, "Alarm");
  const CEmailReceiveMailRecord& received = config.m_receiveMails.ElementAt(0);
  EXPECT_EQ(received.m_strText, "edited");
  EXPECT_EQ(received.m_strSubject, "new subject");
  EXPECT_EQ(received.m_bAck, 0);

  // The list holds one mail, so index 5 is outside. confirm is still true, so the 0 does not come
  // from a cancel.
  EXPECT_EQ(config.m_receiveMails.Modify(nullptr, nullptr, 1, 5, groups, nullptr), 0);
}

TEST(EmailConfig, ContactArrayAddsReplacesAndEmpties) {
  CEmailContactArray contacts;
  // Add returns the index of the new contact. The initializer order is group, comment, address.
  EXPECT_EQ(contacts.Add({"A", "one", "$a@b.c$"}), 0);
  EXPECT_EQ(contacts.Add({"B", "", "#R3.0#"}), 1);
  contacts.SetAt(1, {"C", "two", "#R3.16#"});
  EXPECT_EQ(contacts.GetAt(1).m_strGroup, "C");
  EXPECT_EQ(contacts.GetAt(1).m_strAddress, "#R3.16#");
  EXPECT_THROW(contacts.GetAt(2), std::out_of_range);
  // Growing from two to three fills the new place with a default contact, recognisable by its
  // "#R0.0#" address.
  contacts.SetSize(3);
  EXPECT_EQ(contacts.GetAt(2).m_strAddress, "#R0.0#");
  contacts.SetSize(0);
  EXPECT_EQ(contacts.GetSize(), 0);
}

}  // namespace
