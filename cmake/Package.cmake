# The Debian package (`make package`): cpack with the DEB generator over what
# the install rules lay out, under /usr. Debian's own pieces are in
# cmake/package/debian/: the copyright file and the lintian overrides, whose
# comments say why each exception stands.
if(WIN32)
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME texelkit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "texelkit maintainers")
set(CPACK_PACKAGE_CONTACT "texelkit maintainers <maintainers@users.noreply.c-seed-46b86649.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "prepare textures for a 3D texture unit")
set(CPACK_PACKAGE_DESCRIPTION
    "texelkit holds textures in twelve texel types and converts between them,\n"
    "with median-cut palettes. It brings loader plug-ins for BMP, SGI and PNG\n"
    "images, the converter morph (one image to one texture bank), the viewer\n"
    "loupe and the console front end glance, the shared library with its C\n"
    "header, a CMake package and a pkg-config file.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libtexelkit.so.1 is in the package itself: dpkg-shlibdeps finds it there.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
# The shlibs file is written here: generating it would warn about each
# plug-in, which has no soname on purpose. The ldconfig trigger is what Debian
# asks of a package with a public library.
set(debian_dir ${CMAKE_CURRENT_LIST_DIR}/package/debian)
configure_file(${debian_dir}/shlibs.in ${CMAKE_BINARY_DIR}/package/debian/shlibs @ONLY)
configure_file(${debian_dir}/triggers ${CMAKE_BINARY_DIR}/package/debian/triggers COPYONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/package/debian/shlibs
                                       ${CMAKE_BINARY_DIR}/package/debian/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)

# A native package's changelog, compressed without name or time.
configure_file(${debian_dir}/changelog.in ${CMAKE_BINARY_DIR}/package/debian/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/package/debian/changelog.gz
                   COMMAND sh -c "\"$0\" -9 -n -c \"$1\" > \"$2\"" ${GZIP_PROGRAM}
                           ${CMAKE_BINARY_DIR}/package/debian/changelog ${CMAKE_BINARY_DIR}/package/debian/changelog.gz
                   DEPENDS ${CMAKE_BINARY_DIR}/package/debian/changelog VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/package/debian/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/package/debian/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${debian_dir}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${debian_dir}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME texelkit)
include(CPack)
