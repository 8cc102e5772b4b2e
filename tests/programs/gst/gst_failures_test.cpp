// How the exchanges fail: dropped and stalled connections, error statuses,
// refused certificates and addresses, unreadable files, oversized replies,
// and a call cancelled from another thread.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "programs/gst/gst_fixture.h"

namespace orv::programs::gst {
namespace {

using namespace std::chrono_literals;
using orv::testing::ServerReply;
using Kind = ServerReply::Kind;

// The three multipart uploads take the same arguments, so a test can loop over them and apply one
// check to each. `route` is the key that `service.answer` takes to replace the service's normal
// reply, and `name` only labels a failed expectation.
struct Upload {
  const char* name;
  const char* route;  // "POST /path" at the test server
  std::function<CloudReply(GstCloud&, const std::string&)> send;
};

const std::vector<Upload>& uploads() {
  // Built once and shared by the tests of this file. The lambdas capture nothing and get the
  // client and the path as arguments, so no row depends on a fixture that has already been
  // destroyed.
  static const std::vector<Upload> all = {
      {"gstr1", "POST /gstr1_orvfile_desktop_save", [](GstCloud& c, const std::string& p) { return c.sendGstr1file(p); }},
      {"eway", "POST /genrate_ewb_desktop", [](GstCloud& c, const std::string& p) { return c.sendEwayJson(p); }},
      {"gst2a", "POST /gst_tool/gstr_2A/gstr_2A_dsk/read_Gstr2A",
       [](GstCloud& c, const std::string& p) { return c.sendGst2Afile(p); }},
  };
  return all;
}

TEST_F(GstCloudTest, DroppedPostFallsBackToTheGetOfTheSameForm) {
  // Only the POST is overridden. The GET of the same path keeps the service's normal answer, so
  // the search can still succeed on its second attempt. The handler was given to the server in
  // SetUp, yet answers set afterwards take effect.
  service.answer("POST /gst_searchtaxpayer", ServerReply::of(Kind::Drop));
  const CloudReply reply = cloud().SearchGSTIN("27AAPFU0939F1ZV");
  ASSERT_TRUE(reply.ok()) << reply.error;
  EXPECT_EQ(GSTSrchReturn(searchText(reply)).substr(0, 4), "OK:#");
  const auto requests = server->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[1].method, "GET");
  // The query holds the same three fields as the form, but joined by a plain `&`: the CR LF that
  // the POST body puts before each `&` must not get into a request line.
  EXPECT_EQ(requests[1].target, "/gst_searchtaxpayer?SEARCH_TAXPAYER=27AAPFU0939F1ZV&CALL_PLATFORM=DESKTOP&UCODE=ALT123");
  EXPECT_EQ(requests[1].body, "");
}

TEST_F(GstCloudTest, BothAttemptsDroppedGiveError) {
  service.answer("POST /gst_searchtaxpayer", ServerReply::of(Kind::Drop));
  service.answer("GET /gst_searchtaxpayer", ServerReply::of(Kind::Drop));
  const CloudReply reply = cloud().SearchGSTIN("27AAPFU0939F1ZV");
  // `sent` tells whether a reply came back, not whether bytes left: the server records both
  // requests below, and the reply still counts as not sent.
  EXPECT_FALSE(reply.sent);
  EXPECT_FALSE(reply.error.empty());
  EXPECT_EQ(searchText(reply), "ERROR");
  EXPECT_EQ(GSTSrchReturn(searchText(reply)), "ERROR");
  EXPECT_EQ(server->requests().size(), 2u);
}

TEST_F(GstCloudTest, ErrorStatusIsAFailureWhateverTheBody) {
  // The body is shaped like a good answer, with the DATA= prefix and eight comma-separated fields,
  // so only the status can make the search fail. With an empty or HTML body the test would pass
  // even if the status were ignored.
  const ServerReply page = ServerReply::text("DATA=a,b,c,d,e,f,g,h", 500);
  service.answer("POST /gst_searchtaxpayer", page);
  const CloudReply search = cloud().SearchGSTIN("27AAPFU0939F1ZV");
  EXPECT_TRUE(search.sent);
  EXPECT_EQ(search.status, 500);
  EXPECT_FALSE(search.ok());
  EXPECT_EQ(searchText(search), "ERROR") << "a 500 page is never read as particulars";
  // The GET is for a POST that brought no reply at all. A 500 is a reply, so the search stops at
  // one request, where the dropped POST above leads to two.
  EXPECT_EQ(server->requests().size(), 1u) << "a completed POST is not tried again";

  (void)storeToolPassword(settings, service.toolPassword);
  const std::string path = file("return.zip", "PK");
  for (const auto& u : uploads()) {
    service.answer(u.route, ServerReply::text("<html>Internal Server Error</html>", 500));
    GstCloud c = cloud();
    const CloudReply reply = u.send(c, path);
    EXPECT_TRUE(reply.sent) << u.name;
    EXPECT_EQ(reply.status, 500) << u.name;
    EXPECT_FALSE(reply.ok()) << u.name;
    // A failed status still hands the body to the caller unchanged. `ok()` is what marks the
    // failure, so code that looks only at `body` would take this page for an answer.
    EXPECT_EQ(reply.body, "<html>Internal Server Error</html>") << u.name;
  }
}

TEST_F(GstCloudTest, RefusedPasswordIsAFailure) {
  (void)storeToolPassword(settings, "wrong");
  const CloudReply reply = cloud().sendGst2Afile(file("2a.zip", "PK"));
  EXPECT_TRUE(reply.sent);
  EXPECT_EQ(reply.status, 401);
  EXPECT_FALSE(reply.ok());
  (void)storeToolPassword(settings, service.toolPassword);
  // The same call with only the stored password changed now succeeds, which shows that the 401
  // came from the password and not from the file or the form. The two bytes of "PK" give the count
  // in the reply.
  const CloudReply good = cloud().sendGst2Afile(file("2a.zip", "PK"));
  EXPECT_TRUE(good.ok()) << good.status << " " << good.error;
  EXPECT_EQ(good.body, "READ 2 BYTES");
}

TEST_F(GstCloudTest, RedirectIsNotFollowed) {
  ServerReply moved = ServerReply::text("moved", 302);
  // The target is on the same server, so a followed redirect would be recorded as a second request
  // and break the count below. `base()` ends in a slash, so the path is appended without one.
  moved.headers = {"Location: " + server->base() + "elsewhere"};
  service.answer("POST /gstr1_orvfile_desktop_save", moved);
  const CloudReply reply = cloud().sendGstr1file(file("r.zip", "PK"));
  EXPECT_EQ(reply.status, 302);
  EXPECT_FALSE(reply.ok());
  EXPECT_EQ(server->requests().size(), 1u);
}

// A stalled server ends the call at its limit, not never: the server holds
// each connection for 30 s, so a call that ends early ended by its limit.
TEST_F(GstCloudTest, StalledServerEndsWithinTheCallsLimit) {
  (void)storeToolPassword(settings, service.toolPassword);
  // Search and GSTR-2A are cut short by `total`, the GSTR-1 and e-way uploads by `idle`. The
  // values are far below the server's 30 s hold, so the client's limit always comes first.
  ExchangeLimits limits = defaultExchangeLimits();
  limits.search.total = 400ms;
  limits.gstr1.idle = 300ms;
  limits.eway.idle = 300ms;
  limits.gst2a.total = 400ms;
  const std::string path = file("return.zip", "PK");
  struct Case {
    const char* name;
    const char* route;
    Kind kind;
    std::function<CloudReply(GstCloud&)> call;
  };
  // The first two rows share a route, and each `answer` replaces the one before it. The upload
  // lambdas capture `path` by reference, which holds because the array is used only inside this
  // test.
  const Case cases[] = {
      {"search silent", "POST /gst_searchtaxpayer", Kind::Stall, [](GstCloud& c) { return c.SearchGSTIN("27AAPFU0939F1ZV"); }},
      {"search body cut short", "POST /gst_searchtaxpayer", Kind::StallBody,
       [](GstCloud& c) { return c.SearchGSTIN("27AAPFU0939F1ZV"); }},
      {"gstr1 silent", "POST /gstr1_orvfile_desktop_save", Kind::Stall, [&](GstCloud& c) { return c.sendGstr1file(path); }},
      {"eway body cut short", "POST /genrate_ewb_desktop", Kind::StallBody, [&](GstCloud& c) { return c.sendEwayJson(path); }},
      {"gst2a silent", "POST /gst_tool/gstr_2A/gstr_2A_dsk/read_Gstr2A", Kind::Stall,
       [&](GstCloud& c) { return c.sendGst2Afile(path); }},
  };
  // If the search did try its GET, this would make it stall instead of succeeding, and the server
  // would record it for the loop at the end to find.
  service.answer("GET /gst_searchtaxpayer", ServerReply::of(Kind::Stall));
  for (const auto& c : cases) {
    service.answer(c.route, ServerReply::of(c.kind));
    GstCloud g = cloud(limits);
    const auto start = std::chrono::steady_clock::now();
    const CloudReply reply = c.call(g);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(reply.sent) << c.name;
    // The first letter is left out so that both "Timed out" and "timed out" match.
    EXPECT_NE(reply.error.find("imed out"), std::string::npos) << c.name << ": " << reply.error;
    // Half of the server's 30 s hold: wide enough for a slow machine, yet a call that ended only
    // because the server let go would take about twice as long and fail here.
    EXPECT_LT(took, 15s) << c.name;
  }
  // The search's limit is for both attempts: a POST that used it all leaves
  // no time for the GET, which is not tried.
  for (const auto& r : server->requests()) EXPECT_NE(r.method, "GET") << r.target;
}

// Passes each request on and keeps the limits it was sent with. After a
// POST that brought no reply it waits `afterFailedPost` before answering,
// so that the search has spent that much of its time when it tries the GET.
class RecordingTransport : public HttpTransport {
 public:
  // `inner` is kept by reference and not owned, so it must outlive this object. The test passes
  // the fixture's transport, which does.
  RecordingTransport(HttpTransport& inner, std::chrono::milliseconds afterFailedPost)
      : inner_(inner), afterFailedPost_(afterFailedPost) {}
  HttpReply send(const HttpRequest& request, CancelFlag* cancel) override {
    // Recorded before the request is passed on, so attempts that fail are kept too, in the order
    // they were made.
    sent.push_back(request);
    HttpReply reply = inner_.send(request, cancel);
    // The wait happens inside `send`, so the caller's clock counts it as time the POST used. A
    // GET, or a POST that got a reply, returns without delay.
    if (request.method == HttpMethod::Post && !reply.sent) std::this_thread::sleep_for(afterFailedPost_);
    return reply;
  }
  std::vector<HttpRequest> sent;

