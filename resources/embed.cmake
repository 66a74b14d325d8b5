# Turns the string table into a C++ byte array, so it is compiled into the plug-in.
file(READ "${INPUT}" content HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${content}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from resources/strings.txt.\n#include <cstddef>\n"
  "extern const unsigned char kStringTableData[] = {${bytes} 0x00};\n"
  "extern const size_t kStringTableSize = sizeof(kStringTableData) - 1;\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
