// RemoteDevice XML: the same bytes read as a file of the Push Data group dialog and as the
// server's GetRemoteDevice answer; the groups read go into the storage, which must save and
// compile, and the file's device must write out again.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "dataserver/portal/remote_device_xml.h"
#include "tests/fuzz/fuzz_storage.h"

namespace {

// A folder of the process's own for the file read.
struct WorkDir {
  WorkDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "telvane-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) fuzz::Fail("no temporary folder");
    path = pattern + "/";
  }
  ~WorkDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

WorkDir& Work() {
  static WorkDir dir;
  return dir;
}

// Blocks from outside hold 1 to 60 registers, whichever reader took them in.
void CheckBlockSizes(const PushGroupSet& groups) {
  for (const PushGroupRecord& group : groups) {
    for (int k = 0; k < group.m_blocks.GetSize(); ++k) {
      int32_t size = group.m_blocks.GetAt(k).m_nSize;
      if (size < 1 || size > kMaxPushGroupRegisters) fuzz::Fail("a block size out of bounds");
    }
  }
}

const CString& At(const std::vector<CString>& list, size_t i) {
  static const CString empty;
  return i < list.size() ? list[i] : empty;
}

// The file's lists made into the storage's groups, as the dialog's import does.
void ReadIntoStorage(const std::string& path) {
  CTelvaneStorage& storage = fuzz::Storages().Fresh();
  RemoteDeviceXmlLists lists;
  if (ReadRemoteDeviceXml(path.c_str(), "RemoteDevice", lists, nullptr, nullptr)) {
    size_t groups = std::min<size_t>(lists.updateRates.size(), kMaxPushGroups);
    for (size_t i = 0; i < groups; ++i) {
      PushGroupRecord& group = storage.m_DataServer->m_groups[i];
      group.Reset();
      PushGroupXmlRead(group, lists.updateRates[i], lists.registers[i], lists.dataTypes[i],
                       lists.blockSizes[i], At(lists.groupNames, i), At(lists.bufferOnFail, i),
                       At(lists.forceDataPush, i), nullptr, nullptr);
    }
  }
  CheckBlockSizes(storage.m_DataServer->m_groups);
  fuzz::SaveAndCompile(storage);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SilenceMessageBoxes();
  Work();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in = Work().path + "in.xml";
  FILE* file = std::fopen(in.c_str(), "wb");
  if (!file) fuzz::Fail("the input file cannot be created");
  if (size && std::fwrite(data, 1, size, file) != size) fuzz::Fail("the input cannot be written");
  std::fclose(file);

  RemoteDeviceData device;
  RemoteDeviceImport import = ImportRemoteDeviceXmlFile(device, in.c_str());
  if (import.groups < 0 || import.groups > kMaxPushGroups) fuzz::Fail("group count out of range");
  if (import.skipped < 0) fuzz::Fail("a negative count of what was left out");
  CheckBlockSizes(device.m_groups);
  // Built in memory, the bytes a file would get: a file would wait for the disk at every input.
  if (!RemoteDeviceXmlText(device).view().ends_with("</RemoteDevice>\r\n"))
    fuzz::Fail("the device does not write out");
  ReadIntoStorage(in);
  CString text;
  ReadPushDataXmlFile(in.c_str(), "Name", text);

  CTelvaneStorage& storage = fuzz::Storages().Fresh();
  PushGroupSet& groups = storage.m_DataServer->m_groups;
  for (PushGroupRecord& group : groups) group.Reset();
  if (ReadRemoteDeviceResponse(CString(std::string(reinterpret_cast<const char*>(data), size)),
                               groups, nullptr, nullptr) < 0)
    fuzz::Fail("a negative count of what was left out");
  CheckBlockSizes(groups);
  fuzz::SaveAndCompile(storage);
  return 0;
}
