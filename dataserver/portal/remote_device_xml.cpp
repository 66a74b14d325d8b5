/*
 * Converts a device's push groups to and from the "RemoteDevice" XML document, for files and for
 * the server's requests and answers. Both writers go through `WriteRemoteDevice`, so a file and a
 * request text have the same content. File import first gathers texts into `RemoteDeviceXmlLists`,
 * where an index is a group's position, and `PushGroupXmlRead` then turns each position into a
 * record; `ReadRemoteDeviceAnswer` fills the records directly. Update rates are seconds in the
 * records and "hh:mm:ss" in the XML, and block sizes from outside are checked before a block is
 * added.
 */
#include "dataserver/portal/remote_device_xml.h"

#include <algorithm>
#include <climits>
#include <string>

#include "core/compile_messages.h"
#include "core/register_ref.h"
#include "dataserver/portal/xml_document.h"
#include "dataserver/portal/xml_file_writer.h"
#include "platform/symbolstore/symbolstore.h"

using portalxml::Document;
using portalxml::IsElementNamed;
using portalxml::NodeText;

namespace {

constexpr const char* kRootElement = "RemoteDevice";
constexpr const char* kLatestValueElement = "InstantaneousData";
constexpr const char* kHistoricElement = "HistoricData";

// The lower bound is 0, not INT_MIN, so a negative time becomes 0 seconds.
int32_t ClampToInt(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, 0, INT_MAX));
}

bool IsGroupElement(const xmlNode* node) {
  return IsElementNamed(node, kLatestValueElement) || IsElementNamed(node, kHistoricElement);
}

bool IsBoolType(const CString& dataType) {
  return dataType.CompareNoCase("BOOL") == 0;
}

// The server names byte strings "STRING" and IEC strings "IEC-STRING"; editors that show tag
// names with IEC types (1, 3) use the server's names already.
CString DataTypeToXml(const CString& dataType, TagDatabaseRef tagDatabase) {
  // Where names are mapped, "USINT" is written as "STRING" and "STRING" as "IEC-STRING". Each test
  // looks at the original name and returns at once, so no name is mapped twice.
  int32_t editor = GetLogicEditorType(tagDatabase.get());
  if (editor == LogicEditorIoNames || editor == LogicEditorIecTagNames) return dataType;
  if (dataType == "STRING") return "IEC-STRING";
  if (dataType == "USINT") return "STRING";
  return dataType;
}

// Undoes the mapping of `DataTypeToXml`. The callers set `mapped` when the editor type is
// LogicEditorTagNames; otherwise names are taken over unchanged.
CString DataTypeFromXml(const CString& dataType, bool mapped) {
  if (!mapped) return dataType;
  if (dataType == "STRING") return "USINT";
  if (dataType == "IEC-STRING") return "STRING";
  return dataType;
}

// Sizes from outside: a block the group dialog could not hold is not taken in, so that no file
// or answer makes the writer describe millions of registers.
bool IsAcceptedBlockSize(const CString& sizeText) {
  return IsPushBlockSize(StringToLong(sizeText));
}

CString WithoutPercent(CString text) {
  // The result serves as an attribute name, where XML allows no "%": "%R00100" becomes "R00100".
  text.Replace("%", "");
  return text;
}

