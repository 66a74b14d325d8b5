/*
 * Keeps a process-wide table of targets whose capability values depend on the firmware, and
 * answers queries made through small model references. The table is filled by the define and set
 * calls, or by a text file that the loader turns into those same calls. A reference holds just a
 * target number, which is looked up afresh on each query, so it sees targets defined or cleared
 * since it was selected. A target must be defined before its capabilities can be set, and a
 * reference must pass through SelectTarget before it gives an answer.
 */
#include "platform/modeldb/model_database.h"

#include <cstdio>
#include <fstream>
#include <list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/framework/codepage.h"

namespace {

struct Entry {
  unsigned fromFirmware;
  intptr_t value;
};

struct Target {
  std::string name;
  std::map<int, std::vector<Entry>> capabilities;
  std::list<std::u16string> texts;  // stable addresses for text answers
};

struct ModelRef {
  uint32_t target = 0;
  // Tells a chosen target 0 from a reference that was never selected, whose number is 0 too.
  bool selected = false;
};

std::map<uint32_t, Target>& Targets() {
  static std::map<uint32_t, Target> targets;
  return targets;
}

std::string& LastError() {
  static std::string error;
  return error;
}

// Keeps one entry per starting firmware: a second value for the same firmware overwrites the
// first. Entries stay in the order they were added, so readers must scan them all.
void SetEntry(Target& t, int capability, intptr_t value, unsigned fromFirmware) {
  auto& entries = t.capabilities[capability];
  for (auto& e : entries) {
    if (e.fromFirmware == fromFirmware) {
      e.value = value;
      return;
    }
  }
  entries.push_back({fromFirmware, value});
}

bool ParseNumber(const std::string& text, long long& out) {
  if (text.empty()) return false;
  try {
    size_t used = 0;
    // Base 0 lets the prefix decide, so "0x10" gives 16. In "12ab" the parse stops after 2 of 4
    // characters and the length check refuses it; text without digits or out of range throws and
    // becomes false.
    out = std::stoll(text, &used, 0);
    return used == text.size();
  } catch (...) {
    return false;
  }
}

}  // namespace

const char* ModelDbEdition(void) {
  return TELVANE_EDITION;
}

void* CreateModelRef(void) {
  return new ModelRef();
}

uint32_t TranslateModelId(uint32_t modelNumber) {
  return modelNumber;
}

int SelectTarget(void* model, uint32_t targetId) {
  if (!model) return 0;
  auto* ref = static_cast<ModelRef*>(model);
  // The number is kept even when the target is unknown and the call returns 0, so the reference
  // starts to answer once that target is defined.
  ref->target = targetId;
  ref->selected = true;
  return Targets().count(targetId) ? 1 : 0;
}

void DestroyModelRef(void* model) {
  delete static_cast<ModelRef*>(model);
}

uint32_t ModelDbSelectedTarget(void* model) {
  return model ? static_cast<ModelRef*>(model)->target : 0;
}

intptr_t GetDeviceCapabilities(void* model, int capability, int /*reserved*/, unsigned firmware) {
  // The plug-in passes model references straight from the host; anything that is not one of
  // ours (NULL, -1) has no target.
  if (!model || model == reinterpret_cast<void*>(-1) ||
      reinterpret_cast<uintptr_t>(model) == 0xFFFFFFFFu)
    return 0;
  auto* ref = static_cast<ModelRef*>(model);
  auto t = Targets().find(ref->target);
  if (!ref->selected || t == Targets().end()) return 0;
  auto c = t->second.capabilities.find(capability);
  if (c == t->second.capabilities.end()) return 0;
  const Entry* best = nullptr;
  for (const auto& e : c->second) {
    // With entries from firmware 100, 200 and 300, asking for 250 picks the one from 200; asking
    // for 50 finds none and gives 0.
    if (e.fromFirmware <= firmware && (!best || e.fromFirmware > best->fromFirmware)) best = &e;
  }
  return best ? best->value : 0;
}

void ModelDbClearTargets(void) {
  // This frees the stored texts too, so text addresses handed out earlier must no longer be used.
  Targets().clear();
}

int ModelDbDefineTarget(uint32_t targetId, const char* name) {
  // Defining a known target again changes its name and keeps its capabilities.
  Targets()[targetId].name = name ? name : "";
  return 1;
}

