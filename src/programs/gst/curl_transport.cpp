/*
 * Runs one blocking HTTP request per call through a libcurl easy handle. send() checks the address
 * and header lines, compares libcurl's own parse of the address with the checked one, sets the
 * options and runs the transfer. An Exchange on its stack is the user pointer of the four
 * callbacks, which collect the body, watch for cancellation and idleness, and open and close
 * sockets. Open sockets are also listed in the CancelFlag, the one object here that another thread
 * may touch during a request.
 */
#include "programs/gst/curl_transport.h"

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "programs/gst/service_address.h"

namespace orv::programs::gst {

// The flag is set under the mutex that attach() takes, so a socket is either listed before the
// loop runs or refused afterwards; none slips between. The sockets are shut down but not closed,
// because the transport still owns the descriptors.
void CancelFlag::cancel() {
  std::lock_guard lock(mutex_);
  cancelled_.store(true);
  // Wakes a request blocked on the socket at once; the transport then sees
  // the flag and reports the cancellation.
  for (int s : sockets_) ::shutdown(s, SHUT_RDWR);
}

// On false the caller still owns the socket and has to close it itself.
bool CancelFlag::attach(int socket) {
  std::lock_guard lock(mutex_);
  if (cancelled_.load()) return false;
  sockets_.push_back(socket);
  return true;
}

// Has to run before the descriptor is closed: the system may hand the same number to an unrelated
// file, which a later cancel() would then shut down.
void CancelFlag::detach(int socket) {
  std::lock_guard lock(mutex_);
  sockets_.erase(std::remove(sockets_.begin(), sockets_.end(), socket), sockets_.end());
}

namespace {

void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Exchange {
  std::string body;
  std::size_t cap = kMaxReplyBytes;
  bool tooLarge = false;
  CancelFlag* cancel = nullptr;
  std::chrono::milliseconds idle{0};
  // Counting starts here, before connecting, so time spent on name resolution and connection also
  // uses up the idle limit.
  std::chrono::steady_clock::time_point lastMove = std::chrono::steady_clock::now();
  curl_off_t lastDown = 0, lastUp = 0;
  bool idleExpired = false;
};

size_t onData(char* data, size_t size, size_t count, void* user) {
  auto* x = static_cast<Exchange*>(user);
  const size_t length = size * count;
  // Written as a subtraction because the stored size never exceeds the cap, whereas a sum could
  // overflow. With a cap of 100 and 90 bytes stored, a block of 10 is kept and one of 11 ends the
  // transfer.
  if (length > x->cap - x->body.size()) {
    x->tooLarge = true;
    return 0;  // libcurl ends the transfer with a write error
  }
  x->body.append(data, length);
  return length;
}

// libcurl calls this during the transfer and about once a second while nothing moves, so the idle
// limit is noticed up to about a second late. A nonzero return aborts the transfer. With an idle
// limit of 300 s and the last change in either count at 10 s, the first call after 310 s ends it.
int onProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
  auto* x = static_cast<Exchange*>(user);
  if (x->cancel && x->cancel->cancelled()) return 1;
  const auto now = std::chrono::steady_clock::now();
  if (down != x->lastDown || up != x->lastUp) {
    x->lastDown = down;
    x->lastUp = up;
    x->lastMove = now;
  } else if (x->idle.count() > 0 && now - x->lastMove > x->idle) {
    x->idleExpired = true;
    return 1;
  }
  return 0;
}

curl_socket_t onOpenSocket(void* user, curlsocktype, struct curl_sockaddr* address) {
  auto* x = static_cast<Exchange*>(user);
  const int s = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  if (s < 0) return CURL_SOCKET_BAD;
  // Catches a cancel() that came after send() tested the flag. libcurl never receives this
  // descriptor and so never asks for its closing; it is closed here.
  if (x->cancel && !x->cancel->attach(s)) {
    ::close(s);
    return CURL_SOCKET_BAD;
  }
  return s;
}

int onCloseSocket(void* user, curl_socket_t s) {
  auto* x = static_cast<Exchange*>(user);
  if (x->cancel) x->cancel->detach(s);
  return ::close(s);
}

struct HandleDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

HttpReply failed(std::string why) {
  HttpReply reply;
  reply.error = std::move(why);
  return reply;
}

// A part that is absent or cannot be read comes back as an empty string; send() relies on this to
// see that the address has no user name.
std::string curlPart(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text) return {};
  std::string out(text);
  curl_free(text);
  return out;
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

long millis(std::chrono::milliseconds ms) { return static_cast<long>(ms.count()); }

}  // namespace

CurlTransport::CurlTransport(CurlTransportOptions options) : options_(std::move(options)) { initCurlOnce(); }

