// The SMS Configuration dialog run headless on scripts, with the message dialog answered by the
// test: the disabled layout, the head's checks (1743, 1744), the directory check opening the
// directory, 1757, the group check opening the list, the layout with a cellular modem module,
// help, and what OK writes back (only what was confirmed, the modified flag with it); a whole
// session edited, saved, loaded and compiled shows what was typed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "messages/sms/sms_config_dlg.h"
#include "platform/framework/profile.h"
#include "platform/hwlayout/hwlayout.h"
#include "platform/ui/dialog_script.h"
#include "plugin/storage.h"
#include "plugin/storage_archive.h"
#include "tests/gsmsms/gsmsms_fixture.h"
#include "tests/support/saved_bytes.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

namespace {

constexpr const char* kSmsTags = R"(editor 0
tag (Global) SmsStatus INT %R200 4
tag (Global) SmsBuffer BYTE %B0 160
tag (Global) Alarm BOOL %M20
tag (Global) AckIn BOOL %M21
tag (Global) Level INT %R300
)";

class SmsConfigDialog : public testing::Test {
 protected:
  void SetUp() override {
    SetAppProfilePath(profiles.File("Telvane.ini"));
    // The answers are shared between tests, so the whole map is replaced here and nothing from an
    // earlier test remains.
    gsmsms_test::Capabilities() = {{1046, 1}, {1003, 2}, {4400, 4}};
    storage = gsmsms_test::NewStorage();
    io = HwLayoutCreateIoConfiguration(0, 0);
  }
  void TearDown() override {
    // The fixture owns this raw handle. A test that puts another one into io must destroy the old
    // one itself, as TearDown frees just the last.
    HwLayoutDestroyIoConfiguration(io);
    SetAppProfilePath("");
    // The handler installed by the last test captures that test's locals by reference, so it must
    // be gone before another test can open a message dialog.
    SetMessageConfigDialog({});
  }
  // A storage the dialog can confirm: SMS on, both registers, a contact and a send message.
  void Configured() {
    storage->m_Modem.m_bSmsEnabled = 1;
    storage->m_SmsHead.m_strStatusRegister = "@SmsStatus@";
    storage->m_SmsHead.m_strMessageBuffer = "@SmsBuffer@";
    // The contact and the message below share the group "OPS". OK refuses a message whose group is
    // not in the directory, so changing one name without the other breaks the tests that confirm
    // this storage.
    SmsContact contact;
    contact.m_strPhone = "$110$";
    contact.m_strGroup = "OPS";
    storage->m_SmsContacts.Add(contact);
    CSmsSendMessageRecord message;
    message.m_strText = "Alarm";
    message.m_strVariable = "@Alarm@";
    message.m_strGroup = "OPS";
    storage->m_SmsSendMessages.Add(message);
  }
  // The edit with the dialog's steps; the script must pass.
  int Edit(const std::string& steps, const std::string& after = "") {
    // A dialog that never ran leaves -1, which is neither the 1 of OK nor the 0 of Cancel.
    int result = -1;
    run = RunDialogScript("dialog 480 \"SMS Configuration\"\n" + steps + "\nend\n" + after, [&] {
      // The edit works on the storage's own SMS data and modified flag, which is why the tests can
      // read both from the storage afterwards.
      result =
          RunSmsEdit({storage->GsmSms(), storage->m_bModified, storage->m_pfnGetDeviceCapabilities},
                     ModelRef{reinterpret_cast<void*>(0x253)}, tags.ref(), IoConfigurationRef{io});
    });
    EXPECT_TRUE(run.passed) << run.Report();
    return result;
  }

  TempDir profiles;
  TestTagDatabase tags{kSmsTags};
  std::unique_ptr<CTelvaneStorage> storage;
  void* io = nullptr;
  ScriptRun run;
};

