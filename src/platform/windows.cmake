# The platform on Windows itself: the same headers and target names as the
# Linux stand-ins, each facility's sources in its windows/ folder, shared
# pure logic compiled by both. Included by CMakeLists.txt here.

# Window messages: the thread's own queue.
vantrel_library(vantrel_platform_messages
  messages/ProcessEvents.cpp messages/ProcessEvents.h
  messages/ThreadMessages.h messages/windows/ThreadMessages.cpp)
target_link_libraries(vantrel_platform_messages PRIVATE user32)

# Code pages and collation: the platform's own conversions and lstrcmpA.
vantrel_library(vantrel_platform_codepage
  codepage/CodePage.h codepage/Collation.h codepage/WindowsHeaders.h
  codepage/windows/CodePage.cpp codepage/windows/Collation.cpp
  codepage/Utf16Bytes.cpp codepage/Utf16Bytes.h)
target_link_libraries(vantrel_platform_codepage PUBLIC vantrel_text)

# COM: the platform's own, its objects behind our Dispatch interface;
# components registered by ProgID come before the system's.
vantrel_library(vantrel_platform_com
  com/Com.h com/ComObject.h com/Dispatch.h com/Variant.h
  com/ComObject.cpp com/Variant.cpp
  com/ComponentRegistry.cpp com/ComponentRegistry.h
  com/windows/Com.cpp com/windows/ComPtr.h
  com/windows/SystemDispatch.cpp com/windows/SystemDispatch.h
  com/windows/VariantConvert.cpp com/windows/VariantConvert.h)
target_link_libraries(vantrel_platform_com
  PUBLIC vantrel_platform_codepage vantrel_text ole32 oleaut32 uuid)

# The framed messages between a script component and its script host, and
# the host's confinement, which both ends apply.
vantrel_library(vantrel_script_protocol
  components/ScriptHostProtocol.cpp components/ScriptHostProtocol.h
  components/ScriptHostLimits.cpp components/ScriptHostLimits.h
  components/windows/ScriptHostFrames_win.cpp
  components/windows/ScriptHostConfinement.cpp components/windows/ScriptHostConfinement.h)
target_link_libraries(vantrel_script_protocol PUBLIC vantrel_platform_com PRIVATE advapi32 user32)

# The automation components: the system's, and our own stream where the
# system's cannot be driven (components/AdodbStream.h); the script control
# and the regular-expression component run in a script host. They register themselves at start-up; the linker is
# asked for the registration.
vantrel_library(vantrel_platform_components
  components/Components.h components/Components.cpp
  components/ScriptControl.h components/VbsRegExp.h
  components/windows/HostedRegExp.cpp components/RegExpMatches.cpp components/RegExpMatches.h
  components/ScriptControl.cpp components/ScriptHost.cpp components/ScriptHost.h
  components/ScriptHostLauncher.cpp components/ScriptHostLauncher.h
  components/windows/ScriptHostProcess_win.cpp
  components/AdodbStream.cpp components/AdodbStream.h
  components/StreamCharset.h components/windows/StreamCharset.cpp)
target_link_libraries(vantrel_platform_components
  PUBLIC vantrel_platform_com vantrel_platform_codepage vantrel_script_protocol
  PRIVATE psapi advapi32)
# A C name takes a leading underscore on 32-bit Windows: without it the
# registration would be left out, and every component would be the system's
# own, the script control in process.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(registration _vantrel_builtin_components_registered)
else()
  set(registration vantrel_builtin_components_registered)
endif()
target_link_options(vantrel_platform_components INTERFACE "LINKER:--undefined=${registration}")
# Programs find the script host beside themselves; tests and benchmarks in
# the build tree, which Wine shows as drive Z:.
target_compile_definitions(vantrel_platform_components PRIVATE
  VANTREL_SCRIPT_HOST_IN_BUILD="Z:$<TARGET_FILE:vantrel-script-host>")

# The script engine: only the script host program links it.
vantrel_library(vantrel_script_engine
  components/ScriptEngine.h components/windows/ScriptEngine_win.cpp)
target_link_libraries(vantrel_script_engine
  PUBLIC vantrel_script_protocol vantrel_platform_com PRIVATE ole32 oleaut32)

# The text rules of an HTTP request that both HTTP clients share; the
# transport itself is the platform's, inside WinHTTP and WinINet.
vantrel_library(vantrel_platform_net net/HttpText.cpp net/HttpText.h)
target_link_libraries(vantrel_platform_net PUBLIC vantrel_text)

# WinHTTP and WinINet themselves.
add_library(vantrel_platform_winhttp INTERFACE)
target_include_directories(vantrel_platform_winhttp INTERFACE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vantrel_platform_winhttp INTERFACE vantrel_platform_codepage winhttp)
vantrel_library(vantrel_platform_wininet
  wininet/WinInet.h wininet/windows/ProcessOptions.cpp)
target_link_libraries(vantrel_platform_wininet PUBLIC wininet)

# The window in Win32 behind the same headers as the Qt window; its worker
# hand-over and query tokens are the shared WorkerControls.
vantrel_library(vantrel_platform_gui
  gui/WindowControls.h gui/WindowHost.h gui/RunWindow.h gui/BoxedWindow.h
  gui/ControlTable.cpp gui/ControlTable.h
  gui/GuiThreadCall.h gui/WorkerControls.cpp gui/WorkerControls.h
  gui/windows/AccessibleControl.cpp gui/windows/AccessibleControl.h
  gui/windows/Dpi.cpp gui/windows/Dpi.h
  gui/windows/EditBox.cpp gui/windows/EditBox.h
  gui/windows/GdiObject.h gui/windows/GuiCalls.h gui/windows/GuiThreadCall.cpp
  gui/windows/MainWindow.cpp gui/windows/MainWindow.h
  gui/windows/PngPicture.cpp gui/windows/PngPicture.h
  gui/windows/RunWindow.cpp)
target_link_libraries(vantrel_platform_gui
  PUBLIC vantrel_platform_codepage vantrel_text
  PRIVATE vantrel_platform_com vantrel_platform_components user32 gdi32 windowscodecs ole32
    oleaut32 oleacc uuid)

# Test and demo seam: the window saved as a picture, encoded by WIC.
vantrel_library(vantrel_gui_screenshot gui/Screenshot.h gui/windows/Screenshot.cpp
  gui/ScreenshotSettle.cpp gui/ScreenshotSettle.h)
target_link_libraries(vantrel_gui_screenshot
  PUBLIC vantrel_platform_gui PRIVATE windowscodecs ole32 gdi32 user32)
