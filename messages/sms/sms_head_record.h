#pragma once

#include <cstdint>

#include "platform/framework/cstring.h"

// The SMS settings that are not contacts or messages.
struct SmsHeadRecord {
  CString m_strCenterNumber;
  CString m_strStatusRegister = "#R0.0#";
  CString m_strMessageBuffer = "#R0.0#";
  CString m_strSimPin;
  int32_t m_bUseCenterNumber = 0;
  int32_t m_bUseSimPin = 0;
  int32_t m_nCommandInterval = 1;
};
