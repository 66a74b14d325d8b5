# The layer check on scratch trees: an include in the angle form and one that climbs with ".."
# are refused, by the rooms the build declares and in a scratch build, which fails on them.
# Run as: cmake -DSOURCE=<source folder> -DROOMS=<build folder>/layers/rooms.cmake
#   -DWORK=<scratch folder> -DGENERATOR=<generator> [-DMAKE_PROGRAM=<tool>] -P scratch_test.cmake
cmake_minimum_required(VERSION 3.25)

set(failures "")
macro(fail text)
  list(APPEND failures "${text}")
endmacro()

# A tree of files given as path, contents, path, contents, ...
function(write_tree root)
  file(REMOVE_RECURSE "${root}")
  set(pending ${ARGN})
  while(pending)
    list(POP_FRONT pending path text)
    file(WRITE "${root}/${path}" "${text}\n")
  endwhile()
endfunction()

# Runs the command in ARGN: it passes where EXPECTED is empty, else fails with EXPECTED in its
# output.
function(expect name expected)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(expected STREQUAL "")
    if(NOT result EQUAL 0)
      fail("${name}: refused within the layers:\n${output}")
    endif()
  elseif(result EQUAL 0)
    fail("${name}: passed, expected a refusal of ${expected}")
  elseif(NOT output MATCHES "${expected}")
    fail("${name}: refused, but not for ${expected}:\n${output}")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# The check over a tree of the files in ARGN, with the rooms of this build.
function(check_tree name expected)
  set(root "${WORK}/${name}")
  write_tree("${root}" ${ARGN})
  expect("${name}" "${expected}" "${CMAKE_COMMAND}" -DROOT=${root} -DROOMS=${ROOMS}
         -P "${SOURCE}/tests/layers/layers.cmake")
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

set(common_header "messages/common/list_columns.h" "#pragma once")
# Within the layers: a system header, a room below in both forms, a header beside the file.
check_tree(within "" ${common_header}
  "messages/email/scratch.h" "#pragma once"
  "messages/email/scratch.cpp"
  "#include <vector>\n#include \"messages/common/list_columns.h\"
#include <core/usage.h>\n#include \"scratch.h\"")
# A section beside it, in the angle form.
check_tree(angle "messages/email/scratch.cpp \\(messages/email\\) includes dataserver/config/"
  "messages/email/scratch.cpp" "#include <dataserver/config/dataserver_config.h>")
# A room that the file may use, reached with "..": refused all the same.
check_tree(climbing
  "messages/sms/scratch.h \\(messages/sms\\) includes \\.\\./common/list_columns.h"
  ${common_header}
  "messages/sms/scratch.h" "#pragma once\n#include \"../common/list_columns.h\"")
# The windowing's folder holds the renderer, a room above it, also for a name beside the file.
check_tree(renderer
  "platform/ui/scratch.cpp \\(platform/ui\\) includes platform/ui/qt/qt_renderer.h"
  "platform/ui/qt/qt_renderer.h" "#pragma once"
  "platform/ui/scratch.cpp" "#include \"qt/qt_renderer.h\"")

# A scratch build with rooms of its own: it passes, then fails once a file includes a room its
# room does not use, whether the file changed or was added.
set(project "${WORK}/build_project")
write_tree("${project}"
  "CMakeLists.txt"
  "cmake_minimum_required(VERSION 3.25)
project(scratch LANGUAGES NONE)
include(\"${SOURCE}/cmake/rooms.cmake\")
telvane_room(core)
telvane_room(dataserver/config USES core)
telvane_room(messages/email USES core)
telvane_layer_check()"
  "core/usage.h" "#pragma once"
  "dataserver/config/dataserver_config.h" "#pragma once\n#include \"core/usage.h\""
  "messages/email/email_config.cpp" "#include \"core/usage.h\"")
set(generator_options -G "${GENERATOR}")
if(MAKE_PROGRAM)
  list(APPEND generator_options "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" ${generator_options} -S "${project}"
                        -B "${project}/build"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "scratch build does not configure:\n${output}")
endif()
function(build_project name expected)
  expect("build ${name}" "${expected}" "${CMAKE_COMMAND}" --build "${project}/build")
  set(failures "${failures}" PARENT_SCOPE)
endfunction()
# A file changed in the clock tick of the last check would look unchanged to the build tool.
function(change_file path text)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 0.05)
  file(WRITE "${project}/${path}" "${text}")
endfunction()
build_project(within "")
change_file(messages/email/email_config.cpp
            "#include \"core/usage.h\"\n#include <dataserver/config/dataserver_config.h>\n")
build_project(changed "email_config.cpp \\(messages/email\\) includes dataserver/config/")
change_file(messages/email/email_config.cpp "#include \"core/usage.h\"\n")
build_project(restored "")
change_file(messages/email/email_walks.h
            "#pragma once\n#include \"../../dataserver/config/dataserver_config.h\"\n")
build_project(added "email_walks.h \\(messages/email\\) includes \\.\\./\\.\\./dataserver/")

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
