# What `cmake --install` lays out under its prefix: the programs in bin/, the
# library (with its soname) in lib/, the plug-ins in lib/texelkit/plugins/, the
# C header, the CMake package (imported targets and texelkit_add_textures), a
# pkg-config file, the manual pages and the documents. Every path inside the
# tree is relative, so a prefix can be moved as a whole.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TEXELKIT_PLUGIN_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/texelkit/plugins)
set(TEXELKIT_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/texelkit)
if(WIN32)
  # A DLL is found beside the program that loads it, so on Windows the
  # plug-ins stay with the programs, as they are in the build folder.
  set(TEXELKIT_PLUGIN_INSTALL_DIR ${CMAKE_INSTALL_BINDIR})
endif()

# The run paths of the installed files, relative to each file's own folder.
file(RELATIVE_PATH bin_to_lib /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
file(RELATIVE_PATH plugins_to_lib /${TEXELKIT_PLUGIN_INSTALL_DIR} /${CMAKE_INSTALL_LIBDIR})
string(REGEX REPLACE "/$" "" plugins_to_lib "${plugins_to_lib}")
set_target_properties(morph loupe PROPERTIES INSTALL_RPATH "\$ORIGIN/${bin_to_lib}")
if(NOT WIN32)
  # morph reads the plug-ins beside itself, then these.
  file(RELATIVE_PATH bin_to_plugins /${CMAKE_INSTALL_BINDIR} /${TEXELKIT_PLUGIN_INSTALL_DIR})
  target_compile_definitions(morph_objects PRIVATE TEXELKIT_PLUGIN_FOLDER_FROM_PROGRAM="${bin_to_plugins}")
endif()
set_target_properties(glance draw_samples texelkit PROPERTIES INSTALL_RPATH "")

install(TARGETS glance morph loupe draw_samples texelkit
        EXPORT texelkitTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Development
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/texelkit/texelkit.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/texelkit)

foreach(plugin IN ITEMS oxBMP oxRGB oxPNG)
  if(TARGET ${plugin})
    set_target_properties(${plugin} PROPERTIES INSTALL_RPATH "\$ORIGIN/${plugins_to_lib}")
    install(TARGETS ${plugin} RUNTIME DESTINATION ${TEXELKIT_PLUGIN_INSTALL_DIR}
                              LIBRARY DESTINATION ${TEXELKIT_PLUGIN_INSTALL_DIR})
  endif()
endforeach()

# The CMake package: texelkit::texelkit, the programs as texelkit::morph and
# the others, and the asset-pipeline module.
install(EXPORT texelkitTargets NAMESPACE texelkit:: DESTINATION ${TEXELKIT_CMAKE_INSTALL_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/package/texelkitConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/package/texelkitConfig.cmake
                              INSTALL_DESTINATION ${TEXELKIT_CMAKE_INSTALL_DIR}
                              PATH_VARS TEXELKIT_PLUGIN_INSTALL_DIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/texelkitConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/texelkitConfig.cmake
              ${CMAKE_BINARY_DIR}/package/texelkitConfigVersion.cmake
              ${CMAKE_CURRENT_LIST_DIR}/package/TexelkitTextures.cmake
        DESTINATION ${TEXELKIT_CMAKE_INSTALL_DIR})

# pkg-config: the prefix is found from the file's own place (${pcfiledir}).
file(RELATIVE_PATH pc_to_prefix /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/package/texelkit.pc.in ${CMAKE_BINARY_DIR}/package/texelkit.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/texelkit.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# Manual pages, with the project's version filled in and compressed as Debian keeps them (gzip -n: no name or time
# inside, so the same page gives the same bytes).
if(NOT WIN32)
  find_program(GZIP_PROGRAM gzip REQUIRED)
  set(man_pages)
  foreach(page IN ITEMS glance morph loupe draw_samples)
    set(source ${CMAKE_BINARY_DIR}/man/${page}.1)
    configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page}.1 ${source} @ONLY)
    set(compressed ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
    add_custom_command(OUTPUT ${compressed}
                       COMMAND sh -c "\"$0\" -9 -n -c \"$1\" > \"$2\"" ${GZIP_PROGRAM} ${source} ${compressed}
                       DEPENDS ${source} VERBATIM)
    list(APPEND man_pages ${compressed})
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${man_pages})
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/bank-format.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The schema of the manifest that morph --emit json writes.
install(FILES ${PROJECT_SOURCE_DIR}/docs/manifest.schema.json DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(${CMAKE_CURRENT_LIST_DIR}/Package.cmake)
