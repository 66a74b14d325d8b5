// The openers of the dialogs of dataserver/portal: the Remote Data Server Configuration and Select
// Group Name.

#include <map>

#include "dataserver/portal/remote_data_server_dlg.h"
#include "dataserver/portal/select_group_dlg.h"
#include "tests/renderer/openers/openers.h"

namespace rendered {
namespace {

// The first SetRemoteDeviceExtn answer of an account with three groups.
constexpr const char* kGroupListAnswer =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
    "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
    "<SetRemoteDeviceExtnResponse xmlns=\"http://telvane.invalid/RemoteDataService/\">"
    "<SetRemoteDeviceExtnResult>&lt;Groups&gt;&lt;Group id=\"7\" name=\"Plant B\"&gt;"
    "&lt;Space id=\"70\" name=\"B main\"/&gt;&lt;/Group&gt;&lt;Group id=\"3\" "
    "name=\"Alpha\"/&gt;&lt;Group id=\"12\" name=\"Zeta\"/&gt;&lt;/Groups&gt;"
    "</SetRemoteDeviceExtnResult></SetRemoteDeviceExtnResponse></soap:Body></soap:Envelope>";

std::map<unsigned, Opener> Openers() {
  return {
      {dataserver_ids::kRemoteDataServerDialog,
       [] {
         CRemoteDataServerDlg dialog("10.1.2.3", "KDXDataService.asmx", "Nord", "00:E0:01:02:03:04",
                                     PortalOperation::kPublish, nullptr);
         dialog.DoModal();
       }},
      {dataserver_ids::kSelectGroupDialog,
       [] {
         CSelectGroupDlg dialog(kGroupListAnswer, nullptr);
         dialog.DoModal();
       }},
  };
}

const OpenerTable kRegistered(Openers());

}  // namespace
}  // namespace rendered
