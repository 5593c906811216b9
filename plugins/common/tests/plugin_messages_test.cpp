// Every message of the plug-ins decodes from CP932 to its intended text.
#include <gtest/gtest.h>

#include "plugins/common/messages.h"
#include "tests/support/message_table_check.h"

namespace {

TEST(PluginMessages, EveryMessageDecodesToItsText) {
  int count = 0;
#define CHECK_MESSAGE(name, text, bytes) \
  testsupport::ExpectMessageEntry(#name, plugins::msg::name, bytes, text, &count);
#define CHECK_ASCII_MESSAGE(name, text) CHECK_MESSAGE(name, text, text)
  PLUGIN_MESSAGES(CHECK_MESSAGE, CHECK_ASCII_MESSAGE)
#undef CHECK_ASCII_MESSAGE
#undef CHECK_MESSAGE
  EXPECT_EQ(count, 13);
}

}  // namespace