// Register k of a block that starts at `start`, `offset` point bits on: a tag array element when
// the start is one and the offset lands on an element, else the register at that index (by tag
// name where the host's editor names registers so and a tag names it), else, for a tag start,
// the start's tag with the offset after ":".
CString BlockRegisterAt(const CString& start, int k, int64_t offset, ModelRef model,
                        TagDatabaseRef tagDatabase, int32_t widthBits, bool isBool) {
  // The first register keeps exactly the text the block was given, with no lookup that could
  // rename it.
  if (k == 0) return start;
  if (IsTagToken(start)) {
    CString name = InnerText(start);
    int programDot = name.Find('.');
    bool program =
        programDot > 0 && IsProgramName(tagDatabase.get(), AnsiToWide(name.Left(programDot)));
    // The "/" marks the first dot as the end of a program name, not the start of a member, and the
    // variable is looked up in that form. The dot is put back before the reference is returned.
    if (program) name.SetAt(programDot, '/');
    int dot = name.Find('.');
    int open = name.Find('[');
    // An index followed by a member, as in "A[3].B", isn't stepped here; it goes on to the
    // register lookup below.
    if (open >= 0 && (dot < 0 || open > dot)) {
      int close = name.Find(']', open);
      CString indexText = close > open ? name.Mid(open + 1, close - open - 1) : name.Mid(open + 1);
      if (!indexText.IsEmpty() && name.GetAt(name.GetLength() - 1) == ']') {
        CString variable = name.Left(open);
        VariableDescription description;
        if (GetVariableDescriptionFromTagEx(model.get(), tagDatabase.get(), AnsiToWide(variable),
                                            description) &&
            description.elementBits > 0) {
          int64_t e = description.elementBits;
          // With 16-bit elements, a start at index 2 and an offset of 48 bits, this gives 48 / 16
          // + 2 = 5, so the result is "@Arr[5]@". With 32-bit elements, 48 is no multiple of 32,
          // and with five elements or fewer index 5 doesn't exist; both cases fall through to the
          // lookup below.
          int64_t element = offset / e + StringToLong(indexText);
          if (offset % e == 0 && element >= 0 && element < description.elementCount) {
            if (program) variable.SetAt(programDot, '.');
            return CString("@") + variable + FormatC("[%lld]@", static_cast<long long>(element));
          }
        }
      }
    }
  }
  int32_t type = 0, index = 0;
  ParseRegisterRefText(start, type, index, tagDatabase);
  // Preset to the "none" value, so that the test after the lookup can tell whether a register was
  // found.
  CString reference = kNoRegister;
  // Added in 64 bits, so a sum outside the 32-bit range is noticed by the next line instead of
  // wrapping to another register.
  int64_t at = static_cast<int64_t>(index) + offset;
  bool inRange = at >= INT32_MIN && at <= INT32_MAX;
  if (inRange) {
    SetRegisterRefFromIoPoint(
        reference, type, static_cast<int32_t>(at), model, tagDatabase,
        TagNameLookup{.elementWidthBits = widthBits, .reservedFlag = isBool ? 1 : 0});
  }
  if (reference != kNoRegister) return reference;
  if (!IsTagToken(start)) {
    // Editors that hold tag names leave a register without a tag unset; a start given by
    // point goes on by point, so that every register keeps a name of its own.
    if (inRange && type != 0) FormatRegisterRef(reference, type, static_cast<int32_t>(at));
    return reference;
  }
  int colon = start.Find(':');
  if (colon >= 0) {
    int64_t m = GetTagRefOffset(start);
    // An offset already in the start is added to, not replaced: 16 there and 32 more give ":48@".
    return start.Left(colon + 1) + CString(std::to_string(m + offset)) + "@";
  }
  // A start without an offset gets one in front of its closing "@": "@Tag@" and 32 bits give
  // "@Tag:32@".
  int last = start.ReverseFind('@');
  return (last >= 0 ? start.Left(last) : start) + FormatC(":%lld@", static_cast<long long>(offset));
}

CString RegisterDescription(const CString& reference, TagDatabaseRef tagDatabase,
                            int32_t widthBits) {
  // A tag is described by its own name; only registers given by point are looked up for an IO
  // name.
  if (IsTagToken(reference)) return InnerText(reference);
  int32_t type = 0, index = 0;
  ParseRegisterRefText(reference, type, index, tagDatabase);
  return WideToAnsi(getIOName(tagDatabase.get(), type, index, static_cast<uint32_t>(widthBits)));
}

