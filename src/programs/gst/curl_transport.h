#pragma once
// The HTTP client on libcurl: one easy handle per request, the body sent as
// the caller's bytes (CURLOPT_POSTFIELDS), no redirects, no proxies, no
// "Expect:" header, no verbose output and nothing logged. Only addresses that
// checkServiceUrl accepts are contacted: https with the certificate and host
// name verified, or plain http to 127.0.0.1 or ::1.
#include <string>

#include "programs/gst/http_transport.h"

namespace orv::programs::gst {

struct CurlTransportOptions {
  // A PEM file of the certificate authorities to trust instead of the
  // system's store; empty: the system's store (ca-certificates). Tests point
  // it at a CA of their own.
  std::string caFile;
};

class CurlTransport : public HttpTransport {
 public:
  explicit CurlTransport(CurlTransportOptions options = {});
  [[nodiscard]] HttpReply send(const HttpRequest& request, CancelFlag* cancel = nullptr) override;

 private:
  CurlTransportOptions options_;
};

}  // namespace orv::programs::gst