HttpReply CurlTransport::send(const HttpRequest& request, CancelFlag* cancel) {
  std::string why;
  const auto address = parseServiceUrl(request.url, true, &why);
  if (!address) return failed("the address is refused: " + why);
  // The explicit length 3 keeps the NUL in the searched set. A CR or LF would start another header
  // line, and a NUL would cut the line short once it is passed as a C string.
  for (const std::string& line : request.headers)
    if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos || line.find(':') == std::string::npos)
      return failed("a header line holds a line break or no name");
  if (cancel && cancel->cancelled()) return failed("cancelled");

  // libcurl parses the address once more; it must see the host we checked.
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, request.url.c_str(), 0) != CURLUE_OK)
    return failed("the address is refused: libcurl cannot read it");
  // libcurl keeps the brackets of an IPv6 host, so "[::1]" is reduced to "::1" before the
  // comparison.
  std::string curlHost = curlPart(url.get(), CURLUPART_HOST);
  if (curlHost.size() > 2 && curlHost.front() == '[' && curlHost.back() == ']')
    curlHost = curlHost.substr(1, curlHost.size() - 2);
  if (lower(curlPart(url.get(), CURLUPART_SCHEME)) != address->scheme || lower(curlHost) != lower(address->host) ||
      !curlPart(url.get(), CURLUPART_USER).empty())
    return failed("the address is refused: it reads differently to libcurl");

  std::unique_ptr<CURL, HandleDeleter> handle(curl_easy_init());
  if (!handle) return failed("the HTTP client cannot start");
  CURL* h = handle.get();
  Exchange x;
  x.cap = request.limits.maxReplyBytes;
  x.cancel = cancel;
  x.idle = request.limits.idle;
  char errors[CURL_ERROR_SIZE] = {};

  std::unique_ptr<curl_slist, ListDeleter> headers;
  auto addHeader = [&headers](const std::string& line) {
    // A failed append leaves the old list intact and still owned. A successful one returns the
    // list's head, usually the same pointer, so ownership is released first; reset() alone would
    // free the list it was just given.
    curl_slist* next = curl_slist_append(headers.get(), line.c_str());
    if (next) {
      (void)headers.release();
      headers.reset(next);
    }
    return next != nullptr;
  };
  for (const std::string& line : request.headers)
    if (!addHeader(line)) return failed("out of memory");
  // A large body would otherwise wait for "100 Continue", which the service
  // does not send.
  if (request.method == HttpMethod::Post && !addHeader("Expect:")) return failed("out of memory");

  // Hands over the parse compared above, so the text is not parsed again.
  curl_easy_setopt(h, CURLOPT_CURLU, url.get());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, address->scheme.c_str());
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_PROXY, "");  // environment proxies are not used
  curl_easy_setopt(h, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
  curl_easy_setopt(h, CURLOPT_VERBOSE, 0L);
  // Keeps libcurl from using signals for its timeouts, which would be unsafe in a program with
  // several threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  if (!options_.caFile.empty()) {
    curl_easy_setopt(h, CURLOPT_CAINFO, options_.caFile.c_str());
    // Clears the default certificate directory, so that caFile replaces the system's store instead
    // of adding to it.
    curl_easy_setopt(h, CURLOPT_CAPATH, static_cast<char*>(nullptr));
  }
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errors);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onData);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &x);
  // Without this libcurl never calls onProgress, and the idle limit would have no effect.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &x);
  curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, onOpenSocket);
  curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, &x);
  curl_easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, onCloseSocket);
  curl_easy_setopt(h, CURLOPT_CLOSESOCKETDATA, &x);
  // Refuses a reply whose announced length is over the cap before its body is read; onData
  // enforces the cap when no length is announced.
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(x.cap));
  if (request.limits.connect.count() > 0) curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, millis(request.limits.connect));
  if (request.limits.total.count() > 0) curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, millis(request.limits.total));
  if (headers) curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  if (request.method == HttpMethod::Post) {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    // libcurl does not copy these bytes, so the caller's body has to stay valid until the transfer
    // ends. An empty view may hold a null pointer, which would make libcurl ask a read callback
    // for the body, hence the "".
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.empty() ? "" : request.body.data());
  } else {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  }

  const CURLcode code = curl_easy_perform(h);
  HttpReply reply;
  // An error status such as 500 also arrives here as a completed exchange, and a reply completed
  // before a late cancel() is still returned.
  if (code == CURLE_OK) {
    reply.sent = true;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
    reply.body = std::move(x.body);
    return reply;
  }
  // Exchange's flags are needed beside the code, since libcurl reports an idle stop only as an
  // aborted callback and an oversized body as a write error. Cancellation is tested first below
  // because a shut down socket can surface as various errors.
  reply.timedOut = x.idleExpired || code == CURLE_OPERATION_TIMEDOUT;
  // The error texts name the host at most, never the path or the query.
  if (cancel && cancel->cancelled())
    reply.error = "cancelled";
  else if (x.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
    reply.error = "the reply is larger than " + std::to_string(x.cap) + " bytes";
  else if (x.idleExpired)
    reply.error = "timed out: nothing moved for " + std::to_string(request.limits.idle.count()) + " ms";
  else
    reply.error = std::string(curl_easy_strerror(code)) + (errors[0] ? std::string(": ") + errors : std::string());
  return reply;
}

}  // namespace orv::programs::gst
