#pragma once
// The HTTP client the GST cloud exchanges are written against: one
// synchronous request, its reply, and a flag that cancels a request from
// another thread. CurlTransport (curl_transport.h) is the implementation;
// nothing else in the exchanges knows which library carries the bytes.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace orv::programs::gst {

// The most a reply body may hold. Replies are outside input: a longer one is
// refused (the exchange fails) rather than kept.
inline constexpr std::size_t kMaxReplyBytes = 16u * 1024u * 1024u;

enum class HttpMethod { Get, Post };

// How long one request may take. A zero duration is no limit of that kind.
struct HttpLimits {
  std::chrono::milliseconds connect{30000};  // name resolution and connection
  std::chrono::milliseconds total{0};        // the whole exchange
  std::chrono::milliseconds idle{0};         // no byte sent or received for this long
  std::size_t maxReplyBytes = kMaxReplyBytes;
};

struct HttpRequest {
  HttpMethod method = HttpMethod::Post;
  std::string url;
  // Whole header lines "Name: value". A line holding CR, LF or NUL is refused.
  std::vector<std::string> headers;
  // The body as bytes, sent unchanged. Owned by the caller and read during
  // the call only (a body holding a secret stays in the caller's memory).
  std::string_view body;
  HttpLimits limits;
};

// What came of a request. `sent` is true when the exchange completed: a
// status line and a whole body came back (whatever the status). The status
// decides success: see ok().
struct HttpReply {
  bool sent = false;
  long status = 0;
  std::string body;   // the bytes as received
  std::string error;  // why the exchange did not complete; empty when it did
  bool timedOut = false;  // it ended at one of its time limits
  std::string note;       // for the user, beside the outcome (a password moved out of the installation)
  bool ok() const { return sent && status >= 200 && status <= 299; }
};

// Cancels a request from another thread. The thread that runs the request
// passes the flag to send(); any thread may call cancel(), which ends the
// request as soon as possible (its socket is shut down, so a request waiting
// on a silent server wakes at once). A cancelled flag stays cancelled: use a
// new flag for each call. Safe to use from several threads.
class CancelFlag {
 public:
  void cancel();
  bool cancelled() const { return cancelled_.load(); }

  // For transports: the socket of the running request. attach() returns
  // false (and keeps nothing) when the flag is already cancelled.
  bool attach(int socket);
  void detach(int socket);

 private:
  std::atomic<bool> cancelled_{false};
  std::mutex mutex_;
  std::vector<int> sockets_;
};

// One synchronous request per call; an implementation holds no state between
// calls that a later call could observe (no connection reuse, no cookies).
// Never throws for a failure of the exchange: it comes back in HttpReply.
class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  [[nodiscard]] virtual HttpReply send(const HttpRequest& request, CancelFlag* cancel = nullptr) = 0;
};

}  // namespace orv::programs::gst
