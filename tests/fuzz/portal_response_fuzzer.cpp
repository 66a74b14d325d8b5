// The web service's SOAP answers: the body read in the encoding it declares, the result text of
// both operations, the group list and the database space of a group.
#include <optional>
#include <string>

#include "dataserver/portal/portal_client.h"
#include "dataserver/portal/sorted_list.h"
#include "dataserver/portal/xml_document.h"
#include "platform/framework/codepage.h"
#include "tests/fuzz/fuzz_storage.h"

namespace {

void ReadAnswer(const CString& answer) {
  ParsePortalResponse(answer, "SetRemoteDeviceExtn");
  ParsePortalResponse(answer, "GetRemoteDevice");
  CSortedListModel list;
  FillGroupCombo(answer, "SetRemoteDeviceExtn", list);
  ParseSetRemoteDeviceExtnResult(answer, 3);
  ParseSetRemoteDeviceExtnResult(answer, 7);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SilenceMessageBoxes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  ReadAnswer(CString(bytes));
  if (std::optional<std::string> text = portalxml::DecodeXmlBytes(bytes))
    ReadAnswer(CString(Utf8ToAnsi(*text)));
  return 0;
}