// With the switch off, the directory button 1722 still works, but what is confirmed behind it is
// dropped even when the SMS dialog closes with OK.
TEST_F(SmsConfigDialog, SmsOffDisablesAllButTheDirectoryAndOkDropsTheSubDialogsEdits) {
  Configured();
  storage->m_Modem.m_bSmsEnabled = 0;
  // Comparing the whole saved image also catches a change in a field that the test does not name.
  const std::vector<uint8_t> before = SavedBytes(*storage);
  EXPECT_EQ(Edit(R"(expect checked 6057 0
    expect enabled 6078 0
    expect enabled 1456 0
    expect enabled 1787 0
    expect enabled 1760 0
    expect enabled 1788 0
    expect enabled 1791 0
    expect enabled 1831 0
    expect enabled 1810 0
    expect enabled 1811 0
    expect enabled 1723 0
    expect enabled 1724 0
    expect enabled 1722 1
    expect text 1861 "x 4"
    click 1722
    dialog 485
      select 1729 0
      click 1732
      click 1
    end
    click 1)"),
            1);
  EXPECT_EQ(SavedBytes(*storage), before) << "nothing but the switch, which was off, is written";
  EXPECT_EQ(storage->m_bModified, 0);
}

// One run goes through the refusals in turn, mending each field before the next OK. The centre
// number and the PIN are demanded while their boxes 1787 and 1788 are ticked. "0171 123" with its
// blank is refused, whereas digits with + ( ) , * - pass. The PIN field drops letters as they are
// entered, so "12ab34" becomes "1234".
TEST_F(SmsConfigDialog, TheHeadsChecksRefuseAndFocusTheirField) {
  Configured();
  EXPECT_EQ(Edit(R"(expect text 6078 "SmsStatus"
    expect text 1456 "SmsBuffer"
    check 1787
    expect enabled 1760 1
    text 1760 "0171 123"
    click 1
    message 1743 "Please enter a valid Center Number" ok
    expect focus 1760
    text 1760 ""
    click 1
    message 1743 ok
    text 1760 "+49(171)12,3*-4"
    check 1788
    click 1
    message 1744 "Please enter a SIM Pin Code" ok
    expect focus 1791
    text 1791 "12ab34"
    expect text 1791 "1234"
    text 1831 "101"
    click 1
    message 61714 ok
    text 1831 "100"
    text 6078 ""
    click 1
    message "Please enter a 16-bit register or a tag name." ok
    text 6078 "SmsStatus"
    click 1)"),
            1);
  const SmsHeadRecord& head = storage->m_SmsHead;
  EXPECT_EQ(head.m_strCenterNumber, "+49(171)12,3*-4");
  EXPECT_EQ(head.m_bUseCenterNumber, 1);
  EXPECT_EQ(head.m_strSimPin, "1234");
  EXPECT_EQ(head.m_bUseSimPin, 1);
  // The highest interval accepted is 100; 101 brought up the range message.
  EXPECT_EQ(head.m_nCommandInterval, 100);
  EXPECT_EQ(storage->m_bModified, 1) << "the head changed";
  // The PIN was typed before the last two refusals, so their boxes are among those searched.
  for (const MessageBoxRequest& box : run.messageBoxes)
    EXPECT_EQ(box.text.str().find("1234"), std::string::npos) << "the SIM PIN is never shown";
}

