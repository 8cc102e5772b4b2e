#pragma once
// The addresses of the GST cloud service and what may be sent to them: which
// base addresses are accepted, how a request's address is formed from one,
// and the form encoding of the values that travel in a request.
#include <optional>
#include <string>
#include <string_view>

namespace orv::programs::gst {

// An address split into the parts the checks look at.
struct ServiceUrl {
  std::string scheme;  // "https" or "http", in lower case
  std::string host;    // as written; an IPv6 address without its brackets
  std::string port;    // digits, or empty
  std::string rest;    // the path and query, from the first "/" on (may be empty)
};

// Splits and checks `url`: https with a host name or address and no user
// part, or http only to 127.0.0.1 or ::1 (the test server); no blank,
// control or non-ASCII character anywhere, no fragment, a port of 1 to
// 65535. A base address (`allowQuery` false) may not hold a query either.
// Returns nullopt and, when `why` is given, the reason in it.
std::optional<ServiceUrl> parseServiceUrl(std::string_view url, bool allowQuery,
                                          std::string* why = nullptr);

// Empty when `address` is an acceptable base address, else why it is not
// ("the cloud service address ...": `what` names the setting).
std::string serviceAddressProblem(std::string_view address, std::string_view what);

// The address of `path` at the base address: the base, a "/" unless it ends
// in one (so "https://host" and "https://host/" give the same address, never
// "https://hostpath"), then the path.
std::string serviceUrl(std::string_view base, std::string_view path);

// The host of an acceptable base address ("gst.example.in"), empty for one
// that is not acceptable.
std::string cloudHostOf(std::string_view address);

// The form encoding of a value: letters, digits and "*-._" unchanged, a
// blank as "+", every other byte as "%" and two upper-case hex digits. CR,
// LF and the form's own "&" and "=" thus never travel raw.
std::string formEncode(std::string_view value);

}  // namespace orv::programs::gst
