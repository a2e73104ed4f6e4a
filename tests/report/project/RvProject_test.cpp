#include "report/project/RvProject.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

TEST(RvProject, ProjectFileGetsTheProjectExtensionOnlyWhenItHasNoDot) {
  struct Case {
    const char* Name;
    const char* Stored;
  };
  const Case cases[] = {
      {"/opt/quillex/TAXFORMS.ZUV", "/opt/quillex/TAXFORMS.ZUV"},
      {"/opt/quillex/TAXFORMS", "/opt/quillex/TAXFORMS.zuv"},
      {"/opt/quillex.d/TAXFORMS", "/opt/quillex.d/TAXFORMS"}, // any "." counts, even in a folder
      {"", ""},
  };
  TRvProject project(nullptr);
  for (const Case& c : cases) {
    project.SetProjectFile(c.Name);
    EXPECT_EQ(project.ProjectFile(), c.Stored) << c.Name;
  }
}

} // namespace
} // namespace qx
