// Builds the example project of `make demo` through the plug-in's own classes and writes its
// save data: GPRS with registers from the tag database, SMS with a directory in two groups and
// messages that carry value fields.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/storage.h"
#include "core/storage_archive.h"
#include "platform/framework/module.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-example PROJECT\n");
    return 2;
  }
  auto s = std::make_unique<CTelvaneStorage>();
  ModemSettings& m = s->m_Modem;
  m.m_bGprsEnabled = 1;
  m.m_bSmsEnabled = 1;
  m.m_strSignalStrengthReg = "@SignalLevel@";
  m.m_strNetworkStatusReg = "@NetworkState@";
  m.m_strApnAddress = "$internet.example$";
  m.m_strApnUser = "$telvane$";
  m.m_strApnPassword = "$example-only$";

  s->m_SmsHead.m_strStatusRegister = "@SmsStatus@";
  s->m_SmsHead.m_strMessageBuffer = "@SmsBuffer@";
  s->m_SmsHead.m_nCommandInterval = 2;
  for (auto [phone, group, comment] :
       {std::tuple{"$+491711234567$", "Service", "Service desk"},
        std::tuple{"$+491717654321$", "Service", "Stand-by engineer"},
        std::tuple{"$+491710000001$", "Operators", "Control room"}}) {
    SmsContact contact;
    contact.m_strPhone = phone;
    contact.m_strGroup = group;
    contact.m_strComment = comment;
    s->m_SmsContacts.Add(contact);
  }

  ValueFieldRecord level;
  level.m_strReference = "@TankLevel@";
  level.m_nDigits = 4;
  level.m_nPosition = 11;
  ValueFieldRecord temperature;
  temperature.m_strReference = "@Temperatures[2]@";
  temperature.m_nDecimalPosition = 1;
  temperature.m_nPosition = 30;
  CSmsSendMessageRecord alarm;
  alarm.m_strText = "Tank level \x01\x01\x01\x01 %, temperature \x01\x01\x01\x01\x01 C";
  alarm.m_strVariable = "@AlarmTrigger@";
  alarm.m_strGroup = "Service";
  alarm.m_valueFields.Add(level);
  alarm.m_valueFields.Add(temperature);
  s->m_SmsSendMessages.Add(alarm);

  CSmsReceiveMessageRecord ack;
  ack.m_strText = "ACK";
  ack.m_strVariable = "@AckReceived@";
  ack.m_strGroup = "Operators";
  ack.m_bAck = 1;
  s->m_SmsReceiveMessages.Add(ack);

  uint8_t* data = nullptr;
  int length = BuildSaveData(*s, &data, nullptr, nullptr);
  FILE* out = std::fopen(argv[1], "wb");
  bool ok = out && std::fwrite(data, 1, static_cast<size_t>(length), out) ==
                       static_cast<size_t>(length);
  if (out && std::fclose(out) != 0) ok = false;
  std::free(data);
  if (!ok) {
    std::fprintf(stderr, "make-example: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
