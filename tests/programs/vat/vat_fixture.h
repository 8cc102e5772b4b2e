#pragma once
// A company with empty masters and document tables, into which each VAT
// test writes the tax categories, parties, books, bills and notes it talks
// about. Amounts are given as their decimal text, as the tables store them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/table.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/money.h"
#include "programs/vat/bill_scan.h"
#include "support/test_company.h"

namespace orv::programs::vat::testing {

using engine::Value;

// One summary row of a bill: category, taxable value, VAT.
struct Part {
  std::string category, value, vat;
};

// A document header; the fields a test leaves empty stay blank.
struct Doc {
  Doc(std::string unq, std::string book, std::string date, std::string bn, std::string party, std::string amt,
      std::string lstamt, std::string netamt, std::vector<Part> parts = {}, bool outofst = false, int crdtype = 0,
      std::vector<std::pair<std::string, std::string>> more = {})
      : unq(std::move(unq)), book(std::move(book)), date(std::move(date)), bn(std::move(bn)), party(std::move(party)),
        amt(std::move(amt)), lstamt(std::move(lstamt)), netamt(std::move(netamt)), parts(std::move(parts)),
        outofst(outofst), crdtype(crdtype), more(std::move(more)) {}
  std::string unq, book, date, bn, party;
  std::string amt, lstamt, netamt;
  std::vector<Part> parts;
  bool outofst = false;
  int crdtype = 0;
  std::vector<std::pair<std::string, std::string>> more;  // further header amounts
};

// The bills of `books` from..to.
inline Selection period(std::string from, std::string to, std::vector<std::string> books) {
  Selection s;
  s.from = std::move(from);
  s.to = std::move(to);
  s.books = std::move(books);
  return s;
}

class VatCompany : public ::testing::Test {
 protected:
  void SetUp() override {
    orv::testing::TestCompany::openYear(session, company.dir, company.dataFolder);
    for (const char* alias : {"mas", "stc", "bk", "twslh", "twslh2", "tpurh", "tpurh2"}) clear(alias);
    ui.calls.clear();
  }
  void TearDown() override { session.workspace().closeAll(); }

  engine::Table& table(const char* alias) { return accounts::companyTable(session, alias); }
  void clear(const char* alias) {
    engine::Table& t = table(alias);
    for (t.goTop(); !t.eof(); t.skip()) t.deleteRecord();
  }
  void category(const std::string& code, const std::string& rate) {
    table("stc").appendRecord({{"code", Value(code)}, {"name", Value("CATEGORY " + code)}, {"strate", Value(rate)}});
  }
  void party(const std::string& code, const std::string& name, const std::string& tin = "") {
    table("mas").appendRecord({{"code", Value(code)}, {"name", Value(name)}, {"rstno", Value(tin)}});
  }
  void book(const std::string& code, const std::string& series) {
    table("bk").appendRecord({{"code", Value(code)}, {"name", Value("BOOK " + code)}, {"series", Value(series)}});
  }
  // The bill number right-aligned in its ten characters, as a save writes it.
  static std::string stored(const std::string& bn) {
    return bn.size() >= 10 ? bn : std::string(10 - bn.size(), ' ') + bn;
  }
  void document(bool sales, const Doc& d) {
    std::vector<std::pair<std::string, Value>> h = {
        {"unq", Value(d.unq)},       {"f_mbook", Value(d.book)},   {"date", Value(d.date)},
        {"bn", Value(stored(d.bn))}, {"f_mas", Value(d.party)},    {"amt", Value(d.amt)},
        {"lstamt", Value(d.lstamt)}, {"netamt", Value(d.netamt)},  {"outofst", Value(d.outofst)},
        {"crdtype", Value(d.crdtype)}};
    for (const auto& [field, value] : d.more) h.emplace_back(field, Value(value));
    table(sales ? "twslh" : "tpurh").appendRecord(h);
    for (const Part& p : d.parts)
      table(sales ? "twslh2" : "tpurh2")
          .appendRecord({{"unq", Value(d.unq)}, {"f_mstcat", Value(p.category)},
                         {sales ? "tsale" : "tpur", Value(p.value)}, {"lstamt", Value(p.vat)}});
  }
  void sale(const Doc& d) { document(true, d); }
  void purchase(const Doc& d) { document(false, d); }

  orv::testing::TestCompany company;
  ScriptedUi ui;
  Session session{ui};
};

}  // namespace orv::programs::vat::testing
