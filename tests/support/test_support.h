#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/framework/ui_hooks.h"

// The build's binary folder: plug-in, host stand-in and edition libraries.
inline std::string BinDir() {
  return TELVANE_BIN_DIR;
}

// A temporary folder, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return m_path; }  // with a trailing "/"
  std::string File(const std::string& name) const { return m_path + name; }
  void Write(const std::string& name, const std::string& content) const;

 private:
  std::string m_path;
};

// The example project's save data, as make-example writes it: references by tag name in every
// section, to the tags of example-tags.txt.
std::vector<uint8_t> ExampleProject();
// The text of a file, empty when it cannot be read.
std::string ReadTextFile(const std::string& path);

// A host folder holding links to the named edition libraries of the build (e.g. "Kivo").
class TempHostFolder : public TempDir {
 public:
  explicit TempHostFolder(std::initializer_list<const char*> editions);
};

// Records every message box and answers from a queue (default: the first button).
class RecordedMessageBoxes {
 public:
  RecordedMessageBoxes();
  ~RecordedMessageBoxes();
  RecordedMessageBoxes(const RecordedMessageBoxes&) = delete;
  RecordedMessageBoxes& operator=(const RecordedMessageBoxes&) = delete;
  void Answer(int id) { m_answers.push_back(id); }
  const std::vector<MessageBoxRequest>& shown() const { return m_shown; }
  std::vector<std::string> texts() const;

 private:
  MessageBoxHandler m_previous;
  std::deque<int> m_answers;
  std::vector<MessageBoxRequest> m_shown;
};

// Records help calls.
class RecordedHelp {
 public:
  RecordedHelp();
  ~RecordedHelp();
  RecordedHelp(const RecordedHelp&) = delete;
  RecordedHelp& operator=(const RecordedHelp&) = delete;
  const std::vector<HelpRequest>& calls() const { return m_calls; }

 private:
  HelpHandler m_previous;
  std::vector<HelpRequest> m_calls;
};

std::vector<uint8_t> Bytes(std::initializer_list<int> values);
// Equal bytes. Blocks carry passwords, PINs and keys: a difference shows only the sizes and the
// first differing offset, never the bytes.
::testing::AssertionResult SameBytes(const std::vector<uint8_t>& actual,
                                     const std::vector<uint8_t>& expected);
std::string Hex(const std::vector<uint8_t>& bytes);
