// The installation tool's gst-cloud and gst-search commands against the
// test server.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "data/installation.h"
#include "programs/gst/cloud_settings.h"
#include "support/gst_test_service.h"
#include "support/test_company.h"

namespace orv::programs::gst {
namespace {

struct AdminRun {
  int exit = -1;
  std::string output;  // standard output and error together
};

// Runs orv-admin with `args` (shell words) and `input` on standard input.
AdminRun admin(const std::string& args, const std::string& input = "") {
  orv::testing::TempDir tmp("orv_gstin");
  const std::string in = tmp / "in";
  std::ofstream(in, std::ios::binary) << input;
  const std::string cmd = std::string(ORV_BINARY_DIR) + "/src/app/orv-admin " + args + " <" + in + " 2>&1";
  AdminRun run;
  if (FILE* pipe = ::popen(cmd.c_str(), "r")) {
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) run.output.append(buf, n);
    const int status = ::pclose(pipe);
    run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return run;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class GstAdminTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data::setCompanySetting(company.dataFolder.string(), "TT", "ORVALTID", "ALT77");
    service.search["27AAPFU0939F1ZV"] =
        "DATA=Partnership,01/07/2017,Active,Pune,Regular,UNIQUE TRADERS,,27AAPFU0939F1ZV";
    service.toolPassword = kPassword;
    server = std::make_unique<orv::testing::TestHttpServer>(service.handler());
  }
  std::string dir() const { return company.dir.string(); }
  std::string cloudCommand() const {
    return "gst-cloud " + dir() + " --cloud " + server->base() + " --tool " + server->base() + " --user tooluser";
  }

  static constexpr const char* kPassword = "mzqkt";
  orv::testing::TestCompany company{"orv_gstadmin"};
  orv::testing::FakeGstService service;
  std::unique_ptr<orv::testing::TestHttpServer> server;
};

TEST_F(GstAdminTest, GstCloudStoresTheSettingsAndThePasswordAndShowsNeither) {
  const AdminRun run = admin(cloudCommand() + " --password-stdin", std::string(kPassword) + "\n");
  ASSERT_EQ(run.exit, 0) << run.output;
  EXPECT_EQ(run.output.find(kPassword), std::string::npos) << run.output;
  const CloudSettings s = readCloudSettings(dir());
  EXPECT_EQ(s.cloudAddress, server->base());
  EXPECT_EQ(s.toolAddress, server->base());
  EXPECT_EQ(s.GST2AUSER, "tooluser");
  EXPECT_EQ(slurp(gstToolKeyFile(dir())), kPassword);
  EXPECT_EQ(slurp(dir() + "/orv.ini").find(kPassword), std::string::npos);
  EXPECT_EQ(server->connections(), 0) << "setting up contacts nobody";
}

TEST_F(GstAdminTest, GstCloudRefusesUnsafeSettingsBeforeWritingAnything) {
  const struct {
    const char* name;
    std::string args;
    std::string input;
  } cases[] = {
      {"plain http elsewhere", "gst-cloud " + dir() + " --cloud http://gst.example.in/ --tool https://t.example.in/ --user u --password-stdin", "abcde\n"},
      {"user part", "gst-cloud " + dir() + " --cloud https://u:p@gst.example.in/ --tool https://t.example.in/ --user u", ""},
      {"no user", "gst-cloud " + dir() + " --cloud https://gst.example.in/ --tool https://t.example.in/", ""},
      {"no password on input", "gst-cloud " + dir() + " --cloud https://gst.example.in/ --tool https://t.example.in/ --user u --password-stdin", ""},
      {"empty password", "gst-cloud " + dir() + " --cloud https://gst.example.in/ --tool https://t.example.in/ --user u --password-stdin", "\n"},
  };
  for (const auto& c : cases) {
    const std::string before = slurp(dir() + "/orv.ini");
    const AdminRun run = admin(c.args, c.input);
    EXPECT_NE(run.exit, 0) << c.name << ": " << run.output;
    EXPECT_EQ(readCloudSettings(dir()).cloudAddress, "") << c.name;
    EXPECT_FALSE(std::filesystem::exists(gstToolKeyFile(dir()))) << c.name;
    EXPECT_EQ(run.output.find("abcde"), std::string::npos) << c.name;
  }
}

TEST_F(GstAdminTest, GstSearchWithoutASetServiceSaysHowToSetOne) {
  const AdminRun run = admin("gst-search " + dir() + " 27AAPFU0939F1ZV");
  EXPECT_EQ(run.exit, 1) << run.output;
  EXPECT_NE(run.output.find("gst-cloud"), std::string::npos) << run.output;
  EXPECT_EQ(server->connections(), 0);
}

TEST_F(GstAdminTest, GstSearchPrintsTheEightParticulars) {
  ASSERT_EQ(admin(cloudCommand()).exit, 0);
  const AdminRun run = admin("gst-search " + dir() + " 27AAPFU0939F1ZV");
  ASSERT_EQ(run.exit, 0) << run.output;
  EXPECT_EQ(run.output,
            "Constitution of business: Partnership\n"
            "Registration date: 01/07/2017\n"
            "Status: Active\n"
            "State jurisdiction: Pune\n"
            "Taxpayer type: Regular\n"
            "Legal name: UNIQUE TRADERS\n"
            "Cancellation date: \n"
            "GSTIN: 27AAPFU0939F1ZV\n");
  const auto requests = server->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].body, "SEARCH_TAXPAYER=27AAPFU0939F1ZV\r\n&CALL_PLATFORM=DESKTOP\r\n&UCODE=ALT77");
}

TEST_F(GstAdminTest, GstSearchWithoutParticularsFailsWithTheServicesMessage) {
  ASSERT_EQ(admin(cloudCommand()).exit, 0);
  const struct {
    const char* name;
    orv::testing::ServerReply reply;
    const char* shown;
  } cases[] = {
      {"not found", orv::testing::ServerReply::text("DATA=ERROR:GSTIN NOT FOUND"), "says: Error"},
      {"service message", orv::testing::ServerReply::text("Invalid UCODE\x1b[2J"), "says: Invalid UCODE?[2J"},
      {"error status", orv::testing::ServerReply::text("DATA=a,b,c,d,e,f,g,h", 500), "status 500"},
      {"refused", orv::testing::ServerReply::text("no", 403), "status 403"},
  };
  for (const auto& c : cases) {
    service.answer("POST /gst_searchtaxpayer", c.reply);
    const AdminRun run = admin("gst-search " + dir() + " 27AAPFU0939F1ZV");
    EXPECT_EQ(run.exit, 1) << c.name << ": " << run.output;
    EXPECT_NE(run.output.find(c.shown), std::string::npos) << c.name << ": " << run.output;
  }
  service.answer("POST /gst_searchtaxpayer", orv::testing::ServerReply::of(orv::testing::ServerReply::Kind::Drop));
  service.answer("GET /gst_searchtaxpayer", orv::testing::ServerReply::of(orv::testing::ServerReply::Kind::Drop));
  const AdminRun dropped = admin("gst-search " + dir() + " 27AAPFU0939F1ZV");
  EXPECT_EQ(dropped.exit, 1) << dropped.output;
  EXPECT_NE(dropped.output.find("search failed"), std::string::npos) << dropped.output;
  EXPECT_EQ(dropped.output.find("ALT77"), std::string::npos) << "no address with its query is shown";
}

}  // namespace
}  // namespace orv::programs::gst
