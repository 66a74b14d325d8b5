# The layer rule of the source rooms: a file includes its own room and what its room's call in
# the CMake files names (cmake/rooms.cmake), never a room above or beside it, so that the layers
# stay one-way:
#   platform -> resources -> core -> the sections (messages/*, dataserver/*) -> plugin -> host.
# Every include is read, in both forms, where the compiler would find it: a quoted one beside
# the file first, then from the root. A project file is named by its path from the root: an
# include that climbs with ".." or starts at "/" is refused, wherever it leads, and so is one
# whose name is not written out.
# Run as: cmake -DROOT=<source folder> -DROOMS=<build folder>/layers/rooms.cmake -P layers.cmake;
# the build runs it (target `layers`) and fails with every include that breaks the rule.
cmake_minimum_required(VERSION 3.25)

include("${ROOMS}")  # telvane_rooms: "room|what it may include"; telvane_source_extensions

set(room_names "")
set(folders "")
foreach(entry IN LISTS telvane_rooms)
  string(FIND "${entry}" "|" bar)
  string(SUBSTRING "${entry}" 0 ${bar} room)
  math(EXPR after "${bar} + 1")
  string(SUBSTRING "${entry}" ${after} -1 uses)
  string(REPLACE " " ";" uses "${uses}")
  list(APPEND room_names "${room}")
  set("is_room_${room}" TRUE)
  set("allowed_${room}" ${uses})
  string(REGEX MATCH "^[^/]+" folder "${room}")
  list(APPEND folders ${folder})
endforeach()
list(REMOVE_DUPLICATES folders)

# The room that holds PATH: the longest room it lies in, or "".
macro(room_of path out)
  set(${out} "")
  get_filename_component(_candidate "${path}" DIRECTORY)
  while(NOT _candidate STREQUAL "")
    if(is_room_${_candidate})
      set(${out} "${_candidate}")
      break()
    endif()
    get_filename_component(_candidate "${_candidate}" DIRECTORY)
  endwhile()
endmacro()

set(patterns "")
foreach(folder IN LISTS folders)
  foreach(extension IN LISTS telvane_source_extensions)
    list(APPEND patterns "${ROOT}/${folder}/*.${extension}")
  endforeach()
endforeach()
file(GLOB_RECURSE sources RELATIVE "${ROOT}" ${patterns})
list(SORT sources)

# A directive: "#" first on its line (a comment before it counts as space), then include.
set(directive "\n[ \t]*(/\\*[^\n]*\\*/[ \t]*)?#[ \t]*include(_next)?")
set(broken "")
foreach(source IN LISTS sources)
  room_of("${source}" room)
  if(room STREQUAL "")
    list(APPEND broken "${source}: in no room of the layer rule")
    continue()
  endif()
  get_filename_component(folder "${source}" DIRECTORY)
  file(READ "${ROOT}/${source}" text)
  # Continued lines joined as the preprocessor joins them; no list separators in the lines.
  string(REGEX REPLACE "\\\\\r?\n" "" text "${text}")
  string(REPLACE ";" " " text "${text}")
  string(REPLACE "[" " " text "${text}")
  string(REPLACE "]" " " text "${text}")
  string(REGEX MATCHALL "${directive}[^\n]*" lines "\n${text}")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "${directive}[ \t]*" "" written "${line}")
    string(STRIP "${line}" line)
    if(written MATCHES "^<([^>]*)>")
      set(quoted FALSE)
    elseif(written MATCHES "^\"([^\"]*)\"")
      set(quoted TRUE)
    else()
      list(APPEND broken "${source} (${room}): an include that names no file: ${line}")
      continue()
    endif()
    set(included "${CMAKE_MATCH_1}")
    if(included MATCHES "(^|/)\\.\\.(/|$)" OR included MATCHES "^/")
      list(APPEND broken "${source} (${room}) includes ${included}: name it from the root")
      continue()
    endif()
    # Where the compiler finds it: a quoted name beside the file first, then from the root.
    if(quoted AND NOT folder STREQUAL "" AND EXISTS "${ROOT}/${folder}/${included}"
       AND NOT IS_DIRECTORY "${ROOT}/${folder}/${included}")
      cmake_path(SET included NORMALIZE "${folder}/${included}")
    elseif(EXISTS "${ROOT}/${included}" AND NOT IS_DIRECTORY "${ROOT}/${included}")
      cmake_path(SET included NORMALIZE "${included}")
    else()
      string(REGEX MATCH "^[^/]+" top "${included}")
      if(NOT included MATCHES "/" OR NOT top IN_LIST folders)
        continue()  # a system header
      endif()
    endif()
    room_of("${included}" included_room)
    if(included_room STREQUAL room)
      continue()
    endif()
    if(included_room STREQUAL "")
      list(APPEND broken "${source} (${room}) includes ${included}, which is in no room")
    elseif(NOT included_room IN_LIST allowed_${room} AND NOT included IN_LIST allowed_${room})
      list(APPEND broken "${source} (${room}) includes ${included} (${included_room})")
    endif()
  endforeach()
endforeach()

if(broken)
  list(JOIN broken "\n  " text)
  message(FATAL_ERROR "includes that break the layer rule:\n  ${text}")
endif()
list(LENGTH sources checked)
message(STATUS "layer rule: ${checked} files, every include within its room's layers")