 private:
  HttpTransport& inner_;
  std::chrono::milliseconds afterFailedPost_;
};

// The search's limit covers both attempts: after a POST dropped at once the
// GET gets only what is left, so a GET that stalls ends the search within
// the one limit. The bound handed to the client is checked, not the clock.
TEST_F(GstCloudTest, SearchLimitCoversThePostAndTheGetAfterIt) {
  // A drop returns almost at once and would leave the GET nearly the whole limit, too close to a
  // fresh one to tell apart. The 150 ms added by the recording transport makes the difference
  // measurable.
  service.answer("POST /gst_searchtaxpayer", ServerReply::of(Kind::Drop));
  service.answer("GET /gst_searchtaxpayer", ServerReply::of(Kind::Stall));
  ExchangeLimits limits = defaultExchangeLimits();
  limits.search.total = 400ms;
  constexpr auto spent = 150ms;
  RecordingTransport recording(transport, spent);
  // Built directly, since `cloud()` would use the fixture's own transport and nothing would be
  // recorded.
  GstCloud g(recording, settings, company, limits);
  const CloudReply reply = g.SearchGSTIN("27AAPFU0939F1ZV");
  EXPECT_FALSE(reply.sent);
  EXPECT_NE(reply.error.find("imed out"), std::string::npos) << reply.error;
  ASSERT_EQ(recording.sent.size(), 2u);
  EXPECT_EQ(recording.sent[0].limits.total, limits.search.total);
  EXPECT_EQ(recording.sent[1].method, HttpMethod::Get);
  EXPECT_GT(recording.sent[1].limits.total.count(), 0);
  // With a total of 400 ms and 150 ms spent, the GET may get at most 250 ms. It may get less,
  // because the POST itself took some time, so this is an upper bound and not an equality.
  EXPECT_LE(recording.sent[1].limits.total, limits.search.total - spent)
      << "the GET got a limit of its own instead of what the POST left";

}

TEST_F(GstCloudTest, CallIsCancelledFromAnotherThread) {
  const std::string path = file("return.zip", "PK");
  service.answer("POST /gstr1_orvfile_desktop_save", ServerReply::of(Kind::Stall));
  service.answer("POST /gst_searchtaxpayer", ServerReply::of(Kind::Stall));
  struct Case {
    const char* name;
    std::function<CloudReply(GstCloud&, CancelFlag*)> call;
  };
  const Case cases[] = {
      {"gstr1", [&](GstCloud& c, CancelFlag* f) { return c.sendGstr1file(path, f); }},
      {"search", [](GstCloud& c, CancelFlag* f) { return c.SearchGSTIN("27AAPFU0939F1ZV", f); }},
  };
  for (const auto& c : cases) {
    // The server's record grows over the rows, so each one counts from where it started: the first
    // waits for request 1, the second for request 2.
    const std::size_t before = server->requests().size();
    CancelFlag flag;
    CloudReply reply;
    GstCloud g = cloud();  // the default limits: minutes
    const auto start = std::chrono::steady_clock::now();
    // The thread writes `reply` and uses `g` and `flag` by reference. All three are declared
    // before it, and `reply` is read only after `join`, which orders the write before the read.
    std::thread call([&] { reply = c.call(g, &flag); });
    // The cancel must hit a call already in progress. Without this wait the flag could be set
    // before the request left, which is the separate case tested at the end.
    ASSERT_TRUE(server->waitForRequests(before + 1, 10s)) << c.name;
    flag.cancel();
    call.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s) << c.name;
    EXPECT_FALSE(reply.sent) << c.name;
    EXPECT_EQ(reply.error, "cancelled") << c.name;
    EXPECT_EQ(server->requests().size(), before + 1) << c.name << ": a cancelled search tries no GET";
  }
  CancelFlag early;
  early.cancel();
  // The rows above have already opened connections, so the check is that the count does not move:
  // a flag set beforehand ends the call before it connects.
  const int connections = server->connections();
  EXPECT_EQ(cloud().sendGstr1file(path, &early).error, "cancelled");
  EXPECT_EQ(server->connections(), connections);
}

