// Decodes CP932 bytes to UTF-8, for the tests that compare every entry of a
// message table with its readable text: with iconv on POSIX systems, with the
// system's code page 932 tables on Windows.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <string>

namespace testsupport {

// The UTF-8 text of `bytes`; sets *ok to false when they are not CP932.
inline std::string Cp932ToUtf8(const std::string& bytes, bool* ok) {
  *ok = false;
#ifdef _WIN32
  if (bytes.empty()) {
    *ok = true;
    return {};
  }
  const int inLength = static_cast<int>(bytes.size());
  const int wideLength = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), inLength, nullptr, 0);
  if (wideLength <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
  MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), inLength, wide.data(), wideLength);
  const int outLength = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  if (outLength <= 0) return {};
  std::string out(static_cast<std::size_t>(outLength), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, out.data(), outLength, nullptr, nullptr);
  *ok = true;
  return out;
#else
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string in = bytes;
  std::string out(in.size() * 4 + 4, '\0');
  char* src = in.data();
  char* dst = out.data();
  std::size_t srcLeft = in.size(), dstLeft = out.size();
  const std::size_t done = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1)) return {};
  out.resize(out.size() - dstLeft);
  *ok = true;
  return out;
#endif
}

}  // namespace testsupport
