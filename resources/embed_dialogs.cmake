# Joins the dialog templates (resources/dialogs/*.dlg) into one C++ byte array, so they are
# compiled into the plug-in.
set(content "")
string(REPLACE "|" ";" inputs "${INPUTS}")
foreach(input IN LISTS inputs)
  file(READ "${input}" text HEX)
  string(APPEND content "${text}0a")
endforeach()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${content}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from resources/dialogs/*.dlg.\n#include <cstddef>\n"
  "extern const unsigned char kDialogTemplateData[] = {${bytes} 0x00};\n"
  "extern const size_t kDialogTemplateSize = sizeof(kDialogTemplateData) - 1;\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
