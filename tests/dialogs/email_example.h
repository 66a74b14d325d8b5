#pragma once

#include <cstdint>

#include "messages/email/email_config.h"

// Tags and an e-mail configuration shaped like the example project's, for the e-mail dialogs'
// windows and screenshots.
inline constexpr const char* kEmailExampleTags = R"(editor 0
tag (Global) EmailStatus INT %R210 2
tag (Global) ReportTrigger BOOL %M30
tag (Global) FlowRate INT %R310
tag (Global) SmtpPort INT %R320
)";

inline CEmailConfig EmailExample() {
  CEmailConfig email;
  email.m_settings.m_bDisabled = 0;
  email.m_settings.m_strStatusRegister = "@EmailStatus@";
  EmailServerRegisters& server = email.m_server;
  server.m_strSenderAddress = "$plant@example.com$";
  server.m_strSmtpServerIp = "#R12.-1073741302#";  // 192.0.2.10
  server.m_bAuthentication = 1;
  server.m_strUserName = "$plant$";
  server.m_strPassword = "$example-only$";
  email.m_contacts.Add({"SERVICE", "Service desk", "$service@example.com$"});
  email.m_contacts.Add({"OPERATORS", "Control room", "$control-room@example.com$"});
  CEmailSendMailRecord report;
  report.m_strText = "Daily flow report";
  report.m_strVariable = "@ReportTrigger@";
  report.m_strGroup = "SERVICE";
  report.m_strSubject = "Daily report";
  email.m_sendMails.Add(report);
  return email;
}

// A target with e-mail over Ethernet (1013) and GPRS (1046).
inline intptr_t EmailModes(void* /*model*/, int capability, int /*reserved*/, unsigned /*fw*/) {
  return capability == 1013 || capability == 1046 ? 1 : 0;
}
