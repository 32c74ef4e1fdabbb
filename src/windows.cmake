# The HTTP clients and the app layer on Windows, and vantrel-track.exe: the
# same sources as on Linux. Included by CMakeLists.txt here.
add_subdirectory(http)
add_subdirectory(app)

include(app/version.cmake)
add_executable(vantrel-track app/vantrel-track/windows/main.cpp
  app/vantrel-track/TrackCommand.cpp app/vantrel-track/TrackCommand.h
  app/vantrel-track/TrackSystem.h app/vantrel-track/windows/TrackSystem.cpp)
target_compile_definitions(vantrel-track PRIVATE
  VANTREL_DETECTION_HOST="${VANTREL_DETECTION_HOST}"
  VANTREL_TRACE_HOST="${VANTREL_TRACE_HOST}")
target_link_libraries(vantrel-track PRIVATE vantrel_app shell32)
include(app/windows/package.cmake)
