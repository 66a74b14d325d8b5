#pragma once

#include <array>
#include <cstdint>

#include "core/host_refs.h"
#include "dataserver/config/dataserver_ids.h"
#include "dataserver/config/dataserver_page.h"

class CPushDeviceDlg;
class CPushServerDlg;

// The "Data" page of the Push Data sheet: how many groups are configured, and "Edit >>>", which
// opens the Push Data Group Configuration dialog on copies of them with the node name, MAC
// address, server address and service name that the Device and Server pages show.
class CPushDataDlg : public CDataServerPage {
 public:
  enum { IDD = dataserver_ids::kDataPage };

  CPushDataDlg(ModelRef model, TagDatabaseRef tagDatabase, CPushDeviceDlg& devicePage,
               CPushServerDlg& serverPage);

  void LoadFrom(const CDataServerConfig& working, uint64_t deviceMac) override;
  void StoreTo(CDataServerConfig& working) const override;

  int32_t m_nGroupCount = 0;
  std::array<PushGroupRecord, kMaxPushGroups> m_groups;
  CString m_strForceDataPush = kNoRegister;

 protected:
  bool OnInitDialog() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnEditGroups();
  void UpdateGroupCountText();

  ModelRef m_model;
  TagDatabaseRef m_tagDatabase;
  CPushDeviceDlg& m_devicePage;
  CPushServerDlg& m_serverPage;
};

// The server address the group dialog is given: a constant's dotted address or a literal that
// is a dotted IPv4 address; empty for anything else (a register or a tag holds no address here).
CString GroupDialogServerAddress(const CString& reference);
