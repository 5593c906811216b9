# 64-bit Windows programs and DLLs with mingw-w64. Tests and other built
# programs run under wine64 through wine-run.sh, with a Wine prefix of the
# build folder's own.
set(MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${CMAKE_BINARY_DIR}/wine)
