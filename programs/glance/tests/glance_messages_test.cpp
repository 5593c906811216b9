// Every message of glance decodes from CP932 to its intended text.
#include <gtest/gtest.h>

#include "programs/glance/messages.h"
#include "tests/support/message_table_check.h"

namespace {

TEST(GlanceMessages, EveryMessageDecodesToItsText) {
  int count = 0;
#define CHECK_MESSAGE(name, text, bytes) testsupport::ExpectMessageEntry(#name, glance::msg::name, bytes, text, &count);
#define CHECK_ASCII_MESSAGE(name, text) CHECK_MESSAGE(name, text, text)
  GLANCE_MESSAGES(CHECK_MESSAGE, CHECK_ASCII_MESSAGE)
#undef CHECK_ASCII_MESSAGE
#undef CHECK_MESSAGE
  EXPECT_EQ(count, 18);
}

}  // namespace
