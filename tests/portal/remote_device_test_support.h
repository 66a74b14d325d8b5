/*
 * Turns push groups into plain values that tests can compare and print, and builds a device whose
 * exported file is known in advance. View copies one group with its blocks and Views does so for a
 * whole set, so a test holds a snapshot that later changes to the device do not touch. Comparison
 * covers every field, and the stream operator shows the same fields when two groups differ.
 */
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "dataserver/portal/remote_device_xml.h"

struct BlockView {
  std::string start, type;
  int size;
  bool operator==(const BlockView&) const = default;
};

struct GroupView {
  int enable;
  std::string interval, force;
  int storage, buffer;
  std::vector<BlockView> blocks;
  bool operator==(const GroupView&) const = default;
};

// Test failures print groups through this operator, which argument-dependent lookup finds beside
// GroupView.
inline std::ostream& operator<<(std::ostream& os, const GroupView& g) {
  os << "{" << g.enable << " '" << g.interval << "' '" << g.force << "' " << g.storage << " "
     << g.buffer << " [";
  for (const BlockView& b : g.blocks) os << " " << b.start << "/" << b.type << "/" << b.size;
  return os << " ]}";
}

inline GroupView View(const PushGroupRecord& g) {
  GroupView v{g.m_bEnable,      g.m_strUpdateInterval.str(), g.m_strForceDataPush.str(),
              g.m_nStorageType, g.m_bBufferOnFail,           {}};
  for (int i = 0; i < g.m_blocks.GetSize(); ++i) {
    const PushRegisterBlock& b = g.m_blocks.GetAt(i);
    v.blocks.push_back({b.m_strStartRegister.str(), b.m_strDataType.str(), b.m_nSize});
  }
  return v;
}

inline std::vector<GroupView> Views(const PushGroupSet& groups) {
  std::vector<GroupView> out;
  for (const PushGroupRecord& g : groups) out.push_back(View(g));
  return out;
}

// The state of a group nobody has set: disabled, a zero interval and storage type 1.
inline const GroupView kResetGroup{0, "00:00:00", "", 1, 0, {}};

// The device of the golden file: two groups written, a disabled third that ends the list, and a
// fourth that is therefore not written.
inline std::unique_ptr<RemoteDeviceData> GoldenDevice(void* tagDatabase) {
  auto device = std::make_unique<RemoteDeviceData>();
  device->m_pTagDatabase = TagDatabaseRef{tagDatabase};
  device->m_strNodeName = "Nord\x80 Pump & <Station> \"\xE9\"\x01";
  device->m_strMacText = "00:E0:0A:1B:2C:3D";
  PushGroupRecord& g1 = device->m_groups[0];
  g1.SetSettings(1, "90", "%M7", 1, 1);
  g1.AddBlock("#R3.272#", "INT", "3");
  g1.AddBlock("#R4.5#", "BOOL", "2");
  PushGroupRecord& g2 = device->m_groups[1];
  g2.SetSettings(1, "3600", "", 0, 0);
  g2.AddBlock("#R7.96#", "DINT", "2");
  g2.AddBlock("#R11.320#", "USINT", "1");
  g2.AddBlock("#R3.480#", "STRING", "1");
  // A block of size 0 is written, but skipped when the file is read back.
  g2.AddBlock("#R7.320#", "REAL", "0");
  device->m_groups[2].SetSettings(0, "10", "", 1, 0);
  PushGroupRecord& g4 = device->m_groups[3];
  g4.SetSettings(1, "20", "%M1", 1, 0);
  g4.AddBlock("#R3.16#", "INT", "1");
  return device;
}

// The literal is split after \xA9 because a following b would be read as part of the hex escape.
inline constexpr const char* kGoldenTags =
    "ioname %R17 16 PumpSpeed\n"
    "ioname %R18 16 D\xC3\xA9"
    "bit\n"
    "ioname %M5 1 RunLamp\n"
    "ioname %M6 1 StopLamp\n"
    "ioname %D3 32 Total\n";
