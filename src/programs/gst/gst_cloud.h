#pragma once
// The four exchanges with the GST cloud service: the taxpayer search and the
// GSTR-1, e-way bill and GSTR-2A uploads, over an HttpTransport.
//
// Each call is one synchronous exchange (the search may follow a failed POST
// with a GET); nothing is held between calls. Every call checks its address,
// its values and its file before it connects: a refused call sends nothing.
// The reply's status decides success (CloudReply::ok()); a 500 page or a
// refusal is a failure whatever its body says. A call may be cancelled from
// another thread through its CancelFlag. No call logs anything; error texts
// never hold the password or the request's query.
#include <chrono>
#include <string>
#include <string_view>

#include "programs/gst/cloud_settings.h"
#include "programs/gst/http_transport.h"

namespace orv::programs::gst {

using CloudReply = HttpReply;

// The time limits of each exchange.
struct ExchangeLimits {
  HttpLimits search;  // both attempts together within `total`
  HttpLimits gstr1;
  HttpLimits eway;
  HttpLimits gst2a;
};
// Search: connect 30 s, 60 s in all. GSTR-2A: connect 30 s, 300 s in all.
// GSTR-1 and e-way bills: 300 s to connect and 300 s without a byte moving.
ExchangeLimits defaultExchangeLimits();

// The fixed texts of the requests.
inline constexpr std::string_view kSearchPath = "gst_searchtaxpayer";
inline constexpr std::string_view kGstr1Path = "gstr1_orvfile_desktop_save";
inline constexpr std::string_view kEwayPath = "genrate_ewb_desktop";
inline constexpr std::string_view kGst2aPath = "gst_tool/gstr_2A/gstr_2A_dsk/read_Gstr2A";
inline constexpr std::string_view kUploadBoundary = "#@OrvFrm--";
inline constexpr std::string_view kGst2aBoundary = "zz99zz99zz99xx12345654321xxzz11";
inline constexpr std::string_view kUploadUserAgent = "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 6.0; SLCC1;)";

class GstCloud {
 public:
  // `settings` gives the two base addresses, GST2AUSER and the
  // installation's old key file. The transport must outlive the object.
  GstCloud(HttpTransport& transport, CloudSettings settings, CompanyIds company,
           ExchangeLimits limits = defaultExchangeLimits());

  // Looks up a taxpayer: a POST of the form SEARCH_TAXPAYER, CALL_PLATFORM
  // and UCODE to the cloud address + "gst_searchtaxpayer"; when the POST
  // cannot be made or no reply comes, a GET of the same form as a query.
  // The reply of the attempt that completed; neither: not sent, with both
  // errors.
  [[nodiscard]] CloudReply SearchGSTIN(std::string_view gstin, CancelFlag* cancel = nullptr);

  // The uploads: the file at `path` (sent under that name, folders and all)
  // in the service's multipart form. A path that is not a readable regular
  // file is refused before anything is sent.
  [[nodiscard]] CloudReply sendGstr1file(const std::string& path, CancelFlag* cancel = nullptr);
  [[nodiscard]] CloudReply sendEwayJson(const std::string& path, CancelFlag* cancel = nullptr);
  // Reads the GST tool's password from the user's store (secret_store.h)
  // into locked memory for the call only, after moving an installation's
  // old key file there (the reply's note says so); the body that holds it
  // is wiped when the call ends.
  [[nodiscard]] CloudReply sendGst2Afile(const std::string& path, CancelFlag* cancel = nullptr);

 private:
  HttpTransport& transport_;
  CloudSettings settings_;
  CompanyIds company_;
  ExchangeLimits limits_;
};

// The search's reply as the callers read it: the body of a 2xx reply, else
// "ERROR" (no reply, or a reply with an error status).
std::string searchText(const CloudReply& reply);

// The eight registration particulars of a search reply, in their order.
struct TaxpayerParticulars {
  std::string consbuss1;   // constitution of business
  std::string regdate1;    // registration date
  std::string status1;     // status
  std::string stjud1;      // state jurisdiction
  std::string taxtype1;    // taxpayer type
  std::string legalname1;  // legal name
  std::string candate1;    // cancellation date
  std::string gstin1;      // GSTIN
};

// Reads a search reply: one not beginning with "DATA" comes back unchanged
// ("ERROR" included); the data part (after the first "=", up to the first
// line break) beginning with "ERROR" in any case gives "Error", followed by
// ": " and the service's reason when it gives one; a data part
// of exactly eight comma-separated fields gives "OK:#" and the data part,
// and the fields go to `particulars` when given. A "DATA" reply without "="
// or with another number of fields comes back unchanged. A "=" inside the
// data part belongs to its field.
std::string GSTSrchReturn(std::string_view reply, TaxpayerParticulars* particulars = nullptr);

}  // namespace orv::programs::gst