TEST_F(GstCloudTest, TlsServerIsReachedOnlyWithItsCertificateTrusted) {
  const auto identity = orv::testing::makeTlsIdentity();
  const auto other = orv::testing::makeTlsIdentity();
  // This certificate names other.example while the client connects to 127.0.0.1. Its row trusts
  // the matching authority, so only the name can cause the refusal.
  const auto misnamed = orv::testing::makeTlsIdentity("DNS:other.example");
  const std::string trusted = file("ca.pem", identity.caPem);
  const std::string untrusted = file("other-ca.pem", other.caPem);
  const std::string misnamedCa = file("misnamed-ca.pem", misnamed.caPem);
  struct Case {
    const char* name;
    const orv::testing::TlsIdentity* served;
    std::string caFile;  // empty: the system's store
    bool reached;
  };
  const Case cases[] = {
      {"trusted authority", &identity, trusted, true},
      {"another authority", &identity, untrusted, false},
      {"system store only", &identity, "", false},
      {"certificate for another name", &misnamed, misnamedCa, false},
  };
  for (const auto& c : cases) {
    orv::testing::TestServerOptions options;
    options.tls = c.served;
    // Each row gets its own server, so its request list starts empty. It shares the fixture's
    // service, so the answers are the same as over plain HTTP.
    orv::testing::TestHttpServer tls(service.handler(), options);
    ASSERT_EQ(tls.base().rfind("https://127.0.0.1:", 0), 0u);
    CurlTransport t(CurlTransportOptions{c.caFile});
    // A copy, so the changed addresses of one row do not carry over into the next or into the
    // fixture.
    CloudSettings s = settings;
    s.cloudAddress = tls.base();
    GstCloud g(t, s, company);
    const CloudReply reply = g.SearchGSTIN("27AAPFU0939F1ZV");
    EXPECT_EQ(reply.ok(), c.reached) << c.name << ": " << reply.error;
    if (c.reached) {
      EXPECT_EQ(GSTSrchReturn(searchText(reply)).substr(0, 4), "OK:#") << c.name;
      // The upload that carries the password goes the same way.
      // The password is stored for the tool at its address.
      s.toolAddress = tls.base();
      (void)storeToolPassword(s, service.toolPassword);
      const CloudReply upload = GstCloud(t, s, company).sendGst2Afile(file("2a.zip", "PK"));
      EXPECT_TRUE(upload.ok()) << c.name << ": " << upload.status << " " << upload.error;
      EXPECT_EQ(upload.body, "READ 2 BYTES") << c.name;
      EXPECT_EQ(tls.requests().size(), 2u) << c.name;
    } else {
      EXPECT_FALSE(reply.sent) << c.name;
      EXPECT_TRUE(tls.requests().empty()) << c.name << ": no request byte crosses a refused handshake";
    }
  }
}

