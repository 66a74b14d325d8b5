#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/framework/replacing_file.h"
#include "plugin/storage.h"
#include "plugin/storage_archive.h"

// Writes the save data of a storage as a project file, as the host writes one: through a
// temporary file beside it, and readable by its owner only (it holds the project's passwords).
// False, with "cannot write PATH: reason" in error, when it cannot be written.
inline bool WriteProjectFile(CTelvaneStorage& storage, const char* path, std::string& error) {
  uint8_t* data = nullptr;
  const int length = BuildSaveData(storage, &data, nullptr, nullptr);
  if (!data || length <= 0) {
    std::free(data);
    error = std::string("cannot write ") + path + ": the project's save data could not be built";
    return false;
  }
  CReplacingFile file;
  const bool ok = file.Open(path) && file.Write(data, static_cast<size_t>(length)) && file.Commit();
  const int cause = errno;
  std::free(data);
  if (!ok) error = std::string("cannot write ") + path + ": " + std::strerror(cause);
  return ok;
}

// The project path of a tool's command line "TOOL [OPTION] PROJECT", option the one flag the tool
// takes (nullptr: none), which optionGiven then tells. --help or -h prints the usage line on
// stdout and gives the exit status 0 in status; any other line with no project path, or with one
// that begins with '-', prints it on stderr and gives 2. nullptr in both cases.
inline const char* ProjectArgument(int argc, char** argv, const char* usage, const char* option,
                                   bool& optionGiven, int& status) {
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (argc == 2 && (first == "--help" || first == "-h")) {
    std::printf("%s\n", usage);
    status = 0;
    return nullptr;
  }
  optionGiven = option && argc == 3 && first == option;
  const bool form = argc == 2 || optionGiven;
  if (!form || argv[argc - 1][0] == '-' || argv[argc - 1][0] == '\0') {
    std::fprintf(stderr, "%s\n", usage);
    status = 2;
    return nullptr;
  }
  return argv[argc - 1];
}
