# The version the programs report is the project's, given only to the unit
# that prints it so that a new version rebuilds that unit alone.
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/vantrel-track/TrackCommand.cpp
  APPEND PROPERTY COMPILE_DEFINITIONS VANTREL_VERSION="${PROJECT_VERSION}")
