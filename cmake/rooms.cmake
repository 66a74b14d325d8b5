# The rooms of the source tree and their one-way layers. Each room is one call, after the rooms
# it uses (so a room declared later can never be used by an earlier one, and no circle forms):
#
#   telvane_room(<room>
#     [BUILT_IF <variable>]
#     [USES [PUBLIC|PRIVATE] <use>...]
#     [INCLUDES <use>...]
#     [<STATIC|SHARED|MODULE|EXECUTABLE> <target>
#        <source>...
#        [LIBRARIES [PUBLIC|PRIVATE] <outside library>...]]...)
#
# <room> is the room's folder from the source root ("messages/sms"). A <use> is a room declared
# before, a folder of rooms ("platform": the rooms directly inside it, so not platform/ui/qt,
# which is a room of its own above platform/ui), or a single header of such a room
# ("core/usage.h", INCLUDES only).
#   USES      the room's files may include these rooms, and its targets link their libraries
#             (PUBLIC by default for a library, PRIVATE for an executable or module).
#   INCLUDES  the room's files may include these, and nothing is linked for them: headers alone,
#             a library loaded at run time, or one reached through another use.
#   <KIND> <target> <source>...  a target of the room from these sources, one a line, relative to
#             the calling folder: adding a file to a room is one line in its call. The first
#             target, when a library, is the room's library: the rooms that use the room link
#             it, and the room's further targets link it instead of the uses.
#   LIBRARIES outside libraries (not rooms) that this one target links.
#   BUILT_IF  the targets are made only when the variable is true; the layer check reads the
#             room's files in every build.
# A room's further targets made in a loop (one per edition, one per sample) come from
# telvane_room_target(<room> <KIND> <target> <source>... [LIBRARIES ...]), which links as the
# room's call says. Nothing else may link a room's targets to another room's library:
# telvane_layer_check() refuses a link that the room's uses do not name.
#
# telvane_layer_check(), once every room is declared, writes the table of what each room's files
# may include (layers/rooms.cmake in the build folder) and adds the target `layers` to every
# build: it runs tests/layers/layers.cmake and tests/layers/ui_order.cmake whenever a file of a
# room changes or one is added, and fails the build on an include that breaks the layers or
# platform/ui's inner order.

cmake_path(SET _telvane_layer_script NORMALIZE
           ${CMAKE_CURRENT_LIST_DIR}/../tests/layers/layers.cmake)
# The files the layer check reads.
set(_telvane_source_extensions c cc cpp cxx h hh hpp hxx inc inl ipp tpp)

