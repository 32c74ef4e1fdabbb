# The HTTP clients and the app layer on Windows, vantrel.exe and
# vantrel-track.exe: the same sources as on Linux. Included by CMakeLists.txt
# here.
add_subdirectory(http)
add_subdirectory(app)

include(app/version.cmake)
vantrel_library(vantrel_track_command
  app/vantrel-track/TrackCommand.cpp app/vantrel-track/TrackCommand.h
  app/vantrel-track/TrackBatch.cpp app/vantrel-track/TrackBatch.h
  app/vantrel-track/TrackSystem.h app/vantrel-track/windows/TrackSystem.cpp)
target_compile_definitions(vantrel_track_command PRIVATE
  VANTREL_DETECTION_HOST="${VANTREL_DETECTION_HOST}"
  VANTREL_TRACE_HOST="${VANTREL_TRACE_HOST}")
target_link_libraries(vantrel_track_command PUBLIC vantrel_app)
add_executable(vantrel-track app/vantrel-track/windows/main.cpp)
target_link_libraries(vantrel-track PRIVATE vantrel_track_command shell32)

# The window program: a GUI program (no console) that still starts at main().
add_executable(vantrel app/vantrel/main.cpp)
target_compile_definitions(vantrel PRIVATE
  VANTREL_DETECTION_HOST="${VANTREL_DETECTION_HOST}"
  VANTREL_TRACE_HOST="${VANTREL_TRACE_HOST}")
target_link_libraries(vantrel PRIVATE vantrel_app)
target_link_options(vantrel PRIVATE -mwindows)

# The script host: the script control in a confined process of its own, a
# GUI program so that no console ever shows.
add_executable(vantrel-script-host app/vantrel-script-host/windows/main.cpp)
target_link_libraries(vantrel-script-host PRIVATE vantrel_script_engine)
target_link_options(vantrel-script-host PRIVATE -mwindows)
foreach(program vantrel vantrel-track)
  add_dependencies(${program} vantrel-script-host)
endforeach()

# The zip and the installer (scripts/package-windows).
include(app/windows/package.cmake)