TEST_F(GstCloudTest, PlainHttpToAnotherHostIsRefusedWithNothingSent) {
  // localhost reaches the test server, so only the check keeps it away.
  (void)storeToolPassword(settings, service.toolPassword);
  // Same server and port as `base()`, but by name instead of 127.0.0.1. Plain HTTP is accepted for
  // the numeric loopback address, and this name does not count as one.
  settings.cloudAddress = "http://localhost:" + std::to_string(server->port()) + "/";
  settings.toolAddress = settings.cloudAddress;
  const std::string path = file("return.zip", "PK");
  const CloudReply search = cloud().SearchGSTIN("27AAPFU0939F1ZV");
  EXPECT_FALSE(search.sent);
  EXPECT_NE(search.error.find("http"), std::string::npos) << search.error;
  for (const auto& u : uploads()) {
    GstCloud c = cloud();
    const CloudReply reply = u.send(c, path);
    EXPECT_FALSE(reply.sent) << u.name;
    EXPECT_FALSE(reply.error.empty()) << u.name;
  }
  // Sent straight to the transport, without GstCloud in front: the transport refuses the address
  // by itself, so a caller that skips GstCloud is held to the same rule.
  HttpRequest direct;
  direct.url = settings.cloudAddress + "gst_searchtaxpayer";
  EXPECT_FALSE(transport.send(direct).sent);
  EXPECT_EQ(server->connections(), 0);
}

