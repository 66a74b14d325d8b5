#pragma once

// The SMS send and receive message lists: their records, location texts, duplicate tests, the
// edit through the message dialog and their sections of the GSM/SMS download block.

#include <cstdint>
#include <vector>

#include "core/host_refs.h"
#include "core/message_records.h"

// The dialogs offer no more than this many send and receive messages together.
inline constexpr int kMaxSmsMessagesTogether = 128;

class CSmsSendMessageList : public CTypedRecordList<CSmsSendMessageRecord> {
 public:
  uint16_t GetUsageSection() const override { return 3; }
  unsigned GetVariableLocationId() const override;
  unsigned GetEmbeddedLocationId() const override;

  // True when a listed message has the same trigger (exactly), the same text and group (letter
  // case ignored) and value fields that are not different.
  bool Contains(const CSmsSendMessageRecord& record) const;
  // Edits message n in the Message/EMail Configuration dialog; 1 when the user confirmed.
  int Modify(ModelRef model, TagDatabaseRef tagDatabase, int n,
             const std::vector<CString>& groupNames, IoConfigurationRef ioConfiguration);
  // Appends one entry per message to the section (16 bytes aligned, 14 packed), its texts to
  // the pool, its value fields' entries to the value-field table and the pool offset and length
  // of its field text to the field-text table; group indices are positions in the group table.
  void Compile(ModelRef model, TagDatabaseRef tagDatabase, const void* owner,
               CCompileMessageList* messages, bool aligned, std::vector<uint8_t>& section,
               CStringPool& pool, std::vector<uint32_t>& fieldTexts,
               std::vector<uint8_t>& valueFields, const std::vector<CString>& groups,
               GetDeviceCapabilitiesFn capabilities, uint16_t firmware) const;
};

class CSmsReceiveMessageList : public CTypedRecordList<CSmsReceiveMessageRecord> {
 public:
  uint16_t GetUsageSection() const override { return 3; }
  unsigned GetVariableLocationId() const override;
  unsigned GetEmbeddedLocationId() const override;

  // True when a listed message has the same group and text (letter case ignored), the same
  // notify variable (exactly) and the same acknowledge flag.
  bool Contains(const CSmsReceiveMessageRecord& record) const;
  int Modify(ModelRef model, TagDatabaseRef tagDatabase, int kind, int n,
             const std::vector<CString>& groupNames, IoConfigurationRef ioConfiguration);
  void Compile(ModelRef model, TagDatabaseRef tagDatabase, const void* owner,
               CCompileMessageList* messages, bool aligned, std::vector<uint8_t>& section,
               CStringPool& pool, std::vector<uint32_t>& fieldTexts,
               std::vector<uint8_t>& valueFields, const std::vector<CString>& groups,
               GetDeviceCapabilitiesFn capabilities, uint16_t firmware) const;
};
