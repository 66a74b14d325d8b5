# The layer rule of the source rooms: a file includes its own room and the rooms below it, never
# a room above or beside it that its room may not use, so that the layers stay one-way:
#   platform -> resources -> core -> the sections (messages/*, dataserver/*) -> plugin -> host.
# Run as: cmake -DROOT=<source folder> -P layers.cmake; fails with every include that breaks it.
cmake_minimum_required(VERSION 3.25)

# A room, then the rooms (or single headers) its files may include besides their own room.
set(rooms
  "platform/framework"
  "platform/modeldb|platform/framework"
  "platform/hwlayout|platform/framework"
  "platform/symbolstore|platform/framework"
  "platform/ui|platform/framework"
  "platform/widgetkit|platform/framework platform/symbolstore platform/ui"
  "resources|platform/framework platform/ui"
  "core|resources platform"
  "messages/common|core resources platform"
  "messages/cellular|messages/common core resources platform"
  "messages/sms|messages/cellular messages/common core resources platform"
  "messages/email|messages/common core resources platform"
  "messages/editor|messages/common core resources platform"
  "dataserver/config|core resources platform"
  "dataserver/iot|dataserver/config core resources platform"
  "dataserver/mqtt|dataserver/iot dataserver/config core resources platform"
  "dataserver/portal|dataserver/config core resources platform"
  "dataserver/push|dataserver/portal dataserver/config core resources platform"
  "plugin|messages dataserver core resources platform"
  "host|plugin/telvane_api.h core/usage.h core/byte_cursor.h platform")
# Include paths that name a file of the project: they begin with one of these folders.
set(project_folders platform resources core messages dataserver plugin host tests bench examples)

file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/platform/*.h" "${ROOT}/platform/*.cpp"
     "${ROOT}/resources/*.h" "${ROOT}/resources/*.cpp" "${ROOT}/core/*.h" "${ROOT}/core/*.cpp"
     "${ROOT}/messages/*.h" "${ROOT}/messages/*.cpp" "${ROOT}/dataserver/*.h"
     "${ROOT}/dataserver/*.cpp" "${ROOT}/plugin/*.h" "${ROOT}/plugin/*.cpp" "${ROOT}/host/*.h"
     "${ROOT}/host/*.cpp")

set(broken "")
foreach(source IN LISTS sources)
  # The room of the file: the longest room its path begins with.
  set(room "")
  set(allowed "")
  foreach(entry IN LISTS rooms)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 candidate)
    string(LENGTH "${candidate}" candidate_length)
    string(LENGTH "${room}" room_length)
    if(source MATCHES "^${candidate}/" AND candidate_length GREATER room_length)
      set(room "${candidate}")
      set(allowed "")
      list(LENGTH parts count)
      if(count GREATER 1)
        list(GET parts 1 uses)
        string(REPLACE " " ";" allowed "${uses}")
      endif()
    endif()
  endforeach()
  if(room STREQUAL "")
    list(APPEND broken "${source}: in no room of the layer rule")
    continue()
  endif()
  file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
    string(REGEX MATCH "^[^/]+" folder "${included}")
    if(NOT folder IN_LIST project_folders OR NOT included MATCHES "/")
      continue()  # a system header or one beside the file
    endif()
    set(ok FALSE)
    foreach(target IN LISTS room allowed)
      if(included STREQUAL target OR included MATCHES "^${target}/")
        set(ok TRUE)
      endif()
    endforeach()
    if(NOT ok)
      list(APPEND broken "${source} (${room}) includes ${included}")
    endif()
  endforeach()
endforeach()

if(broken)
  list(JOIN broken "\n  " text)
  message(FATAL_ERROR "includes that break the layer rule:\n  ${text}")
endif()
list(LENGTH sources checked)
message(STATUS "layer rule: ${checked} files, every include within its room's layers")