TEST_F(SmsConfigDialog, TheChecksOpenTheDialogThatHoldsTheFault) {
  storage->m_SmsHead.m_strStatusRegister = "@SmsStatus@";
  storage->m_SmsHead.m_strMessageBuffer = "@SmsBuffer@";
  // The script adds a contact for "OPS" but none for "SERVICE", so this message still fails the
  // group check after the directory has been filled.
  CSmsReceiveMessageRecord stray;
  stray.m_strText = "Ack";
  stray.m_strVariable = "@AckIn@";
  stray.m_strGroup = "SERVICE";
  storage->m_SmsReceiveMessages.Add(stray);
  // OK looks for contacts first, then for groups that match, then for at least one message. The
  // first two faults open the dialog in which they can be mended. Removing the stray message
  // settles the group fault but leaves no message at all, which leads to 1757.
  EXPECT_EQ(Edit(R"(check 6057
    click 1
    message "Telvane: No User Contact details have been defined for the project." ok
    dialog 485 "SMS Target Directory"
      click 1730
      dialog 518
        text 1825 "ops"
        text 1826 "110"
        click 1
      end
      click 1
    end
    click 1
    message "Telvane: Invalid Group associated with the Message." ok
    dialog 473 "SMS Receive Messages"
      select 1745 0
      click 1742
      click 1
    end
    click 1
    message 1757 "Send and Receive SMS Messages are not configured." ok
    click 2)"),
            0);
  // By now the dialog held one contact and no message. The storage still has the opposite, no
  // contact and one message.
  EXPECT_EQ(storage->m_SmsContacts.GetSize(), 0) << "Cancel keeps what was stored";
  EXPECT_EQ(storage->m_SmsReceiveMessages.GetCount(), 1);
  EXPECT_EQ(storage->m_bModified, 0);
}

TEST_F(SmsConfigDialog, OkWritesBackWhatWasConfirmedAndOnlyThenSetsTheModifiedFlag) {
  Configured();
  // OK without opening a sub-dialog or changing a field leaves the flag alone.
  EXPECT_EQ(Edit("click 1"), 1);
  EXPECT_EQ(storage->m_bModified, 0) << "nothing was written back";

  // A directory confirmed without a change is still written back.
  EXPECT_EQ(Edit(R"(click 1722
    dialog 485
      click 1
    end
    click 1723
    dialog 470
      click 2
    end
    click 1)"),
            1);
  // The flag comes from the directory, confirmed with click 1. The send list was left with click 2
  // and adds nothing.
  EXPECT_EQ(storage->m_bModified, 1);

  // The flag is still set from the edit above. It is cleared so that the cancelled edit can be
  // seen not to set it.
  storage->m_bModified = 0;
  const std::vector<uint8_t> before = SavedBytes(*storage);
  EXPECT_EQ(Edit(R"(check 1787
    text 1760 "112"
    click 1722
    dialog 485
      select 1729 0
      click 1732
      click 1
    end
    click 2)"),
            0);
  EXPECT_EQ(SavedBytes(*storage), before) << "Cancel leaves the storage as it was";
  EXPECT_EQ(storage->m_bModified, 0);
}

TEST_F(SmsConfigDialog, ACellularModemModuleTakesThePortButtonsAwayAndHelpHasItsContext) {
  // The handle from SetUp is destroyed before io is overwritten, or it would leak. TearDown then
  // frees the new one.
  HwLayoutDestroyIoConfiguration(io);
  io = HwLayoutCreateIoConfiguration(0, 1);
  Configured();
  // The module hides 1840 and the buttons 1810 and 1811 and shows 1841 instead, while the
  // directory button stays.
  EXPECT_EQ(Edit(R"(expect text 1861 "x 6"
    expect visible 1840 0
    expect visible 1810 0
    expect visible 1811 0
    expect visible 1841 1
    expect visible 1722 1
    key F1
    help 12291
    click 2)"),
            0);
}

