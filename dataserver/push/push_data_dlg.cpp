/*
 * Shows how many push groups are configured and opens the group dialog with values gathered from
 * two neighbouring pages. LoadFrom copies the count, the groups and the force-push register out of
 * the configuration, the group dialog is given these members, and StoreTo copies them back. The
 * node name, MAC address, server address and service name are read from the other pages' controls
 * as they stand, so edits there count before they are stored.
 */
#include "dataserver/push/push_data_dlg.h"

#include "dataserver/push/push_device_dlg.h"
#include "dataserver/push/push_download.h"
#include "dataserver/push/push_group_edit.h"
#include "dataserver/push/push_server_dlg.h"
#include "resources/dialog_resources.h"
#include "resources/string_table.h"

using namespace dataserver_ids;

namespace {

constexpr unsigned kGroupCountFormat = 1728;
constexpr uint32_t kAllScopes = 0xFFFFFFFF;

// A count above kMaxPushGroups copies only that many records, and one of zero or less copies none.
// Records of the destination past the count keep what they held.
void CopyGroups(std::array<PushGroupRecord, kMaxPushGroups>& destination,
                const std::array<PushGroupRecord, kMaxPushGroups>& source, int32_t count) {
  for (int32_t i = 0; i < count && i < kMaxPushGroups; ++i)
    CopyPushGroupRecord(destination[static_cast<size_t>(i)], source[static_cast<size_t>(i)]);
}

}  // namespace

CString GroupDialogServerAddress(const CString& reference) {
  if (IsConstantRegisterRef(reference)) {
    const auto a = static_cast<uint32_t>(GetRegisterRefIndex(reference));
    return CString(FormatC("%u.%u.%u.%u", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF));
  }
  const CString text = ParseDollarTagName(reference);
  uint32_t address = 0;
  return ParseDottedAddress(text.view(), address) ? text : CString();
}

CPushDataDlg::CPushDataDlg(ModelRef model, TagDatabaseRef tagDatabase, CPushDeviceDlg& devicePage,
                           CPushServerDlg& serverPage)
    : CDataServerPage(LoadDialogResource(IDD)),
      m_model(model),
      m_tagDatabase(tagDatabase),
      m_devicePage(devicePage),
      m_serverPage(serverPage) {}

const MessageMap* CPushDataDlg::GetMessageMap() const {
  using D = CPushDataDlg;
  static const MessageMap map = MessageMapOf<D>(CDataServerPage::GetMessageMap())
                                    .OnClicked(kEditGroups, &D::OnEditGroups)
                                    .Build();
  return &map;
}

void CPushDataDlg::LoadFrom(const CDataServerConfig& w, uint64_t /*deviceMac*/) {
  m_strForceDataPush = w.m_strForceDataPush;
  m_nGroupCount = w.m_nGroupCount;
  CopyGroups(m_groups, w.m_groups, w.m_nGroupCount);
}

void CPushDataDlg::StoreTo(CDataServerConfig& w) const {
  w.m_strForceDataPush = m_strForceDataPush;
  w.m_nGroupCount = m_nGroupCount;
  CopyGroups(w.m_groups, m_groups, m_nGroupCount);
}

bool CPushDataDlg::OnInitDialog() {
  CDataServerPage::OnInitDialog();
  UpdateGroupCountText();
  return true;
}

void CPushDataDlg::UpdateGroupCountText() {
  CString text = LoadResString(kGroupCountFormat);
  // Replaced as text and not used as a format, so no other part of the resource string is
  // interpreted.
  text.Replace("%d", CString(FormatC("%d", m_nGroupCount)));
  SetDlgItemText(kGroupCountText, text);
}

void CPushDataDlg::OnEditGroups() {
  // The other pages' controls exist from the sheet's opening on, shown or not.
  if (!m_serverPage.ServiceNameSelector().Validate() || !m_devicePage.NodeNameSelector().Validate())
    return;
  PushGroupEditContext context{m_model, m_tagDatabase, {}, {}, {}, {}};
  context.macText = m_devicePage.GetMacAddressText();
  // An empty text means that the bad field has already been reported.
  if (context.macText.IsEmpty()) return;
  const CString nodeName = m_devicePage.NodeNameSelector().Reference();
  if (IsDollarToken(nodeName)) {
    context.nodeName = ParseDollarTagName(nodeName);
  } else {
    const uint32_t token = ResolveRegisterRef(nodeName, m_model, m_tagDatabase, kAllScopes);
    FormatDollarToken(context.nodeName, CString(FormatC("%u", token)));
  }
  // The address is told once: by this message, not by the selector as well.
  RegisterSelector& address = m_serverPage.AddressSelector();
  if (!address.ValidateQuietly()) {
    MessageBox(LoadResString(kInvalidServerAddress), nullptr, MB_OK, kInvalidServerAddress);
    address.SetFocus();
    return;
  }
  // Empty when the selector names a register or a tag; the dialog is opened all the same.
  context.serverAddress = GroupDialogServerAddress(address.Reference());
  context.serviceName = ParseDollarTagName(m_serverPage.ServiceNameSelector().Reference());

  if (!EditPushGroups(context, m_nGroupCount, m_groups, m_strForceDataPush)) return;
  UpdateGroupCountText();
}
