/*
 * Builds a small company in a temporary place for each test and offers helpers that put lines on
 * its documents and read back what the save did. SetUp opens the company, adds the masters, then
 * the opening stock, then the document headers, and only then routes the sales and purchase
 * contexts. Tests build a LineEntry with entry(), pass it through addLine or editLine to saveLine,
 * and compare table figures, whole stock tables or the messages caught by the scripted user
 * interface. The session, the contexts and the hand-offs are shared by all helpers, so a derived
 * fixture may replace a hand-off after this SetUp has run.
 */
#pragma once
// A company with stock to sell: a charger (counted in boxes of 12 pieces,
// 10 boxes in the working branch), a phone kept per serial (serials A1, A2
// bought in, B1 not yet bought), a service product, a sales invoice, a
// purchase bill and a supplier note to put lines on, and every right for
// ADMIN on the documents' menu id.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../inv/document_fixture.h"
#include "lib/rows.h"
#include "programs/inv/cmdcalc.h"
#include "programs/inv/document_context.h"
#include "programs/lines/line_locks.h"
#include "programs/lines/line_save.h"
#include "programs/lines/serial_capture.h"
#include "support/test_company.h"

namespace orv::programs::lines::testing {

using inv::testing::addRow;
using inv::testing::tableOf;
using inv::testing::wholeTable;

inline constexpr const char* kCharger = "C00001";
inline constexpr const char* kPhone = "L00001";
inline constexpr const char* kService = "V00001";
inline constexpr const char* kPack = "000001";
// The same text as kPack, but a key of ucmas where kPack is a key of mpack; the two are not
// interchangeable in meaning.
inline constexpr const char* kBox = "000001";
inline constexpr const char* kPcs = "000002";
using lines::todayStored;
inline constexpr const char* kInvoice = "000001";
inline constexpr const char* kPurchase = "000002";
inline constexpr const char* kNote = "000003";

class LinesCompany : public ::testing::Test {
 protected:
  void SetUp() override {
    data::CompanyGlobals& g = inv::testing::openDocumentCompany(session, company);
    g.usercd = "ADMIN";
    inv::testing::addDocumentMasters(session);
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "salinv"}, {"lv", 1}});
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "incombill"}, {"lv", 1}});
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "stkrpt"}, {"lv", 1}});
    add("bk", {{"code", "PCR"}, {"name", "SUPPLIER NOTES"}});
    add("cmp", {{"code", "010"}, {"name", "ACME"}});
    add("mpack", {{"code", kPack}, {"name", "STANDARD"}});
    add("ucmas", {{"code", kBox}, {"name", "BOX"}, {"baseunit", 7}, {"minorunit", 5}, {"piece", 12}});
    add("ucmas", {{"code", kPcs}, {"name", "PCS"}, {"baseunit", 5}, {"minorunit", 5}});
    // Each product gets both units under the one pack, with the box as base unit, and a single
    // mprdp row for the box. That mprdp row is the one stock() later fills with the pack's
    // quantity, so it has to exist first.
    for (const char* p : {kCharger, kPhone, kService}) {
      for (const char* u : {kBox, kPcs})
        add("mprdu", {{"code", p}, {"f_mpack", kPack}, {"f_ucmas", u}, {"baseunit", kBox}, {"stkround", 2}});
      add("mprdp", {{"code", p}, {"f_mpack", kPack}, {"f_ucmas", kBox}});
    }
    add("prd", {{"code", kCharger}, {"name", "CHARGER X"}, {"f_mcmpny", "010"}, {"f_mgrp", "002"}, {"f_mstcat", "T12"}});
    add("prd", {{"code", kPhone}, {"name", "PHONE X"}, {"f_mcmpny", "010"}, {"f_mgrp", "001"}, {"f_mstcat", "T12"},
                {"lotwise", true}});
    add("prd", {{"code", kService}, {"name", "REPAIR"}, {"f_mcmpny", "010"}, {"f_mstcat", "T12"}, {"servprd", true}});
    add("BATCH", {{"code", "000000001"}, {"batch", "A1"}, {"f_mprd", kPhone}, {"f_mpack", kPack}, {"purunq", "000009"}});
    add("BATCH", {{"code", "000000002"}, {"batch", "A2"}, {"f_mprd", kPhone}, {"f_mpack", kPack}, {"purunq", "000009"}});
    add("BATCH", {{"code", "000000003"}, {"batch", "B1"}, {"f_mprd", kPhone}, {"f_mpack", kPack}});
    // Opening stock: 10 boxes of chargers and the two phones bought in.
    stock(kCharger, 10);
    stock(kPhone, 2);
    // Each of the two serials holds 1, which adds up to the phone's product stock of 2. The third
    // serial gets no quantity, so tests can use it as one that is not in stock.
    for (const char* serial : {"000000001", "000000002"}) {
      engine::Table& b = tableOf(session, "BATCH");
      if (rows::find(b, {{"code", serial}}, "code")) b.replace("qty", engine::Value(1.0));
      b.flush();
    }
    add("twslh", {{"unq", kInvoice}, {"f_mbook", "S01"}, {"date", "20240610"}, {"f_mbrnch", "000001"},
                  {"f_mas", "R10001"}, {"bn", "        12"}});
    add("tpurh", {{"unq", kPurchase}, {"f_mbook", "P02"}, {"date", "20240605"}, {"f_mbrnch", "000001"},
                  {"f_mas", "V10001"}, {"bn", "INV7"}});
    add("tpurh", {{"unq", kNote}, {"f_mbook", "PCR"}, {"date", "20240607"}, {"f_mbrnch", "000001"},
                  {"f_mas", "V10001"}});
    sale = inv::routeDocument(session, inv::DocumentKind::SLI, "S01", "salinv");
    purchase = inv::routeDocument(session, inv::DocumentKind::PUR, "P02", "incombill");
    // Runs in place of the caller's totals step: it counts the call and recalculates with the
    // footer as stored at that moment. It captures this, so the hand-offs must not outlive the
    // fixture.
    handOffs.totals = [this](Session& s, const inv::DocumentContext& c, std::string_view unq) {
      ++totalsRuns;
      inv::cmdcalc(s, c, unq, inv::loadDocument(s, c, unq).footer, {});
    };
  }

  void add(const std::string& alias, const inv::testing::Row& row) { addRow(session, alias, row); }

  // Writes one opening quantity to the product, its pack, its branch and its pack within the
  // branch. All four must start equal, since a line moves them together and tests compare them
  // together. The prd and mprdp rows are only updated, never created here, so they must be added
  // before the call.
  void stock(const char* product, double qty) {
    engine::Table& prd = tableOf(session, "prd");
    if (rows::find(prd, {{"code", product}}, "code")) prd.replace("qty", engine::Value(qty));
    prd.flush();
    engine::Table& mprdp = tableOf(session, "mprdp");
    if (rows::find(mprdp, {{"code", product}, {"f_mpack", kPack}})) mprdp.replace("qty", engine::Value(qty));
    mprdp.flush();
    // This compares pointers, not text, so the charger must be passed as kCharger itself. Every
    // other product gets the code ending in 2, which leaves room for only one more product beside
    // the charger.
    const std::string code = std::string("00000") + (product == kCharger ? "1" : "2");
    add("tbrstk", {{"code", code}, {"f_mprd", product}, {"f_mbrnch", "000001"}, {"qty", qty}, {"weight", 0}});
    add("tpkstk", {{"f_mprd", product}, {"f_mpack", kPack}, {"f_mbrnch", "000001"}, {"qty", qty}, {"weight", 0}});
  }

  LineEntry entry(const char* product, double qty, double rate, const char* unit = kBox) {
    LineEntry e;
    e.product = product;
    e.make = "010";
    e.pack = kPack;
    e.unit = unit;
    e.category = "T12";
    e.qty = qty;
    e.rate = rate;
    // The net rate is the rate with 12 % on top, so a rate of 100 gives 112.
    e.netrate = rate * 1.12;
    e.amt = qty * rate;  // what a purchase bill's amount box holds
    return e;
  }

  // Saves under the general line rules with an empty line key, because the key is made by the save
  // and returned in the result's eunq. An edit passes that key back in.
  LineSaveResult addLine(const inv::DocumentContext& c, const char* unq, const LineEntry& e) {
    return saveLine(session, c, unq, e, LineMode::Add, "", generalLineRules(), handOffs);
  }
  LineSaveResult editLine(const inv::DocumentContext& c, const char* unq, const std::string& eunq,
                          const LineEntry& e) {
    return saveLine(session, c, unq, e, LineMode::Edit, eunq, generalLineRules(), handOffs);
  }

  // Everything the stock effects keep: the running stock tables whole.
  std::vector<std::vector<std::string>> stockState() {
    // Tests take this before and after a refused save and compare the two, so a change to any
    // column of these five tables shows, not just a changed quantity.
    return {wholeTable(session, "prd"), wholeTable(session, "BATCH"), wholeTable(session, "tbrstk"),
            wholeTable(session, "tpkstk"), wholeTable(session, "mprdp")};
  }
  double number(const char* alias, inv::testing::Row match, const char* field) {
    engine::Table& t = tableOf(session, alias);
    rows::Match m;
    std::vector<std::string> texts;
    // The texts are reserved up front and live until the lookup is done, so the strings that the
    // match is built from do not move while it is filled.
    texts.reserve(match.size());
    for (auto& [f, v] : match) texts.push_back(v.asText());
    for (std::size_t i = 0; i < match.size(); ++i) m.push_back({match[i].first, texts[i]});
    // A missing row is recorded as a failure but does not stop the helper, so the number returned
    // after such a failure has no meaning.
    EXPECT_TRUE(rows::find(t, m)) << alias;
    return t.number(field);
  }
  std::string text(const char* alias, const char* key, const char* value, const char* field) {
    engine::Table& t = tableOf(session, alias);
    EXPECT_TRUE(rows::find(t, {{key, value}})) << alias << " " << value;
    return t.trimmed(field);
  }
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    // Messages keep the order in which they were shown and pile up over the whole test. Clear
    // ui.calls before a step whose messages are to be compared exactly.
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.text);
    return out;
  }

  ScriptedUi ui;
  // The session is constructed from ui, so ui must stay declared before it; members are
  // constructed in declaration order and destroyed in reverse.
  Session session{ui};
  orv::testing::TestCompany company{"orv_lines"};
  inv::DocumentContext sale, purchase;
  LineHandOffs handOffs;
  int totalsRuns = 0;
};

}  // namespace orv::programs::lines::testing
