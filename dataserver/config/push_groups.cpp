#include "dataserver/config/push_groups.h"

#include <algorithm>

#include "core/archive_fields.h"
#include "core/compile_messages.h"
#include "core/text_scan.h"
#include "dataserver/config/archive_items.h"
#include "platform/framework/ui_hooks.h"
#include "platform/symbolstore/symbolstore.h"
#include "resources/string_table.h"

using dsarchive::Count;
using dsarchive::Item;
using dsarchive::Ref;
using dsarchive::Version;

namespace {

// Stands where the older layout has its enable flag, so it must differ from any value that flag
// can hold.
constexpr uint32_t kGroupMarker = 0x43434545;
constexpr unsigned kNothingToDelete = 61251;
constexpr unsigned kNothingToModify = 61252;

int32_t SizeFromText(const CString& text) {
  return static_cast<int32_t>(StringToLong(text));
}

// A block size read from an archive: one a group cannot hold is damage, as a count beyond its
// table is.
int32_t CheckedBlockSize(int64_t size) {
  if (!IsPushBlockSize(size)) AfxThrowArchiveException(CArchiveException::badIndex);
  return static_cast<int32_t>(size);
}

// The reference of an I/O point text, built as the host's editor names registers.
CString ReferenceFromPointText(const CString& pointText, ModelRef model,
                               TagDatabaseRef tagDatabase) {
  // The text is split into type, index and width, from which the reference is then built. The
  // width goes along as the element width for the tag name lookup.
  int32_t type = 0, index = 0, width = 0;
  DataConversionUtilities::TranslateStringToPoint(AnsiToWide(pointText), type, index, width,
                                                  kPointText);
  CString reference = kNoRegister;
  BuildRegisterRefText(reference, type, index, model, tagDatabase,
                       TagNameLookup{.elementWidthBits = width, .reservedFlag = 1}, false);
  return reference;
}

// A text that cannot be translated, an empty point type and a constant all give false, so only a
// text that names a register passes.
bool IsRegisterPointText(const CString& text) {
  int32_t type = 0, index = 0, width = 0;
  return DataConversionUtilities::TranslateStringToPoint(AnsiToWide(text), type, index, width,
                                                         kPointText) &&
         type != DataTypeNone && type != DataTypeConstant;
}

bool IsListedDataType(const CString& dataType) {
  return std::find(kPushDataTypes.begin(), kPushDataTypes.end(), dataType.view()) !=
         kPushDataTypes.end();
}

// A register text as the references write it, a tag or a token; never a literal, a fractional
// constant or another text.
bool NamesRegister(const CString& reference) {
  if (IsTagToken(reference) || IsCaretToken(reference)) return reference.GetLength() > 2;
  int32_t type = 0, index = 0;
  if (ScanRegisterText(reference.view(), type, index) != 2) return false;
  CString written;
  FormatRegisterRef(written, type, index);
  return written == reference;
}

}  // namespace

bool IsPushBlockSize(int64_t size) {
  return size >= 1 && size <= kMaxPushGroupRegisters;
}

PushGroupCheck CheckPushGroupRegisters(const PushGroupRecord& group) {
  const PushRegisterBlockList& blocks = group.m_blocks;
  int64_t registers = 0;
  for (int b = 0; b < blocks.GetSize(); ++b) {
    if (!IsPushBlockSize(blocks.GetAt(b).m_nSize)) return {PushGroupFault::kBlockSize, b};
    registers += blocks.GetAt(b).m_nSize;
  }
  if (registers > kMaxPushGroupRegisters) return {PushGroupFault::kTooManyRegisters, -1};
  return {};
}

PushGroupCheck CheckPushGroupBlockTypes(const PushGroupRecord& group, bool usintHoldsMany) {
  const PushRegisterBlockList& blocks = group.m_blocks;
  for (int b = 0; b < blocks.GetSize(); ++b) {
    const PushRegisterBlock& block = blocks.GetAt(b);
    if (!IsListedDataType(block.m_strDataType)) return {PushGroupFault::kDataType, b};
    if (!NamesRegister(block.m_strStartRegister)) return {PushGroupFault::kStartRegister, b};
    if (block.m_nSize <= 1) continue;
    if (block.m_strDataType == "STRING") return {PushGroupFault::kStringSize, b};
    if (block.m_strDataType == "USINT" && !usintHoldsMany) return {PushGroupFault::kUsintSize, b};
  }
  return {};
}

