// The web service's SOAP answers: the result text of both operations, the group list and the
// database space of a group.
#include <string>

#include "dataserver/portal/portal_client.h"
#include "dataserver/portal/sorted_list.h"
#include "tests/fuzz/fuzz_storage.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SilenceMessageBoxes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CString answer(std::string(reinterpret_cast<const char*>(data), size));
  ParsePortalResponse(answer, "SetRemoteDeviceExtn");
  ParsePortalResponse(answer, "GetRemoteDevice");
  CSortedListModel list;
  FillGroupCombo(answer, "SetRemoteDeviceExtn", list);
  ParseSetRemoteDeviceExtnResult(answer, 3);
  ParseSetRemoteDeviceExtnResult(answer, 7);
  return 0;
}
