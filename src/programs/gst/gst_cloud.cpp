#include "programs/gst/gst_cloud.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
#include <vector>

#include "programs/gst/secret_store.h"
#include "programs/gst/service_address.h"

namespace orv::programs::gst {
namespace {

using namespace std::chrono_literals;

CloudReply refused(std::string why) {
  CloudReply reply;
  reply.error = std::move(why);
  return reply;
}

bool hasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// The file's bytes, or why it cannot be sent. Only a regular file that can
// be read is sent; a folder, a device or a missing file is refused before
// anything is sent.
bool readUploadFile(const std::string& path, std::string& bytes, std::string& why) {
  if (path.empty()) {
    why = "no file given";
    return false;
  }
  // The path travels inside a header line of the form, between quotes.
  if (path.find_first_of(std::string_view("\r\n\"\0", 4)) != std::string::npos) {
    why = "the file's name holds a line break or a double quote and cannot be sent";
    return false;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    why = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    why = path + " is not a regular file";
    return false;
  }
  bytes.clear();
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = "cannot read " + path + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

// The service's multipart form. Its layout is the service's own and the
// service relies on it: no delimiter line before the first part, one after
// every part, no closing delimiter ("--boundary--"), the boundary unquoted in
// the Content-Type header. libcurl's MIME builder would add what the service
// does not expect, so the body is assembled here as bytes.
class Form {
 public:
  explicit Form(std::string_view boundary) : boundary_(boundary) {}

  void plain(std::string_view name, std::string_view value) {
    text("Content-Disposition: form-data; name=\"" + std::string(name) + "\"\r\n\r\n");
    segments_.push_back(value);
    delimiter();
  }
  void file(std::string_view name, std::string_view path, std::string_view type, std::string_view bytes) {
    text("Content-Disposition: form-data; name=\"" + std::string(name) + "\";filename=\"" + std::string(path) +
         "\"\r\nContent-Type: " + std::string(type) + "\r\n\r\n");
    segments_.push_back(bytes);
    delimiter();
  }

  std::size_t size() const {
    std::size_t n = 0;
    for (auto p : segments_) n += p.size();
    return n;
  }
  // Copies the body to `out`, which holds size() bytes.
  void copyTo(char* out) const {
    for (auto p : segments_) {
      std::memcpy(out, p.data(), p.size());
      out += p.size();
    }
  }
  std::string bytes() const {
    std::string body(size(), '\0');
    copyTo(body.data());
    return body;
  }
  std::string delimiterLine() const { return "\r\n--" + std::string(boundary_) + "\r\n"; }

 private:
  void text(std::string t) {
    owned_.push_back(std::move(t));
    segments_.push_back(owned_.back());
  }
  void delimiter() { text("\r\n--" + std::string(boundary_) + "\r\n"); }

  std::string_view boundary_;
  std::deque<std::string> owned_;  // stable addresses for the views
  std::vector<std::string_view> segments_;
};

std::vector<std::string> uploadHeaders(std::string_view boundary) {
  return {"User-Agent: " + std::string(kUploadUserAgent),
          "Content-Type: multipart/form-data; boundary=" + std::string(boundary)};
}

// Why a value cannot travel raw in the form: a line break would let it end
// its part and begin another.
std::string valueProblem(std::string_view name, std::string_view value) {
  if (hasLineBreak(value)) return name == "password" ? std::string("the password holds a line break")
                                                     : std::string(name) + " holds a line break and cannot be sent";
  return {};
}

// A file holding the delimiter line would cut its own part short at the
// service, which reads the form by that line alone.
std::string fileProblem(const Form& form, std::string_view bytes) {
  if (bytes.find(form.delimiterLine()) != std::string_view::npos)
    return "the file holds the form's delimiter line and cannot be sent in the service's form";
  return {};
}

// The tail of the two company uploads: the form refused before connecting
// when its file holds the delimiter, else sent as it stands.
CloudReply sendUpload(HttpTransport& transport, const Form& form, const std::string& file, std::string url,
                      const HttpLimits& limits, CancelFlag* cancel) {
  if (auto problem = fileProblem(form, file); !problem.empty()) return refused(problem);
  const std::string body = form.bytes();  // the request only views it
  HttpRequest request;
  request.url = std::move(url);
  request.headers = uploadHeaders(kUploadBoundary);
  request.body = body;
  request.limits = limits;
  return transport.send(request, cancel);
}

}  // namespace

ExchangeLimits defaultExchangeLimits() {
  ExchangeLimits l;
  l.search.connect = 30s;
  l.search.total = 60s;
  l.gstr1.connect = 300s;
  l.gstr1.idle = 300s;
  l.eway = l.gstr1;
  l.gst2a.connect = 30s;
  l.gst2a.total = 300s;
  return l;
}

GstCloud::GstCloud(HttpTransport& transport, CloudSettings settings, CompanyIds company, ExchangeLimits limits)
    : transport_(transport), settings_(std::move(settings)), company_(std::move(company)), limits_(limits) {}

CloudReply GstCloud::SearchGSTIN(std::string_view gstin, CancelFlag* cancel) {
  if (auto why = serviceAddressProblem(settings_.cloudAddress, "the cloud service address"); !why.empty())
    return refused(why);
  const auto start = std::chrono::steady_clock::now();
  const std::string url = serviceUrl(settings_.cloudAddress, kSearchPath);
  const std::string gstinValue = formEncode(gstin);
  const std::string ucode = formEncode(company_.ORVALTID);

  const std::string body = "SEARCH_TAXPAYER=" + gstinValue + "\r\n&CALL_PLATFORM=DESKTOP\r\n&UCODE=" + ucode;
  HttpRequest post;
  post.method = HttpMethod::Post;
  post.url = url;
  post.headers = {"Content-Type: application/x-www-form-urlencoded"};
  post.body = body;
  post.limits = limits_.search;
  CloudReply first = transport_.send(post, cancel);
  if (first.sent || (cancel && cancel->cancelled())) return first;

  // The POST could not be made or brought no reply: the same form as a
  // query, in what is left of the search's time.
  HttpRequest get;
  get.method = HttpMethod::Get;
  get.url = url + "?SEARCH_TAXPAYER=" + gstinValue + "&CALL_PLATFORM=DESKTOP&UCODE=" + ucode;
  get.limits = limits_.search;
  if (limits_.search.total.count() > 0) {
    const auto used = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // A POST that ran into its limit has spent the search's time, whatever
    // this clock says (curl's own clock may end it a moment sooner).
    if (first.timedOut || used >= limits_.search.total) {
      first.error = "timed out: " + first.error;
      return first;
    }
    get.limits.total = limits_.search.total - used;
  }
  CloudReply second = transport_.send(get, cancel);
  if (!second.sent && !(cancel && cancel->cancelled()))
    second.error = "the search failed (" + first.error + "), and so did its second attempt (" + second.error + ")";
  return second;
}

CloudReply GstCloud::sendGstr1file(const std::string& path, CancelFlag* cancel) {
  if (auto why = serviceAddressProblem(settings_.cloudAddress, "the cloud service address"); !why.empty())
    return refused(why);
  if (auto why = valueProblem("ORVALTID", company_.ORVALTID); !why.empty()) return refused(why);
  std::string file, why;
  if (!readUploadFile(path, file, why)) return refused(why);
  Form form(kUploadBoundary);
  form.plain("XXualt_code", "AAA");
  form.file("orvgstr1_file", path, "application/zip", file);
  form.plain("ualt_code", company_.ORVALTID);
  return sendUpload(transport_, form, file, serviceUrl(settings_.cloudAddress, kGstr1Path), limits_.gstr1, cancel);
}

CloudReply GstCloud::sendEwayJson(const std::string& path, CancelFlag* cancel) {
  if (auto why = serviceAddressProblem(settings_.cloudAddress, "the cloud service address"); !why.empty())
    return refused(why);
  if (auto why = valueProblem("ORVALTID", company_.ORVALTID); !why.empty()) return refused(why);
  if (auto why = valueProblem("CGSTIN", company_.CGSTIN); !why.empty()) return refused(why);
  std::string file, why;
  if (!readUploadFile(path, file, why)) return refused(why);
  Form form(kUploadBoundary);
  form.plain("XXualt_code", "AAA");
  form.file("orvewb_file", path, "application/json", file);
  form.plain("ualt_code", company_.ORVALTID);
  form.plain("gstin", company_.CGSTIN);
  return sendUpload(transport_, form, file, serviceUrl(settings_.cloudAddress, kEwayPath), limits_.eway, cancel);
}

CloudReply GstCloud::sendGst2Afile(const std::string& path, CancelFlag* cancel) {
  if (auto why = serviceAddressProblem(settings_.toolAddress, "the GST tool address"); !why.empty())
    return refused(why);
  if (auto why = valueProblem("GST2AUSER", settings_.GST2AUSER); !why.empty()) return refused(why);
  std::string file, why;
  if (!readUploadFile(path, file, why)) return refused(why);
  Form probe(kGst2aBoundary);
  if (auto problem = fileProblem(probe, file); !problem.empty()) return refused(problem);

  // The password lives in locked memory, and so does the one body that
  // holds it; both are wiped when the call ends, whatever its outcome.
  LockedBytes password;
  std::string note;
  try {
    note = moveOldKeyFile(settings_);
    password = readToolPassword(settings_);
  } catch (const CloudSettingsError& e) {
    CloudReply reply = refused(e.what());
    reply.note = note;
    return reply;
  }
  if (auto problem = valueProblem("password", password.view()); !problem.empty()) return refused(problem);
  Form form(kGst2aBoundary);
  form.plain("username", settings_.GST2AUSER);
  form.file("gst2afile", path, "application/zip", file);
  form.plain("password", password.view());
  LockedBytes body(form.size());
  form.copyTo(body.data());

  HttpRequest request;
  request.url = serviceUrl(settings_.toolAddress, kGst2aPath);
  request.headers = uploadHeaders(kGst2aBoundary);
  request.body = body.view();
  request.limits = limits_.gst2a;
  CloudReply reply = transport_.send(request, cancel);
  reply.note = note;
  return reply;
}

std::string searchText(const CloudReply& reply) { return reply.ok() ? reply.body : std::string("ERROR"); }

std::string GSTSrchReturn(std::string_view reply, TaxpayerParticulars* particulars) {
  if (reply.substr(0, 4) != "DATA") return std::string(reply);
  const auto eq = reply.find('=');
  // A "DATA" reply without "=": nothing to read, the caller gets it as sent.
  if (eq == std::string_view::npos) return std::string(reply);
  std::string_view data = reply.substr(eq + 1);
  if (const auto b = data.find_first_of("\r\n"); b != std::string_view::npos) data = data.substr(0, b);
  if (data.size() >= 5) {
    std::string head(data.substr(0, 5));
    for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (head == "ERROR") {
      // "Error" first, as callers test for it, then the service's own
      // reason ("ERROR:GSTIN NOT FOUND" gives "Error: GSTIN NOT FOUND").
      std::string_view reason = data.substr(5);
      const auto from = reason.find_first_not_of(" :,-");
      reason = from == std::string_view::npos ? std::string_view() : reason.substr(from);
      while (!reason.empty() && reason.back() == ' ') reason.remove_suffix(1);
      return reason.empty() ? std::string("Error") : "Error: " + std::string(reason);
    }
  }
  std::vector<std::string_view> fields;
  std::size_t from = 0;
  for (;;) {
    const auto comma = data.find(',', from);
    fields.push_back(data.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  if (fields.size() != 8) return std::string(reply);
  if (particulars) {
    TaxpayerParticulars& p = *particulars;
    p.consbuss1 = fields[0];
    p.regdate1 = fields[1];
    p.status1 = fields[2];
    p.stjud1 = fields[3];
    p.taxtype1 = fields[4];
    p.legalname1 = fields[5];
    p.candate1 = fields[6];
    p.gstin1 = fields[7];
  }
  return "OK:#" + std::string(data);
}

}  // namespace orv::programs::gst