TEST_F(GstCloudTest, HeaderLineWithALineBreakIsRefused) {
  HttpRequest request;
  request.url = server->base() + "gst_searchtaxpayer";
  // Each value would damage the request head in its own way: a second header smuggled in after CR
  // LF, a bare LF, a NUL, and a line with no colon. The NUL needs the explicit length 6, as a
  // plain literal would end before it.
  for (const std::string& bad : std::vector<std::string>{"X-A: 1\r\nX-B: 2", "X-A: 1\n", std::string("X-A: \0", 6), "NoColon"}) {
    request.headers = {bad};
    const HttpReply reply = transport.send(request);
    EXPECT_FALSE(reply.sent);
    EXPECT_FALSE(reply.error.empty());
  }
  EXPECT_EQ(server->connections(), 0);
}

TEST_F(GstCloudTest, UploadIsRefusedBeforeConnectingWhenItsFileOrValuesCannotBeSent) {
  (void)storeToolPassword(settings, service.toolPassword);
  std::filesystem::create_directories(dir.dir / "folder.zip");
  const std::string fifo = dir / "pipe.zip";
  // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody does
  // here. An upload that did not look at the kind of file first could hang instead of failing.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string locked = file("locked.zip", "PK");
  ::chmod(locked.c_str(), 0);
  // Root reads a file whatever its permission bits, so the unreadable row is added only for other
  // users.
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* name;
    std::string path;
    CompanyIds ids;
    std::string user;
  };
  const CompanyIds ids = company;
  // Built by a lambda called on the spot, so the list can be const although one row is
  // conditional. The file holding a delimiter line contains those of both boundaries, so it is
  // unsendable in each of the three forms.
  const std::vector<Case> cases = [&] {
    std::vector<Case> v = {
        {"missing file", dir / "missing.zip", ids, service.toolUser},
        {"folder", dir / "folder.zip", ids, service.toolUser},
        {"named pipe", fifo, ids, service.toolUser},
        {"device", "/dev/null", ids, service.toolUser},
        {"empty path", "", ids, service.toolUser},
        {"quote in the name", file("a\"b.zip", "PK"), ids, service.toolUser},
        {"line break in the name", file("a\r\nb.zip", "PK"), ids, service.toolUser},
        {"file holding the delimiter line", file("d.zip", "PK\r\n--#@OrvFrm--\r\nzz99zz99zz99xx12345654321xxzz11\r\n--zz99zz99zz99xx12345654321xxzz11\r\n"), ids, service.toolUser},
        // The GSTR-2A form has no ORVALTID: its user name carries the break.
        {"id with a line break", file("ok.zip", "PK"), CompanyIds{"ALT\r\nContent-Disposition: x", ids.CGSTIN},
         "tool\r\nuser"},
    };
    if (!root) v.push_back({"unreadable file", locked, ids, service.toolUser});
    return v;
  }();
  for (const auto& c : cases) {
    // Both values are set for each row, so the broken id and user name of one row cannot cause the
    // refusal in another.
    company = c.ids;
    settings.GST2AUSER = c.user;
    for (const auto& u : uploads()) {
      GstCloud g = cloud();
      const CloudReply reply = u.send(g, c.path);
      EXPECT_FALSE(reply.sent) << c.name << ", " << u.name;
      EXPECT_FALSE(reply.error.empty()) << c.name << ", " << u.name;
    }
  }
  EXPECT_EQ(server->connections(), 0);
}