# The declared room that holds PATH (the longest one PATH lies in), or "" for none.
function(_telvane_room_of path out)
  get_property(rooms GLOBAL PROPERTY TELVANE_ROOMS)
  set(found "")
  foreach(room IN LISTS rooms)
    string(LENGTH "${room}" length)
    string(LENGTH "${found}" found_length)
    string(FIND "${path}" "${room}/" at)
    if(at EQUAL 0 AND length GREATER found_length)
      set(found "${room}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# What the use USE of ROOM stands for: the rooms, or the single header.
function(_telvane_expand_use room use out)
  get_property(rooms GLOBAL PROPERTY TELVANE_ROOMS)
  if(use IN_LIST rooms)
    set(${out} "${use}" PARENT_SCOPE)
    return()
  endif()
  if(EXISTS "${CMAKE_SOURCE_DIR}/${use}" AND NOT IS_DIRECTORY "${CMAKE_SOURCE_DIR}/${use}")
    _telvane_room_of("${use}" header_room)
    if(header_room STREQUAL "")
      message(FATAL_ERROR "room ${room} uses ${use}, a header of no room declared before it")
    endif()
    set(${out} "${use}" PARENT_SCOPE)
    return()
  endif()
  set(members "")
  foreach(candidate IN LISTS rooms)
    get_filename_component(parent "${candidate}" DIRECTORY)
    if(parent STREQUAL use)
      list(APPEND members "${candidate}")
    endif()
  endforeach()
  if(NOT members)
    message(FATAL_ERROR "room ${room} uses ${use}, which is no room declared before it")
  endif()
  set(${out} "${members}" PARENT_SCOPE)
endfunction()

# The link arguments of a target of kind KIND in ROOM that links the room's uses.
function(_telvane_use_links room kind out)
  string(MAKE_C_IDENTIFIER "${room}" id)
  get_property(uses GLOBAL PROPERTY TELVANE_ROOM_LINKS_${id})
  if(kind STREQUAL "STATIC" OR kind STREQUAL "SHARED")
    list(TRANSFORM uses REPLACE "^DEFAULT$" "PUBLIC")
  else()
    list(TRANSFORM uses REPLACE "^DEFAULT$" "PRIVATE")
  endif()
  set(${out} "${uses}" PARENT_SCOPE)
endfunction()

# Makes one target of ROOM and links it as the room's call says.
function(_telvane_make_target room kind target sources libraries)
  if(kind STREQUAL "EXECUTABLE")
    add_executable(${target} ${sources})
  else()
    add_library(${target} ${kind} ${sources})
  endif()
  string(MAKE_C_IDENTIFIER "${room}" id)
  get_property(library GLOBAL PROPERTY TELVANE_ROOM_LIBRARY_${id})
  if(library AND NOT library STREQUAL target)
    target_link_libraries(${target} PRIVATE ${library})
  else()
    _telvane_use_links("${room}" ${kind} links)
    if(links)
      target_link_libraries(${target} ${links})
    endif()
  endif()
  if(libraries)
    list(GET libraries 0 first)
    if(NOT first MATCHES "^(PUBLIC|PRIVATE|INTERFACE)$")
      if(kind STREQUAL "STATIC" OR kind STREQUAL "SHARED")
        list(PREPEND libraries PUBLIC)
      else()
        list(PREPEND libraries PRIVATE)
      endif()
    endif()
    target_link_libraries(${target} ${libraries})
  endif()
  set_property(GLOBAL APPEND PROPERTY TELVANE_ROOM_TARGETS_${id} ${target})
endfunction()

function(telvane_room room)
  set(kinds STATIC SHARED MODULE EXECUTABLE)
  set(built_if "")
  set(uses "")  # scope keywords and uses, DEFAULT where the call names no scope
  set(includes "")
  set(count 0)  # targets
  set(mode "")
  foreach(arg IN LISTS ARGN)
    if(arg IN_LIST kinds)
      set(kind_${count} ${arg})
      set(sources_${count} "")
      set(libraries_${count} "")
      math(EXPR count "${count} + 1")
      set(mode TARGET)
    elseif(arg MATCHES "^(BUILT_IF|USES|INCLUDES)$")
      set(mode ${arg})
      if(arg STREQUAL "USES")
        list(APPEND uses DEFAULT)
      endif()
    elseif(arg STREQUAL "LIBRARIES")
      if(count EQUAL 0)
        message(FATAL_ERROR "room ${room}: LIBRARIES belong to a target")
      endif()
      set(mode LIBRARIES)
    elseif(mode STREQUAL "BUILT_IF")
      set(built_if ${arg})
    elseif(mode STREQUAL "USES")
      list(APPEND uses ${arg})
    elseif(mode STREQUAL "INCLUDES")
      list(APPEND includes ${arg})
    elseif(mode STREQUAL "TARGET")
      math(EXPR last "${count} - 1")
      set(name_${last} ${arg})
      set(mode SOURCES)
    elseif(mode STREQUAL "SOURCES")
      list(APPEND sources_${last} ${arg})
    elseif(mode STREQUAL "LIBRARIES")
      list(APPEND libraries_${last} ${arg})
    else()
      message(FATAL_ERROR "room ${room}: unexpected \"${arg}\"")
    endif()
  endforeach()

  get_property(rooms GLOBAL PROPERTY TELVANE_ROOMS)
  if(room IN_LIST rooms)
    message(FATAL_ERROR "room ${room} is declared twice")
  endif()
  string(MAKE_C_IDENTIFIER "${room}" id)

  # What the room's files may include, and what its targets link.
  set(allowed "")
  set(links "")
  set(linkable "")
  foreach(use IN LISTS uses)
    if(use MATCHES "^(DEFAULT|PUBLIC|PRIVATE)$")
      # A scope keyword: it replaces one that no library followed.
      list(LENGTH links length)
      if(length GREATER 0)
        list(GET links -1 previous)
        if(previous MATCHES "^(DEFAULT|PUBLIC|PRIVATE)$")
          list(POP_BACK links)
        endif()
      endif()
      list(APPEND links ${use})
      continue()
    endif()
    _telvane_expand_use("${room}" "${use}" expanded)
    foreach(used IN LISTS expanded)
      if(NOT used IN_LIST rooms)
        message(FATAL_ERROR "room ${room} uses the header ${used}: name a header in INCLUDES")
      endif()
      list(APPEND allowed "${used}")
      string(MAKE_C_IDENTIFIER "${used}" used_id)
      get_property(library GLOBAL PROPERTY TELVANE_ROOM_LIBRARY_${used_id})
      if(library AND NOT library IN_LIST linkable)
        list(APPEND links ${library})
        list(APPEND linkable ${library})
      endif()
    endforeach()
  endforeach()
  foreach(use IN LISTS includes)
    _telvane_expand_use("${room}" "${use}" expanded)
    list(APPEND allowed ${expanded})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  if(links)
    list(GET links -1 previous)
    if(previous MATCHES "^(DEFAULT|PUBLIC|PRIVATE)$")
      list(POP_BACK links)
    endif()
  endif()

  set_property(GLOBAL APPEND PROPERTY TELVANE_ROOMS "${room}")
  set_property(GLOBAL PROPERTY TELVANE_ROOM_ALLOWED_${id} "${allowed}")
  set_property(GLOBAL PROPERTY TELVANE_ROOM_LINKS_${id} "${links}")
  set_property(GLOBAL PROPERTY TELVANE_ROOM_LINKABLE_${id} "${linkable}")
  set(built TRUE)
  if(built_if AND NOT ${built_if})
    set(built FALSE)
  endif()
  set_property(GLOBAL PROPERTY TELVANE_ROOM_BUILT_${id} ${built})
  if(NOT built OR count EQUAL 0)
    return()
  endif()
  if(kind_0 STREQUAL "STATIC" OR kind_0 STREQUAL "SHARED")
    set_property(GLOBAL PROPERTY TELVANE_ROOM_LIBRARY_${id} ${name_0})
  endif()
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    _telvane_make_target("${room}" ${kind_${i}} ${name_${i}} "${sources_${i}}"
                         "${libraries_${i}}")
  endforeach()
endfunction()

function(telvane_room_target room kind target)
  get_property(rooms GLOBAL PROPERTY TELVANE_ROOMS)
  if(NOT room IN_LIST rooms)
    message(FATAL_ERROR "target ${target}: room ${room} is not declared")
  endif()
  string(MAKE_C_IDENTIFIER "${room}" id)
  get_property(built GLOBAL PROPERTY TELVANE_ROOM_BUILT_${id})
  if(NOT built)
    return()
  endif()
  set(sources "")
  set(libraries "")
  set(mode SOURCES)
  foreach(arg IN LISTS ARGN)
    if(arg STREQUAL "LIBRARIES")
      set(mode LIBRARIES)
    elseif(mode STREQUAL "SOURCES")
      list(APPEND sources ${arg})
    else()
      list(APPEND libraries ${arg})
    endif()
  endforeach()
  _telvane_make_target("${room}" ${kind} ${target} "${sources}" "${libraries}")
endfunction()

function(telvane_layer_check)
  get_property(rooms GLOBAL PROPERTY TELVANE_ROOMS)

  # Every room library linked by a room's target is one its uses name.
  set(libraries "")
  foreach(room IN LISTS rooms)
    string(MAKE_C_IDENTIFIER "${room}" id)
    get_property(library GLOBAL PROPERTY TELVANE_ROOM_LIBRARY_${id})
    if(library)
      list(APPEND libraries ${library})
      set(room_of_${library} "${room}")
    endif()
  endforeach()
  foreach(room IN LISTS rooms)
    string(MAKE_C_IDENTIFIER "${room}" id)
    get_property(targets GLOBAL PROPERTY TELVANE_ROOM_TARGETS_${id})
    get_property(own GLOBAL PROPERTY TELVANE_ROOM_LIBRARY_${id})
    get_property(linkable GLOBAL PROPERTY TELVANE_ROOM_LINKABLE_${id})
    foreach(target IN LISTS targets)
      get_target_property(linked ${target} LINK_LIBRARIES)
      foreach(item IN LISTS linked)
        if(item IN_LIST libraries AND NOT item STREQUAL own AND NOT item IN_LIST linkable)
          message(FATAL_ERROR "${target} (room ${room}) links ${item} of room "
                              "${room_of_${item}}, which the room's uses do not name")
        endif()
      endforeach()
    endforeach()
  endforeach()

  # The table the check reads: a room, then what its files may include besides their own room.
  set(table "# What the files of each room may include; written by cmake/rooms.cmake.\n")
  string(APPEND table "set(telvane_source_extensions ${_telvane_source_extensions})\n")
  string(APPEND table "set(telvane_rooms\n")
  set(folders "")
  foreach(room IN LISTS rooms)
    string(MAKE_C_IDENTIFIER "${room}" id)
    get_property(allowed GLOBAL PROPERTY TELVANE_ROOM_ALLOWED_${id})
    list(JOIN allowed " " allowed)
    string(APPEND table "  \"${room}|${allowed}\"\n")
    string(REGEX MATCH "^[^/]+" folder "${room}")
    list(APPEND folders ${folder})
  endforeach()
  string(APPEND table ")\n")
  set(table_file ${CMAKE_BINARY_DIR}/layers/rooms.cmake)
  file(CONFIGURE OUTPUT ${table_file} CONTENT "${table}" @ONLY)

  # Checked again whenever one of these files changes; a file added or removed configures anew.
  list(REMOVE_DUPLICATES folders)
  set(patterns "")
  foreach(folder IN LISTS folders)
    foreach(extension IN LISTS _telvane_source_extensions)
      list(APPEND patterns ${CMAKE_SOURCE_DIR}/${folder}/*.${extension})
    endforeach()
  endforeach()
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${patterns})
  set(stamp ${CMAKE_BINARY_DIR}/layers/checked)
  # The order of the files inside platform/ui, checked in the same step where the tree has it.
  set(ui_order_script ${CMAKE_SOURCE_DIR}/tests/layers/ui_order.cmake)
  set(ui_order "")
  if(EXISTS ${ui_order_script})
    set(ui_order COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -P ${ui_order_script})
  else()
    set(ui_order_script "")
  endif()
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DROOMS=${table_file}
            -P ${_telvane_layer_script}
    ${ui_order}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${_telvane_layer_script} ${ui_order_script} ${table_file} ${files}
    COMMENT "Checking the layer rule"
    VERBATIM)
  add_custom_target(layers ALL DEPENDS ${stamp})
endfunction()
