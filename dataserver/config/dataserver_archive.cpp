#include "core/archive_fields.h"
#include "core/text_scan.h"
#include "dataserver/config/archive_items.h"
#include "dataserver/config/dataserver_config.h"

using dsarchive::Count;
using dsarchive::Item;
using dsarchive::Ref;
using dsarchive::Version;

namespace {

constexpr uint32_t kSectionVersion = 9;
constexpr uint32_t kSparkplugVersion = 2;

// Addresses typed as a plain decimal number were kept as literals; they stand for the constant
// of that number. A literal whose text does not come back unchanged from that number (a dotted
// address, "007", a name) stays a literal.
void NumericLiteralToConstant(CString& reference) {
  if (!IsDollarToken(reference)) return;
  CString inner = ParseDollarTagName(reference);
  int32_t n = 0;
  if (ScanText(inner.view(), "%d", {&n}) != 1 || FormatC("%d", n) != inner.str()) return;
  FormatRegisterRef(reference, kConstantType, n);
}

// The entries in use of a fixed table, their count bounded by it.
template <typename Record, size_t N>
void Records(CArchive& ar, int32_t& count, std::array<Record, N>& table) {
  int32_t n = Count(ar, count, static_cast<int32_t>(N));
  if (ar.IsLoading()) count = n;
  for (int32_t i = 0; i < n; ++i) table[static_cast<size_t>(i)].Serialize(ar);
}

}  // namespace

void CDataServerConfig::SerializeSparkplugIds(CArchive& ar) {
  uint32_t version = Version(ar, kSparkplugVersion);
  for (CString* text : {&m_strUuid, &m_strNodeId, &m_strGroupId, &m_strDeviceId, &m_strNamespace})
    Item(ar, *text);
  if (version >= 2) {
    Item(ar, m_strPrimaryHost);
  } else {
    m_strPrimaryHost.Empty();
  }
}

// Loading fills the configuration in place: what an older version does not hold keeps its value,
// and what was read before a failure stays.
void CDataServerConfig::Serialize(CArchive& ar) {
  const bool loading = ar.IsLoading();
  const uint32_t version = Version(ar, kSectionVersion);

  Item(ar, m_strFilePath);
  Item(ar, m_nReserved1);
  Item(ar, m_nReserved2);
  Item(ar, m_bFileTransfer);
  Item(ar, m_nUpdateInterval);
  Item(ar, m_bDeleteHistory);
  Item(ar, m_nConnectionMode);
  if (version < 2) return;

  for (CString* reference :
       {&m_strServerIp, &m_strServiceName, &m_strNodeName, &m_strMacText, &m_strPushStatusRegister,
        &m_strPushTriggerRegister, &m_strForceDataPush})
    Ref(ar, *reference);
  if (loading) NumericLiteralToConstant(m_strServerIp);

  if (version >= 3) {
    Item(ar, m_nServerTimeout);
    Item(ar, m_nCommandTimeout);
  }
  if (version >= 4) {
    Item(ar, m_bPushAlarmStatus);
    int32_t groups = Count(ar, m_nGroupCount, kMaxPushGroups);
    if (loading) m_nGroupCount = groups;
    for (int32_t i = 0; i < groups; ++i) {
      PushGroupRecord& group = m_groups[static_cast<size_t>(i)];
      group.Serialize(ar);
      if (version >= 5) Item(ar, group.m_nStorageType);
    }
  }
  if (version >= 6) Item(ar, m_bEncryptSsl);
  if (version < 7) return;

  Item(ar, m_nMode);
  for (CString* reference : {&m_strLegacyBrokerIp, &m_strLegacyBrokerName, &m_strLegacyMacText,
                             &m_strMqttStatusRegister, &m_strMqttTriggerRegister})
    Ref(ar, *reference);
  if (loading) NumericLiteralToConstant(m_strLegacyBrokerIp);
  Item(ar, m_nLegacyPort);
  Item(ar, m_strLegacyUserName);
  Item(ar, m_strLegacyPassword);
  Item(ar, m_nLegacyKeepAlive);
  Item(ar, m_bLegacyCleanSession);
  Item(ar, m_nLegacyNodeType);
  Item(ar, m_bLegacyTls);
  Item(ar, m_nLegacyTlsProtocol);
  Item(ar, m_bLegacyCaCertificate);
  for (CString& text : m_strLegacyTlsTexts) Item(ar, text);
  Records(ar, m_nPublishCount, m_publishTopics);
  Records(ar, m_nSubscribeCount, m_subscribeTopics);
  Records(ar, m_nBrokerCount, m_brokers);
  if (version < 8) return;

  if (loading && version == 8) {
    // Version 8 held the Client ID as plain text.
    FormatDollarToken(m_strClientId, ReadGuardedString(ar));
  } else {
    Ref(ar, m_strClientId);
  }
  SerializeSparkplugIds(ar);
}