int ModelDbSetCapability(uint32_t targetId, int capability, intptr_t value, unsigned fromFirmware) {
  auto t = Targets().find(targetId);
  if (t == Targets().end()) return 0;
  SetEntry(t->second, capability, value, fromFirmware);
  return 1;
}

int ModelDbSetCapabilityText(uint32_t targetId, int capability, const char* utf8Text,
                             unsigned fromFirmware) {
  auto t = Targets().find(targetId);
  if (t == Targets().end()) return 0;
  t->second.texts.push_back(Utf8ToUtf16(utf8Text ? utf8Text : ""));
  // The value is the address of the stored text. A replaced text stays in the list, so an address
  // given out before remains valid until the targets are cleared.
  SetEntry(t->second, capability, reinterpret_cast<intptr_t>(t->second.texts.back().c_str()),
           fromFirmware);
  return 1;
}

const char* ModelDbLastError(void) {
  return LastError().c_str();
}

// Targets file, one statement a line, "#" starts a comment:
//   target ID "NAME"
//   cap ID VALUE [from FIRMWARE]
//   cap ID "TEXT" [from FIRMWARE]
// Numbers are decimal or 0x hexadecimal; "cap" lines belong to the target above them.
int ModelDbLoadTargets(const char* path) {
  std::ifstream in(path ? path : "");
  if (!in) {
    LastError() = std::string("cannot read targets file ") + (path ? path : "");
    return -1;
  }
  std::string line;
  int lineNo = 0;
  // Wider than a target id, so that -1 can mean "no target yet" without clashing with any id up to
  // 0xFFFFFFFF.
  long long current = -1;
  int count = 0;
  auto fail = [&](const std::string& why) {
    LastError() = std::string(path) + ":" + std::to_string(lineNo) + ": " + why;
    return -1;
  };
  // Statements take effect as they are read, so after a bad line the targets and capabilities
  // above it stay defined.
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Split into words; a quoted word may hold blanks.
    std::vector<std::string> words;
    // Remembers which words had quotes, as the quotes themselves are dropped: "12" in quotes is a
    // text, a bare 12 a number.
    std::vector<bool> quoted;
    for (size_t i = 0; i < line.size();) {
      if (line[i] == ' ' || line[i] == '\t') {
        ++i;
      } else if (line[i] == '#') {
        break;
      } else if (line[i] == '"') {
        size_t end = line.find('"', i + 1);
        if (end == std::string::npos) return fail("unterminated text");
        words.push_back(line.substr(i + 1, end - i - 1));
        quoted.push_back(true);
        i = end + 1;
      } else {
        size_t end = line.find_first_of(" \t#", i);
        // A bare word also ends at "#", so "cap 5 1#note" still reads as three words; inside
        // quotes "#" is plain text.
        if (end == std::string::npos) end = line.size();
        words.push_back(line.substr(i, end - i));
        quoted.push_back(false);
        i = end;
      }
    }
    if (words.empty()) continue;
    long long id = 0, value = 0, from = 0;
    if (words[0] == "target") {
      if (words.size() < 2 || !ParseNumber(words[1], id) || id < 0 || id > 0xFFFFFFFFLL)
        return fail("target needs a number");
      current = id;
      ModelDbDefineTarget(static_cast<uint32_t>(id), words.size() > 2 ? words[2].c_str() : "");
      ++count;
    } else if (words[0] == "cap") {
      if (current < 0) return fail("cap before any target");
      if (words.size() != 3 && !(words.size() == 5 && words[3] == "from"))
        return fail("cap ID VALUE [from FIRMWARE]");
      if (!ParseNumber(words[1], id)) return fail("bad capability id");
      if (words.size() == 5 && (!ParseNumber(words[4], from) || from < 0 || from > 0xFFFF))
        return fail("bad firmware");
      auto target = static_cast<uint32_t>(current);
      if (quoted[2]) {
        ModelDbSetCapabilityText(target, static_cast<int>(id), words[2].c_str(),
                                 static_cast<unsigned>(from));
      } else {
        if (!ParseNumber(words[2], value)) return fail("bad capability value");
        ModelDbSetCapability(target, static_cast<int>(id), static_cast<intptr_t>(value),
                             static_cast<unsigned>(from));
      }
    } else {
      return fail("unknown statement " + words[0]);
    }
  }
  return count;
}
