// Decodes CP932 bytes to UTF-8 with iconv, for the tests that compare every
// entry of a message table with its readable text.
#pragma once

#include <iconv.h>

#include <string>

namespace testsupport {

// The UTF-8 text of `bytes`; sets *ok to false when they are not CP932.
inline std::string Cp932ToUtf8(const std::string& bytes, bool* ok) {
  *ok = false;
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
}

}  // namespace testsupport
