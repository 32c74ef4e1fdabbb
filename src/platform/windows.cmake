# The platform on Windows itself: the same headers and target names as the
# Linux stand-ins, each facility's sources in its windows/ folder, shared
# pure logic compiled by both. Included by CMakeLists.txt here.

# Window messages: the thread's own queue unless the window installs a pump.
vantrel_library(vantrel_platform_messages
  messages/ProcessEvents.cpp messages/ProcessEvents.h
  messages/ThreadMessages.h messages/windows/ThreadMessages.cpp)
target_link_libraries(vantrel_platform_messages PRIVATE user32)

# Code pages and collation: the platform's own conversions and lstrcmpA.
vantrel_library(vantrel_platform_codepage
  codepage/CodePage.h codepage/Collation.h
  codepage/windows/CodePage.cpp codepage/windows/Collation.cpp
  codepage/Utf16Bytes.cpp codepage/Utf16Bytes.h)
target_link_libraries(vantrel_platform_codepage PUBLIC vantrel_text)
