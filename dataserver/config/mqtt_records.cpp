/*
 * Resets, copies and archives the broker and topic records. Each Serialize handles both directions
 * with one sequence of fields, so that sequence is the archive layout: a field moved or inserted
 * makes stored data load into the wrong members. A section opens with its version number, which
 * lets later fields be added behind a version test. Nested parts, such as plug-in data and topic
 * entries, write their own sections inside the record that holds them.
 */
#include "dataserver/config/mqtt_records.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/archive_fields.h"
#include "dataserver/config/archive_items.h"

using dsarchive::Item;
using dsarchive::Ref;
using dsarchive::Version;

namespace {

// Makes a stored count usable as an array bound: -1 gives 0 and 70 gives 64.
int32_t BoundedEntryCount(int32_t count) {
  return std::clamp(count, 0, kMaxTopicEntries);
}

}  // namespace

PluginData& PluginData::operator=(const PluginData& other) {
  // Without this test, the clear below would empty the source of a self-assignment before it is
  // read.
  if (this == &other) return *this;
  m_byData.clear();
  m_nLength = other.m_nLength;
  auto size = static_cast<size_t>(std::max(m_nLength, 0));
  m_byData.resize(size);
  // The resize has filled the array with zeros, so a source shorter than its length is padded.
  // With a length of 5 and 3 bytes held, the copy has those 3 bytes and two zeros.
  std::copy_n(other.m_byData.begin(), std::min(size, other.m_byData.size()), m_byData.begin());
  return *this;
}

void PluginData::Reset() {
  m_byData.assign(kResetSize, 0);
  // The 200 bytes are room, not content: with length 0 the record archives as an empty section,
  // and a copy of it has an empty array.
  m_nLength = 0;
}

void PluginData::Serialize(CArchive& ar) {
  Version(ar, 1);
  if (ar.IsStoring()) {
    // The length word (none for a negative length) and exactly that many bytes, taken from the
    // array as far as it reaches, so that the section always loads again.
    auto size = static_cast<size_t>(std::max(m_nLength, 0));
    ar << static_cast<uint32_t>(size);
    size_t held = std::min(size, m_byData.size());
    if (held) ar.Write(m_byData.data(), held);
    for (size_t i = held; i < size; ++i) ar << static_cast<uint8_t>(0);
    return;
  }
  uint32_t length;
  ar >> length;
  // Refused before the array is sized for it, as the string guard refuses a long text.
  if (length > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ||
      length > ar.BytesLeft())
    AfxThrowArchiveException(CArchiveException::badIndex);
  // After loading, the array is as long as the stored length, so the 200 bytes of a reset record
  // are not kept.
  m_byData.assign(length, 0);
  if (length) ar.Read(m_byData.data(), length);
  m_nLength = static_cast<int32_t>(length);
}

void BrokerSettings::Reset() {
  // The two kept texts are moved out first because the assignment below overwrites every member.
  CString address = std::move(m_strAddress);
  CString clientId = std::move(m_strClientId);
  *this = BrokerSettings();
  // The assignment copied plug-in data of length 0, which leaves an empty array; this brings back
  // the 200 zero bytes. The topic records need the same step.
  m_pluginData.Reset();
  m_strAddress = std::move(address);
  m_strClientId = std::move(clientId);
}

void BrokerSettings::Serialize(CArchive& ar) {
  uint32_t version = Version(ar, 2);
  Ref(ar, m_strAddress);
  Item(ar, m_strConnectionName);
  if (ar.IsLoading() && version < 2) {
    // The first layout held the client ID as plain text.
    FormatDollarToken(m_strClientId, ReadGuardedString(ar));
  } else {
    // Storing always takes this branch, so a record loaded from the first layout is written back
    // in the current one.
    Ref(ar, m_strClientId);
  }
  Item(ar, m_nPort);
  Item(ar, m_strUserName);
  Item(ar, m_strPassword);
  Item(ar, m_nKeepAlive);
  Item(ar, m_bCleanSession);
  Item(ar, m_strProtocolVersion);
  m_pluginData.Serialize(ar);
  Item(ar, m_byBrokerType);
  Item(ar, m_byRole);
  Item(ar, m_byAddressMode);
  Item(ar, m_nPublishTopicCount);
  Item(ar, m_nSubscribeTopicCount);
}

void BrokerWillSettings::Reset() {
  *this = BrokerWillSettings();
}

void BrokerWillSettings::Serialize(CArchive& ar) {
  Version(ar, 1);
  Item(ar, m_bWillEnable);
  Item(ar, m_strWillTopic);
  Item(ar, m_strWillMessage);
  Item(ar, m_byWillQos);
  Item(ar, m_bWillRetain);
  Item(ar, m_bWillAutofillTopic);
}

void BrokerTlsSettings::Reset() {
  *this = BrokerTlsSettings();
}

