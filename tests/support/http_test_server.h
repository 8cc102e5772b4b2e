#pragma once
// A small HTTP/1.1 server for tests, plain or TLS, listening only on
// 127.0.0.1 (or ::1). It records every request's bytes as received, answers
// through a handler, and can answer with any status, drop the connection
// without a reply, or stall (hold the connection silent) until it stops.
// One thread accepts; each connection gets a thread of its own. Stopping
// (the destructor) wakes every stalled connection.
//
// makeTlsIdentity() makes a certificate authority and a server certificate
// signed by it, so a test can trust the server through the CA's file alone.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace orv::testing {

// ---- certificates

struct TlsIdentity {
  std::string caPem;    // the authority that signed certPem
  std::string certPem;  // the server's certificate
  std::string keyPem;   // the server's private key
};

namespace detail {

struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct X509Free {
  void operator()(X509* x) const { X509_free(x); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using Cert = std::unique_ptr<X509, X509Free>;

inline void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) throw std::runtime_error("cannot make a certificate extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

inline Cert makeCert(EVP_PKEY* key, const char* commonName, X509* issuer, long serial) {
  Cert cert(X509_new());
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
  return cert;
}

inline std::string pem(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  std::string out(data, static_cast<std::size_t>(n));
  BIO_free(bio);
  return out;
}

inline std::string pem(EVP_PKEY* key) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  std::string out(data, static_cast<std::size_t>(n));
  BIO_free(bio);
  return out;
}

}  // namespace detail

// `altNames` in the subjectAltName syntax, e.g. "IP:127.0.0.1,IP:::1" or
// "DNS:other.example".
inline TlsIdentity makeTlsIdentity(const std::string& altNames = "IP:127.0.0.1,IP:::1") {
  using namespace detail;
  Pkey caKey(EVP_EC_gen("P-256"));
  Pkey serverKey(EVP_EC_gen("P-256"));
  if (!caKey || !serverKey) throw std::runtime_error("cannot make a key");
  Cert ca = makeCert(caKey.get(), "ORV test authority", nullptr, 1);
  addExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
  addExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  addExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
  X509_sign(ca.get(), caKey.get(), EVP_sha256());
  Cert server = makeCert(serverKey.get(), "ORV test server", ca.get(), 2);
  addExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
  addExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
  addExtension(server.get(), ca.get(), NID_subject_alt_name, altNames.c_str());
  X509_sign(server.get(), caKey.get(), EVP_sha256());
  return {pem(ca.get()), pem(server.get()), pem(serverKey.get())};
}

// ---- requests and replies

struct RecordedRequest {
  std::string raw;     // every byte received, head and body
  std::string method;  // "POST"
  std::string target;  // "/gst_searchtaxpayer?..."
  std::string head;    // the header lines, each ending in CR LF, without the request line
  std::string body;

  std::string path() const { return target.substr(0, target.find('?')); }
  std::string query() const {
    const auto q = target.find('?');
    return q == std::string::npos ? std::string() : target.substr(q + 1);
  }
  // The value of the first header `name` (letter case ignored); nullopt-like
  // empty string with `found` false when absent.
  std::string header(const std::string& name, bool* found = nullptr) const {
    std::size_t from = 0;
    while (from < head.size()) {
      const auto end = head.find("\r\n", from);
      const std::string line = head.substr(from, end - from);
      const auto colon = line.find(':');
      if (colon != std::string::npos && colon == name.size() &&
          std::equal(name.begin(), name.end(), line.begin(),
                     [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); })) {
        if (found) *found = true;
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        return value;
      }
      if (end == std::string::npos) break;
      from = end + 2;
    }
    if (found) *found = false;
    return {};
  }
  bool hasHeader(const std::string& name) const {
    bool found = false;
    header(name, &found);
    return found;
  }
};

struct ServerReply {
  enum class Kind {
    Answer,     // status line, headers, body, close
    Drop,       // close at once, no reply
    Stall,      // say nothing until the server stops
    StallBody,  // send the head and a first part of the body, then say nothing
  };
  Kind kind = Kind::Answer;
  int status = 200;
  std::string body;
  bool contentLength = true;  // false: the body ends where the connection closes
  std::vector<std::string> headers;

