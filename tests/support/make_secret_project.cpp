// Builds a project through the plug-in's own classes in which every secret the download data
// carries is set: SIM PIN, access point user and password, SMTP user and password, a broker's
// password, client key and key password. Each is a text of its own found nowhere else, and other
// texts stand beside each in the pools, so that a damaged offset has something to point at.
// Registers are given as tokens ("^n^"), which compile without a tag database.

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "dataserver/config/dataserver_config.h"
#include "examples/project_file.h"
#include "messages/email/email_config.h"
#include "plugin/storage.h"
#include "tests/support/secret_project.h"

namespace {

int Make(const char* path) {
  using namespace secret_project;
  auto s = std::make_unique<CTelvaneStorage>();
  ModemSettings& m = s->m_Modem;
  m.m_bGprsEnabled = 1;
  m.m_bSmsEnabled = 1;
  m.m_strApnAddress = "$internet.example$";
  m.m_strApnUser = CString("$") + kApnUser + "$";
  m.m_strApnPassword = CString("$") + kApnPassword + "$";
  m.m_strForwardChar = "~";

  SmsHeadRecord& head = s->m_SmsHead;
  head.m_strStatusRegister = "^268435477^";
  head.m_strMessageBuffer = "^268435478^";
  head.m_strCenterNumber = "+491700000000";
  head.m_bUseCenterNumber = 1;
  head.m_strSimPin = kSimPin;
  head.m_bUseSimPin = 1;
  s->m_ModemInit.m_nInitType = 3;
  s->m_ModemInit.m_strScript = "AT+CREG=1";
  SmsContact contact;
  contact.m_strPhone = "$+491711234567$";
  contact.m_strGroup = "Service";
  s->m_SmsContacts.Add(contact);
  CSmsReceiveMessageRecord receive;
  receive.m_strText = "ACK";
  receive.m_strVariable = "^268435479^";
  receive.m_strGroup = "Service";
  s->m_SmsReceiveMessages.Add(receive);
  CSmsSendMessageRecord send;
  send.m_strText = "Tank level high";
  send.m_strVariable = "^268435480^";
  send.m_strGroup = "Service";
  s->m_SmsSendMessages.Add(send);

  CEmailConfig& email = *s->m_pEmailConfig;
  email.m_settings.m_bDisabled = 0;
  email.m_settings.m_strStatusRegister = "^268435481^";
  email.m_server.m_bUseDns = 1;
  email.m_server.m_bAuthentication = 1;
  email.m_server.m_strSenderAddress = "$plant@example.com$";
  email.m_server.m_strSmtpServerName = "$smtp.example.com$";
  email.m_server.m_strUserName = CString("$") + kSmtpUser + "$";
  email.m_server.m_strPassword = CString("$") + kSmtpPassword + "$";
  email.m_contacts.Add({"Service", "Service desk", "$service@example.com$"});
  CEmailSendMailRecord report;
  report.m_strText = "Daily report attached";
  report.m_strVariable = "^268435482^";
  report.m_strGroup = "Service";
  report.m_strSubject = "Report";
  email.m_sendMails.Add(report);

  CDataServerConfig& ds = *s->m_DataServer;
  ds.m_strUuid = "uuid-1";
  ds.m_strNodeId = "Node";
  ds.m_strGroupId = "Plant";
  ds.m_strNamespace = "spBv1.0";
  ds.m_strPrimaryHost = "Scada";
  ds.m_strClientId = "$telvane-secrets$";
  ds.m_strMqttStatusRegister = "^268435483^";
  BrokerRecord& broker = ds.m_brokers[static_cast<size_t>(ds.m_nBrokerCount++)];
  broker.m_strConnectionName = "Cloud";
  broker.m_byBrokerType = 1;
  broker.m_byAddressMode = 2;
  broker.m_strAddress = "$mqtt.example.net$";
  broker.m_strUserName = "telvane";
  broker.m_strPassword = kBrokerPassword;
  broker.m_bWillEnable = 1;
  broker.m_strWillTopic = "plant/will";
  broker.m_strWillMessage = "offline";
  broker.m_bTlsEnable = 1;
  broker.m_byCertificateMode = 2;
  broker.m_strCaCertificateData = "ca-certificate-text";
  broker.m_strClientCertificateData = "client-certificate-text";
  broker.m_strClientKeyData = kClientKey;
  broker.m_strClientKeyPassword = kKeyPassword;
  broker.m_strCaCertificateFile = "ca.crt";
  broker.m_strClientCertificateFile = "client.crt";
  broker.m_strClientKeyFile = "client.key";

  std::string error;
  if (!WriteProjectFile(*s, path, error)) {
    std::fprintf(stderr, "make-secret-project: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool unused = false;
  int status = 0;
  const char* path =
      ProjectArgument(argc, argv, "usage: make-secret-project PROJECT", nullptr, unused, status);
  if (!path) return status;
  try {
    return Make(path);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make-secret-project: %s\n", e.what());
    return 1;
  }
}