// Everything the SMS edit holds typed in one session, then saved, loaded, compiled and read back
// from the download data.
TEST_F(SmsConfigDialog, AWholeSessionReachesTheDownloadData) {
  // The field starts at position 6, counted from 0: "Level " fills positions 0 to 5, and the five
  // \x01 characters in the message text begin right after it.
  ValueFieldRecord level;
  level.m_strReference = "@Level@";
  level.m_nPosition = 6;
  std::vector<MessageConfigDialogData> opened;
  // Stands in for the user in both message dialogs. The data is copied into opened before it is
  // changed, so the copy shows what the dialog was handed. Returning true confirms the message.
  SetMessageConfigDialog([&](MessageConfigDialogData& data) {
    opened.push_back(data);
    data.record.m_strGroup = data.receiveMode ? "OPS" : "SERVICE";
    data.record.m_strVariable = data.receiveMode ? "@AckIn@" : "@Alarm@";
    data.record.m_strText = data.receiveMode ? "ACK" : "Level \x01\x01\x01\x01\x01";
    if (!data.receiveMode) data.record.m_valueFields.Add(level);
    data.ack = data.receiveMode;
    return true;
  });
  // The directory is edited before the lists because the message dialogs offer its groups,
  // although nothing has been written to the storage yet.
  EXPECT_EQ(Edit(R"(check 6057
    text 6078 "SmsStatus"
    text 1456 "SmsBuffer"
    check 1787
    text 1760 "+4917100"
    text 1831 "5"
    click 1722
    dialog 485
      click 1730
      dialog 518
        text 1825 "service"
        text 1826 "+491711234567"
        text 1828 "Desk"
        click 1
      end
      click 1730
      dialog 518
        text 1825 "ops"
        text 1826 "+491710000001"
        click 1
      end
      click 1
    end
    click 1723
    dialog 470
      click 1749
      click 1
    end
    click 1724
    dialog 473
      click 1740
      click 1
    end
    click 1)"),
            1);
  EXPECT_EQ(storage->m_bModified, 1);
  // One message dialog opened for sending and then one for receiving. The size must be right
  // before opened[0] is read, hence ASSERT.
  ASSERT_EQ(opened.size(), 2u);
  // The groups typed as "service" and "ops" arrive in upper case, in the order in which the
  // contacts were added.
  EXPECT_EQ(opened[0].groupNames, (std::vector<CString>{"SERVICE", "OPS"}));

  // Compiling starts from the loaded copy and not from the edited storage, so a value lost in
  // saving or loading would be missing from the checks below as well.
  auto loaded = gsmsms_test::NewStorage();
  const std::vector<uint8_t> saved = SavedBytes(*storage);
  LoadSaveData(*loaded, saved.data(), saved.size(), nullptr, tags.ref());
  const gsmsms_test::Compiled compiled =
      gsmsms_test::CompileBlock(*loaded, 0x0E10, 0, nullptr, tags.handle);
  ASSERT_GT(compiled.result, 0) << ::testing::PrintToString(compiled.lines);
  std::vector<uint8_t> data = compiled.bytes;
  data.insert(data.end(), 8, 0);
  auto back = gsmsms_test::NewStorage();
  gsmsms_test::DecompileBlock(*back, data, 0x0E10, nullptr, tags.handle);
  EXPECT_EQ(back->m_SmsHead.m_strCenterNumber, "+4917100");
  EXPECT_EQ(back->m_SmsHead.m_nCommandInterval, 5);
  ASSERT_EQ(back->m_SmsContacts.GetSize(), 2);
  // The number was typed without marks and is kept as a text constant between dollar signs.
  EXPECT_EQ(back->m_SmsContacts.GetAt(0).m_strPhone, "$+491711234567$");
  EXPECT_EQ(back->m_SmsContacts.GetAt(0).m_strGroup, "SERVICE");
  EXPECT_EQ(back->m_SmsContacts.GetAt(1).m_strGroup, "OPS");
  ASSERT_EQ(back->m_SmsSendMessages.GetCount(), 1);
  EXPECT_EQ(back->m_SmsSendMessages.GetAt(0).m_strGroup, "SERVICE");
  ASSERT_EQ(back->m_SmsSendMessages.GetAt(0).m_valueFields.GetSize(), 1);
  // The value field keeps its place in the text through both round trips.
  EXPECT_EQ(back->m_SmsSendMessages.GetAt(0).m_valueFields.GetAt(0).m_nPosition, 6);
  ASSERT_EQ(back->m_SmsReceiveMessages.GetCount(), 1);
  EXPECT_EQ(back->m_SmsReceiveMessages.GetAt(0).m_strText, "ACK");
  // The handler set the acknowledge mark for the receive message alone.
  EXPECT_EQ(back->m_SmsReceiveMessages.GetAt(0).m_bAck, 1);
}

}  // namespace