TEST_F(GstCloudTest, ReplyIsKeptUpToSixteenMegabytesAndRefusedPast) {
  struct Case {
    const char* name;
    std::size_t size;
    // False leaves out Content-Length and ends the body by closing the connection. The client then
    // cannot refuse by the announced size and has to count the bytes as they arrive.
    bool length;
    bool kept;
  };
  const Case cases[] = {
      {"exactly the limit, with its length", kMaxReplyBytes, true, true},
      {"exactly the limit, to the close", kMaxReplyBytes, false, true},
      {"one byte past, with its length", kMaxReplyBytes + 1, true, false},
      {"one byte past, to the close", kMaxReplyBytes + 1, false, false},
  };
  for (const auto& c : cases) {
    // The limit is inclusive: a body of `kMaxReplyBytes` is kept whole, and one byte more fails
    // the call with an error instead of returning a shortened body.
    ServerReply big = ServerReply::text(std::string(c.size, 'x'));
    big.contentLength = c.length;
    service.answer("POST /gstr1_orvfile_desktop_save", big);
    const CloudReply reply = cloud().sendGstr1file(file("r.zip", "PK"));
    EXPECT_EQ(reply.ok(), c.kept) << c.name << ": " << reply.error;
    if (c.kept) EXPECT_EQ(reply.body.size(), c.size) << c.name;
    else EXPECT_NE(reply.error.find("larger"), std::string::npos) << c.name << ": " << reply.error;
  }
}

