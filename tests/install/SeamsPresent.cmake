# The seam check must see the seams where they are: in a test program that
# arms faults and in the demo that takes screenshots.
#   cmake -DBINARIES="a;b" -P SeamsPresent.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/SeamSymbols.cmake)
foreach(binary IN LISTS BINARIES)
  seam_symbols(${binary} found)
  if(NOT found)
    message(FATAL_ERROR "no seam symbol found in ${binary}: the names in SeamSymbols.cmake are stale")
  endif()
  message(STATUS "${binary}: ${found}")
endforeach()
