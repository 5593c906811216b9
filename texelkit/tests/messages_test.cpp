// Every message of the library decodes from CP932 to its intended text.
#include <gtest/gtest.h>

#include "tests/support/message_table_check.h"
#include "texelkit/messages.h"

namespace {

TEST(Messages, EveryLibraryMessageDecodesToItsText) {
  int count = 0;
#define CHECK_MESSAGE(name, text, bytes) \
  testsupport::ExpectMessageEntry(#name, texelkit::msg::name, bytes, text, &count);
  TEXELKIT_MESSAGES(CHECK_MESSAGE)
#undef CHECK_MESSAGE
  EXPECT_EQ(count, 34);
}

}  // namespace
