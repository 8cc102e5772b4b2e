// The GST cloud service's host, which the settings store writes into the
// caption of the company's id at the service, comes from the installation.
#include <fstream>

#include "forms/accactcomp.h"
#include "forms/shell_fixture.h"

namespace orv::forms::testing {
namespace {

TEST_F(ShellTest, StartUpTakesTheCloudHostFromTheInstallationsAddress) {
  const struct {
    const char* name;
    const char* ini;
    const char* host;
  } cases[] = {
      {"https address", "softrun=4\ngstcloud=https://gst.example.in/api/\n", "gst.example.in"},
      {"no address", "softrun=4\n", ""},
      {"refused address", "gstcloud=http://gst.example.in/\n", ""},
  };
  for (const auto& c : cases) {
    { std::ofstream(dir / "orv.ini") << c.ini; }
    company.cloudHost = "stale";
    startUp();
    EXPECT_EQ(company.cloudHost, c.host) << c.name;
  }
}

}  // namespace
}  // namespace orv::forms::testing
