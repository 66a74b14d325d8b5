#pragma once

// The plug-in's exported interface as a host sees it: the 32 names the host looks up and the
// type of each function. At the boundary the original's 32-bit types keep their width:
// "unsigned long" is uint32_t, UTF-16 text is char16_t, the firmware word is uint16_t.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/framework/archive.h"
#include "platform/framework/codepage.h"
#include "platform/framework/cstring.h"

struct TelvaneExport {
  int ordinal;
  const char* name;
};

inline constexpr TelvaneExport kTelvaneExports[32] = {
    {1, "TelvaneCreateStorage"},
    {2, "TelvaneDestroyStorage"},
    {3, "?GetTelvaneInformation@@YAXPAX00GPAG@Z"},
    {4, "TelvaneCompile"},
    {5, "TelvaneDecompile"},
    {6, "TelvanePutLoadData"},
    {7, "TelvaneGetSaveData"},
    {8, "TelvaneRegressiveLoad"},
    {9, "TelvaneEditGSM"},
    {10, "TelvaneEditGPRS"},
    {11, "TelvaneEditSMS"},
    {12, "TelvaneEditEmail"},
    {13, "?TelvaneChangeToTag@@YAHPAX00@Z"},
    {14, "?TelvaneCompileEx@@YAHPAX000GKPAPAE0PAPAGH@Z"},
    {15, "?TelvaneEditDataServer@@YAHPAX000VCString@@_JPBGH@Z"},
    {16, "?TelvaneGetSaveDataEx@@YAHPAXPAPAE00@Z"},
    {17, "?TelvaneGetUsage@@YAHPAXPAPAXK@Z"},
    {18, "?TelvaneGetUsageEx@@YAHPAX00PAPAX0K@Z"},
    {19, "?TelvaneIsModified@@YAHPAX@Z"},
    {20, "?TelvaneMQTTCompile@@YAHPAX000GKPAPAE0H@Z"},
    {21, "?TelvaneMQTTCompileEx@@YAHPAX000GKPAPAE0PAPAGH@Z"},
    {22, "?TelvaneMQTTDecompile@@YAHPAX00GPAEH0@Z"},
    {23, "?TelvaneMigrateSMS@@YAHPAX00PBG@Z"},
    {24, "?TelvaneModemSet@@YAHPAX@Z"},
    {25, "?TelvanePutLoadDataEx@@YAHPAXPAEH00@Z"},
    {26, "?TelvaneRegressiveLoadEx@@YAXPAX0H00@Z"},
    {27, "?TelvaneReleaseBuffer@@YAXPAX@Z"},
    {28, "?TelvaneReleaseUsage@@YAXPAX@Z"},
    {29, "?TelvaneRenameVariables@@YAIPAX00PBG111H@Z"},
    {30, "?TelvaneSetEMails@@YAIPAX00PBG1@Z"},
    {31, "?TelvaneSetModifiedFlag@@YAXPAXH@Z"},
    {32, "?TelvaneSetSMS@@YAIPAX00PBG1@Z"},
};

namespace telvane_api {
using CreateStorage = void* (*)();
using DestroyStorage = int (*)(void* storage);
using GetInformation = void (*)(void* storage, void* model, void* tagDatabase, uint16_t firmware,
                                char16_t* text);
using Compile = int (*)(void* storage, void* unused, void* model, void* tagDatabase,
                        uint16_t firmware, uint32_t option, uint8_t** out, void* ioConfiguration,
                        char16_t** messageText, int unused2);
using MqttCompile = int (*)(void* storage, void* unused, void* model, void* tagDatabase,
                            uint16_t firmware, uint32_t option, uint8_t** out,
                            void* ioConfiguration, int unused2);
using Decompile = int (*)(void* storage, void* model, void* tagDatabase, uint16_t firmware,
                          uint8_t* data, int length, void* ioConfiguration);
using PutLoadData = int (*)(void* storage, uint8_t* data, int length);
using PutLoadDataEx = int (*)(void* storage, uint8_t* data, int length, void* model,
                              void* tagDatabase);
using GetSaveData = int (*)(void* storage, uint8_t** out);
using GetSaveDataEx = int (*)(void* storage, uint8_t** out, void* model, void* tagDatabase);
using RegressiveLoad = void (*)(void* storage, CArchive* archive, int version);
using RegressiveLoadEx = void (*)(void* storage, CArchive* archive, int version, void* model,
                                  void* tagDatabase);
using EditWithText = int (*)(void* storage, void* model, void* tagDatabase, void* ioConfiguration,
                             const char16_t* text);
using Edit = int (*)(void* storage, void* model, void* tagDatabase, void* ioConfiguration);
using EditDataServer = int (*)(void* storage, void* model, void* tagDatabase, void* ioConfiguration,
                               CString text, int64_t macAddress, const char16_t* unused, int value);
using ChangeToTag = int (*)(void* storage, void* model, void* tagDatabase);
using GetUsage = int (*)(void* storage, void** out, uint32_t model);
using GetUsageEx = int (*)(void* storage, void* model, void* tagDatabase, void** out,
                           void* ioConfiguration, uint32_t unused);
using StorageQuery = int (*)(void* storage);
using MigrateSms = int (*)(void* storage, void* unused1, void* unused2, const char16_t* unused3);
using ReleaseBuffer = void (*)(void* block);
using RenameVariables = unsigned (*)(void* storage, void* model, void* tagDatabase,
                                     const char16_t* scope, const char16_t* newScope,
                                     const char16_t* oldName, const char16_t* newName, int apply);
using SetTexts = unsigned (*)(void* storage, void* a, void* b, const char16_t* text1,
                              const char16_t* text2);
using SetModifiedFlag = void (*)(void* storage, int flag);

// What is wrong with a name that a rename writes into references, or NULL: the reference written
// from it ("@name@") must read back as that name, or the project stops compiling.
inline const char* RenameNameProblem(std::u16string_view name) {
  if (name.empty()) return "is empty";
  for (char16_t c : name) {
    if (c == u'@') return "holds \"@\", which ends a tag reference";
    if (c == u':') return "holds \":\", which starts an element offset";
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return "holds a control character";
  }
  if (AnsiToUtf16(Utf16ToAnsi(name)) != name)
    return "holds a character that the project's code page cannot hold";
  return nullptr;
}

// Why the rename export refuses its texts and renames nothing; empty when it takes them. Only
// the names it would write are looked at: the new name when a name is renamed, the new scope
// when the scope is.
inline std::string RenameRefusal(std::u16string_view scope, std::u16string_view newScope,
                                 std::u16string_view oldName, std::u16string_view newName) {
  const char* problem = nullptr;
  if (!oldName.empty() && (problem = RenameNameProblem(newName)))
    return std::string("the new name ") + problem;
  if (!newScope.empty() && newScope != scope && (problem = RenameNameProblem(newScope)))
    return std::string("the new scope ") + problem;
  return {};
}
}  // namespace telvane_api
