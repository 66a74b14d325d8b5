// The group dialog's operations with the remote data server: Publish sends the device's groups,
// Import Server replaces them by the ones the server holds.

#include <string>

#include "core/compile_messages.h"
#include "dataserver/portal/portal_client.h"
#include "dataserver/portal/remote_data_server_dlg.h"
#include "dataserver/portal/select_group_dlg.h"
#include "dataserver/portal/sorted_list.h"
#include "dataserver/push/push_group_config_dlg.h"
#include "resources/string_table.h"

namespace {

enum : unsigned {
  kImported = 61255,
  kServerResponse = 61256,
  kIntervalToPublish = 61279,
  kEmptyVariableList = 61280,
  kNoDeviceImported = 61478,
};

// The name given to ParsePortalResponse must be that of the operation whose answer is parsed.
constexpr const char* kSetOperation = "SetRemoteDeviceExtn";
constexpr const char* kGetOperation = "GetRemoteDevice";
// The database space id of the first post: the server says where the device may go.
constexpr const char* kAnyDbSpace = "-1";

// The result is put in by replacement, not by formatting, so a percent sign in the server's text
// is shown as it is.
void ShowServerResponse(const CString& result) {
  CString text = LoadResString(kServerResponse);
  text.Replace("%s", result.GetString());
  ShowMessageBox(MessageBoxRequest{text, CString(), MB_OK, 0, kServerResponse, nullptr});
}

// A message naming the group it is about, after tabs as the server's operators know it.
void ShowGroupProblem(unsigned id, int tabs, int group) {
  // With 3 tabs and group 2, the loaded text is followed by three tabs and "Check Group:2".
  CString text = LoadResString(id) + CString(std::string(static_cast<size_t>(tabs), '\t')) +
                 CString(FormatC("Check Group:%d", group));
  ShowMessageBox(MessageBoxRequest{text, CString(), MB_OK | MB_ICONEXCLAMATION, 0, id, nullptr});
}

// A text shorter than the prefix is simply no match, because substr stops at the end of the text.
bool BeginsWith(const CString& text, const char* prefix) {
  return text.view().substr(0, std::char_traits<char>::length(prefix)) == prefix;
}

}  // namespace

void CPushGroupConfigDlg::SendGroupToServer() {
  if (!UpdateData(true)) return;
  const int c = SelectedTab();
  if (!SaveGroup(c) || !CheckGroupRegisterLimit(c) || !CheckBlockSizeForType(c) ||
      !CheckConfiguredGroups())
    return;
  for (int i = 0; i < CountConfiguredGroups(); ++i) {
    int32_t enable = 0, storageType = 1, bufferOnFail = 0;
    CString interval, forceDataPush;
    Group(i).GetSettings(enable, interval, forceDataPush, storageType, bufferOnFail, Model(),
                         Tags());
    if (StringToLong(interval) == 0) return ShowGroupProblem(kIntervalToPublish, 7, i + 1);
    if (Group(i).m_blocks.GetSize() == 0) return ShowGroupProblem(kEmptyVariableList, 3, i + 1);
  }

  CRemoteDataServerDlg server(m_strIpAddress, m_strServiceName, m_device.m_strNodeName,
                              m_device.m_strMacText, PortalOperation::kPublish, nullptr);
  if (server.DoModal() != IDOK) return;
  m_strIpAddress = server.m_strIpAddress;
  m_strServiceName = server.m_strServiceName;
  m_device.m_strNodeName = server.m_strNodeName;
  m_device.m_strMacText = server.m_strMacText;

  const CString xml = RemoteDeviceXmlText(m_device);
  // A call that failed has shown its one box; there is no server response to show.
  bool answered = false;
  const CString answer = SoapSetRemoteDeviceExtn(
      m_strIpAddress, m_strServiceName, m_device.m_strNodeName, m_device.m_strMacText, xml,
      server.m_strLoginName, server.m_strPassword, kAnyDbSpace, &answered);
  if (!answered) return;
  const CString result = ParsePortalResponse(answer, kSetOperation);
  if (BeginsWith(result, "OK") || BeginsWith(result, "FAIL") || answer.IsEmpty())
    return ShowServerResponse(result);

  // Any other answer lists the account's groups; one that lists none has nothing to choose.
  CSortedListModel groups;
  FillGroupCombo(answer, kSetOperation, groups);
  if (groups.GetCount() == 0) return ShowServerResponse(result);
  CSelectGroupDlg select(answer, nullptr);
  if (select.DoModal() != IDOK) return;
  const CString second = SoapSetRemoteDeviceExtn(
      m_strIpAddress, m_strServiceName, m_device.m_strNodeName, m_device.m_strMacText, xml,
      server.m_strLoginName, server.m_strPassword, select.m_strResult, &answered);
  if (answered) ShowServerResponse(ParsePortalResponse(second, kSetOperation));
}

void CPushGroupConfigDlg::ImportGroupsFromServer() {
  CRemoteDataServerDlg server(m_strIpAddress, m_strServiceName, m_device.m_strNodeName,
                              m_device.m_strMacText, PortalOperation::kImportServer, nullptr);
  if (server.DoModal() != IDOK) return;
  m_strIpAddress = server.m_strIpAddress;
  m_strServiceName = server.m_strServiceName;
  m_device.m_strNodeName = server.m_strNodeName;
  m_device.m_strMacText = server.m_strMacText;

  const CString answer = SoapGetRemoteDevice(m_strIpAddress, m_strServiceName,
                                             m_device.m_strNodeName, m_device.m_strMacText);
  // An answer that fails (the client has said why) or holds no device keeps the groups.
  if (answer.IsEmpty()) return;
  PushGroupSet imported;
  int skipped = 0;
  if (!ReadRemoteDeviceAnswer(answer, imported, Model(), Tags(), skipped)) {
    const CString text =
        LoadResStringFilled(kNoDeviceImported, {ParsePortalResponse(answer, kGetOperation)});
    ShowMessageBox(
        MessageBoxRequest{text, CString(), MB_OK | MB_ICONERROR, 0, kNoDeviceImported, nullptr});
    return;
  }
  for (size_t i = 0; i < imported.size(); ++i)
    CopyPushGroupRecord(m_device.m_groups[i], imported[i]);
  CompactGroups();
  const int n = CountConfiguredGroups();
  RebuildTabs(0);
  ReportLeftOut(skipped);
  ShowMessageBox(MessageBoxRequest{LoadResStringWithNumbers(kImported, {n}), CString(), MB_OK, 0,
                                   kImported, nullptr});
}
