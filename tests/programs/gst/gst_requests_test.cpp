// The bytes each exchange sends, as the test server receives them.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "programs/gst/gst_fixture.h"

namespace orv::programs::gst {
namespace {

// The names of the header lines of a request, in lower case.
std::set<std::string> headerNames(const orv::testing::RecordedRequest& r) {
  // A set drops order and repeats, so the comparison tells which headers are present, not how
  // often or in what order.
  std::set<std::string> names;
  std::size_t from = 0;
  while (from < r.head.size()) {
    const auto end = r.head.find("\r\n", from);
    std::string name = r.head.substr(from, r.head.find(':', from) - from);
    // `std::tolower` is undefined for negative values other than EOF, and a plain `char` above
    // 0x7f can be negative, hence the cast.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!name.empty()) names.insert(name);
    if (end == std::string::npos) break;
    // Steps over the CR LF to the start of the next line. For "Host: x" the name taken is the four
    // characters before the colon.
    from = end + 2;
  }
  return names;
}

TEST_F(GstCloudTest, SearchPostsThreeFormLinesJoinedByCrLf) {
  const struct {
    const char* name;
    std::string gstin;
    std::string orvaltid;
    // The CR LF after the first two values is sent raw, while one inside a value becomes %0D%0A,
    // so a value cannot be mistaken for a joint. Likewise `&` and `=` in a GSTIN become %26 and
    // %3D and cannot add a field, and a space becomes `+`.
    std::string body;
  } cases[] = {
      {"letters and digits unchanged", "27AAPFU0939F1ZV", "ALT123",
       "SEARCH_TAXPAYER=27AAPFU0939F1ZV\r\n&CALL_PLATFORM=DESKTOP\r\n&UCODE=ALT123"},
      {"empty id still sent", "27AAPFU0939F1ZV", "", "SEARCH_TAXPAYER=27AAPFU0939F1ZV\r\n&CALL_PLATFORM=DESKTOP\r\n&UCODE="},
      {"reserved characters encoded", "27A&UCODE=X", "A B\r\nC",
       "SEARCH_TAXPAYER=27A%26UCODE%3DX\r\n&CALL_PLATFORM=DESKTOP\r\n&UCODE=A+B%0D%0AC"},
  };
  // The server keeps the requests of earlier rows, so the expected total rises by one with each
  // row.
  std::size_t seen = 0;
  for (const auto& c : cases) {
    company.ORVALTID = c.orvaltid;
    const CloudReply reply = cloud().SearchGSTIN(c.gstin);
    ASSERT_TRUE(reply.sent) << c.name << ": " << reply.error;
    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), seen + 1) << c.name << ": one POST, no second attempt";
    const auto& r = requests.back();
    ++seen;
    EXPECT_EQ(r.method, "POST") << c.name;
    EXPECT_EQ(r.target, "/gst_searchtaxpayer") << c.name;
    EXPECT_EQ(r.body, c.body) << c.name;
    EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded") << c.name;
    // The raw CR LF pairs count towards the length. The first row is 31 + 2 + 22 + 2 + 13 = 70
    // bytes.
    EXPECT_EQ(r.header("Content-Length"), std::to_string(c.body.size())) << c.name;
    // No header of its own beyond the content type: no Expect, no agent.
    EXPECT_EQ(headerNames(r), (std::set<std::string>{"host", "accept", "content-type", "content-length"})) << c.name;
  }
}

