// Entries of the plain-English message tables: one text that is both forms,
// and a table that does not compile while a text holds a byte of 0x80 or
// more (checked here through the test the macro makes).
#include <gtest/gtest.h>

#include "support/message.h"

namespace {

static_assert(support::IsAscii("Cannot open \"%s\": another program is writing it.\n"));
static_assert(support::IsAscii(""));
static_assert(
    !support::IsAscii("\x83t\x83@\x83"
                      "C\x83\x8B"));              // CP932 bytes
static_assert(!support::IsAscii("caf\xC3\xA9"));  // UTF-8 text

#define SAMPLE_MESSAGES(X) X(kSample, "wrote %s\n")
SAMPLE_MESSAGES(SUPPORT_ASCII_MESSAGE)

TEST(AsciiMessage, TheTextIsBothForms) {
  EXPECT_STREQ(kSample.text(), "wrote %s\n");
  EXPECT_EQ(kSample.bytes(), kSample.text());
}

}  // namespace
