// When messages go out in UTF-8 rather than as CP932 bytes: only on a
// terminal whose locale, as the environment names it, is UTF-8.
#include <gtest/gtest.h>

#include "support/console_encoding.h"

namespace {

TEST(ConsoleEncoding, Utf8OnlyOnATerminalUnderAUtf8Locale) {
  struct Case {
    bool terminal;
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    bool utf8;
  };
  const Case cases[] = {
      {true, nullptr, nullptr, "C.UTF-8", true},
      {false, nullptr, nullptr, "C.UTF-8", false},  // a pipe or a file
      {true, nullptr, nullptr, "ja_JP.utf8", true},
      {true, nullptr, nullptr, "en_GB.Utf-8@euro", true},
      {true, nullptr, nullptr, "ja_JP.SJIS", false},
      {true, nullptr, nullptr, "ja_JP.eucJP", false},
      {true, nullptr, nullptr, "ja_JP.UTF-16", false},
      {true, nullptr, nullptr, "ja_JP.UTF-88", false},
      {true, nullptr, nullptr, "C", false},
      {true, nullptr, nullptr, "POSIX", false},
      {true, nullptr, nullptr, "UTF-8", false},  // no character set part
      {true, nullptr, nullptr, "en_US", false},
      {true, nullptr, nullptr, nullptr, false},
      {true, nullptr, nullptr, "", false},
      // LC_ALL, then LC_CTYPE, then LANG: the first that is set and not empty.
      {true, "C", nullptr, "C.UTF-8", false},
      {true, "C.UTF-8", "C", "C", true},
      {true, nullptr, "C", "C.UTF-8", false},
      {true, nullptr, "C.UTF-8", "C", true},
      {true, "", "", "C.UTF-8", true},
      {true, "", "ja_JP.SJIS", "C.UTF-8", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(support::ShowsUtf8(c.terminal, c.lcAll, c.lcCtype, c.lang), c.utf8)
        << "terminal " << c.terminal << ", LC_ALL " << (c.lcAll ? c.lcAll : "(unset)") << ", LC_CTYPE "
        << (c.lcCtype ? c.lcCtype : "(unset)") << ", LANG " << (c.lang ? c.lang : "(unset)");
  }
}

}  // namespace