TEST_F(GstCloudTest, SearchOfAListedGstinBringsItsParticulars) {
  const CloudReply reply = cloud().SearchGSTIN("27AAPFU0939F1ZV");
  ASSERT_TRUE(reply.ok()) << reply.error;
  TaxpayerParticulars p;
  EXPECT_EQ(GSTSrchReturn(searchText(reply), &p),
            "OK:#Partnership,01/07/2017,Active,Pune,Regular,UNIQUE TRADERS,,27AAPFU0939F1ZV");
  // The sixth field of the DATA line. The second argument is optional, and the call below leaves
  // it out when only the text matters.
  EXPECT_EQ(p.legalname1, "UNIQUE TRADERS");
  // Only one GSTIN is listed in SetUp, so this one is unknown to the service. The exchange itself
  // works, and the refusal comes as text that differs from the bare "ERROR" of a failed call.
  EXPECT_EQ(GSTSrchReturn(searchText(cloud().SearchGSTIN("29AAAAA0000A1Z5"))), "Error: GSTIN NOT FOUND");
}

std::string plainPart(const std::string& name, const std::string& value, const std::string& boundary) {
  // The delimiter line comes after the part, not before it, so parts can simply be joined and the
  // body starts on a header line. An empty value still leaves its blank line and its own CR LF.
  return "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n--" + boundary + "\r\n";
}

struct UploadCase {
  const char* name;
  std::function<CloudReply(GstCloud&, const std::string&)> send;
  const char* target;
  std::string boundary;
  // The whole body for a file at `path` holding `bytes`.
  std::function<std::string(const std::string& path, const std::string& bytes)> body;
};

// The expected bodies are spelled out here, boundaries included, instead of using the client's
// constants, so a change to a constant in the client fails the test.
std::vector<UploadCase> uploadCases(const std::string& orvaltid, const std::string& cgstin, const std::string& user,
                                    const std::string& password) {
  const std::string b = "#@OrvFrm--";
  const std::string b2 = "zz99zz99zz99xx12345654321xxzz11";
  // The body lambdas are called after this function has returned, so they capture the boundaries
  // and ids by value.
  return {
      {"gstr1", [](GstCloud& c, const std::string& p) { return c.sendGstr1file(p); }, "/gstr1_orvfile_desktop_save", b,
       [=](const std::string& path, const std::string& bytes) {
         // There is no space before `filename`, though there is one before `name`. The comparison
         // is byte for byte, so the difference must stay.
         return plainPart("XXualt_code", "AAA", b) + "Content-Disposition: form-data; name=\"orvgstr1_file\";filename=\"" +
                path + "\"\r\nContent-Type: application/zip\r\n\r\n" + bytes + "\r\n--" + b + "\r\n" +
                plainPart("ualt_code", orvaltid, b);
       }},
      {"eway", [](GstCloud& c, const std::string& p) { return c.sendEwayJson(p); }, "/genrate_ewb_desktop", b,
       [=](const std::string& path, const std::string& bytes) {
         // Same layout as GSTR-1, but with a JSON content type and the company's GSTIN as a fourth
         // part.
         return plainPart("XXualt_code", "AAA", b) + "Content-Disposition: form-data; name=\"orvewb_file\";filename=\"" +
                path + "\"\r\nContent-Type: application/json\r\n\r\n" + bytes + "\r\n--" + b + "\r\n" +
                plainPart("ualt_code", orvaltid, b) + plainPart("gstin", cgstin, b);
       }},
      {"gst2a", [](GstCloud& c, const std::string& p) { return c.sendGst2Afile(p); },
       "/gst_tool/gstr_2A/gstr_2A_dsk/read_Gstr2A", b2,
       [=](const std::string& path, const std::string& bytes) {
         // This form has its own boundary and carries no company id: the user name goes before the
         // file and the password after it.
         return plainPart("username", user, b2) + "Content-Disposition: form-data; name=\"gst2afile\";filename=\"" + path +
                "\"\r\nContent-Type: application/zip\r\n\r\n" + bytes + "\r\n--" + b2 + "\r\n" +
                plainPart("password", password, b2);
       }},
  };
}

