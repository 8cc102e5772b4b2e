// The installation tool's gst-cloud and gst-search commands against the
// test server.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "data/installation.h"
#include "programs/gst/cloud_settings.h"
#include "programs/gst/secret_store.h"
#include "support/gst_test_service.h"
#include "support/test_company.h"

namespace orv::programs::gst {
namespace {

// The exit stays -1 when the command could not be started or was ended by a signal, which sets it
// apart from the program's own codes 0, 1 and 2.
struct AdminRun {
  int exit = -1;
  std::string output;  // standard output and error together
};

// Runs orv-admin with `args` (shell words) and `input` on standard input.
AdminRun admin(const std::string& args, const std::string& input = "") {
  // A pipe from popen runs in one direction, here for reading the output, so the input has to go
  // through a file.
  orv::testing::TempDir tmp("orv_gstin");
  const std::string in = tmp / "in";
  std::ofstream(in, std::ios::binary) << input;
  // The shell splits args, so a path with a blank in it would become two words. Merging both
  // outputs lets a test look for a password in either with one search.
  const std::string cmd = std::string(ORV_BINARY_DIR) + "/src/app/orv-admin " + args + " <" + in + " 2>&1";
  AdminRun run;
  if (FILE* pipe = ::popen(cmd.c_str(), "r")) {
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) run.output.append(buf, n);
    // The value from pclose is a wait status, not the exit code: on Linux exit 1 arrives as 256,
    // which WEXITSTATUS turns back into 1.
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

// Gives each test a company, a private home folder and a running test service that knows one
// taxpayer. The service addresses are not yet set, so a test that needs them runs cloudCommand()
// first.
class GstAdminTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The commands run as this user, with their store in a folder of the
    // test (orv-admin inherits the environment), never the machine's keyring.
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("ORV_SECRET_STORE", "file", 1);
    data::setCompanySetting(company.dataFolder.string(), "TT", "ORVALTID", "ALT77");
    // Eight values separated by commas; the seventh, the cancellation date, is empty and must
    // still keep its place.
    service.search["27AAPFU0939F1ZV"] =
        "DATA=Partnership,01/07/2017,Active,Pune,Regular,UNIQUE TRADERS,,27AAPFU0939F1ZV";
    service.toolPassword = kPassword;
    server = std::make_unique<orv::testing::TestHttpServer>(service.handler());
  }
  std::string dir() const { return company.dir.string(); }
  std::string cloudCommand() const {
    // Both addresses point at the one test server, so its request log shows the traffic for
    // either. Without --password-stdin the command sets the addresses and the user but no
    // password.
    return "gst-cloud " + dir() + " --cloud " + server->base() + " --tool " + server->base() + " --user tooluser";
  }

  // The settings the commands store, naming the user's password file.
  CloudSettings stored() const { return readCloudSettings(dir()); }
  // Every file under the installation folder whose bytes hold `text`.
  std::vector<std::string> installationFilesHolding(const std::string& text) const {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(company.dir))
      if (e.is_regular_file() && slurp(e.path().string()).find(text) != std::string::npos)
        found.push_back(e.path().string());
    return found;
  }

  // Searches of the whole installation expect no hit, so this must be a text that does not turn up
  // there by itself.
  static constexpr const char* kPassword = "mzqkt";
  orv::testing::TempDir home{"orv_gstadminhome"};
  orv::testing::TestCompany company{"orv_gstadmin"};
  // Declared before server so that it is destroyed after it: the handler that the server runs
  // comes from this object.
  orv::testing::FakeGstService service;
  std::unique_ptr<orv::testing::TestHttpServer> server;
};

TEST_F(GstAdminTest, GstCloudStoresTheSettingsAndThePasswordAndShowsNeither) {
  // The line end closes the input line and is not part of the password: the stored file must hold
  // the five letters alone.
  const AdminRun run = admin(cloudCommand() + " --password-stdin", std::string(kPassword) + "\n");
  ASSERT_EQ(run.exit, 0) << run.output;
  EXPECT_EQ(run.output.find(kPassword), std::string::npos) << run.output;
  const CloudSettings s = readCloudSettings(dir());
  EXPECT_EQ(s.cloudAddress, server->base());
  EXPECT_EQ(s.toolAddress, server->base());
  EXPECT_EQ(s.GST2AUSER, "tooluser");
  // The password is this user's alone, and in no file of the installation.
  const std::string file = toolPasswordFile(s).string();
  // With position 0 rfind can match at the very start and nowhere else, so this tests that the
  // path begins with the store's folder.
  EXPECT_EQ(file.rfind((home.dir / "config" / "orv").string(), 0), 0u) << file;
  EXPECT_NE(run.output.find(file), std::string::npos) << run.output;
  EXPECT_EQ(slurp(file), kPassword);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u) << "a second user of the group cannot read it";
  EXPECT_EQ(installationFilesHolding(kPassword), std::vector<std::string>{});
  EXPECT_EQ(server->connections(), 0) << "setting up contacts nobody";
}

TEST_F(GstAdminTest, GstCloudRefusesUnsafeSettingsBeforeWritingAnything) {
  // The last two rows differ in their input: one meets the end of input at once, the other reads a
  // line with nothing in it. Their addresses and user are good, so a missing password alone must
  // also keep orv.ini from taking the settings.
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
    EXPECT_FALSE(std::filesystem::exists(home.dir / "config" / "orv")) << c.name;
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
  // The labels follow the order of the service's values. The empty seventh value still prints its
  // label, so the GSTIN cannot slide into the line of the cancellation date.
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
  // Compared byte for byte, with the line breaks before each ampersand. UCODE is the company's
  // ORVALTID setting.
  EXPECT_EQ(requests[0].body, "SEARCH_TAXPAYER=27AAPFU0939F1ZV\r\n&CALL_PLATFORM=DESKTOP\r\n&UCODE=ALT77");
}

