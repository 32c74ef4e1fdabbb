# What the Windows package is made of: the icon (from the logo), the icon,
# manifest and version information of each program, and the files the zip and the
# installer hold. scripts/package-windows builds vantrel-package-files and
# makes both from BUILD/package/. Included at the end of src/windows.cmake,
# once the programs are defined.
enable_language(RC)

# The programs that ship, the window first when the build has it.
set(VANTREL_PACKAGE_PROGRAMS vantrel-track)
set(VANTREL_README_WINDOW "")
set(nsis_defines "")
if(TARGET vantrel)
  list(PREPEND VANTREL_PACKAGE_PROGRAMS vantrel)
  set(VANTREL_README_WINDOW "vantrel.exe        the window\n")
  string(APPEND nsis_defines "!define WINDOW\n")
endif()

# The logo is one 300x300 picture; Windows picks an icon of the size it draws.
find_program(VANTREL_CONVERT convert REQUIRED)
set(VANTREL_ICO ${CMAKE_CURRENT_BINARY_DIR}/windows/vantrel.ico)
add_custom_command(OUTPUT ${VANTREL_ICO}
  COMMAND ${VANTREL_CONVERT} ${CMAKE_CURRENT_LIST_DIR}/../logo.png
    -define icon:auto-resize=256,48,32,16 ${VANTREL_ICO}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../logo.png
  VERBATIM)
add_custom_target(vantrel-windows-icon DEPENDS ${VANTREL_ICO})

# FILEVERSION wants four numbers; the project's version may have fewer.
set(VANTREL_VERSION_QUAD ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
foreach(part PATCH TWEAK)
  if(PROJECT_VERSION_${part} STREQUAL "")
    string(APPEND VANTREL_VERSION_QUAD .0)
  else()
    string(APPEND VANTREL_VERSION_QUAD .${PROJECT_VERSION_${part}})
  endif()
endforeach()
string(REPLACE "." "," VANTREL_VERSION_COMMAS ${VANTREL_VERSION_QUAD})

# The programs' manifest (display scaling); test programs that show the
# window link vantrel_windows_manifest to run as the programs do.
set(VANTREL_MANIFEST ${CMAKE_CURRENT_LIST_DIR}/vantrel.manifest)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/windows/manifest.rc
  CONTENT "1 24 \"@VANTREL_MANIFEST@\"\n" @ONLY)
add_library(vantrel_windows_manifest INTERFACE)
target_sources(vantrel_windows_manifest INTERFACE ${CMAKE_CURRENT_BINARY_DIR}/windows/manifest.rc)

set(VANTREL_DESCRIPTION_vantrel "Vantrel")
set(VANTREL_DESCRIPTION_vantrel-track "Vantrel tracking query")
foreach(program IN LISTS VANTREL_PACKAGE_PROGRAMS)
  set(VANTREL_RC_NAME ${program})
  set(VANTREL_RC_DESCRIPTION ${VANTREL_DESCRIPTION_${program}})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/windows/${program}.rc)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/resource.rc.in ${rc} @ONLY)
  target_sources(${program} PRIVATE ${rc})
  # The resource's dependencies list its includes, not its icon nor manifest.
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${VANTREL_ICO};${VANTREL_MANIFEST}")
  add_dependencies(${program} vantrel-windows-icon)
endforeach()

# BUILD/package/<name>/ holds the files of both packages, stripped;
# package.nsh tells vantrel.nsi what they are. The script host ships beside
# the programs; the 64-bit package's is the 32-bit build's
# (scripts/package-windows), since Windows has its script control only as a
# 32-bit component.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(VANTREL_PACKAGE_ARCH win64)
else()
  set(VANTREL_PACKAGE_ARCH win32)
endif()
set(VANTREL_PACKAGE_NAME vantrel-${PROJECT_VERSION}-${VANTREL_PACKAGE_ARCH})
set(VANTREL_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
set(files ${VANTREL_PACKAGE_DIR}/${VANTREL_PACKAGE_NAME})
configure_file(${CMAKE_CURRENT_LIST_DIR}/README.txt.in ${CMAKE_CURRENT_BINARY_DIR}/windows/README.txt
  @ONLY NEWLINE_STYLE CRLF)
set(copy_programs "")
foreach(program IN LISTS VANTREL_PACKAGE_PROGRAMS ITEMS vantrel-script-host)
  list(APPEND copy_programs COMMAND ${CMAKE_STRIP} -o ${files}/${program}.exe $<TARGET_FILE:${program}>)
endforeach()
add_custom_target(vantrel-package-files
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${files}
  ${copy_programs}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_BINARY_DIR}/windows/README.txt ${files}
  VERBATIM)
add_dependencies(vantrel-package-files ${VANTREL_PACKAGE_PROGRAMS} vantrel-script-host)

if(VANTREL_PACKAGE_ARCH STREQUAL win64)
  string(APPEND nsis_defines "!define WIN64\n")
endif()
file(CONFIGURE OUTPUT ${VANTREL_PACKAGE_DIR}/package.nsh CONTENT [=[
; Written by src/app/windows/package.cmake: what vantrel.nsi packages.
!define VERSION "@PROJECT_VERSION@"
!define VERSION_QUAD "@VANTREL_VERSION_QUAD@"
!define PACKAGE_NAME "@VANTREL_PACKAGE_NAME@"
!define FILES "@files@"
!define ICON "@VANTREL_ICO@"
@nsis_defines@]=] @ONLY)