// Writes one empty element with an attribute per register: the register's name as the attribute's
// name, its description as the value. XML allows an attribute name once per element, which is why
// `BlockRegisterAt` has to give every register a name of its own.
void WriteRegisterDescriptions(const PushRegisterBlock& block, CXmlFileWriter& writer,
                               ModelRef model, TagDatabaseRef tagDatabase) {
  bool isBool = IsBoolType(block.m_strDataType);
  int32_t width = GetPushDataTypeWidth(block.m_strDataType);
  writer.StartEmptyElement("RegDesc");
  for (int k = 0; k < block.m_nSize; ++k) {
    // Offsets count bits: in a block of a 16-bit type, register 2 starts 32 bits after the first.
    // The product is made in 64 bits, so a large block can't overflow it.
    CString reference = BlockRegisterAt(block.m_strStartRegister, k, int64_t{k} * width, model,
                                        tagDatabase, width, isBool);
    CString name = isBool ? RegisterRefToBitPointText(reference, model, tagDatabase)
                          : RegisterRefToIoPointText(reference, model, tagDatabase, kPointWithBit);
    writer.WriteAttribute(WithoutPercent(name), RegisterDescription(reference, tagDatabase, width));
  }
  writer.EndEmptyElement();
}

// Puts the text at the group's position, filling any gap with empty texts.
void Place(std::vector<CString>& list, size_t position, const CString& text) {
  // Placing at position 3 in a list of one entry makes it four long, with empty texts at 1 and 2.
  // A repeated element overwrites the earlier text, so the last one counts.
  if (list.size() <= position) list.resize(position + 1);
  list[position] = text;
}

void ReadGroupLists(const Document& doc, const CString& rootName, RemoteDeviceXmlLists& lists,
                    TagDatabaseRef tagDatabase) {
  // Read once for the whole document, so all its data types are mapped the same way.
  bool mapped = GetLogicEditorType(tagDatabase.get()) == LogicEditorTagNames;
  const xmlNode* root = doc.FirstElement(rootName.view());
  if (!root) return;
  size_t g = 0;
  for (const xmlNode* node = root->children; node; node = node->next) {
    // Other nodes use up no position, so `g` counts group elements only.
    if (!IsGroupElement(node)) continue;
    // The device has five groups; further group elements have nowhere to go.
    if (g >= kMaxPushGroups) {
      ++lists.skippedGroups;
      continue;
    }
    Place(lists.groupNames, g, CString(portalxml::NodeName(node)));
    for (const xmlNode* child = node->children; child; child = child->next) {
      if (IsElementNamed(child, "UpdateRate")) {
        Place(lists.updateRates, g, NodeText(child));
      } else if (IsElementNamed(child, "BufferOnFail")) {
        Place(lists.bufferOnFail, g, NodeText(child));
      } else if (IsElementNamed(child, "ForceDataPush")) {
        Place(lists.forceDataPush, g, NodeText(child));
      } else if (IsElementNamed(child, "DataBlock")) {
        for (const xmlNode* item = child->children; item; item = item->next) {
          if (IsElementNamed(item, "Registers")) {
            lists.registers[g].push_back(NodeText(item));
          } else if (IsElementNamed(item, "DataType")) {
            lists.dataTypes[g].push_back(DataTypeFromXml(NodeText(item), mapped));
          } else if (IsElementNamed(item, "BlockSize")) {
            lists.blockSizes[g].push_back(NodeText(item));
          }
        }
      }
    }
    // Advances even if the group held no settings, which keeps every list's index equal to the
    // group's position.
    ++g;
  }
}

CString EntryAt(const std::vector<CString>& list, size_t position) {
  // A list ends at the last group that had its element, so later positions are read as empty here.
  return position < list.size() ? list[position] : CString();
}

// A "$"-enclosed text loses every leading and trailing "$"; others stay.
CString WithoutDollars(CString text) {
  // "$Node$" becomes "Node", while "Node$" is left alone, because only the first character is
  // tested.
  if (!text.IsEmpty() && text.GetAt(0) == '$') {
    text.TrimLeft("$");
    text.TrimRight("$");
  }
  return text;
}

}  // namespace

// Counts the enabled groups from the start up to the first disabled one: on, on, off, on gives 2.
// `WriteRemoteDevice` relies on this count, so a group after a gap isn't written.
int CountConfiguredGroups(const PushGroupSet& groups) {
  int n = 0;
  while (n < kMaxPushGroups && groups[static_cast<size_t>(n)].m_bEnable) ++n;
  return n;
}

bool IsPushGroupEmpty(const PushGroupRecord& group) {
  return group.m_strUpdateInterval == "00:00:00" && group.m_strForceDataPush.IsEmpty() &&
         group.m_blocks.GetSize() == 0;
}

