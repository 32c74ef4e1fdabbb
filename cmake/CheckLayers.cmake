# The layering check: every #include "..." under src/ must point down the
# order below, or stay in its own folder. Also, only src/platform/ and the
# programs' main()s may include Qt, libcurl, ICU or PCRE2.
#
#   cmake -DSOURCE_DIR=<src> -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.25)

# Bottom to top. Folders on one line are peers: neither may include the
# other. "app/*" is every program folder under app/ not named before it.
# The window (platform/gui) serves the app alone, so it is placed just below
# it: a layer under the app that wants window messages reaches them through
# platform/messages, where the window installs its dispatcher.
# "platform/" with its slash is the folder's own files only: the headers at
# the root of platform/ that every facility may use (the handle owner, the
# Windows headers).
set(VANTREL_LAYERS
  "text platform/"
  "platform/messages platform/codepage"
  "platform/com platform/net"
  "platform/components platform/winhttp platform/wininet"
  "script charset"
  "http"
  "platform/gui"
  "app app/demo"
  "app/*")

if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "SOURCE_DIR '${SOURCE_DIR}' is no folder")
endif()

# The declared folder of `dir` (relative to src/) and its level, or -1. The
# longest match wins; "app/*" stands for the folder app/<name> it matches,
# "platform/" for platform/ itself.
function(layer_of dir out_folder out_level)
  set(best "")
  set(best_level -1)
  set(level 0)
  foreach(line IN LISTS VANTREL_LAYERS)
    string(REPLACE " " ";" folders "${line}")
    foreach(folder IN LISTS folders)
      set(match "")
      if(folder MATCHES "^(.*)/$")
        if(dir STREQUAL CMAKE_MATCH_1)
          set(match "${dir}")
        endif()
      elseif(folder MATCHES "^(.*)/\\*$")
        if(dir MATCHES "^${CMAKE_MATCH_1}/[^/]+")
          set(match "${CMAKE_MATCH_0}")
        endif()
      elseif(dir STREQUAL folder OR dir MATCHES "^${folder}/")
        set(match "${folder}")
      endif()
      string(LENGTH "${match}" length)
      string(LENGTH "${best}" best_length)
      if(length GREATER best_length)
        set(best "${match}")
        set(best_level ${level})
      endif()
    endforeach()
    math(EXPR level "${level} + 1")
  endforeach()
  set(${out_folder} "${best}" PARENT_SCOPE)
  set(${out_level} ${best_level} PARENT_SCOPE)
endfunction()

set(violations "")
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
list(SORT sources)
foreach(source IN LISTS sources)
  get_filename_component(dir "${source}" DIRECTORY)
  layer_of("${dir}" from from_level)
  if(from_level EQUAL -1)
    list(APPEND violations "${source}: its folder ${dir} is not in the layer order")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS includes)
    if(line MATCHES "include[ \t]*\"([^\"]+)\"")
      set(target "${CMAKE_MATCH_1}")
      if(NOT EXISTS ${SOURCE_DIR}/${target})
        continue()  # generated, or not ours
      endif()
      get_filename_component(target_dir "${target}" DIRECTORY)
      layer_of("${target_dir}" to to_level)
      if(to STREQUAL from)
        continue()
      endif()
      if(to_level EQUAL from_level)
        list(APPEND violations "${source}: includes ${target}, sideways (${from} -> ${to})")
      elseif(to_level GREATER from_level)
        list(APPEND violations "${source}: includes ${target}, upward (${from} -> ${to})")
      endif()
    elseif(line MATCHES "include[ \t]*<((Q[A-Za-z]*|curl/|unicode/|pcre2)[^>]*)>")
      set(library "${CMAKE_MATCH_1}")
      if(NOT source MATCHES "^platform/" AND NOT source MATCHES "/main(_linux|_win)?\\.cpp$")
        list(APPEND violations
          "${source}: includes <${library}>, a system library outside platform/ and main()")
      endif()
    endif()
  endforeach()
endforeach()

if(violations)
  list(LENGTH violations count)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "layering: ${count} wrong include(s):\n  ${text}")
endif()
list(LENGTH sources count)
message(STATUS "layering: ${count} files, every include points down")