void BrokerTlsSettings::Serialize(CArchive& ar) {
  Version(ar, 1);
  Item(ar, m_bTlsEnable);
  Item(ar, m_byCertificateMode);
  // The order of this list is the order in the archive. A new text cannot simply join it: older
  // sections do not hold it, so it needs a higher version and a test.
  for (CString* text :
       {&m_strTlsVersion, &m_strCaCertificateFile, &m_strCaFile, &m_strClientCertificateFile,
        &m_strClientKeyFile, &m_strClientKeyPassword, &m_strCaCertificateData, &m_strCaFileData,
        &m_strClientCertificateData, &m_strClientKeyData})
    Item(ar, *text);
}

void BrokerRecord::Serialize(CArchive& ar) {
  Version(ar, 1);
  // The calls must name their base, since all three parts have a Serialize. Reset has no override
  // here, so a caller has to name the part to reset as well.
  BrokerSettings::Serialize(ar);
  BrokerWillSettings::Serialize(ar);
  BrokerTlsSettings::Serialize(ar);
}

BrokerSettings& CopyBrokerRecord(BrokerSettings& destination, const BrokerSettings& source) {
  // Assigns through the base type: given two whole BrokerRecords, the will and TLS parts of the
  // destination stay unchanged.
  destination = source;
  return destination;
}

BrokerTlsSettings& CopyTlsSettings(BrokerTlsSettings& destination,
                                   const BrokerTlsSettings& source) {
  destination = source;
  return destination;
}

// A record in its reset state, made once: copying it over a record reuses the record's own
// storage, where building a new one and moving it in allocates every text and table again.
template <typename Record>
const Record& ResetState() {
  // One instance for each record type, built at the first call. It must stay unmodified, as later
  // resets copy from it.
  static const Record reset;
  return reset;
}

void TopicRegisterEntry::Reset() {
  *this = ResetState<TopicRegisterEntry>();
}

void TopicRegisterEntry::Serialize(CArchive& ar) {
  Version(ar, 1);
  Ref(ar, m_strRegister);
  Item(ar, m_nCount);
  Item(ar, m_strDataType);
  Item(ar, m_strName);
  Item(ar, m_byMetricType);
  Item(ar, m_strMetricText);
}

void PublishTopicRecord::Reset() {
  *this = ResetState<PublishTopicRecord>();
  m_pluginData.Reset();
}

void PublishTopicRecord::Serialize(CArchive& ar) {
  uint32_t version = Version(ar, 3);
  m_pluginData.Serialize(ar);
  Item(ar, m_nBrokerIndex);
  Item(ar, m_strBrokerName);
  Item(ar, m_strTopic);
  Item(ar, m_bAutofillTopic);
  Item(ar, m_byQos);
  Item(ar, m_nDataFormat);
  Item(ar, m_strDataFormat);
  Item(ar, m_bRetained);
  Item(ar, m_bTimeDate);
  Item(ar, m_nEventType);
  Item(ar, m_nPeriod);
  Ref(ar, m_strTriggerRegister);
  Ref(ar, m_strChangeOfStateRegister);
  Ref(ar, m_strChangeOfValueRegister);
  Item(ar, m_nDeadBandLow);
  Item(ar, m_nDeadBandHigh);
  int32_t count = dsarchive::Count(ar, m_nEntryCount, kMaxTopicEntries);
  // Set on loading only, so storing does not alter the record. Entries behind the count are not
  // touched by the loop below.
  if (ar.IsLoading()) m_nEntryCount = count;
  for (int32_t i = 0; i < count; ++i) m_entries[static_cast<size_t>(i)].Serialize(ar);
  // A version 1 section ends before this field and a version 2 section before the hierarchy.
  // Reading either regardless would consume bytes of whatever follows.
  if (version >= 2) Item(ar, m_byTopicType);
  if (version >= 3) {
    Item(ar, m_nHierarchy);
    Item(ar, m_strDeviceId);
  } else {
    m_nHierarchy = 1;
  }
}

PublishTopicRecord& CopyPublishTopicRecord(PublishTopicRecord& destination,
                                           const PublishTopicRecord& source) {
  // A self-copy must stop here, or the loop below would reset the record's own entries behind its
  // count.
  if (&destination == &source) return destination;
  destination = source;
  // Only the entries in use come over; the rest are as new.
  for (auto i = static_cast<size_t>(BoundedEntryCount(source.m_nEntryCount));
       i < destination.m_entries.size(); ++i)
    destination.m_entries[i].Reset();
  return destination;
}

void SubscribeTopicRecord::Reset() {
  *this = ResetState<SubscribeTopicRecord>();
  m_pluginData.Reset();
}

void SubscribeTopicRecord::Serialize(CArchive& ar) {
  Version(ar, 1);
  m_pluginData.Serialize(ar);
  Item(ar, m_nBrokerIndex);
  Item(ar, m_strBrokerName);
  // The autofill flag comes before the topic here, the reverse of PublishTopicRecord, so the two
  // sequences cannot be shared.
  Item(ar, m_bAutofillTopic);
  Item(ar, m_strTopic);
  Item(ar, m_byQos);
  Item(ar, m_byDataFormat);
}
