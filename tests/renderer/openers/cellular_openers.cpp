// The openers of the dialogs of messages/cellular: the GSM, GPRS and Mobile Data Configuration
// dialogs, the SMS COM Port Configuration and the Modem Initialization Settings.

#include <map>

#include "messages/cellular/gprs_config_dlg.h"
#include "messages/cellular/gsm_config_dlg.h"
#include "messages/cellular/mobile_data_dlg.h"
#include "messages/cellular/modem_init_dlg.h"
#include "messages/cellular/sms_com_port_dlg.h"
#include "platform/hwlayout/hwlayout.h"
#include "plugin/storage.h"
#include "tests/dialogs/gsm_tags.h"
#include "tests/renderer/openers/openers.h"
#include "tests/support/tag_database.h"

namespace rendered {
namespace {

// Maps a dialog's resource id to a function that opens it with sample data. Each opener builds its
// settings, tags and hardware layout as locals and passes them to the dialog's Run function, so
// they must live until that call returns. A new dialog of this group needs one more entry under
// its own id.
std::map<unsigned, Opener> Openers() {
  return {
      {6007u,
       [] {
         CTelvaneStorage storage;
         ModemSettings& m = storage.m_Modem;
         m.m_bGsmEnabled = 1;
         m.m_bProviderFromRegister = 1;
         m.m_strProvider = "@Provider@";
         m.m_strSignalStrengthReg = "@SignalLevel@";
         m.m_strNetworkStatusReg = "@NetworkState@";
         m.m_bDisconnectOnTrigger = 1;
         m.m_strDisconnectTriggerReg = "@DropTrigger@";
         m.m_strDisconnectTimeoutReg = "@ResumeAfter@";
         TestTagDatabase tags{kGsmDialogTags};
         void* io = HwLayoutCreateIoConfiguration(0, 0);
         RunGsmEdit(storage.m_Modem, ModelRef{reinterpret_cast<void*>(0x253)}, tags.ref(),
                    IoConfigurationRef{io});
         // IoConfigurationRef is made from the bare pointer, and the opener that created the
         // configuration destroys it. This has to come after the Run call, since the dialog is
         // given the pointer.
         HwLayoutDestroyIoConfiguration(io);
       }},
      {528u,
       [] {
         // The example project's GPRS settings on the module with the RTK and GPS groups.
         CTelvaneStorage storage;
         // A reference into storage, not a copy, so the values set through it are those of the
         // storage itself.
         ModemSettings& m = storage.m_Modem;
         m.m_bGprsEnabled = 1;
         m.m_strApnAddress = "$internet.example$";
         m.m_strApnUser = "$telvane$";
         m.m_strApnPassword = "$example-only$";
         m.m_strSourceIp = "#R12.167772161#";
         m.m_bPadServerMode = 0;
         m.m_bRtkServerByName = 1;
         m.m_strRtkServer = "$rtk.example$";
         m.m_nRtkPort = 2101;
         m.m_strGpsStatusReg = "@SignalLevel@";
         m.m_nGpsPort = 4000;
         TestTagDatabase tags{kGsmDialogTags};
         // The other openers pass 0 as the first argument; this one names a module, because the
         // dialog's RTK and GPS groups depend on it.
         void* io = HwLayoutCreateIoConfiguration(61215, 1);
         RunGprsEdit(m, ModelRef{reinterpret_cast<void*>(0x253)}, tags.ref(),
                     IoConfigurationRef{io});
         HwLayoutDestroyIoConfiguration(io);
       }},
      {6121u,
       [] {
         CTelvaneStorage storage;
         ModemSettings& m = storage.m_Modem;
         m.m_bGsmEnabled = 1;
         m.m_bManualNetwork = 1;
         m.m_strProvider = "$Acme Mobile$";
         m.m_strSignalStrengthReg = "@SignalLevel@";
         m.m_strNetworkStatusReg = "@NetworkState@";
         TestTagDatabase tags{kGsmDialogTags};
         void* io = HwLayoutCreateIoConfiguration(0, 1);
         // The dialog edits more than the modem settings, so it also gets the serial port, the
         // modem initialisation, the SMS status register and the modified flag. They come from the
         // same storage as m, so all parts belong to one project.
         const MobileDataStorage sections{storage.m_SerialPort, storage.m_ModemInit,
                                          storage.m_SmsHead.m_strStatusRegister,
                                          storage.m_bModified, nullptr};
         RunMobileDataEdit(m, sections, ModelRef{reinterpret_cast<void*>(0x253)}, tags.ref(),
                           IoConfigurationRef{io});
         HwLayoutDestroyIoConfiguration(io);
       }},
      {511u,
       [] {
         ModemInitRecord record;
         record.m_nInitType = 3;
         record.m_strInitStatusReg = "@SmsStatus@";
         // Three commands separated by CR LF, with none after the last, so the script shows as
         // three lines.
         record.m_strScript = "AT+CPIN?\r\nAT+CREG=1\r\nAT+CMGF=1";
         InitTypeChange change;
         // The record names its status register as @SmsStatus@, and this database of a single tag
         // is what lets that name be found.
         TestTagDatabase tags{"tag (Global) SmsStatus INT %R200 10\n"};
         RunModemInitEdit(record, change, ModelRef{reinterpret_cast<void*>(0x253)}, tags.ref());
       }},
      {517u,
       [] {
         SerialPortRecord record;
         record.m_nBaudRate = 8;
         record.m_nMode = 1;
         const ComPortChoices choices{{"MJ1", "MJ2"}, 5};
         // This dialog is opened without tags or a hardware layout. The OpenerInitType is a
         // temporary, which lives until the end of this statement and so through the whole call.
         RunSmsComPortEdit(record, choices, OpenerInitType{}, nullptr);
       }},
  };
}

// Built during static initialisation, before main creates the QApplication. That works because
// Openers() only fills a map with functions; a widget or dialog created directly in it, outside
// the lambdas, would come too early.
const OpenerTable kRegistered(Openers());

}  // namespace
}  // namespace rendered
