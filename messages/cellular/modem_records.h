#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/framework/cstring.h"

// The controller's cellular modem: data services, network, status registers, access point,
// packet assembler and the RTK/GPS settings of modules that carry them.
struct ModemSettings {
  int32_t m_bGsmEnabled = 0;
  int32_t m_bGprsEnabled = 0;
  int32_t m_bSmsEnabled = 0;
  int32_t m_bSendForwardChar = 0;
  int32_t m_bPadServerMode = 1;
  int32_t m_bDisconnectOnIdle = 0;
  int32_t m_bDisconnectOnTrigger = 0;
  uint8_t m_nIdleTimeout = 10;
  uint16_t m_nPadBlockSize = 50;
  uint32_t m_nPadTimeout = 1;
  CString m_strForwardChar;
  uint16_t m_nSourcePort = 10001;
  int32_t m_bSourceIpFromRegister = 0;
  int32_t m_bManualNetwork = 0;
  int32_t m_bApnFromRegisters = 0;
  int32_t m_bProviderFromRegister = 0;
  int32_t m_bRtkServerByName = 0;
  CString m_strProvider = "#R0.0#";
  CString m_strNetworkStatusReg = "#R0.0#";
  CString m_strSignalStrengthReg = "#R0.0#";
  CString m_strDisconnectTriggerReg = "#R0.0#";
  CString m_strDisconnectTimeoutReg = "#R0.0#";
  CString m_strApnUser = "#R0.0#";
  CString m_strApnPassword = "#R0.0#";
  CString m_strApnAddress = "#R0.0#";
  CString m_strSourceIp = "#R0.0#";
  CString m_strDebugLogReg = "#R0.0#";
  CString m_strRtkServer = "#R0.0#";
  CString m_strGpsStatusReg = "#R0.0#";
  uint16_t m_nRtkPort = 2;
  uint16_t m_nGpsPort = 2;
  int32_t m_nReserved = 0;

  // True when none of the twelve references, provider to GPS status, names anything.
  bool HasNoReferences() const {
    for (const CString* reference :
         {&m_strProvider, &m_strNetworkStatusReg, &m_strSignalStrengthReg,
          &m_strDisconnectTriggerReg, &m_strDisconnectTimeoutReg, &m_strApnUser, &m_strApnPassword,
          &m_strApnAddress, &m_strSourceIp, &m_strDebugLogReg, &m_strRtkServer,
          &m_strGpsStatusReg}) {
      if (!(*reference == "#R0.0#")) return false;
    }
    return true;
  }
};

// The serial port between the controller and its modem or SMS device.
struct SerialPortRecord {
  uint8_t m_nPort = 1;
  int32_t m_nBaudRate = 9;
  int32_t m_nParity = 0;
  int32_t m_nDataBits = 3;
  int32_t m_nStopBits = 0;
  int32_t m_nHandshake = 0;
  int32_t m_nMode = 2;
};

// How the controller initialises the modem at start-up.
struct ModemInitRecord {
  CString m_strInitStatusReg;
  CString m_strScript;
  int32_t m_nInitType = 0;
};
