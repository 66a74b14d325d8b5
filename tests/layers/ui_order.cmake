# The order inside platform/ui: its files stand in groups, lowest first, and a file includes only
# files of the groups below its own (and a .cpp its own header), so that no two of them depend on
# each other. Where a lower file must reach a higher one, the lower declares the interface and
# the higher registers with it (a window kind's procedure, the modal stack).
# Run as: cmake -DROOT=<source folder> -P ui_order.cmake; fails with every include that breaks it.
cmake_minimum_required(VERSION 3.25)

# The groups, lowest first: a file by its name without extension (its .h and .cpp), a header
# without a .cpp by its name, a folder by its name and "/".
set(groups
  # the words: geometry, messages, keys; line tokens
  "ui_types.h text_tokens"
  # what a window is made of before it exists: templates, message maps, painting's record, the
  # modifier keys, the modal run's driver and stack; the verbs of dialog scripts
  "dialog_template message_map.h paint_record key_state modal script_verbs.h"
  "bitmap char_format.h script_words"
  # windows, their messages and their kinds' registry
  "wnd"
  # what stands on the windows: drawing, menus, browse lists, rich text formats, the dialogs'
  # helpers over control ids
  "paint menu browse_list rich_text dialog_controls"
  # what keys and characters do to a text; a script's steps
  "text_entry dialog_script.h"
  # the controls; the script reader
  "controls script_reader"
  "dialog rich_edit"
  # the user's actions on a running dialog; property sheets
  "user_input property_sheet"
  # each window kind's procedure, registered with wnd; the script player
  "window_kinds script_player"
  "qt/")

file(GLOB_RECURSE sources RELATIVE "${ROOT}/platform/ui" "${ROOT}/platform/ui/*.h"
     "${ROOT}/platform/ui/*.cpp")

# The group of a file of platform/ui (a path below it), -1 for none; its entry in `entry`.
function(group_of path out_group out_entry)
  set(found -1)
  set(name "")
  set(index 0)
  foreach(group IN LISTS groups)
    string(REPLACE " " ";" entries "${group}")
    foreach(entry IN LISTS entries)
      if(entry MATCHES "/$")
        string(FIND "${path}" "${entry}" at)
        if(at EQUAL 0)
          set(found ${index})
          set(name "${entry}")
        endif()
      elseif(entry MATCHES "\\.h$")
        if(path STREQUAL entry)
          set(found ${index})
          set(name "${entry}")
        endif()
      elseif(path STREQUAL "${entry}.h" OR path STREQUAL "${entry}.cpp")
        set(found ${index})
        set(name "${entry}")
      endif()
    endforeach()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out_group} ${found} PARENT_SCOPE)
  set(${out_entry} "${name}" PARENT_SCOPE)
endfunction()

set(broken "")
foreach(group IN LISTS groups)
  string(REPLACE " " ";" entries "${group}")
  foreach(entry IN LISTS entries)
    if(entry MATCHES "/$")
      set(pattern "^${entry}")
    elseif(entry MATCHES "\\.h$")
      set(pattern "^${entry}$")
    else()
      set(pattern "^${entry}\\.(h|cpp)$")
    endif()
    set(named "")
    foreach(source IN LISTS sources)
      if(source MATCHES "${pattern}")
        list(APPEND named "${source}")
      endif()
    endforeach()
    if(NOT named)
      list(APPEND broken "the order names ${entry}, which platform/ui does not hold")
    endif()
  endforeach()
endforeach()

foreach(source IN LISTS sources)
  group_of("${source}" own own_entry)
  if(own EQUAL -1)
    list(APPEND broken "platform/ui/${source}: in no group of platform/ui's order")
    continue()
  endif()
  file(STRINGS "${ROOT}/platform/ui/${source}" includes
       REGEX "^[ \t]*#[ \t]*include[ \t]*\"platform/ui/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"platform/ui/([^\"]+)\".*" "\\1" included
                         "${line}")
    group_of("${included}" other other_entry)
    if(other EQUAL -1)
      list(APPEND broken "platform/ui/${source} includes platform/ui/${included}, in no group")
    elseif(other_entry STREQUAL own_entry)
      # its own header, or a file of the renderer's folder
    elseif(NOT other LESS own)
      list(APPEND broken "platform/ui/${source} includes platform/ui/${included}, which is not below it")
    endif()
  endforeach()
endforeach()

if(broken)
  list(JOIN broken "\n  " text)
  message(FATAL_ERROR "includes against platform/ui's order:\n  ${text}")
endif()
list(LENGTH sources checked)
message(STATUS "platform/ui's order: ${checked} files, every include below its own group")
