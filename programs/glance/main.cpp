// glance: converts image files with the converter program and shows the
// results with the viewer program.
#include "programs/glance/conversion_run.h"
#include "programs/glance/options.h"
#include "programs/glance/platform.h"

int main(int argc, char** argv) {
  glance::Settings settings;
  if (!glance::ReadOptions(argc, argv, &settings)) return 1;
  return glance::RunConversion(settings, glance::SystemPlatform());
}