CString FormatUpdateRate(const CString& interval) {
  // 3725 seconds give 01:02:05. Hours aren't wrapped at a day, so 360000 seconds give 100:00:00,
  // and a negative interval gives 00:00:00.
  int32_t s = ClampToInt(StringToLong(interval));
  return CString(FormatC("%2.2d:%2.2d:%2.2d", s / 3600, s / 60 % 60, s % 60));
}

// Reads up to three signed numbers joined by ":", with blanks allowed around each. "1:02:05" gives
// 3725, "5:30" is minutes and seconds and gives 330, and "90" is plain seconds. What follows the
// third number is ignored.
int64_t ScanUpdateRateSeconds(const CString& text) {
  std::string_view t = text.view();
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < t.size() && (t[i] == ' ' || (t[i] >= '\t' && t[i] <= '\r'))) ++i;
  };
  int64_t numbers[3] = {0, 0, 0};
  int count = 0;
  for (; count < 3; ++count) {
    if (count > 0) {
      skipBlanks();
      if (i >= t.size() || t[i] != ':') break;
      ++i;
    }
    skipBlanks();
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    // A ":" without a number after it ends the scan with the numbers read so far, so "1:" counts
    // as 1 second.
    if (i >= t.size() || t[i] < '0' || t[i] > '9') break;
    int64_t value = 0;
    // Any number above the largest int ends clamped; stopping the growth here keeps it exact.
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
      value = std::min<int64_t>(value * 10 + (t[i] - '0'), int64_t{1} << 40);
    numbers[count] = negative ? -value : value;
  }
  // `count` holds how many numbers were read in full; text that starts with none gives 60 seconds.
  // Each number is at most 2 to the 40th, so the sums below stay well inside 64 bits.
  switch (count) {
    case 0:
      return 60;
    case 1:
      return numbers[0];
    case 2:
      return numbers[0] * 60 + numbers[1];
    default:
      return numbers[0] * 3600 + numbers[1] * 60 + numbers[2];
  }
}

int32_t ScanUpdateRate(const CString& text) {
  return ClampToInt(ScanUpdateRateSeconds(text));
}

void PushGroupXmlWrite(const PushGroupRecord& group, CXmlFileWriter& writer, ModelRef model,
                       TagDatabaseRef tagDatabase) {
  // The stored interval is a number of seconds in text form; `PushGroupXmlRead` turns the written
  // form back into one.
  writer.WriteElement("UpdateRate", FormatUpdateRate(group.m_strUpdateInterval));
  writer.WriteElement("BufferOnFail", group.m_bBufferOnFail ? "TRUE" : "FALSE");
  writer.WriteElement("ForceDataPush", group.m_strForceDataPush);
  for (int i = 0; i < group.m_blocks.GetSize(); ++i) {
    const PushRegisterBlock& block = group.m_blocks.GetAt(i);
    writer.StartElement("DataBlock");
    // A bit type names its start as a bit point, other types as an IO point.
    // `WriteRegisterDescriptions` makes the same choice, so the names in a block agree.
    writer.WriteElement(
        "Registers", IsBoolType(block.m_strDataType)
                         ? RegisterRefToBitPointText(block.m_strStartRegister, model, tagDatabase)
                         : RegisterRefToIoPointText(block.m_strStartRegister, model, tagDatabase,
                                                    kPointWithBit));
    writer.WriteElement("DataType", DataTypeToXml(block.m_strDataType, tagDatabase));
    writer.WriteElement("BlockSize", FormatC("%d", block.m_nSize));
    WriteRegisterDescriptions(block, writer, model, tagDatabase);
    writer.EndElement("DataBlock");
  }
}

namespace {

void WriteRemoteDevice(const RemoteDeviceData& device, CXmlFileWriter& writer) {
  writer.StartElement(kRootElement);
  writer.WriteElement("Name", device.m_strNodeName);
  writer.WriteElement("IntegrityCheck", device.m_strMacText);
  writer.WriteElement("CheckUpdate", "1");
  for (int i = 0; i < CountConfiguredGroups(device.m_groups); ++i) {
    const PushGroupRecord& group = device.m_groups[static_cast<size_t>(i)];
    // The storage type isn't written as a value of its own; the element's name carries it, and the
    // readers get it back from there.
    const char* element = group.m_nStorageType == 1 ? kLatestValueElement : kHistoricElement;
    writer.StartElement(element);
    PushGroupXmlWrite(group, writer, device.m_pModel, device.m_pTagDatabase);
    writer.EndElement(element);
  }
  writer.EndElement(kRootElement);
}

}  // namespace

