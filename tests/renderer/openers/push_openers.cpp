// The openers of the dialogs of dataserver/push: the Push Data Group Configuration and Define Push
// Register Block.

#include <map>

#include "dataserver/push/push_group_config_dlg.h"
#include "dataserver/push/push_register_block_dlg.h"
#include "tests/renderer/openers/openers.h"
#include "tests/support/tag_database.h"

namespace rendered {
namespace {

// Two configured Push Data groups, the first with three register blocks.
void TwoPushGroups(PushGroupSet& groups) {
  groups[0].SetSettings(1, "90", "%M5", 1, 0);
  groups[0].AddBlock("#R3.272#", "INT", "4");
  groups[0].AddBlock("#R4.9#", "BOOL", "1");
  groups[0].AddBlock("#R7.64#", "REAL", "2");
  groups[1].SetSettings(1, "3600", "", 0, 1);
  groups[1].AddBlock("#R3.640#", "UINT", "8");
}

std::map<unsigned, Opener> Openers() {
  return {
      {dataserver_ids::kPushGroupDialog,
       [] {
         PushGroupSet groups;
         TwoPushGroups(groups);
         int32_t count = 2;
         CString force = "#R4.5#";
         TestTagDatabase tags{"editor 0\n"};
         RunPushGroupConfig(
             count, groups, force,
             PushGroupDevice{"Nord", "00:E0:01:02:03:04", "10.1.2.3", "KDXDataService.asmx"},
             ModelRef{reinterpret_cast<void*>(0x253)}, tags.ref());
       }},
      {dataserver_ids::kPushRegisterBlockDialog,
       [] {
         TestTagDatabase tags{"editor 0\n"};
         CPushRegisterBlockDlg dialog(ModelRef{reinterpret_cast<void*>(0x253)}, tags.ref(),
                                      nullptr);
         dialog.m_strStartRegister = "#R3.272#";
         dialog.m_strDataType = "STRING";
         dialog.DoModal();
       }},
  };
}

const OpenerTable kRegistered(Openers());

}  // namespace
}  // namespace rendered