TEST_F(GstCloudTest, UploadsSendTheServicesFormByteForByte) {
  (void)storeToolPassword(settings, service.toolPassword);
  // The zip row holds a NUL, a byte above 0x7f and a line that starts like a delimiter without
  // being one, and all must pass unchanged. An empty file is a valid upload, unlike an empty path.
  const struct {
    const char* name;
    std::string bytes;
    std::string orvaltid;
  } files[] = {
      {"zip bytes unchanged", std::string("PK\x03\x04\x00\xff\r\n--x\r\n", 12), "ALT123"},
      {"zero-byte file", "", "ALT123"},
      {"empty id", "{\"billLists\":[]}", ""},
  };
  for (const auto& f : files) {
    company.ORVALTID = f.orvaltid;
    for (const auto& u : uploadCases(f.orvaltid, company.CGSTIN, service.toolUser, service.toolPassword)) {
      const std::string what = std::string(u.name) + ", " + f.name;
      const std::string path = file(std::string(u.name) + "_upload.bin", f.bytes);
      ASSERT_EQ(path.front(), '/');
      GstCloud c = cloud();
      const std::size_t before = server->requests().size();
      const CloudReply reply = u.send(c, path);
      ASSERT_TRUE(reply.ok()) << what << ": " << reply.status << " " << reply.error << " " << reply.body;
      const auto requests = server->requests();
      ASSERT_EQ(requests.size(), before + 1) << what;
      const auto& r = requests.back();
      const std::string expected = u.body(path, f.bytes);
      EXPECT_EQ(r.method, "POST") << what;
      EXPECT_EQ(r.target, u.target) << what;
      EXPECT_EQ(r.body, expected) << what;
      // The body opens on the first part's header line and ends with the
      // delimiter line after the last part, never a closing one.
      EXPECT_EQ(r.body.rfind("Content-Disposition: form-data; name=\"", 0), 0u) << what;
      // The first boundary itself ends in two hyphens, so its ordinary delimiter line already
      // looks closed. A real closing line would have four at the end, and that is what is searched
      // for.
      EXPECT_EQ(r.body.find("--" + u.boundary + "--"), std::string::npos) << what;
      EXPECT_EQ(r.header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 6.0; SLCC1;)") << what;
      EXPECT_EQ(r.header("Content-Type"), "multipart/form-data; boundary=" + u.boundary) << what;
      EXPECT_EQ(r.header("Content-Length"), std::to_string(expected.size())) << what;
      EXPECT_FALSE(r.hasHeader("Expect")) << what;
    }
  }
}

TEST_F(GstCloudTest, LargeUploadGoesInOneRequestWithoutWaitingForContinue) {
  // 3145728 bytes, large enough that libcurl by default would add "Expect: 100-continue" and hold
  // back the body while it waits for the server's go-ahead.
  std::string big(3 * 1024 * 1024, 'z');
  big[0] = 'P';
  const std::string path = file("big.zip", big);
  const CloudReply reply = cloud().sendGstr1file(path);
  ASSERT_TRUE(reply.ok()) << reply.error;
  // The count comes from the service, so it shows that the whole file arrived and not just that
  // the call succeeded.
  EXPECT_EQ(reply.body, "SAVED " + std::to_string(big.size()) + " BYTES FOR ALT123");
  const auto requests = server->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_FALSE(requests[0].hasHeader("Expect"));
}

TEST_F(GstCloudTest, FilePartCarriesThePathAsTheCallerPassedIt) {
  // `file` only opens a stream and creates no folders, so without this nothing would be written
  // and the upload would fail.
  std::filesystem::create_directories(dir.dir / "returns" / "2024-25");
  const std::string path = file("returns/2024-25/GSTR1 April.zip", "PK");
  ASSERT_TRUE(cloud().sendGstr1file(path).ok());
  const auto parts = orv::testing::readFormParts(server->requests().back().body, kUploadBoundary);
  // The dummy part, the file and the company id, in that order, so index 1 is the file. Its name
  // keeps the folders, slashes and space of the path instead of being cut to the last component.
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[1].filename, path);
  EXPECT_EQ(parts[1].value, "PK");
}

}  // namespace
}  // namespace orv::programs::gst