bool WriteRemoteDeviceXml(const RemoteDeviceData& device, const CString& path) {
  CXmlFileWriter writer;
  if (!writer.Open(path)) return false;
  WriteRemoteDevice(device, writer);
  // The result of closing is returned, so a failure that shows only then still reaches the caller.
  return writer.Close();
}

CString RemoteDeviceXmlText(const RemoteDeviceData& device) {
  CXmlFileWriter writer;
  writer.OpenMemory();
  WriteRemoteDevice(device, writer);
  writer.Close();
  return CString(writer.GetText());
}

bool ReadPushDataXmlFile(const CString& path, const CString& elementName, CString& text) {
  std::unique_ptr<Document> doc = Document::LoadFile(path);
  const xmlNode* node = doc ? doc->FirstElement(elementName.view()) : nullptr;
  // On failure `text` keeps what the caller had in it.
  if (!node) return false;
  text = NodeText(node);
  return true;
}

bool ReadRemoteDeviceXml(const CString& path, const CString& rootName, RemoteDeviceXmlLists& lists,
                         ModelRef /*model*/, TagDatabaseRef tagDatabase) {
  // Emptied first, so a file that can't be loaded leaves no entries of an earlier read behind. A
  // file that loads without the root element returns true with empty lists.
  lists = RemoteDeviceXmlLists();
  std::unique_ptr<Document> doc = Document::LoadFile(path);
  if (!doc) return false;
  ReadGroupLists(*doc, rootName, lists, tagDatabase);
  return true;
}

int PushGroupXmlRead(PushGroupRecord& group, const CString& updateRate,
                     const std::vector<CString>& registers, const std::vector<CString>& dataTypes,
                     const std::vector<CString>& blockSizes, const CString& groupName,
                     const CString& bufferOnFail, const CString& forceDataPush, ModelRef model,
                     TagDatabaseRef tagDatabase) {
  CString interval = FormatC("%d", ScanUpdateRate(updateRate));
  // The rate decides whether the group is enabled: "00:01:00" becomes "60" and enables it, a rate
  // of 0 disables it, and unreadable text counts as 60 seconds and enables it. Only the exact text
  // "TRUE" turns buffering on.
  group.SetSettings(StringToLong(interval) > 0 ? 1 : 0, interval, forceDataPush,
                    groupName == kLatestValueElement ? 1 : 0, bufferOnFail == "TRUE" ? 1 : 0);
  int skipped = 0;
  // Stops at the shortest list, so no index runs past an end; surplus entries of the longer lists
  // are dropped and not counted as skipped.
  size_t blocks = std::min({registers.size(), dataTypes.size(), blockSizes.size()});
  for (size_t k = 0; k < blocks; ++k) {
    if (!IsAcceptedBlockSize(blockSizes[k])) {
      ++skipped;
      continue;
    }
    group.AddBlockFromPoint(registers[k], dataTypes[k], blockSizes[k], model, tagDatabase);
  }
  return skipped;
}

