// The programs as a person sees them: with standard output on a terminal
// under a UTF-8 locale, glance, the plug-ins and the library print their
// messages in UTF-8; under any other locale they print the CP932 bytes, as
// they do into pipes and files (which the other tests compare).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plugins/bmp/tests/bmp_builder.h"
#include "plugins/common/messages.h"
#include "plugins/common/tests/temp_files.h"
#include "programs/glance/messages.h"
#include "support/message.h"
#include "tests/support/terminal_run.h"
#include "texelkit/messages.h"

namespace {

using testsupport::RunOnTerminal;
using testsupport::TerminalRun;

// The locales of the runs, and which form each one shows.
struct Locale {
  std::vector<std::string> variables;
  bool utf8;
};
const Locale kLocales[] = {
    {{"LANG=C.UTF-8"}, true},
    {{"LANG=ja_JP.utf8"}, true},
    {{"LANG=C.UTF-8", "LC_ALL=C"}, false},
    {{"LANG=ja_JP.SJIS"}, false},
    {{}, false},
};

std::string Shown(const support::Message& message, bool utf8) { return utf8 ? message.text() : message.bytes(); }

std::string Trace(const Locale& locale) {
  std::string names;
  for (const std::string& variable : locale.variables) names += variable + " ";
  return names.empty() ? "no locale variable" : names;
}

TEST(TerminalMessages, GlanceShowsItsUsageInTheTerminalsForm) {
  for (const Locale& locale : kLocales) {
    SCOPED_TRACE(Trace(locale));
    const TerminalRun run = RunOnTerminal(GLANCE_FILE, {"-H"}, locale.variables);
    std::string usage = Shown(glance::msg::kUsage, locale.utf8);
    usage.replace(usage.find("%s"), 2, glance::msg::kVersion);
    EXPECT_EQ(run.output, usage);
    EXPECT_EQ(run.status, 1);
  }
}

// oxRGB's own message, and the library's message for a bitmap of 2 bits per
// pixel that oxBMP passes on to it; the host's own lines are ASCII.
TEST(TerminalMessages, PluginAndLibraryMessagesShowInTheTerminalsForm) {
  testsupport::TempFiles files;
  testsupport::BmpFile twoBits;
  twoBits.bitCount = 2;
  twoBits.table = std::vector<std::uint8_t>(16);
  twoBits.pixels = {1, 2, 3, 0};
  const std::string bitmap = files.Write("two_bits.bmp", twoBits.Bytes());
  for (const Locale& locale : kLocales) {
    SCOPED_TRACE(Trace(locale));
    const TerminalRun sgi =
        RunOnTerminal(HOST_FILE, {SGI_PLUGIN_FILE, "-l", files.Path("missing.rgb")}, locale.variables);
    EXPECT_EQ(sgi.output, Shown(plugins::msg::kSgiCannotOpen, locale.utf8) + "null\n");
    EXPECT_EQ(sgi.status, 0);
    const TerminalRun bmp = RunOnTerminal(HOST_FILE, {BMP_PLUGIN_FILE, "-l", bitmap}, locale.variables);
    EXPECT_EQ(bmp.output, Shown(texelkit::msg::kBadFmtSiz, locale.utf8) + "null\n");
    EXPECT_EQ(bmp.status, 0);
  }
}

}  // namespace
