// Where an installed morph finds the plug-ins: bin/../lib/texelkit/plugins,
// only when that folder exists (the build folder has none).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "programs/morph/plugin_set.h"

namespace morph {
namespace {

TEST(MorphInstalledPluginFolder, BesideTheProgramFolderOnlyWhenItExists) {
  char pattern[] = "/tmp/morph_prefix_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path prefix = pattern;
  std::filesystem::create_directories(prefix / "bin");
  EXPECT_EQ(InstalledPluginFolder((prefix / "bin").string()), "");

  std::filesystem::create_directories(prefix / "lib" / "texelkit" / "plugins");
  const std::string found = InstalledPluginFolder((prefix / "bin").string());
  EXPECT_TRUE(std::filesystem::equivalent(found, prefix / "lib" / "texelkit" / "plugins")) << found;
  std::filesystem::remove_all(prefix);
}

}  // namespace
}  // namespace morph