PushGroupCheck CheckPushGroup(const PushGroupRecord& group, bool usintHoldsMany) {
  const PushGroupCheck registers = CheckPushGroupRegisters(group);
  return registers.fault != PushGroupFault::kNone ? registers
                                                  : CheckPushGroupBlockTypes(group, usintHoldsMany);
}

void PushRegisterBlock::Serialize(CArchive& ar) {
  Version(ar, 1);
  if (ar.IsStoring()) {
    // A size held outside what a group holds is stored at its bound, so that the block always
    // loads again.
    ar << static_cast<uint32_t>(std::clamp(m_nSize, 1, kMaxPushGroupRegisters));
  } else {
    int32_t size;
    ar >> size;
    m_nSize = CheckedBlockSize(size);
  }
  Item(ar, m_strDataType);
  Ref(ar, m_strStartRegister);
}

PushRegisterBlock& PushRegisterBlockList::AddNew() {
  // Blocks are allocated singly, so the returned reference stays valid when the vector grows,
  // until that block is removed.
  m_blocks.push_back(std::make_unique<PushRegisterBlock>());
  return *m_blocks.back();
}

void PushRegisterBlockList::Add(const PushRegisterBlock& block) {
  m_blocks.push_back(std::make_unique<PushRegisterBlock>(block));
}

void PushRegisterBlockList::RemoveAt(int index) {
  // Does not check the index: callers must pass one from 0 to GetSize() - 1, as DeleteBlock makes
  // sure. GetAt differs, throwing for an index out of range.
  m_blocks.erase(m_blocks.begin() + index);
}

PushRegisterBlockList& CopyRegisterList(PushRegisterBlockList& destination,
                                        const PushRegisterBlockList& source) {
  // A list copied onto itself would lose its blocks before they are copied.
  if (&destination == &source) return destination;
  // Destroys the old blocks, so references to them obtained from GetAt or AddNew end here.
  destination.RemoveAll();
  for (int i = 0; i < source.GetSize(); ++i) destination.Add(source.GetAt(i));
  return destination;
}

// The constructor relies on this for the starting interval, which has no initialiser in the class.
void PushGroupRecord::Reset() {
  m_bEnable = 0;
  m_strUpdateInterval = "00:00:00";
  m_strForceDataPush.Empty();
  m_nStorageType = 1;
  m_bBufferOnFail = 0;
  m_blocks.RemoveAll();
}

// Leaves the blocks alone. The force-data-push text is kept as given, whereas GetSettings returns
// it as a reference, so the two are not mirror images.
void PushGroupRecord::SetSettings(int32_t enable, const CString& interval,
                                  const CString& forceDataPush, int32_t storageType,
                                  int32_t bufferOnFail) {
  m_bEnable = enable;
  m_strUpdateInterval = interval;
  m_strForceDataPush = forceDataPush;
  m_nStorageType = storageType;
  m_bBufferOnFail = bufferOnFail;
}

void PushGroupRecord::GetSettings(int32_t& enable, CString& interval, CString& forceDataPush,
                                  int32_t& storageType, int32_t& bufferOnFail, ModelRef model,
                                  TagDatabaseRef tagDatabase) const {
  enable = m_bEnable;
  interval = m_strUpdateInterval;
  storageType = m_nStorageType;
  bufferOnFail = m_bBufferOnFail;
  int32_t editor = GetLogicEditorType(tagDatabase.get());
  // A register that no tag names is shown by its point text in these editors too.
  if (editor >= 1 && editor <= 3 && !IsRegisterPointText(m_strForceDataPush)) {
    RegisterRefFromText(forceDataPush, m_strForceDataPush);
  } else {
    forceDataPush = ReferenceFromPointText(m_strForceDataPush, model, tagDatabase);
  }
}

void PushGroupRecord::AddBlock(const CString& startRegister, const CString& dataType,
                               const CString& sizeText) {
  PushRegisterBlock& block = m_blocks.AddNew();
  block.m_strStartRegister = startRegister;
  block.m_nSize = SizeFromText(sizeText);
  block.m_strDataType = dataType;
}

void PushGroupRecord::AddBlockFromPoint(const CString& pointText, const CString& dataType,
                                        const CString& sizeText, ModelRef model,
                                        TagDatabaseRef tagDatabase) {
  AddBlock(ReferenceFromPointText(pointText, model, tagDatabase), dataType, sizeText);
}

