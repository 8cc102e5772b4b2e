#pragma once
// A company with service memos: the stock company's products and packs
// (a charger counted in boxes, a phone kept per serial, a service product),
// a make, tax categories, a retailer, a service centre and an agent, the
// right to every action of the service centre menu, and memo rows written
// straight as the memo screens leave them.
#include <gtest/gtest.h>

#include <string>

#include "../stock/stock_fixture.h"
#include "programs/inv/document_context.h"

namespace orv::programs::service::testing {

using inv::DocumentKind;
using stock::testing::kBox;
using stock::testing::kBranchA;
using stock::testing::kBranchB;
using stock::testing::kCharger;
using stock::testing::kPack;
using stock::testing::kPcs;
using stock::testing::kPhone;
using stock::testing::kSerial1;
using stock::testing::kSerial2;
using stock::testing::kService;
using stock::testing::Row;

inline constexpr const char* kMake = "010";
inline constexpr const char* kRetailer = "R00001";
inline constexpr const char* kCentre = "C00009";
inline constexpr const char* kAgent = "A00001";

class ServiceCompany : public stock::testing::StockCompany {
 public:
  void SetUp() override {
    StockCompany::SetUp();
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "srvmanage"}, {"lv", 1}});
    add("cmp", {{"code", kMake}, {"name", "NOKIA"}});
    add("stc", {{"code", "T01"}, {"name", "VAT 5%"}, {"strate", 5}});
    add("stc", {{"code", "F01"}, {"name", "EXEMPT"}});
    add("mas", {{"code", kRetailer}, {"name", "RAJ MOBILES"}, {"add1", "MAIN ROAD"}, {"add2", "NEAR BUS STAND"},
                {"city", "NAGPUR"}, {"pin", "440001"}, {"phone1", "2540001"}, {"phone2", "98220"},
                {"rstno", "27123"}});
    add("mas", {{"code", kCentre}, {"name", "CARE CENTRE"}, {"add1", "RING ROAD"}, {"city", "PUNE"}});
    add("agt", {{"code", kAgent}, {"name", "SURESH"}});
    // The products of the stock company with what the line list reads.
    for (const char* p : {kCharger, kPhone, kService}) {
      engine::Table& prd = stock::testing::tableOf(session, "prd");
      for (prd.goTop(); !prd.eof(); prd.skip())
        if (prd.trimmed("code") == p)
          prd.replace({{"f_mcmpny", engine::Value(std::string(kMake))},
                       {"icode", engine::Value(std::string("IC-") + p)}});
    }
  }

  inv::DocumentContext context(DocumentKind kind) {
    return inv::routeDocument(session, kind, inv::kindCode(kind), "srvmanage");
  }

  // A memo header of `book`: key, number, date, party, branch.
  void memo(const std::string& unq, const char* book, long bn, const char* date, const char* party = kRetailer,
            const char* branch = kBranchA, Row extra = {}) {
    std::string number = std::to_string(bn);
    number.insert(0, 10 - number.size(), ' ');
    Row row = {{"unq", unq},      {"f_mbook", book},       {"bn", number},   {"date", date},
               {"f_mas", party},  {"f_magt", kAgent},      {"f_mbrnch", branch}};
    row.insert(row.end(), extra.begin(), extra.end());
    add("tsrvh", row);
  }
  // A line of memo `unq` as the recalculation leaves it.
  void memoLine(const std::string& eunq, const std::string& unq, const char* book, const char* date,
                const char* product, const char* unit, double qty, Row extra = {}) {
    Row row = {{"unq", unq},         {"eunq", eunq},         {"f_mbook", book},    {"date", date},
               {"f_mprd", product},  {"f_mcmpny", kMake},    {"f_mstcat", "T01"},  {"f_mpack", kPack},
               {"f_ucmas", unit},    {"qty", qty},           {"f_mbrnch", kBranchA}, {"f_mas", kRetailer}};
    row.insert(row.end(), extra.begin(), extra.end());
    add("tsrvl", row);
  }
  void memoSerial(const std::string& erunq, const std::string& eunq, const std::string& unq, const char* serial,
                  double qty = 1) {
    add("tsrvd", {{"unq", unq}, {"eunq", eunq}, {"erunq", erunq}, {"f_mbatch", serial}, {"qty", qty}});
  }

  // The visible rows of `alias` whose `field` is `value`.
  int count(const char* alias, const char* field, const std::string& value) {
    engine::Table& t = stock::testing::tableOf(session, alias);
    t.setOrder("");
    int n = 0;
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed(field) == value) ++n;
    return n;
  }
};

}  // namespace orv::programs::service::testing
