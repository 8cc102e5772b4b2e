/*
 * Decides which addresses the cloud service may have and builds requests' addresses and values.
 * parseServiceUrl holds all the rules; the setting check and the host lookup both go through it
 * with queries refused, so they agree on what is acceptable. Joining a path to a base does no
 * checking of its own, so the base has to be checked beforehand.
 */
#include "programs/gst/service_address.h"

#include <algorithm>
#include <cctype>

namespace orv::programs::gst {
namespace {

// `why` may be null when the caller only wants to know whether the address passes.
bool refuse(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return false;
}

std::string lower(std::string_view text) {
  std::string out(text);
  // std::tolower is undefined for negative values, which a plain char may have, hence the cast.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Dotted IPv4 addresses pass here too.
bool hostNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
}

bool ipv6Char(char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'; }

}  // namespace

std::optional<ServiceUrl> parseServiceUrl(std::string_view url, bool allowQuery, std::string* why) {
  auto fail = [&](std::string text) -> std::optional<ServiceUrl> {
    refuse(why, std::move(text));
    return std::nullopt;
  };
  if (url.empty()) return fail("no address is set");
  // Runs before the splitting, so no part taken out below can hold a CR, LF or blank.
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f || c == '\\')
      return fail("the address holds a blank, a control character, a backslash or a non-ASCII byte");
  }
  const auto sep = url.find("://");
  if (sep == std::string_view::npos) return fail("the address has no scheme (https://)");
  ServiceUrl out;
  out.scheme = lower(url.substr(0, sep));
  if (out.scheme != "https" && out.scheme != "http") return fail("only https addresses are accepted");
  std::string_view rest = url.substr(sep + 3);
  const auto end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  out.rest = end == std::string_view::npos ? std::string() : std::string(rest.substr(end));
  if (authority.find('@') != std::string_view::npos) return fail("the address may not hold a user part");
  std::string_view port;
  // The brackets keep the address's own colons from the port's: "[::1]:8080" has its "]" at 4,
  // giving host "::1" and port "8080".
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return fail("the address has an unclosed [");
    out.host = std::string(authority.substr(1, close - 1));
    std::string_view after = authority.substr(close + 1);
    if (!after.empty() && after.front() != ':') return fail("the address has characters after its ]");
    if (!after.empty()) port = after.substr(1);
    if (out.host.empty() || !std::all_of(out.host.begin(), out.host.end(), ipv6Char))
      return fail("the address's IPv6 host is not an address");
    if (!after.empty() && port.empty()) return fail("the address's port is empty");
  } else {
    // The first colon ends the host. An IPv6 address without brackets, such as "::1", thus gets an
    // empty host and is refused below.
    const auto colon = authority.find(':');
    out.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) {
      port = authority.substr(colon + 1);
      if (port.empty()) return fail("the address's port is empty");
    }
    if (!std::all_of(out.host.begin(), out.host.end(), hostNameChar))
      return fail("the address's host may hold only letters, digits, \"-\" and \".\"");
  }
  // Needed because all_of is true for an empty host.
  if (out.host.empty()) return fail("the address has no host");
  if (!port.empty()) {
    // At most five digits, so stoi cannot overflow; "99999" gets through here and fails the range
    // check.
    if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return fail("the address's port is not a number");
    const int value = std::stoi(std::string(port));
    if (value < 1 || value > 65535) return fail("the address's port is out of range");
    out.port = std::string(port);
  }
  if (out.rest.find('#') != std::string::npos) return fail("the address may not hold a fragment (#)");
  if (!allowQuery && out.rest.find('?') != std::string::npos) return fail("the address may not hold a query (?)");
  if (!out.rest.empty() && out.rest.front() != '/') return fail("the address's path must begin with /");
  // The hosts are compared as text, so "localhost" is refused, as is a longer spelling of ::1.
  if (out.scheme == "http") {
    // Plain http only to this machine, where the test server listens; an
    // exchange carrying a password or a company's returns goes over TLS.
    if (out.host != "127.0.0.1" && out.host != "::1")
      return fail("plain http is accepted only to 127.0.0.1 or ::1; use https");
  }
  return out;
}

std::string serviceAddressProblem(std::string_view address, std::string_view what) {
  std::string why;
  if (parseServiceUrl(address, false, &why)) return {};
  return std::string(what) + ": " + why;
}

std::string serviceUrl(std::string_view base, std::string_view path) {
  std::string url(base);
  if (url.empty() || url.back() != '/') url += '/';
  url += path;
  return url;
}

std::string cloudHostOf(std::string_view address) {
  auto parsed = parseServiceUrl(address, false);
  // Port and path are left out, and the host keeps its case as written.
  return parsed ? parsed->host : std::string();
}

// Works byte by byte: "a b&c" becomes "a+b%26c", and a UTF-8 character of two bytes becomes two %
// groups.
std::string formEncode(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '*' || c == '-' || c == '.' || c == '_') {
      out += c;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 0x0f];
    }
  }
  return out;
}

}  // namespace orv::programs::gst
