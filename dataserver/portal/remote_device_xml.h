#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/host_refs.h"
#include "dataserver/config/dataserver_config.h"
#include "dataserver/config/push_groups.h"
#include "platform/framework/cstring.h"

class CXmlFileWriter;

// RemoteDevice XML: the Push Data groups of one device for the remote data server, written to
// and read from files and read from the server's GetRemoteDevice answer.

using PushGroupSet = std::array<PushGroupRecord, kMaxPushGroups>;

// What the Push Data group dialog holds of the device: its working copies of the five groups,
// the node name and MAC address texts, and the host's handles.
struct RemoteDeviceData {
  PushGroupSet m_groups;
  CString m_strNodeName;  // literal text, or "$token$" for a node name held in a register
  CString m_strMacText;   // "00:E0:" and four two-digit hexadecimal fields
  ModelRef m_pModel = nullptr;
  TagDatabaseRef m_pTagDatabase = nullptr;
};

// The number of groups from the first on that are enabled, up to the first that is not.
int CountConfiguredGroups(const PushGroupSet& groups);
// Reset interval, no force-data-push text and no block.
bool IsPushGroupEmpty(const PushGroupRecord& group);

// The interval's decimal seconds as "HH:MM:SS" (hours unbounded).
CString FormatUpdateRate(const CString& interval);
// Seconds of an "UpdateRate" text: "s", "m:s" or "h:m:s", blanks allowed around the numbers;
// 60 without a number. Clamped to 0 .. the largest int.
int32_t ScanUpdateRate(const CString& text);
// The same unclamped: each number is taken up to 2^40, so the sum cannot overflow.
int64_t ScanUpdateRateSeconds(const CString& text);

// Writes the file; false when it could not be created or written.
bool WriteRemoteDeviceXml(const RemoteDeviceData& device, const CString& path);
// The bytes that file would hold, built in memory.
CString RemoteDeviceXmlText(const RemoteDeviceData& device);
// The group's children, from "UpdateRate" to the last "DataBlock".
void PushGroupXmlWrite(const PushGroupRecord& group, CXmlFileWriter& writer, ModelRef model,
                       TagDatabaseRef tagDatabase);

// The texts of a file's groups, one entry per group element (at most five), by position. A
// group element that lacks a child leaves an empty text at its position, or none when no later
// group has that child. Group elements beyond the fifth are counted, not read.
struct RemoteDeviceXmlLists {
  int skippedGroups = 0;
  std::vector<CString> groupNames;
  std::vector<CString> updateRates;
  std::vector<CString> bufferOnFail;
  std::vector<CString> forceDataPush;
  std::array<std::vector<CString>, kMaxPushGroups> registers;
  std::array<std::vector<CString>, kMaxPushGroups> dataTypes;
  std::array<std::vector<CString>, kMaxPushGroups> blockSizes;
};

// The text of the first element of that name in the file; false when the file cannot be loaded
// or holds no such element.
bool ReadPushDataXmlFile(const CString& path, const CString& elementName, CString& text);
// False when the file cannot be loaded; the lists are then empty.
bool ReadRemoteDeviceXml(const CString& path, const CString& rootName, RemoteDeviceXmlLists& lists,
                         ModelRef model, TagDatabaseRef tagDatabase);
// Fills a reset group from a file's texts. Blocks are paired by position; entries beyond the
// shortest of the three lists make no block. A block whose size is not 1 ..
// kMaxPushGroupRegisters is left out; returns how many were.
int PushGroupXmlRead(PushGroupRecord& group, const CString& updateRate,
                     const std::vector<CString>& registers, const std::vector<CString>& dataTypes,
                     const std::vector<CString>& blockSizes, const CString& groupName,
                     const CString& bufferOnFail, const CString& forceDataPush, ModelRef model,
                     TagDatabaseRef tagDatabase);

struct RemoteDeviceImport {
  bool loaded = false;  // false: the file could not be loaded and nothing changed
  int groups = 0;       // groups 0 .. groups - 1 were replaced; the dialog shows them
  int skipped = 0;      // group elements beyond the fifth and blocks of a size out of bounds
};
// Reads node name, MAC address text and groups from a file. A missing "Name" or
// "IntegrityCheck" keeps the current text; groups beyond those in the file keep theirs.
RemoteDeviceImport ImportRemoteDeviceXmlFile(RemoteDeviceData& device, const CString& path);

// Fills the groups (reset by the caller) from the first RemoteDevice element of a GetRemoteDevice
// answer; an answer that cannot be parsed changes nothing. Returns how many group elements
// beyond the fifth and blocks of a size out of bounds (as in a file) were left out.
int ReadRemoteDeviceResponse(const CString& answer, PushGroupSet& groups, ModelRef model,
                             TagDatabaseRef tagDatabase);
// The same, false when the answer holds no RemoteDevice element (or is no XML); skipped takes
// what was left out.
bool ReadRemoteDeviceAnswer(const CString& answer, PushGroupSet& groups, ModelRef model,
                            TagDatabaseRef tagDatabase, int& skipped);