TEST_F(GstAdminTest, GstSearchWithoutParticularsFailsWithTheServicesMessage) {
  ASSERT_EQ(admin(cloudCommand()).exit, 0);
  // The escape byte \x1b comes out as a question mark, so a reply cannot send control sequences to
  // the terminal. The row with status 500 carries eight well-formed values and must still fail: a
  // good body does not make up for a bad status.
  const struct {
    const char* name;
    orv::testing::ServerReply reply;
    const char* shown;
  } cases[] = {
      {"not found", orv::testing::ServerReply::text("DATA=ERROR:GSTIN NOT FOUND"), "says: Error: GSTIN NOT FOUND\n"},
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
  // Dropping both methods makes the search fail whichever way it is sent. ALT77 is part of the
  // request, so its absence from the output shows that the failed request is not quoted.
  service.answer("POST /gst_searchtaxpayer", orv::testing::ServerReply::of(orv::testing::ServerReply::Kind::Drop));
  service.answer("GET /gst_searchtaxpayer", orv::testing::ServerReply::of(orv::testing::ServerReply::Kind::Drop));
  const AdminRun dropped = admin("gst-search " + dir() + " 27AAPFU0939F1ZV");
  EXPECT_EQ(dropped.exit, 1) << dropped.output;
  EXPECT_NE(dropped.output.find("search failed"), std::string::npos) << dropped.output;
  EXPECT_EQ(dropped.output.find("ALT77"), std::string::npos) << "no address with its query is shown";
}

// gst-upload sends each of the three files; only the GSTR-2A upload carries
// the password, and a reply that is not 2xx is a failure with exit 1.
TEST_F(GstAdminTest, GstUploadSendsEachFileAndReportsAnErrorStatusAsAFailure) {
  ASSERT_EQ(admin(cloudCommand() + " --password-stdin", std::string(kPassword) + "\n").exit, 0);
  const std::string file = (home.dir / "return.zip").string();
  // Two bytes, which the service's replies below report as 2 BYTES.
  std::ofstream(file, std::ios::binary) << "PK";
  const struct {
    const char* kind;
    const char* route;
    const char* reply;
  } cases[] = {
      {"gstr1", "POST /gstr1_orvfile_desktop_save", "SAVED 2 BYTES FOR ALT77"},
      {"eway", "POST /genrate_ewb_desktop", "SAVED 2 BYTES FOR ALT77"},
      {"gstr2a", "POST /gst_tool/gstr_2A/gstr_2A_dsk/read_Gstr2A", "READ 2 BYTES"},
  };
  for (const auto& c : cases) {
    const AdminRun run = admin("gst-upload " + dir() + " " + c.kind + " " + file);
    EXPECT_EQ(run.exit, 0) << c.kind << ": " << run.output;
    EXPECT_EQ(run.output, std::string(c.reply) + "\n") << c.kind;
  }
  // Runs before the error replies are set, so it sees the accepted uploads. Comparing two truth
  // values checks both directions: the GSTR-2A body must hold the password and the other bodies
  // must not.
  for (const auto& r : server->requests()) {
    const bool gst2a = r.path() == "/gst_tool/gstr_2A/gstr_2A_dsk/read_Gstr2A";
    EXPECT_EQ(r.body.find(kPassword) != std::string::npos, gst2a) << r.method << " " << r.path();
    EXPECT_EQ(r.target.find(kPassword), std::string::npos);
  }
  for (const auto& c : cases) {
    service.answer(c.route, orv::testing::ServerReply::text("<html>Internal Server Error</html>", 500));
    const AdminRun run = admin("gst-upload " + dir() + " " + c.kind + " " + file);
    EXPECT_EQ(run.exit, 1) << c.kind << ": " << run.output;
    EXPECT_NE(run.output.find("status 500: <html>Internal Server Error</html>"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(kPassword), std::string::npos) << c.kind;
  }
  // A file that is not there is a failure at run time, exit 1; the unknown kind below gives 2
  // although its file exists.
  const AdminRun missing = admin("gst-upload " + dir() + " gstr1 " + (home.dir / "none.zip").string());
  EXPECT_EQ(missing.exit, 1) << missing.output;
  EXPECT_EQ(admin("gst-upload " + dir() + " gstr3 " + file).exit, 2) << "an unknown kind is a usage error";
}

// An installation that still has the group's gstcloud.key: the first use
// moves the password to this user's store, removes the file and says so.
TEST_F(GstAdminTest, OldKeyFileIsMovedOutOfTheInstallationAtFirstUse) {
  // No password is given here, so the user's store is empty and the old password is moved in; with
  // one already stored, the old one would be dropped instead.
  ASSERT_EQ(admin(cloudCommand()).exit, 0);
  const std::string old = oldGstToolKeyFile(dir());
  std::ofstream(old) << kPassword;
  ::chmod(old.c_str(), 0640);
  const std::string file = (home.dir / "2a.zip").string();
  std::ofstream(file, std::ios::binary) << "PK";
  // The GSTR-2A upload needs the password, so it sets off the move. The upload then goes on in the
  // same run, and the output holds both the note and the reply.
  const AdminRun run = admin("gst-upload " + dir() + " gstr2a " + file);
  EXPECT_EQ(run.exit, 0) << run.output;
  EXPECT_NE(run.output.find("moved from " + old), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("READ 2 BYTES"), std::string::npos) << run.output;
  EXPECT_FALSE(std::filesystem::exists(old));
  EXPECT_EQ(installationFilesHolding(kPassword), std::vector<std::string>{});
  EXPECT_EQ(slurp(toolPasswordFile(stored()).string()), kPassword);
}

}  // namespace
}  // namespace orv::programs::gst
