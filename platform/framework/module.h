#pragma once

#include <string>

#include "platform/framework/export.h"

using HMODULE = void*;

// Opens a library by absolute path only (a bare name would let the system's search pick another
// file); NULL when the path is relative or the library cannot be loaded.
FW_API HMODULE LoadLibraryAbsolute(const std::string& path);
// Opens the very library file behind an open descriptor (no search, no link taken between the
// caller's checks and the load); the caller keeps the descriptor and may close it on return.
FW_API HMODULE LoadLibraryFromDescriptor(int fd);
FW_API void FreeLibrary(HMODULE module);
// The text of the last loader failure of this thread.
FW_API std::string GetLoaderError();
// Looks up an export. A decorated name ("?Name@@YA...@Z") resolves to the plain symbol it
// encodes, as the GNU linker carries only plain names.
FW_API void* GetProcAddress(HMODULE module, const char* name);
FW_API std::string PlainExportName(const std::string& name);
// "KivoModelDatabase.dll" is looked for as "KivoModelDatabase.so".
FW_API std::string LibraryFileName(const std::string& windowsName);

FW_API bool FileExists(const std::string& path);
// The host folder: the folder of the running executable, with a trailing "/", unless a test or
// host chose another with SetHostFolder (empty: back to the executable's folder).
FW_API std::string GetHostFolder();
FW_API void SetHostFolder(const std::string& folder);
// The folder of the library or program that holds the given address, with a trailing "/".
FW_API std::string GetModuleFolder(const void* address);
