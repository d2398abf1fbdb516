# Fills the build's version into a package's package.ini (cmake/package.cmake).
#   cmake -DTEMPLATE=... -DOUTPUT=... -DVERSION_FILE=... -P package_ini.cmake
file(STRINGS ${VERSION_FILE} VALDRA_PACKAGE_VERSION LIMIT_COUNT 1)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
