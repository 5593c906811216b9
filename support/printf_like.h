// Marks a function whose arguments follow a printf format, so the compiler
// checks them against the printf in use: with mingw-w64's C99 printf
// (__USE_MINGW_ANSI_STDIO, which the Windows builds use) that is gnu_printf,
// not the system runtime's older one that knows no %zu.
#pragma once

#include <cstdio>  // defines __MINGW_PRINTF_FORMAT on mingw-w64

#if defined(__MINGW32__)
#define SUPPORT_PRINTF_LIKE(format_index, first_argument) \
  __attribute__((format(__MINGW_PRINTF_FORMAT, format_index, first_argument)))
#elif defined(__GNUC__)
#define SUPPORT_PRINTF_LIKE(format_index, first_argument) __attribute__((format(printf, format_index, first_argument)))
#else
#define SUPPORT_PRINTF_LIKE(format_index, first_argument)
#endif