  static ServerReply text(std::string body, int status = 200) {
    ServerReply r;
    r.status = status;
    r.body = std::move(body);
    return r;
  }
  static ServerReply of(Kind kind) {
    ServerReply r;
    r.kind = kind;
    return r;
  }
};

struct TestServerOptions {
  bool ipv6 = false;                // listen on ::1 instead of 127.0.0.1
  const TlsIdentity* tls = nullptr;  // TLS with this identity
};

class TestHttpServer {
 public:
  using Handler = std::function<ServerReply(const RecordedRequest&)>;
  using Options = TestServerOptions;

  explicit TestHttpServer(Handler handler, Options options = {}) : handler_(std::move(handler)), options_(options) {
    // TLS writes to a client that has gone would otherwise end the test
    // process with SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
    if (options_.tls) setUpTls(*options_.tls);
    listener_ = ::socket(options_.ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw std::runtime_error("no socket");
    int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    int bound = -1;
    if (options_.ipv6) {
      ::setsockopt(listener_, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
      sockaddr_in6 a{};
      a.sin6_family = AF_INET6;
      a.sin6_addr = in6addr_loopback;
      bound = ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
      socklen_t len = sizeof a;
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
      port_ = ntohs(a.sin6_port);
    } else {
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      bound = ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
      socklen_t len = sizeof a;
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
      port_ = ntohs(a.sin_port);
    }
    if (bound != 0 || ::listen(listener_, 16) != 0) {
      ::close(listener_);
      if (ctx_) SSL_CTX_free(ctx_);
      throw std::runtime_error("cannot listen on the loopback address");
    }
    acceptor_ = std::thread([this] { acceptLoop(); });
  }

  ~TestHttpServer() {
    stop_.store(true);
    if (acceptor_.joinable()) acceptor_.join();
    std::vector<std::thread> workers;
    {
      std::lock_guard lock(mutex_);
      workers.swap(workers_);
    }
    for (auto& t : workers) t.join();
    ::close(listener_);
    if (ctx_) SSL_CTX_free(ctx_);
  }

  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT/" (https with TLS, [::1] for IPv6).
  std::string base() const {
    return std::string(options_.tls ? "https" : "http") + "://" + (options_.ipv6 ? "[::1]" : "127.0.0.1") + ":" +
           std::to_string(port_) + "/";
  }
  std::vector<RecordedRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  // Connections accepted, whether or not a request came over them.
  int connections() const { return connections_.load(); }
  // Waits until `count` requests have been read (false when `limit` passes).
  bool waitForRequests(std::size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, limit, [&] { return requests_.size() >= count; });
  }

 private:
  struct Connection {
    int fd = -1;
    SSL* ssl = nullptr;
    ~Connection() {
      if (ssl) SSL_free(ssl);
      if (fd >= 0) ::close(fd);
    }
  };

  void setUpTls(const TlsIdentity& id) {
    ctx_ = SSL_CTX_new(TLS_server_method());
    BIO* certBio = BIO_new_mem_buf(id.certPem.data(), static_cast<int>(id.certPem.size()));
    BIO* keyBio = BIO_new_mem_buf(id.keyPem.data(), static_cast<int>(id.keyPem.size()));
    X509* cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
    EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    const bool good = cert && key && SSL_CTX_use_certificate(ctx_, cert) == 1 && SSL_CTX_use_PrivateKey(ctx_, key) == 1;
    X509_free(cert);
    EVP_PKEY_free(key);
    BIO_free(certBio);
    BIO_free(keyBio);
    if (!good) throw std::runtime_error("the test certificate does not load");
  }

  void acceptLoop() {
    while (!stop_.load()) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      // A read never blocks for long, so a stopping server never waits on a
      // silent client.
      timeval tv{0, 200000};
      ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      connections_.fetch_add(1);
      std::lock_guard lock(mutex_);
      workers_.emplace_back([this, fd] { serve(fd); });
    }
  }

