// The compile-time reading of printf formats behind the message tables: both
// forms of an entry hold the same conversions, and a call's arguments fit
// them as the compilers' own format checks would have it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "support/printf_format.h"

namespace {

using support::printf_format::Fits;
using support::printf_format::SameConversions;

TEST(PrintfFormat, ArgumentsFitTheirConversions) {
  EXPECT_TRUE(Fits<>("plain text\n"));
  EXPECT_TRUE(Fits<>("100%%\n"));
  EXPECT_TRUE((Fits<const char*, char*>("%s and %s")));
  EXPECT_TRUE((Fits<unsigned, int>("%u %d")));
  EXPECT_TRUE((Fits<int, unsigned>("%u %d")));                            // signedness aside
  EXPECT_TRUE((Fits<unsigned char, std::uint16_t, bool>("%02X %u %d")));  // promoted to int
  EXPECT_TRUE((Fits<unsigned long long>("%llu")));
  EXPECT_TRUE((Fits<std::size_t>("%zu")));
  EXPECT_TRUE((Fits<int, const char*>("%-*s")));
  EXPECT_TRUE((Fits<int, int, double>("%*.*f")));
  EXPECT_TRUE((Fits<float>("%g")));
  EXPECT_TRUE((Fits<const void*>("%p")));
  EXPECT_TRUE((Fits<const char*>("%p")));
  EXPECT_TRUE(Fits<>("\x8F\x91\x8E\xAE"));  // CP932 bytes are text
}

TEST(PrintfFormat, ArgumentsThatDoNotFitAreRefused) {
  EXPECT_FALSE(Fits<>("%s"));                    // too few
  EXPECT_FALSE(Fits<int>("no conversion"));      // too many
  EXPECT_FALSE((Fits<int, int>("%d")));          // too many
  EXPECT_FALSE(Fits<int>("%s"));                 // a number for a string
  EXPECT_FALSE(Fits<const char*>("%u"));         // a string for a number
  EXPECT_FALSE(Fits<unsigned long long>("%u"));  // wider than the conversion
  EXPECT_FALSE(Fits<unsigned>("%llu"));          // narrower than the conversion
  EXPECT_FALSE(Fits<double>("%d"));
  EXPECT_FALSE(Fits<const std::uint8_t*>("%s"));  // not a char pointer
  EXPECT_FALSE(Fits<const char*>("%*s"));         // the width is missing
  EXPECT_FALSE(Fits<int*>("%n"));                 // writes through its argument
  EXPECT_FALSE(Fits<int>("%y"));                  // no such conversion
  EXPECT_FALSE(Fits<const char*>("%ls"));         // wide string
  EXPECT_FALSE(Fits<>("50%"));                    // cut short
  EXPECT_FALSE(Fits<>("% %"));                    // a flag on "%%"
}

TEST(PrintfFormat, TheTwoFormsHoldTheSameConversions) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"", "", true},
      {"text\n", "\x8F\x91\x8E\xAE\n", true},
      {"%s: %u\n", "%s\x82\xCC %u\n", true},
      {"100%% of %s", "%s\x82\xCC: 100%%", false},  // order of "%%" and "%s"
      {"%s %u", "%u %s", false},
      {"%s", "%s %s", false},
      {"%s", "", false},
      {"%02X", "%2X", false},
      {"%llu", "%lu", false},
      {"50%", "50%", true},  // compared as written, whether valid or not
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameConversions(c.a, c.b), c.same) << c.a << " | " << c.b;
    EXPECT_EQ(SameConversions(c.b, c.a), c.same) << c.b << " | " << c.a;
  }
}

}  // namespace
