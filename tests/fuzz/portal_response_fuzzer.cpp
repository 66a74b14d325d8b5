// The web service's SOAP answers: the body read in the encoding it declares, with the document a
// result holds as its text read through as the transport does, the result text of both
// operations, the group list, the database space of a group and the groups of a device.
#include <optional>
#include <string>

#include "dataserver/portal/portal_client.h"
#include "dataserver/portal/remote_device_xml.h"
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
  PushGroupSet groups;
  ReadRemoteDeviceResponse(answer, groups, nullptr, nullptr);
}

// The text as it came and as the transport gives it for each operation.
void ReadForms(const std::string& utf8) {
  ReadAnswer(CString(Utf8ToAnsi(utf8)));
  for (const char* operation : {"SetRemoteDeviceExtn", "GetRemoteDevice"})
    ReadAnswer(CString(Utf8ToAnsi(PortalAnswerXml(utf8, operation))));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SilenceMessageBoxes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  ReadAnswer(CString(bytes));
  if (std::optional<std::string> text = portalxml::DecodeXmlBytes(bytes)) ReadForms(*text);
  return 0;
}