  // Waits until the socket is readable or the server stops; false on stop
  // or when `deadline` passes.
  bool waitReadable(int fd, std::chrono::steady_clock::time_point deadline) {
    while (!stop_.load() && std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) return true;
    }
    return false;
  }

  // One read of at most `n` bytes: >0 bytes, 0 closed, <0 failed or stopped.
  long readSome(Connection& c, char* buffer, int n, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
      if (c.ssl && SSL_pending(c.ssl) > 0) return SSL_read(c.ssl, buffer, n);
      if (!waitReadable(c.fd, deadline)) return -1;
      if (!c.ssl) return ::recv(c.fd, buffer, static_cast<std::size_t>(n), 0);
      const int got = SSL_read(c.ssl, buffer, n);
      if (got > 0) return got;
      const int err = SSL_get_error(c.ssl, got);
      if (err == SSL_ERROR_WANT_READ) continue;
      return err == SSL_ERROR_ZERO_RETURN ? 0 : -1;
    }
  }

  bool writeAll(Connection& c, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const long n = c.ssl ? SSL_write(c.ssl, bytes.data() + done, static_cast<int>(bytes.size() - done))
                           : ::send(c.fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  void holdUntilStopped() {
    const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!stop_.load() && std::chrono::steady_clock::now() < cap) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  void serve(int fd) {
    Connection c;
    c.fd = fd;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    if (ctx_) {
      c.ssl = SSL_new(ctx_);
      SSL_set_fd(c.ssl, fd);
      // A handshake the client breaks off (a certificate it refuses) ends here.
      for (;;) {
        const int r = SSL_accept(c.ssl);
        if (r == 1) break;
        if (SSL_get_error(c.ssl, r) == SSL_ERROR_WANT_READ && !stop_.load() &&
            std::chrono::steady_clock::now() < deadline)
          continue;
        return;
      }
    }
    RecordedRequest request;
    std::string& raw = request.raw;
    char buffer[65536];
    std::size_t headEnd = std::string::npos;
    while ((headEnd = raw.find("\r\n\r\n")) == std::string::npos) {
      const long n = readSome(c, buffer, sizeof buffer, deadline);
      if (n <= 0) return;
      raw.append(buffer, static_cast<std::size_t>(n));
    }
    const std::string head = raw.substr(0, headEnd + 2);
    const auto lineEnd = head.find("\r\n");
    const std::string line = head.substr(0, lineEnd);
    request.method = line.substr(0, line.find(' '));
    const auto t0 = line.find(' ') + 1;
    request.target = line.substr(t0, line.rfind(' ') - t0);
    request.head = head.substr(lineEnd + 2);
    bool hasLength = false;
    const std::string length = request.header("Content-Length", &hasLength);
    const std::size_t want = hasLength ? std::stoul(length) : 0;
    while (raw.size() < headEnd + 4 + want) {
      const long n = readSome(c, buffer, sizeof buffer, deadline);
      if (n <= 0) break;
      raw.append(buffer, static_cast<std::size_t>(n));
    }
    request.body = raw.substr(headEnd + 4);
    ServerReply reply = handler_(request);
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    arrived_.notify_all();

    switch (reply.kind) {
      case ServerReply::Kind::Drop:
        return;
      case ServerReply::Kind::Stall:
        holdUntilStopped();
        return;
      case ServerReply::Kind::StallBody: {
        std::string start = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\nDATA=";
        writeAll(c, start);
        holdUntilStopped();
        return;
      }
      case ServerReply::Kind::Answer:
        break;
    }
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " Test\r\nConnection: close\r\n";
    if (reply.contentLength) out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    for (const auto& h : reply.headers) out += h + "\r\n";
    out += "\r\n";
    out += reply.body;
    writeAll(c, out);
    if (c.ssl) SSL_shutdown(c.ssl);
  }

  Handler handler_;
  Options options_;
  SSL_CTX* ctx_ = nullptr;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::thread> workers_;
  std::vector<RecordedRequest> requests_;
};

}  // namespace orv::testing
