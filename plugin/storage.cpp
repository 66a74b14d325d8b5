/*
 * Sets up a project's storage and answers capability questions about a target. The constructor
 * creates the data-server and e-mail configurations and copies the application's capability
 * function, which QueryCapability and, through it, GetGsmSmsFeatureLevel use later.
 */
#include "plugin/storage.h"

#include "core/app.h"
#include "messages/cellular/modem_section.h"
#include "messages/editor/insert_value_field_dlg.h"

CTelvaneStorage::CTelvaneStorage()
    : m_DataServer(std::make_unique<CDataServerConfig>()),
      m_pfnGetDeviceCapabilities(TelvaneApp().m_pfnGetDeviceCapabilities),
      m_pEmailConfig(std::make_unique<CEmailConfig>()) {
  // Every edit of a project runs on a storage: from then on a value field's Edit has its dialog.
  BindValueFieldEditor();
}

intptr_t CTelvaneStorage::QueryCapability(ModelRef model, int capability, unsigned firmware) const {
  return QueryDeviceCapability(m_pfnGetDeviceCapabilities, model, capability, firmware);
}

void CTelvaneStorage::MigrateSms() {
  // Port 1 moves to 3 only with a nonzero mode, while port 2 moves to 4 in any mode. Ports 3 and 4
  // match neither test, so a second call changes nothing.
  if (m_SerialPort.m_nPort == 1 && m_SerialPort.m_nMode != 0) {
    m_SerialPort.m_nPort = 3;
  } else if (m_SerialPort.m_nPort == 2) {
    m_SerialPort.m_nPort = 4;
  }
}

void CTelvaneStorage::SetSMS(ModelRef, TagDatabaseRef, const char16_t*, const char16_t*) {}

void CTelvaneStorage::SetEMails(ModelRef, TagDatabaseRef, const char16_t*, const char16_t*) {}

intptr_t CTelvaneStorage::GetGsmSmsFeatureLevel(ModelRef model, uint16_t firmware) const {
  return QueryCapability(model, kCapabilityFeatureLevel, firmware);
}
