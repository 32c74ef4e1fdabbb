# Plants one wrong include at a time in a scratch copy of src/ and expects the
# layering check to fail and to name the file and the kind of arrow.
#   cmake -DSOURCE_DIR=<src> -DCHECK=CheckLayers.cmake -DSCRATCH=<dir> -P PlantedIncludes.cmake
cmake_minimum_required(VERSION 3.25)

# file | planted line | what the check must say
set(cases
  "text/TextOps.cpp|#include \"platform/codepage/Collation.h\"|text/TextOps.cpp: includes platform/codepage/Collation.h, upward"
  "platform/com/Com_linux.cpp|#include \"platform/components/Components.h\"|upward (platform/com -> platform/components)"
  "http/WinHttpFetch.cpp|#include \"platform/gui/WindowHost.h\"|upward (http -> platform/gui)"
  "script/RegexObject.cpp|#include \"charset/ConvertCharset.h\"|sideways (script -> charset)"
  "platform/winhttp/WinHttp_linux.cpp|#include \"platform/wininet/WinInet.h\"|sideways (platform/winhttp -> platform/wininet)"
  "http/Url.cpp|#include <QString>|http/Url.cpp: includes <QString>"
  "app/TrackingQuery.cpp|#include <curl/curl.h>|app/TrackingQuery.cpp: includes <curl/curl.h>")

set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 line)
  list(GET fields 2 expected)
  file(REMOVE_RECURSE ${SCRATCH})
  file(COPY ${SOURCE_DIR}/ DESTINATION ${SCRATCH})
  file(APPEND ${SCRATCH}/${file} "${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SCRATCH} -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE said)
  string(REGEX REPLACE "[ \t]*\n[ \t]*" " " said "${said}")
  string(FIND "${said}" "${expected}" found)
  if(result EQUAL 0)
    list(APPEND failures "${file} + ${line}: the check passed")
  elseif(found EQUAL -1)
    list(APPEND failures "${file} + ${line}: the check did not say '${expected}': ${said}")
  endif()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "planted includes:\n  ${text}")
endif()
list(LENGTH cases count)
message(STATUS "planted includes: all ${count} caught")
