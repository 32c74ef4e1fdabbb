# Desktop integration: a menu entry for the window and for the demo, the logo
# as their icon, the AppStream metainfo and a manual page for each program.
# The programs themselves are installed where they are defined (bin/).
include(GNUInstallDirs)

# The logo is 300x300, a size the icon theme has no folder for: it is scaled
# once at build time to 256x256.
add_executable(vantrel-scale-icon ${CMAKE_CURRENT_LIST_DIR}/install/scale-icon/main.cpp)
target_link_libraries(vantrel-scale-icon PRIVATE Qt6::Gui)
set(VANTREL_ICON ${CMAKE_CURRENT_BINARY_DIR}/icons/vantrel-256.png)
add_custom_command(OUTPUT ${VANTREL_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons
  COMMAND vantrel-scale-icon ${CMAKE_CURRENT_LIST_DIR}/logo.png ${VANTREL_ICON} 256
  DEPENDS vantrel-scale-icon ${CMAKE_CURRENT_LIST_DIR}/logo.png
  VERBATIM)
add_custom_target(vantrel-icon ALL DEPENDS ${VANTREL_ICON})

install(FILES ${VANTREL_ICON}
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME vantrel.png)
install(FILES
  ${PROJECT_SOURCE_DIR}/share/applications/vantrel.desktop
  ${PROJECT_SOURCE_DIR}/share/applications/vantrel-demo.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/share/metainfo/net.vantrel.Vantrel.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages: scdoc turns each source into roff at build time, gzipped as
# Debian installs them. The demo numbers are one text, spliced into the pages
# of both programs that run the demo service.
find_program(SCDOC scdoc REQUIRED)
set(VANTREL_MAN_SOURCE ${PROJECT_SOURCE_DIR}/share/man)
set(VANTREL_MAN_BINARY ${CMAKE_CURRENT_BINARY_DIR}/man)
file(READ ${VANTREL_MAN_SOURCE}/demo-numbers.scd DEMO_NUMBERS)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${VANTREL_MAN_SOURCE}/demo-numbers.scd)
set(VANTREL_MAN_PAGES "")
foreach(page vantrel vantrel-demo vantrel-track)
  set(source ${VANTREL_MAN_SOURCE}/${page}.1.scd)
  if(EXISTS ${source}.in)
    configure_file(${source}.in ${VANTREL_MAN_BINARY}/${page}.1.scd @ONLY)
    set(source ${VANTREL_MAN_BINARY}/${page}.1.scd)
  endif()
  set(roff ${VANTREL_MAN_BINARY}/${page}.1)
  set(output ${roff}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "\"$1\" < \"$2\" > \"$3\"" scdoc ${SCDOC} ${source} ${roff}
    COMMAND gzip -9nf ${roff}
    DEPENDS ${source}
    VERBATIM)
  list(APPEND VANTREL_MAN_PAGES ${output})
endforeach()
add_custom_target(vantrel-man ALL DEPENDS ${VANTREL_MAN_PAGES})
install(FILES ${VANTREL_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
