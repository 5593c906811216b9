// Every message of the plug-ins decodes from CP932 to its intended text.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "plugins/common/messages.h"

namespace {

std::string Cp932ToUtf8(const std::string& bytes) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string in = bytes;
  std::string out(in.size() * 4 + 4, '\0');
  char* src = in.data();
  char* dst = out.data();
  std::size_t srcLeft = in.size(), dstLeft = out.size();
  const std::size_t done = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  EXPECT_NE(done, static_cast<std::size_t>(-1)) << "not CP932";
  out.resize(out.size() - dstLeft);
  return out;
}

TEST(PluginMessages, EveryMessageDecodesToItsText) {
  int count = 0;
#define CHECK_MESSAGE(name, text, bytes)             \
  EXPECT_EQ(Cp932ToUtf8(bytes), text) << #name;      \
  EXPECT_EQ(std::string(plugins::msg::name), bytes); \
  ++count;
  PLUGIN_MESSAGES(CHECK_MESSAGE)
#undef CHECK_MESSAGE
  EXPECT_EQ(count, 11);
}

}  // namespace
