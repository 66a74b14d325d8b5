#pragma once

#include <cstdint>
#include <vector>

#include "core/host_refs.h"
#include "core/register_selector.h"
#include "dataserver/portal/remote_device_xml.h"
#include "dataserver/push/push_dialog_ids.h"
#include "platform/ui/dialog.h"

// "Push Data Group Configuration" (resource 7170): the up to five Push Data groups of the
// device, a tab each (the last tab starts a new group), their settings and variable lists;
// copy and paste of groups through the clipboard, RemoteDevice files, and the remote data
// server's import and publish. It works on copies that its caller fills before DoModal and reads
// after IDOK (RunPushGroupConfig below does both).
class CPushGroupConfigDlg : public CDialog {
 public:
  enum { IDD = dataserver_ids::kPushGroupDialog };

  CPushGroupConfigDlg(ModelRef model, TagDatabaseRef tagDatabase, const CString& nodeName,
                      const CString& macText, const CString& ipText, const CString& serviceName,
                      CWnd* parent);

  // The groups, node name, MAC address text and host handles that the file and server
  // operations read and write.
  RemoteDeviceData m_device;
  CString m_strIpAddress;
  CString m_strServiceName;
  int m_nGroupCount = 0;
  // The force-data-push register of the shown group; the caller reads it back after IDOK.
  CString m_strForceDataPush;

  // Loads record i into the controls.
  void ShowGroup(int i);
  // Enables the group's controls by its "Enable" box; appends or removes a tab.
  void OnEnableGroup();
  // Stores the controls into record i; false (with a message) for an interval too long.
  [[nodiscard]] bool SaveGroup(int i);
  // The force-push selector, then the registers of group i (each block's size, all of them).
  [[nodiscard]] bool CheckGroupRegisterLimit(int i);
  // The types of group i's blocks: listed types, start registers, STRING and USINT sizes.
  [[nodiscard]] bool CheckBlockSizeForType(int i);
  // Both checks of the blocks for every configured group; the first group at fault is shown on
  // its tab and its fault told.
  [[nodiscard]] bool CheckConfiguredGroups();
  int CountConfiguredGroups() const;
  int SelectedTab() const;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool OnInitDialog() override;
  // Enter and the default button: the dialog's own OK handling.
  void OnOK() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void InitVariableListColumns();
  void OnTabSelChanging(NMHDR* header, LRESULT* result);
  void OnTabSelChange(NMHDR* header, LRESULT* result);
  void OnVariableListDblClk(NMHDR* header, LRESULT* result);
  void OnContextMenu(CWnd* window, CPoint point);
  void OnAddVariable();
  void OnModifyVariable();
  void OnDeleteVariable();
  void OnLatestValue();
  void OnHistoric();
  void OnCopyGroup();
  void OnCopyAllGroups();
  void OnPaste();
  void OnExportXml();
  void OnImportXml();
  void OnImportServer();
  // The portal operations (push_group_portal.cpp).
  void SendGroupToServer();
  void ImportGroupsFromServer();

  // The tab strip as the records give it: a tab per configured group and one to start a new
  // group, up to five; then tab `select` is selected and its group shown.
  void RebuildTabs(int select);
  // Moves the enabled groups up over disabled ones, so that none is lost behind a gap.
  void CompactGroups();
  // Export: the shown group stored and checked, then every configured group checked.
  [[nodiscard]] bool SaveAndCheckCurrentGroup();
  // The message of a fault of group i; true when there is none.
  [[nodiscard]] bool ReportGroupFault(int i, const PushGroupCheck& check);
  // Whether a USINT block may hold more than one register: in the editors of I/O names and of
  // IEC tag names.
  bool UsintHoldsMany() const;
  // What an import left out (group elements beyond the fifth, blocks of a size out of bounds),
  // told when there is any.
  void ReportLeftOut(int skipped);
  void PutOnClipboard(int first, int count);
  void SetRow(int row, const PushRegisterBlock& block, bool modified);
  PushGroupRecord& Group(int i) { return m_device.m_groups[static_cast<size_t>(i)]; }
  const PushGroupRecord& Group(int i) const { return m_device.m_groups[static_cast<size_t>(i)]; }
  ModelRef Model() const { return m_device.m_pModel; }
  TagDatabaseRef Tags() const { return m_device.m_pTagDatabase; }

  RegisterSelector m_forcePushSelector;
  int m_bEnable = 0;
  CString m_strInterval;
  int m_bBufferOnFail = 0;
  CListCtrl m_list;
  CTabCtrl m_tabs;
};

// A group clipboard block read whole into the groups given: the marker byte, the number of groups
// (1 .. kMaxPushGroups) and that many group archives, each a group the dialog could hold, as an
// imported one is held (usintHoldsMany: see CheckPushGroup). False when any part of it is
// damaged or any group breaks a rule; the groups then hold what was read.
bool DecodePushGroupClipboard(const std::vector<uint8_t>& data, bool usintHoldsMany,
                              PushGroupSet& groups, int& count);

// The device texts "Edit >>>" prepares for the group dialog: the node name (a literal's text,
// or "$token$" for a node name held in a register), the MAC address text without dollar signs,
// the remote data server's IP address text and the service name.
struct PushGroupDevice {
  CString nodeName;
  CString macText;
  CString ipText;
  CString serviceName;
};

// Runs the group dialog on copies of the first groupCount records of groups (the Data page's,
// from the sheet's working copy) and of the force data push register. After OK the count, that
// many records and the force data push register take the dialog's values and the result is
// true; after Cancel nothing changes. Records beyond the count are neither read nor written.
bool RunPushGroupConfig(int32_t& groupCount, PushGroupSet& groups, CString& forceDataPush,
                        const PushGroupDevice& device, ModelRef model, TagDatabaseRef tagDatabase);
