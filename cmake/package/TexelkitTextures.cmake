# texelkit_add_textures(<target>
#                       OUTPUT_DIR <dir>
#                       FORMAT <RGBA|YUV|CI|IA|I> BITS <4|8|16|32>
#                       [PALETTE <C|I>] [PIECE_WIDTH <w>] [PIECE_HEIGHT <h>] [BACKGROUND]
#                       [OPTIONS <morph option>...] [ALL]
#                       SOURCES <image>...)
#
# One build step per image: the installed morph turns <image> into the texture
# bank <dir>/<name>.rpz (<name>: the image's file name without its extension).
# Each step reads its one image and the plug-ins and writes its one bank, and
# names exactly those as its inputs, so the build tool reruns only the steps
# whose image (or morph, or a plug-in) changed and runs as many at once as it
# is allowed. The same inputs and options always give the same bytes.
#
# <target> is a custom target that depends on every bank (built by default
# with ALL). The banks' paths are left in <target>_BANKS and in the target's
# TEXELKIT_BANKS property. OPTIONS are passed to morph as they are, before
# the input. Relative sources are taken from the current source folder and a
# relative <dir> from the current binary folder.
function(texelkit_add_textures target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "BACKGROUND;ALL" "OUTPUT_DIR;FORMAT;BITS;PALETTE;PIECE_WIDTH;PIECE_HEIGHT"
                        "OPTIONS;SOURCES")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "texelkit_add_textures: unexpected arguments: ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  foreach(required IN ITEMS OUTPUT_DIR FORMAT BITS SOURCES)
    if(NOT ARG_${required})
      message(FATAL_ERROR "texelkit_add_textures(${target}): ${required} is needed")
    endif()
  endforeach()
  if(NOT TARGET texelkit::morph)
    message(FATAL_ERROR "texelkit_add_textures: texelkit::morph is not defined (find_package(texelkit) first)")
  endif()

  set(morph_options -f ${ARG_FORMAT} -s ${ARG_BITS})
  if(DEFINED ARG_PALETTE)
    list(APPEND morph_options -t ${ARG_PALETTE})
  endif()
  if(DEFINED ARG_PIECE_WIDTH)
    list(APPEND morph_options -w ${ARG_PIECE_WIDTH})
  endif()
  if(DEFINED ARG_PIECE_HEIGHT)
    list(APPEND morph_options -h ${ARG_PIECE_HEIGHT})
  endif()
  if(ARG_BACKGROUND)
    list(APPEND morph_options -B)
  endif()
  list(APPEND morph_options ${ARG_OPTIONS})

  # A new morph or plug-in rebuilds every bank; nothing else morph reads.
  set(tool_inputs "$<TARGET_FILE:texelkit::morph>")
  if(DEFINED TEXELKIT_PLUGIN_DIR)
    file(GLOB plugins ${TEXELKIT_PLUGIN_DIR}/ox*${CMAKE_SHARED_LIBRARY_SUFFIX})
    list(APPEND tool_inputs ${plugins})
  endif()

  cmake_path(ABSOLUTE_PATH ARG_OUTPUT_DIR BASE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} NORMALIZE OUTPUT_VARIABLE out_dir)
  file(MAKE_DIRECTORY ${out_dir})
  set(banks)
  set(names)
  foreach(source IN LISTS ARG_SOURCES)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    cmake_path(GET source STEM LAST_ONLY name)
    if(name IN_LIST names)
      message(FATAL_ERROR "texelkit_add_textures(${target}): two sources make ${name}.rpz; "
                          "give them different names or different OUTPUT_DIRs")
    endif()
    list(APPEND names ${name})
    set(bank ${out_dir}/${name}.rpz)
    set(shown_from ${CMAKE_SOURCE_DIR})
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${source}" NORMALIZE generated)
    if(generated)
      set(shown_from ${CMAKE_BINARY_DIR})
    endif()
    cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${shown_from} OUTPUT_VARIABLE shown)
    add_custom_command(OUTPUT ${bank}
                       COMMAND texelkit::morph ${morph_options} -o ${bank} -- ${source}
                       DEPENDS ${source} ${tool_inputs}
                       COMMENT "Converting texture ${shown}"
                       VERBATIM)
    list(APPEND banks ${bank})
  endforeach()

  set(all)
  if(ARG_ALL)
    set(all ALL)
  endif()
  add_custom_target(${target} ${all} DEPENDS ${banks})
  set_property(TARGET ${target} PROPERTY TEXELKIT_BANKS ${banks})
  set(${target}_BANKS ${banks} PARENT_SCOPE)
endfunction()
