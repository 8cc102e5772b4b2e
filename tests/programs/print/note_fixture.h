/*
 * Builds a posted demo company once per test, then lets the test write a note row by row in place
 * of going through the entry screens. SetUp readies settings and masters; note() writes the
 * header, line() and taxRow() hang on it by unq, and serials() hangs on a line by eunq. The dates
 * from vatDate() and gstDate() fall on either side of the GSTDATE set here, so the date passed to
 * note() picks the era.
 */
#pragma once
// Notes to parties of the demo company written straight into the sales
// family's tables under book SCR, beside the print fixture's invoice:
// headers, lines, serial detail rows and tax-category rows, with the
// masters they name (a lot-wise product, a product whose HSN is its
// group's, serial batches, a transporter).
#include <string>
#include <vector>

#include "invoice_fixture.h"

namespace orv::programs::print::testing {

template <class UiT = ScriptedUi>
class DemoNotesT : public DemoInvoiceT<UiT> {
 protected:
  using Base = DemoInvoiceT<UiT>;
  void SetUp() override {
    Base::SetUp();
    data::CompanyGlobals& g = data::companyGlobals(this->session);
    g.GSTAPPLY = true;
    g.GSTDATE = year() + "0701";
    g.CTIN = "27111111111V";
    g.CGSTIN = "27AAPFU0939F1ZV";
    this->change("mas", "code", "A00001", {{"rstno", "27222222222V"}, {"disct", "PUNE DIST"}});
    this->add("tpt", {{"code", "T01"}, {"name", "  FAST ROADWAYS  "}});
    this->add("grp", {{"code", "G01"}, {"name", "COVERS"}, {"schno", "39269099"}});
    this->add("prd", {{"code", "K00001"}, {"name", "PHONE COVER"}, {"f_mstcat", "T01"}, {"f_mgrp", "G01"},
                      {"f_ucmas", "000001"}});
    this->add("prd", {{"code", "L00001"}, {"name", "SMART WATCH"}, {"f_mstcat", "T01"}, {"hsncode", "85176290"},
                      {"f_ucmas", "000001"}, {"lotwise", true}});
    // The line tests rely on this difference: make 001 has ininv set and prints before the
    // product's name, while make 002 leaves it unset and does not.
    this->change("cmp", "code", "001", {{"ininv", true}});
    this->add("cmp", {{"code", "002"}, {"name", "PLAIN MAKE"}});
    for (int i = 1; i <= 9; ++i) {
      this->add("BATCH", {{"code", "00000000" + std::to_string(i)}, {"batch", "SER" + std::to_string(i)}});
    }
    this->ui.calls.clear();
  }

  std::string year() { return data::companyGlobals(this->session).dtbegfyr.substr(0, 4); }
  std::string vatDate() { return year() + "0610"; }
  std::string gstDate() { return year() + "0815"; }

  // Values in `more` replace the defaults of the same field and other fields are appended, so a
  // field never goes to add() twice through an override.
  void note(const std::string& unq, const std::string& bn, const std::string& date, int kind, const Values& more = {}) {
    Values row = {{"unq", unq},        {"f_mbrnch", "000000"}, {"f_mbook", "SCR"},        {"bn", bn},
                  {"date", date},      {"cscr", 1.0},          {"f_mas", "A00001"},       {"crdtype", double(kind)},
                  {"f_mtpt", "T01"},   {"name", "TYPED"},      {"netamt", 1234.56},       {"roamt", 0.0}};
    for (const auto& m : more) {
      bool replaced = false;
      for (auto& r : row) {
        if (r.first == m.first) {
          r.second = m.second;
          replaced = true;
        }
      }
      if (!replaced) row.push_back(m);
    }
    this->add("twslh", row);
  }
  // Unlike note(), the fields are appended without merging, so they must not name unq or eunq
  // again.
  void line(const std::string& unq, const std::string& eunq, const Values& fields) {
    Values row = {{"unq", unq}, {"eunq", eunq}};
    row.insert(row.end(), fields.begin(), fields.end());
    this->add("twsll", row);
  }
  // Codes are eight zeros and the number, matching the batches of SetUp for a count up to 9.
  void serials(const std::string& eunq, int count) {
    for (int i = 1; i <= count; ++i) {
      this->add("twsld", {{"eunq", eunq}, {"f_mbatch", "00000000" + std::to_string(i)}});
    }
  }
  void taxRow(const std::string& unq, const char* category, double taxable, double tax, double sgst = 0,
              double cgst = 0, double igst = 0) {
    this->add("twslh2", {{"unq", unq}, {"f_mstcat", category}, {"tsale", taxable}, {"lstamt", tax},
                         {"sgstamt", sgst}, {"cgstamt", cgst}, {"igstamt", igst}});
  }
};

using DemoNotes = DemoNotesT<>;

}  // namespace orv::programs::print::testing
