# 32-bit Windows programs and DLLs with mingw-w64. Only built: this machine's
# wine64 runs no 32-bit programs.
set(MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
