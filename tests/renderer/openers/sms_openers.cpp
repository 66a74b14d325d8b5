// The openers of the dialogs of messages/sms: the SMS Configuration, its target directory with New
// Contact Information, and its send and receive messages.

#include <map>

#include "messages/common/directory_helpers.h"
#include "messages/sms/new_contact_dlg.h"
#include "messages/sms/sms_config_dlg.h"
#include "messages/sms/sms_receive_messages_dlg.h"
#include "messages/sms/sms_send_messages_dlg.h"
#include "messages/sms/sms_target_directory_dlg.h"
#include "platform/hwlayout/hwlayout.h"
#include "tests/renderer/openers/openers.h"

namespace rendered {
namespace {

std::map<unsigned, Opener> Openers() {
  // The ids in this list must differ: a map built from a list silently keeps one of two equal
  // keys, so the check in OpenerTable notices only repeats between separate tables.
  return {
      {470u,
       [] {
         Example e;
         // The two message dialogs cross over: this one shows the send messages and is given the
         // number of receive messages, and the next one does the reverse.
         CSmsSendMessagesDlg dialog(e.storage.m_SmsReceiveMessages.GetCount(), e.model,
                                    e.tags.ref(), IoConfigurationRef{nullptr}, nullptr,
                                    DirectoryGroupNames(e.storage.m_SmsContacts));
         dialog.m_Messages = e.storage.m_SmsSendMessages;
         dialog.DoModal();
       }},
      {473u,
       [] {
         Example e;
         CSmsReceiveMessagesDlg dialog(e.storage.m_SmsSendMessages.GetCount(), e.model,
                                       e.tags.ref(), IoConfigurationRef{nullptr}, nullptr,
                                       DirectoryGroupNames(e.storage.m_SmsContacts));
         dialog.m_Messages = e.storage.m_SmsReceiveMessages;
         dialog.DoModal();
       }},
      {480u,
       [] {
         Example e;
         // Changes only this run's project, since Example loads a new one each time; other openers
         // don't see the center number. It is set before the storage is handed to the dialog.
         e.storage.m_SmsHead.m_bUseCenterNumber = 1;
         e.storage.m_SmsHead.m_strCenterNumber = "+491700000000";
         void* io = HwLayoutCreateIoConfiguration(0, 0);
         RunSmsEdit(
             {e.storage.GsmSms(), e.storage.m_bModified, e.storage.m_pfnGetDeviceCapabilities},
             e.model, e.tags.ref(), IoConfigurationRef{io});
         // Released only after RunSmsEdit has returned, because the reference passed to it wraps
         // this pointer.
         HwLayoutDestroyIoConfiguration(io);
       }},
      {485u,
       [] {
         Example e;
         CSmsTargetDirectoryDlg dialog(e.model, e.tags.ref(), nullptr);
         dialog.SetContacts(e.storage.m_SmsContacts);
         dialog.DoModal();
       }},
      {518u,
       [] {
         Example e;
         CNewContactDlg dialog(e.model, e.tags.ref(), nullptr);
         // Reads the first contact, so the example project must hold at least one.
         dialog.m_Contact = e.storage.m_SmsContacts.GetAt(0);
         dialog.m_GroupNames = DirectoryGroupNames(e.storage.m_SmsContacts);
         dialog.m_bModify = 1;
         dialog.DoModal();
       }},
  };
}

// Its constructor registers the openers during static initialization. The unnamed namespace lets
// each folder's file use the same names, Openers and kRegistered, without a clash at link time.
const OpenerTable kRegistered(Openers());

}  // namespace
}  // namespace rendered
