#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/register_ref.h"
#include "core/value_fields.h"
#include "platform/framework/cstring.h"
#include "platform/modeldb/model_database.h"

class CArchive;
class CCompileMessageList;
class CStringPool;

// An SMS or e-mail message: its text with the placeholders of its value fields, the trigger
// (send) or notify (receive) variable and the contact group.
class CMessageRecord {
 public:
  CMessageRecord() = default;
  // A copy carries no legacy field-index text: that belongs to the record read from the archive.
  CMessageRecord(const CMessageRecord& other);
  CMessageRecord& operator=(const CMessageRecord& other);
  virtual ~CMessageRecord() = default;

  // Takes the fields an old archive kept in one shared list, as the legacy field-index text
  // names them ("position:index:" pairs), and empties that text.
  void AdoptLegacyValueFields(const CValueFieldList& legacy);

  CString m_strLegacyFieldIndex;
  CString m_strText;
  CString m_strVariable = kNoRegister;
  CString m_strGroup;
  CValueFieldList m_valueFields;
};

class CSmsSendMessageRecord : public CMessageRecord {};

class CSmsReceiveMessageRecord : public CMessageRecord {
 public:
  int32_t m_bAck = 0;  // acknowledge the received message
};

// The text of a new send message loses its trailing blanks.
void TrimSendMessageText(CMessageRecord& record);
// The text of a new receive message loses its blanks at both ends; its value fields move with
// their characters, so that each still stands on its placeholders.
void TrimReceiveMessageText(CMessageRecord& record);

// What the Message/EMail Configuration dialog opens with and, after OK, hands back.
struct MessageConfigDialogData {
  ModelRef model = nullptr;
  TagDatabaseRef tagDatabase = nullptr;
  int kind = 0;         // 0 SMS, any other value e-mail
  int receiveMode = 0;  // nonzero for receive messages
  std::vector<CString> groupNames;
  IoConfigurationRef ioConfiguration = nullptr;

  CMessageRecord record;  // text, variable, group and value fields
  int32_t ack = 0;
  CString subject;
  int32_t attachFile = 0;
  CString attachmentPath;
  int32_t attachmentType = 2;
};
// Runs the dialog modally; true when the user confirmed. Bound by the dialog layer; unbound,
// every edit counts as cancelled.
using MessageConfigDialogRunner = std::function<bool(MessageConfigDialogData& data)>;
// Installs a runner and returns the previous one; an empty one unbinds.
MessageConfigDialogRunner SetMessageConfigDialog(MessageConfigDialogRunner runner);
// The dialog's inputs for one record of a list.
MessageConfigDialogData MessageDialogDataFor(const CMessageRecord& record, ModelRef model,
                                             TagDatabaseRef tagDatabase, int kind, int receiveMode,
                                             const std::vector<CString>& groupNames,
                                             IoConfigurationRef ioConfiguration);
// True when a dialog is bound and the user confirmed it.
bool RunMessageConfigDialog(MessageConfigDialogData& data);

// A list of message records as the walks see it. The concrete lists own their records; this
// class only reaches them.
class CRecordList {
 public:
  CRecordList() = default;
  CRecordList(const CRecordList&) = default;
  CRecordList& operator=(const CRecordList&) = default;
  virtual ~CRecordList() = default;

  virtual uint16_t GetUsageSection() const = 0;
  // String-table texts of the usage entries' locations: a variable's takes its record's number,
  // a value field's its record's and its own.
  virtual unsigned GetVariableLocationId() const = 0;
  virtual unsigned GetEmbeddedLocationId() const = 0;
  virtual int GetCount() const = 0;

  // Location texts of usage entries; records and fields are counted from 1.
  CString GetVariableLocationText(int record) const;
  CString GetEmbeddedLocationText(int record, int field) const;

  // Rewrites the variables and value-field references of the records as tag names.
  void ChangeToTag(ModelRef model, TagDatabaseRef tagDatabase);
  // One usage entry per variable and per value field, record by record.
  void CollectUsage(CArchive& ar, ModelRef model, TagDatabaseRef tagDatabase) const;
  // Renames (or, with apply 0, counts) the references that name the renamed thing.
  uint32_t RenameVariables(ModelRef model, TagDatabaseRef tagDatabase, const CString& scope,
                           const CString& newScope, const CString& oldName, const CString& newName,
                           int apply);