TEST_F(GstCloudTest, ReplyBytesComeBackAsReceived) {
  // The length is given because the sixth byte is a NUL, where a plain C string would stop. The
  // bytes 0xff and 0xfe are not valid UTF-8, so any text conversion on the way would show.
  const std::string bytes("DATA=\0\xff\xfe,\r\n\x80 end", 14);
  service.answer("POST /gst_searchtaxpayer", ServerReply::text(bytes));
  const CloudReply reply = cloud().SearchGSTIN("27AAPFU0939F1ZV");
  ASSERT_TRUE(reply.ok()) << reply.error;
  EXPECT_EQ(reply.body, bytes);
}

TEST_F(GstCloudTest, LoopbackOverIpv6IsAccepted) {
  orv::testing::TestServerOptions options;
  options.ipv6 = true;
  std::unique_ptr<orv::testing::TestHttpServer> v6;
  try {
    // The constructor throws when it cannot listen on ::1, and the test is then skipped, not
    // failed. The pointer lets the server be created inside the `try` and live on after it.
    v6 = std::make_unique<orv::testing::TestHttpServer>(service.handler(), options);
  } catch (const std::runtime_error&) {
    GTEST_SKIP() << "this machine has no ::1";
  }
  settings.cloudAddress = v6->base();
  const CloudReply reply = cloud().SearchGSTIN("27AAPFU0939F1ZV");
  EXPECT_TRUE(reply.ok()) << reply.error;
  // Counted at the IPv6 server itself, so a request that went to the fixture's IPv4 server would
  // not pass.
  EXPECT_EQ(v6->requests().size(), 1u);
}

// The password reaches the service and nothing else: no error text of any
// outcome of the GSTR-2A call holds it.
TEST_F(GstCloudTest, PasswordIsInNoErrorOfAnyOutcome) {
  const std::string password = "qpzmx";
  service.toolPassword = password;
  (void)storeToolPassword(settings, password);
  ExchangeLimits limits = defaultExchangeLimits();
  limits.gst2a.total = 300ms;
  const std::string path = file("2a.zip", "PK");
  const char* route = "POST /gst_tool/gstr_2A/gstr_2A_dsk/read_Gstr2A";
  const struct {
    const char* name;
    ServerReply reply;
  } cases[] = {
      {"read", ServerReply::text("READ")},
      {"error status", ServerReply::text("oops", 500)},
      {"dropped", ServerReply::of(Kind::Drop)},
      {"stalled", ServerReply::of(Kind::Stall)},
  };
  for (const auto& c : cases) {
    service.answer(route, c.reply);
    const CloudReply reply = cloud(limits).sendGst2Afile(path);
    EXPECT_EQ(reply.error.find(password), std::string::npos) << c.name;
    EXPECT_EQ(reply.body.find(password), std::string::npos) << c.name;
  }
  // It did travel, in the password part.
  const auto parts = orv::testing::readFormParts(server->requests().front().body, kGst2aBoundary);
  // Without this check the loop would also pass if the password were never sent. The first
  // recorded request is enough, since each row sends the same form.
  ASSERT_NE(orv::testing::findPart(parts, "password"), nullptr);
  EXPECT_EQ(orv::testing::findPart(parts, "password")->value, password);
}

}  // namespace
}  // namespace orv::programs::gst