RemoteDeviceImport ImportRemoteDeviceXmlFile(RemoteDeviceData& device, const CString& path) {
  RemoteDeviceImport result;
  // One load serves every read, so the texts and groups all come from the same file.
  std::unique_ptr<Document> doc = Document::LoadFile(path);
  if (!doc) return result;
  // Means that the file was parsed; it stays true even when no group is found.
  result.loaded = true;
  // A missing element leaves the device's present name, and the same goes for the MAC text below.
  if (const xmlNode* name = doc->FirstElement("Name"))
    device.m_strNodeName = WithoutDollars(NodeText(name));
  if (const xmlNode* mac = doc->FirstElement("IntegrityCheck"))
    device.m_strMacText = WithoutDollars(NodeText(mac));
  RemoteDeviceXmlLists lists;
  ReadGroupLists(*doc, kRootElement, lists, device.m_pTagDatabase);
  // The list of rates sets the number of groups, and the other settings are read with `EntryAt`,
  // since their lists may be shorter. Groups of the device beyond this number aren't touched.
  result.groups = static_cast<int>(std::min<size_t>(lists.updateRates.size(), kMaxPushGroups));
  result.skipped = lists.skippedGroups;
  for (size_t i = 0; i < static_cast<size_t>(result.groups); ++i) {
    PushGroupRecord& group = device.m_groups[i];
    // Clears the record first, so blocks from the file don't join the ones the device had.
    group.Reset();
    result.skipped += PushGroupXmlRead(
        group, lists.updateRates[i], lists.registers[i], lists.dataTypes[i], lists.blockSizes[i],
        EntryAt(lists.groupNames, i), EntryAt(lists.bufferOnFail, i),
        EntryAt(lists.forceDataPush, i), device.m_pModel, device.m_pTagDatabase);
  }
  return result;
}

// Fills the records straight from the answer. They aren't reset here: a setting without an element
// keeps its value, and blocks are added to those present, so the caller should pass in empty
// groups.
bool ReadRemoteDeviceAnswer(const CString& answer, PushGroupSet& groups, ModelRef model,
                            TagDatabaseRef tagDatabase, int& skipped) {
  skipped = 0;
  std::unique_ptr<Document> doc = Document::ParseText(answer);
  if (!doc) return false;
  bool mapped = GetLogicEditorType(tagDatabase.get()) == LogicEditorTagNames;
  const xmlNode* root = doc->FirstElement(kRootElement);
  if (!root) return false;
  size_t g = 0;
  for (const xmlNode* node = root->children; node; node = node->next) {
    if (!IsGroupElement(node)) continue;
    if (g >= groups.size()) {
      ++skipped;
      continue;
    }
    PushGroupRecord& group = groups[g++];
    group.m_nStorageType = IsElementNamed(node, kLatestValueElement) ? 1 : 0;
    // Every group the server lists is enabled, whatever its rate, unlike in `PushGroupXmlRead`.
    group.m_bEnable = 1;
    for (const xmlNode* child = node->children; child; child = child->next) {
      if (IsElementNamed(child, "UpdateRate")) {
        group.m_strUpdateInterval = FormatC("%u", ScanUpdateRate(NodeText(child)));
      } else if (IsElementNamed(child, "BufferOnFail")) {
        group.m_bBufferOnFail = NodeText(child) == "TRUE" ? 1 : 0;
      } else if (IsElementNamed(child, "ForceDataPush")) {
        group.m_strForceDataPush = NodeText(child);
      } else if (IsElementNamed(child, "DataBlock")) {
        // Declared inside the branch, so that a block with a missing element can't take over the
        // value of the block before it.
        CString registers, dataType, size;
        for (const xmlNode* item = child->children; item; item = item->next) {
          if (IsElementNamed(item, "Registers")) {
            registers = NodeText(item);
          } else if (IsElementNamed(item, "DataType")) {
            dataType = DataTypeFromXml(NodeText(item), mapped);
          } else if (IsElementNamed(item, "BlockSize")) {
            size = NodeText(item);
          }
        }
        // An incomplete block is passed over without being counted; only refused sizes and surplus
        // groups add to `skipped`.
        if (registers.IsEmpty() || dataType.IsEmpty() || size.IsEmpty()) continue;
        if (!IsAcceptedBlockSize(size)) {
          ++skipped;
          continue;
        }
        group.AddBlockFromPoint(registers, dataType, size, model, tagDatabase);
      }
    }
  }
  return true;
}

int ReadRemoteDeviceResponse(const CString& answer, PushGroupSet& groups, ModelRef model,
                             TagDatabaseRef tagDatabase) {
  int skipped = 0;
  // The success flag is dropped: an answer that can't be read gives 0, the same as one read
  // without skips. A caller that must tell them apart uses `ReadRemoteDeviceAnswer`.
  ReadRemoteDeviceAnswer(answer, groups, model, tagDatabase, skipped);
  return skipped;
}
