# Joins the dialog templates (resources/dialogs/*.dlg), or the menu templates
# (resources/menus/*.menu) with -DSYMBOL=kMenuTemplate, into one C++ byte array, so they are
# compiled into the plug-in.
if(NOT SYMBOL)
  set(SYMBOL kDialogTemplate)
endif()
set(content "")
string(REPLACE "|" ";" inputs "${INPUTS}")
foreach(input IN LISTS inputs)
  file(READ "${input}" text HEX)
  string(APPEND content "${text}0a")
endforeach()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${content}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from the resource templates.\n#include <cstddef>\n"
  "extern const unsigned char ${SYMBOL}Data[] = {${bytes} 0x00};\n"
  "extern const size_t ${SYMBOL}Size = sizeof(${SYMBOL}Data) - 1;\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
