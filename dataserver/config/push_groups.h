#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/register_ref.h"
#include "platform/framework/cstring.h"

class CArchive;

// The registers a group may hold, as the group dialog keeps them; no block is larger.
inline constexpr int32_t kMaxPushGroupRegisters = 60;

// The data type names of a block, as the register block dialog lists them.
inline constexpr std::array<const char*, 9> kPushDataTypes = {
    "BOOL", "SINT", "INT", "DINT", "USINT", "UINT", "UDINT", "REAL", "STRING"};

// Consecutive registers that a Push Data group sends together.
class PushRegisterBlock {
 public:
  PushRegisterBlock() = default;
  PushRegisterBlock(const PushRegisterBlock&) = default;
  PushRegisterBlock& operator=(const PushRegisterBlock&) = default;

  void Serialize(CArchive& ar);

  CString m_strStartRegister = kNoRegister;
  int32_t m_nSize = 0;
  // "BOOL", "SINT", "INT", "DINT", "USINT", "UINT", "UDINT", "REAL" or "STRING"
  CString m_strDataType;
};

// The blocks of a group, in order; the list owns them.
class PushRegisterBlockList {
 public:
  PushRegisterBlockList() = default;
  PushRegisterBlockList(const PushRegisterBlockList&) = delete;
  PushRegisterBlockList& operator=(const PushRegisterBlockList&) = delete;
  virtual ~PushRegisterBlockList() = default;

  int GetSize() const { return static_cast<int>(m_blocks.size()); }
  PushRegisterBlock& GetAt(int index) { return *m_blocks.at(static_cast<size_t>(index)); }
  const PushRegisterBlock& GetAt(int index) const {
    return *m_blocks.at(static_cast<size_t>(index));
  }
  // Appends a new block (start "#R0.0#", no type) and returns it.
  PushRegisterBlock& AddNew();
  void Add(const PushRegisterBlock& block);
  void RemoveAt(int index);
  void RemoveAll() { m_blocks.clear(); }

 private:
  std::vector<std::unique_ptr<PushRegisterBlock>> m_blocks;
};

// Replaces the destination's blocks by copies of the source's.
PushRegisterBlockList& CopyRegisterList(PushRegisterBlockList& destination,
                                        const PushRegisterBlockList& source);

// A group of register blocks pushed together to the remote data server.
class PushGroupRecord {
 public:
  PushGroupRecord() { Reset(); }
  PushGroupRecord(const PushGroupRecord&) = delete;
  PushGroupRecord& operator=(const PushGroupRecord&) = delete;
  virtual ~PushGroupRecord() = default;

  void Reset();
  void SetSettings(int32_t enable, const CString& interval, const CString& forceDataPush,
                   int32_t storageType, int32_t bufferOnFail);
  // The settings, the force-data-push text turned into a register reference as the host's logic
  // editor names registers.
  void GetSettings(int32_t& enable, CString& interval, CString& forceDataPush, int32_t& storageType,
                   int32_t& bufferOnFail, ModelRef model, TagDatabaseRef tagDatabase) const;

  void AddBlock(const CString& startRegister, const CString& dataType, const CString& sizeText);
  // The start register given as an I/O point text ("%R17").
  void AddBlockFromPoint(const CString& pointText, const CString& dataType, const CString& sizeText,
                         ModelRef model, TagDatabaseRef tagDatabase);
  // An index that names no block (nothing selected) is reported and changes nothing.
  void ModifyBlock(int index, const CString& startRegister, const CString& dataType,
                   const CString& sizeText);
  void DeleteBlock(int index);
  // Leaves the outputs as they are for an index that names no block.
  void GetBlock(int index, CString& startRegister, CString& dataType, CString& sizeText) const;

  // The group archive; the storage type is not part of it.
  void Serialize(CArchive& ar);

  int32_t m_bEnable = 0;
  CString m_strUpdateInterval;
  CString m_strForceDataPush;  // display text: an I/O point, a tag name or a decimal constant
  PushRegisterBlockList m_blocks;
  int32_t m_nStorageType = 1;  // 1 Latest Value ("InstantaneousData"), 0 Historic
  int32_t m_bBufferOnFail = 0;
};

// Every field of the source group into the destination, the register blocks as copies.
void CopyPushGroupRecord(PushGroupRecord& destination, const PushGroupRecord& source);

// Register width in bits of a Push Data type name.
int GetPushDataTypeWidth(const CString& dataType);

// A block size a group can hold: 1 to kMaxPushGroupRegisters.
bool IsPushBlockSize(int64_t size);

// What keeps a group from being kept as the group dialog keeps groups.
enum class PushGroupFault {
  kNone,
  kBlockSize,
  kDataType,
  kStartRegister,
  kTooManyRegisters,
  kStringSize,
  kUsintSize,
};
struct PushGroupCheck {
  PushGroupFault fault = PushGroupFault::kNone;
  int block = -1;  // the block at fault; -1 for the group's register count
};
// The registers of the group: the first block of a size no group holds, else more registers in
// all than a group holds.
PushGroupCheck CheckPushGroupRegisters(const PushGroupRecord& group);
// The types of the blocks, the first block at fault: a type the block dialog does not list, a
// start that names no register (a register text, a tag or a token), a "STRING" block of more
// than one register, or a "USINT" one unless usintHoldsMany.
PushGroupCheck CheckPushGroupBlockTypes(const PushGroupRecord& group, bool usintHoldsMany);
// The registers, then the types: the first fault of the group.
PushGroupCheck CheckPushGroup(const PushGroupRecord& group, bool usintHoldsMany);
