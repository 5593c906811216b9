// Every message of the plug-ins decodes from CP932 to its intended text.
#include <gtest/gtest.h>

#include <string>

#include "plugins/common/messages.h"
#include "tests/support/cp932_decode.h"

namespace {

std::string Decoded(const std::string& bytes) {
  bool ok = false;
  std::string text = testsupport::Cp932ToUtf8(bytes, &ok);
  EXPECT_TRUE(ok) << "not CP932";
  return text;
}

TEST(PluginMessages, EveryMessageDecodesToItsText) {
  int count = 0;
#define CHECK_MESSAGE(name, text, bytes)             \
  EXPECT_EQ(Decoded(bytes), text) << #name;          \
  EXPECT_EQ(std::string(plugins::msg::name), bytes); \
  ++count;
  PLUGIN_MESSAGES(CHECK_MESSAGE)
#undef CHECK_MESSAGE
  EXPECT_EQ(count, 11);
}

}  // namespace
