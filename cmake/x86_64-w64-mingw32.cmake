# The same code built for 64-bit Windows: for hosts whose Wine cannot run
# 32-bit programs, so that the Windows tests still run there.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VANTREL_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
