// Reading the taxpayer search's reply.
#include <gtest/gtest.h>

#include "programs/gst/gst_cloud.h"

namespace orv::programs::gst {
namespace {

// One reply with what GSTSrchReturn must make of it. The result is either "OK:#" plus the fields,
// an "Error" text, or the reply handed back unchanged.
struct ReplyCase {
  const char* name;
  std::string reply;
  std::string result;
  bool particulars;  // the eight fields are handed over
};

TEST(SearchReply, IsReadAsItsCallersExpect) {
  // The seventh field is empty here, so the count of eight rests on the commas and an empty field
  // still counts.
  const std::string eight = "Partnership,01/07/2017,Active,Pune,Regular,UNIQUE TRADERS,,27AAPFU0939F1ZV";
  // The rows fix the order of the decisions. "DATA=" must match in capitals, while "error" after
  // it matches in any case, and the blanks and marks that follow it are dropped before the reason.
  // What remains must be exactly eight fields on the first line: seven commas alone pass, seven or
  // nine fields do not.
  const ReplyCase cases[] = {
      {"eight fields", "DATA=" + eight, "OK:#" + eight, true},
      {"eight fields then a line break", "DATA=" + eight + "\r\nmore", "OK:#" + eight, true},
      {"eight empty fields", "DATA=,,,,,,,", "OK:#,,,,,,,", true},
      {"data error with the service's reason", "DATA=ERROR:GSTIN NOT FOUND", "Error: GSTIN NOT FOUND", false},
      {"data error in small letters", "DATA=error, whatever follows,a,b,c,d,e,f",
       "Error: whatever follows,a,b,c,d,e,f", false},
      {"data error mixed case without a reason", "DATA=ErRoR", "Error", false},
      {"data error with blanks only", "DATA=ERROR :  ", "Error", false},
      {"data error reason up to the line break", "DATA=ERROR - INVALID GSTIN\r\nmore", "Error: INVALID GSTIN", false},
      {"error alone", "ERROR", "ERROR", false},
      {"service message", "Service under maintenance", "Service under maintenance", false},
      {"data in small letters is not data", "data=" + eight, "data=" + eight, false},
      {"empty reply", "", "", false},
      {"data without equals", "DATA", "DATA", false},
      {"data without equals then text", "DATA " + eight, "DATA " + eight, false},
      {"seven fields", "DATA=a,b,c,d,e,f,g", "DATA=a,b,c,d,e,f,g", false},
      {"nine fields", "DATA=a,b,c,d,e,f,g,h,i", "DATA=a,b,c,d,e,f,g,h,i", false},
      {"empty data part", "DATA=", "DATA=", false},
      {"data part on the next line", "DATA=\r\n" + eight, "DATA=\r\n" + eight, false},
      {"value holding equals", "DATA=a,b,c,d,e,NAME=X & CO,,27AAPFU0939F1ZV", "OK:#a,b,c,d,e,NAME=X & CO,,27AAPFU0939F1ZV", true},
  };
  for (const auto& c : cases) {
    TaxpayerParticulars p;
    // A marker is needed because an empty gstin1 is a valid outcome: the row of eight empty fields
    // overwrites it with "", which still differs from "untouched" and so counts as handed over.
    p.gstin1 = "untouched";
    EXPECT_EQ(GSTSrchReturn(c.reply, &p), c.result) << c.name;
    EXPECT_EQ(p.gstin1 != "untouched", c.particulars) << c.name;
  }
}

TEST(SearchReply, EightFieldsGoToTheirNamesInOrder) {
  TaxpayerParticulars p;
  // Eight different values are used, so two swapped fields would show up in the checks below.
  ASSERT_EQ(GSTSrchReturn("DATA=Proprietorship,01/07/2017,Active,Ward 5,Regular,SHAH & SONS,12/03/2020,24AAAAA0000A1Z5", &p)
                .substr(0, 4),
            "OK:#");
  EXPECT_EQ(p.consbuss1, "Proprietorship");
  EXPECT_EQ(p.regdate1, "01/07/2017");
  EXPECT_EQ(p.status1, "Active");
  EXPECT_EQ(p.stjud1, "Ward 5");
  EXPECT_EQ(p.taxtype1, "Regular");
  EXPECT_EQ(p.legalname1, "SHAH & SONS");
  EXPECT_EQ(p.candate1, "12/03/2020");
  EXPECT_EQ(p.gstin1, "24AAAAA0000A1Z5");
}

TEST(SearchReply, TextOfAReplyIsItsBodyOnlyWhenTheStatusIsASuccess) {
  CloudReply reply;
  reply.sent = true;
  reply.body = "DATA=a,b,c,d,e,f,g,h";
  // 204 passes as well as 200, while the redirect 302 counts as a failure although the reply
  // carries a body.
  const struct {
    long status;
    const char* text;
  } cases[] = {{200, "DATA=a,b,c,d,e,f,g,h"}, {204, "DATA=a,b,c,d,e,f,g,h"}, {302, "ERROR"}, {404, "ERROR"}, {500, "ERROR"}};
  for (const auto& c : cases) {
    reply.status = c.status;
    EXPECT_EQ(searchText(reply), c.text) << c.status;
  }
  // Here there is no answer at all. The transport's own error text is not passed on; the caller
  // gets the plain "ERROR", which GSTSrchReturn hands back unchanged.
  CloudReply none;
  none.error = "Couldn't connect to server";
  EXPECT_EQ(searchText(none), "ERROR");
}

}  // namespace
}  // namespace orv::programs::gst