void PushGroupRecord::ModifyBlock(int index, const CString& startRegister, const CString& dataType,
                                  const CString& sizeText) {
  // On an empty list GetSize() is 0, so this refuses every index. DeleteBlock uses the same bounds
  // with its own message.
  if (index < 0 || index >= m_blocks.GetSize()) {
    AfxMessageBox(LoadResString(kNothingToModify));
    return;
  }
  PushRegisterBlock& block = m_blocks.GetAt(index);
  block.m_strStartRegister = startRegister;
  block.m_nSize = SizeFromText(sizeText);
  block.m_strDataType = dataType;
}

void PushGroupRecord::DeleteBlock(int index) {
  if (index < 0 || index >= m_blocks.GetSize()) {
    AfxMessageBox(LoadResString(kNothingToDelete));
    return;
  }
  m_blocks.RemoveAt(index);
}

// Unlike the editing methods, this one ignores a bad index without a message. The size comes back
// as decimal text, the form that AddBlock and ModifyBlock accept.
void PushGroupRecord::GetBlock(int index, CString& startRegister, CString& dataType,
                               CString& sizeText) const {
  if (index < 0 || index >= m_blocks.GetSize()) return;
  const PushRegisterBlock& block = m_blocks.GetAt(index);
  startRegister = block.m_strStartRegister;
  dataType = block.m_strDataType;
  sizeText = FormatC("%d", block.m_nSize);
}

void PushGroupRecord::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << kGroupMarker;
    Version(ar, 1);
    Item(ar, m_bEnable);
    Item(ar, m_strUpdateInterval);
    Item(ar, m_strForceDataPush);
    Item(ar, m_bBufferOnFail);
    Version(ar, 1);
    // A group holds a block for each register at the most.
    const int32_t count = Count(ar, m_blocks.GetSize(), kMaxPushGroupRegisters);
    for (int i = 0; i < count; ++i) m_blocks.GetAt(i).Serialize(ar);
    return;
  }
  m_blocks.RemoveAll();
  uint32_t first;
  ar >> first;
  if (first == kGroupMarker) {
    Version(ar, 1);
    Item(ar, m_bEnable);
    Item(ar, m_strUpdateInterval);
    Item(ar, m_strForceDataPush);
    Item(ar, m_bBufferOnFail);
    Version(ar, 1);
    const int32_t count = Count(ar, 0, kMaxPushGroupRegisters);
    // A block joins the group once all of it is read.
    for (int32_t i = 0; i < count; ++i) {
      PushRegisterBlock block;
      block.Serialize(ar);
      m_blocks.Add(block);
    }
    return;
  }
  // The older layout: the enable flag first, and one block given by texts.
  m_bEnable = static_cast<int32_t>(first);
  Item(ar, m_strUpdateInterval);
  Item(ar, m_strForceDataPush);
  PushRegisterBlock block;
  ReadGuardedString(ar);
  block.m_strDataType = ReadGuardedString(ar);
  block.m_nSize = CheckedBlockSize(StringToLong(ReadGuardedString(ar)));
  m_blocks.Add(block);
}

int GetPushDataTypeWidth(const CString& dataType) {
  // Works on a copy, so the caller's text keeps its case and spaces: " DINT " gives 32. An empty
  // name falls through to 16.
  CString name = dataType;
  name.MakeLower();
  name.Trim();
  if (name == "bool") return 1;
  if (name == "string") return 8;
  if (name == "dint" || name == "udint" || name == "real") return 32;
  // "sint", "int", "usint", "uint" and every other name.
  return 16;
}

// A field added to the group has to be added here too, or copies silently lose it. Copying a group
// onto itself is harmless, since CopyRegisterList returns early then.
void CopyPushGroupRecord(PushGroupRecord& destination, const PushGroupRecord& source) {
  destination.m_bEnable = source.m_bEnable;
  destination.m_strUpdateInterval = source.m_strUpdateInterval;
  destination.m_strForceDataPush = source.m_strForceDataPush;
  CopyRegisterList(destination.m_blocks, source.m_blocks);
  destination.m_nStorageType = source.m_nStorageType;
  destination.m_bBufferOnFail = source.m_bBufferOnFail;
}
