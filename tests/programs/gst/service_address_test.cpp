// Which base addresses the exchanges accept, how request addresses are
// formed, and the form encoding of the values.
#include <gtest/gtest.h>

#include "programs/gst/service_address.h"

namespace orv::programs::gst {
namespace {

// One base address and the verdict expected on it. For a refused address the host is "", which is
// also what cloudHostOf must then return.
struct AddressCase {
  const char* name;
  const char* address;
  bool accepted;
  const char* host;  // the host read when accepted
};

// GoogleTest prints the parameter of a failing case through this operator, so the report shows the
// case name.
std::ostream& operator<<(std::ostream& os, const AddressCase& c) { return os << c.name; }

class BaseAddress : public ::testing::TestWithParam<AddressCase> {};

// Three functions judge the same address and must agree: parseServiceUrl by returning a value,
// serviceAddressProblem by returning an empty text, and cloudHostOf by returning the host.
TEST_P(BaseAddress, IsAcceptedOnlyWhenSafe) {
  const AddressCase& c = GetParam();
  std::string why;
  // The false refuses a query, since a base address still has a path appended to it by serviceUrl.
  const auto parsed = parseServiceUrl(c.address, false, &why);
  EXPECT_EQ(parsed.has_value(), c.accepted) << c.address << ": " << why;
  EXPECT_EQ(serviceAddressProblem(c.address, "the address").empty(), c.accepted);
  // Both conditions are tested because the expectation above does not stop the test: an address
  // that was wrongly refused would otherwise be dereferenced as an empty optional.
  if (parsed && c.accepted) {
    EXPECT_EQ(parsed->host, c.host);
    EXPECT_EQ(cloudHostOf(c.address), c.host);
  } else {
    // A refusal must come with a reason, otherwise the user would see a rejected address and no
    // explanation.
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(cloudHostOf(c.address), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BaseAddress,
    ::testing::Values(
        AddressCase{"https_host", "https://gst.example.in/", true, "gst.example.in"},
        AddressCase{"https_without_slash", "https://gst.example.in", true, "gst.example.in"},
        AddressCase{"https_with_port_and_path", "https://gst.example.in:8443/api/", true, "gst.example.in"},
        AddressCase{"scheme_in_capitals", "HTTPS://gst.example.in/", true, "gst.example.in"},
        AddressCase{"http_loopback_v4", "http://127.0.0.1:8080/", true, "127.0.0.1"},
        AddressCase{"http_loopback_v6", "http://[::1]:8080/", true, "::1"},
        AddressCase{"https_ipv6", "https://[2001:db8::1]/", true, "2001:db8::1"},
        AddressCase{"http_other_host", "http://gst.example.in/", false, ""},
        AddressCase{"http_localhost_name", "http://localhost:8080/", false, ""},
        AddressCase{"http_other_loopback", "http://127.0.0.2/", false, ""},
        AddressCase{"http_loopback_as_prefix", "http://127.0.0.1.evil.example/", false, ""},
        AddressCase{"http_loopback_as_user", "http://127.0.0.1@evil.example/", false, ""},
        AddressCase{"http_hex_loopback", "http://0x7f000001/", false, ""},
        AddressCase{"http_mapped_v6", "http://[::ffff:127.0.0.1]/", false, ""},
        AddressCase{"user_part", "https://user@gst.example.in/", false, ""},
        AddressCase{"user_and_password", "https://user:pw@gst.example.in/", false, ""},
        AddressCase{"other_scheme", "ftp://gst.example.in/", false, ""},
        AddressCase{"no_scheme", "gst.example.in/", false, ""},
        AddressCase{"no_host", "https:///path/", false, ""},
        AddressCase{"empty", "", false, ""},
        AddressCase{"blank_inside", "https://gst.example.in/a b/", false, ""},
        AddressCase{"line_break", "https://gst.example.in/\r\nX-Evil: 1", false, ""},
        AddressCase{"backslash", "https://gst.example.in\\@evil.example/", false, ""},
        AddressCase{"query", "https://gst.example.in/?a=1", false, ""},
        AddressCase{"fragment", "https://gst.example.in/#top", false, ""},
        AddressCase{"port_out_of_range", "https://gst.example.in:99999/", false, ""},
        AddressCase{"port_zero", "https://gst.example.in:0/", false, ""},
        AddressCase{"port_not_digits", "https://gst.example.in:ab/", false, ""},
        AddressCase{"empty_port", "https://gst.example.in:/", false, ""},
        AddressCase{"percent_in_host", "https://gst%2eexample.in/", false, ""},
        AddressCase{"non_ascii_host", "https://gst.\xc3\xa9xample.in/", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The base may or may not end in a slash, and its own path is kept: "/api/" with "a/b" gives
// "/api/a/b".
TEST(ServiceAddress, RequestAddressHasOneSlashBetweenBaseAndPath) {
  EXPECT_EQ(serviceUrl("https://gst.example.in", "gst_searchtaxpayer"), "https://gst.example.in/gst_searchtaxpayer");
  EXPECT_EQ(serviceUrl("https://gst.example.in/", "gst_searchtaxpayer"), "https://gst.example.in/gst_searchtaxpayer");
  EXPECT_EQ(serviceUrl("https://gst.example.in/api/", "a/b"), "https://gst.example.in/api/a/b");
}

// The flag lifts the ban on a query and nothing else: the last address is refused for its http
// scheme even though queries are allowed.
TEST(ServiceAddress, QueryIsAcceptedOnlyInARequestAddress) {
  EXPECT_TRUE(parseServiceUrl("https://gst.example.in/gst_searchtaxpayer?SEARCH_TAXPAYER=X", true));
  EXPECT_FALSE(parseServiceUrl("https://gst.example.in/gst_searchtaxpayer?SEARCH_TAXPAYER=X", false));
  EXPECT_FALSE(parseServiceUrl("http://gst.example.in/gst_searchtaxpayer?SEARCH_TAXPAYER=X", true));
}

// A blank becomes "+", so a real plus must become "%2B" or the two could not be told apart when
// decoded. Encoding "&" and "=" keeps a value from adding a field of its own: "X&UCODE=Y" stays
// one value, "X%26UCODE%3DY". Hex digits are written in capitals.
TEST(FormEncoding, LettersAndDigitsTravelUnchangedAndEverythingElseIsEncoded) {
  const struct {
    const char* name;
    // This is a std::string and not a char pointer because one value holds a NUL. It is built with
    // an explicit length of 3, so the bytes after the NUL are kept.
    std::string value;
    const char* encoded;
  } cases[] = {
      {"gstin", "27AAPFU0939F1ZV", "27AAPFU0939F1ZV"},
      {"empty", "", ""},
      {"unreserved marks", "a-b.c_d*e", "a-b.c_d*e"},
      {"blank", "A B", "A+B"},
      {"form delimiters", "X&UCODE=Y", "X%26UCODE%3DY"},
      {"line break", "X\r\nHost: evil", "X%0D%0AHost%3A+evil"},
      {"plus and percent", "1+1%", "1%2B1%25"},
      {"nul and high bytes", std::string("a\0\xff", 3), "a%00%FF"},
      {"slash and query", "/?#", "%2F%3F%23"},
  };
  for (const auto& c : cases) EXPECT_EQ(formEncode(c.value), c.encoded) << c.name;
}

}  // namespace
}  // namespace orv::programs::gst