 protected:
  virtual CMessageRecord& RecordAt(int i) = 0;
  virtual const CMessageRecord& RecordAt(int i) const = 0;
};

// A record list that owns its records, one heap record each, in list order. Copies are deep.
template <class Record>
class CTypedRecordList : public CRecordList {
 public:
  CTypedRecordList() = default;
  CTypedRecordList(const CTypedRecordList& other) : CRecordList(other), m_records(Clone(other)) {}
  CTypedRecordList& operator=(const CTypedRecordList& other) {
    if (this != &other) {
      auto copies = Clone(other);
      RemoveAll();
      m_records = std::move(copies);
    }
    return *this;
  }
  CTypedRecordList(CTypedRecordList&&) noexcept = default;
  CTypedRecordList& operator=(CTypedRecordList&&) noexcept = default;
  ~CTypedRecordList() override { RemoveAll(); }

  int GetCount() const override { return static_cast<int>(m_records.size()); }
  // A copy of record i, without its legacy field-index text.
  Record GetAt(int i) const { return *m_records.at(Index(i)); }
  Record& ElementAt(int i) { return *m_records.at(Index(i)); }
  const Record& ElementAt(int i) const { return *m_records.at(Index(i)); }
  // Appends a copy of the record; returns its index.
  int Add(const Record& record) { return Append(std::make_unique<Record>(record)); }
  // Appends the record itself, its legacy field-index text included (the archive reader).
  int Append(std::unique_ptr<Record> record) {
    if (!record) throw std::invalid_argument("CTypedRecordList::Append");
    m_records.push_back(std::move(record));
    return GetCount() - 1;
  }
  // Destroys record i and closes the gap.
  void RemoveAt(int i) {
    m_records.at(Index(i)).reset();
    m_records.erase(m_records.begin() + i);
  }
  // Destroys every record, front to back.
  void RemoveAll() {
    for (auto& record : m_records) record.reset();
    m_records.clear();
  }

 protected:
  CMessageRecord& RecordAt(int i) override { return ElementAt(i); }
  const CMessageRecord& RecordAt(int i) const override { return ElementAt(i); }
  // Replaces record i by a new one; the old one is destroyed.
  void Replace(int i, std::unique_ptr<Record> record) {
    m_records.at(Index(i)) = std::move(record);
  }

 private:
  static size_t Index(int i) { return static_cast<size_t>(i); }
  static std::vector<std::unique_ptr<Record>> Clone(const CTypedRecordList& other) {
    std::vector<std::unique_ptr<Record>> copies;
    copies.reserve(other.m_records.size());
    for (const auto& record : other.m_records) copies.push_back(std::make_unique<Record>(*record));
    return copies;
  }
  std::vector<std::unique_ptr<Record>> m_records;
};

// A string-table text with its "%d" filled in order by the numbers; a "%d" beyond them stays as
// it is. Only "%d" is taken, so a table text can never make the formatting read what was not
// passed. The text is read and split once, so that the texts of many entries are built from it
// without reading it again.
class CNumberedText {
 public:
  explicit CNumberedText(unsigned id);
  void AppendTo(std::string& out, std::initializer_list<int> numbers) const;

 private:
  std::vector<std::string> m_pieces;  // the text between its "%d"
};

CString FormatNumbers(unsigned id, std::initializer_list<int> numbers);

// The duplicate rules of the message lists. Send: the same trigger (exactly), the same text and
// group (letter case ignored) and value fields that are not different. Receive: the same group
// and text (letter case ignored), the same notify variable (exactly) and acknowledge flag.
bool IsSameSendMessage(const CMessageRecord& a, const CMessageRecord& b);
bool IsSameReceiveMessage(const CSmsReceiveMessageRecord& a, const CSmsReceiveMessageRecord& b);

// True when the list holds a record that `same` finds equal to the given one.
template <class List, class Record, class Same>
bool ListContains(const List& list, const Record& record, Same same) {
  for (int i = 0; i < list.GetCount(); ++i) {
    if (same(list.ElementAt(i), record)) return true;
  }
  return false;
}

// The index of the first element equal to the text (exactly), none when there is none.
std::optional<uint8_t> FindExactString(const std::vector<CString>& strings, const CString& text);
// The same, 0 when there is none.
uint8_t FindStringIndex(const std::vector<CString>& strings, const CString& text);
