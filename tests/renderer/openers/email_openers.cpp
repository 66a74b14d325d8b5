// The openers of the dialogs of messages/email: the E-Mail Configuration, its server, its target
// directory with Email Directory, and its send mails.

#include <map>

#include "messages/common/directory_helpers.h"
#include "messages/email/email_config_dlg.h"
#include "messages/email/email_directory_dlg.h"
#include "messages/email/email_send_mails_dlg.h"
#include "messages/email/email_server_config_dlg.h"
#include "messages/email/email_target_directory_dlg.h"
#include "platform/hwlayout/hwlayout.h"
#include "tests/dialogs/email_example.h"
#include "tests/renderer/openers/openers.h"

namespace rendered {
namespace {

std::map<unsigned, Opener> Openers() {
  return {
      {6004u,
       [] {
         // Declared before the dialog, so the project and its tags are destroyed after it.
         Example e;
         CEmailTargetDirectoryDlg dialog(e.model, e.tags.ref(), nullptr);
         // The contacts have to be handed over before DoModal, which returns only when the dialog
         // has closed.
         dialog.SetContacts(e.storage.m_pEmailConfig->m_contacts);
         dialog.DoModal();
       }},
      {6005u,
       [] {
         Example e;
         const CEmailContactArray& contacts = e.storage.m_pEmailConfig->m_contacts;
         CEmailDirectoryDlg dialog(e.model, e.tags.ref(), nullptr);
         // Needs at least one contact in the example project, as the first one is opened for
         // modification.
         dialog.m_Contact = contacts.GetAt(0);
         dialog.m_GroupNames = DirectoryGroupNames(contacts);
         dialog.m_bModify = 1;
         dialog.DoModal();
       }},
      {6009u,
       [] {
         Example e;
         const CEmailConfig& email = *e.storage.m_pEmailConfig;
         // The count passed is that of the receive mails, while the list shown is that of the send
         // mails, set below.
         CEmailSendMailsDlg dialog(email.m_receiveMails.GetCount(), e.model, e.tags.ref(),
                                   IoConfigurationRef{nullptr}, 1, nullptr,
                                   DirectoryGroupNames(email.m_contacts));
         dialog.m_Mails = email.m_sendMails;
         dialog.DoModal();
       }},
      {6003u,
       [] {
         Example e;
         // The configuration is a raw pointer that no object here owns, so it is created before
         // the dialog runs and destroyed by hand after it has returned.
         void* io = HwLayoutCreateIoConfiguration(0, 0);
         RunEmailEdit(*e.storage.m_pEmailConfig, e.model, e.tags.ref(), IoConfigurationRef{io},
                      &EmailModes);
         HwLayoutDestroyIoConfiguration(io);
       }},
      {6006u,
       [] {
         // The example project's server under GPRS with a module that finds it by name.
         Example e;
         // A copy, so the changes below reach the dialog without altering the server in the loaded
         // project.
         EmailServerRegisters server = e.storage.m_pEmailConfig->m_server;
         server.m_nMode = 1;
         server.m_bUseDns = 1;
         server.m_strSmtpServerName = "$smtp.example.com$";
         void* io = HwLayoutCreateIoConfiguration(0xEF0F, 0);
         CEmailServerConfigDlg dialog(e.model, e.tags.ref(), IoConfigurationRef{io}, &EmailModes);
         dialog.SetServerSettings(server);
         dialog.DoModal();
         HwLayoutDestroyIoConfiguration(io);
       }},
  };
}

const OpenerTable kRegistered(Openers());

}  // namespace
}  // namespace rendered
