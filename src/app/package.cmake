# A Debian package of everything `cmake --install` installs: `cpack -G DEB`
# in the build directory writes vantrel_<version>_<arch>.deb. The libraries
# it depends on are read from the programs by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VENDOR Vantrel)
set(CPACK_PACKAGE_CONTACT "Vantrel developers <dev@vantrel.net>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "look up the delivery trace of a courier parcel")
# One line of the control file each.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Vantrel asks a courier auto-detection service which courier a tracking"
  "number belongs to, asks a tracking-trace service for the parcel's events"
  "and shows them newest first. The package holds the window (vantrel), the"
  "same window against a built-in demo service (vantrel-demo) and the query"
  "for terminals and scripts (vantrel-track).")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window asks for this font by the name of one it stands in for.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-wqy-microhei)
include(CPack)
