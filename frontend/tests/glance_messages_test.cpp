// Every message of glance decodes from CP932 to its intended text.
#include <gtest/gtest.h>

#include <string>

#include "frontend/messages.h"
#include "tests/support/cp932_decode.h"

namespace {

// Decodes the bytes with the shared CP932 decoder. Invalid CP932 is recorded as a non-fatal
// failure, and the text is still returned so the caller's comparison runs too.
std::string Cp932ToUtf8(const std::string& bytes) {
  bool ok = false;
  std::string text = testsupport::Cp932ToUtf8(bytes, &ok);
  EXPECT_TRUE(ok) << "not CP932";
  return text;
}

TEST(GlanceMessages, EveryMessageDecodesToItsText) {
  int count = 0;
#define CHECK_MESSAGE(name, text, bytes)            \
  EXPECT_EQ(Cp932ToUtf8(bytes), text) << #name;     \
  EXPECT_EQ(std::string(glance::msg::name), bytes); \
  ++count;
  // GLANCE_MESSAGES expands CHECK_MESSAGE once per message, checking both its decoded text and its
  // bytes; the count then confirms the list holds exactly 14 messages.
  GLANCE_MESSAGES(CHECK_MESSAGE)
#undef CHECK_MESSAGE
  EXPECT_EQ(count, 14);
}

}  // namespace
