#pragma once
// The demo installation as the installation tool builds it (company DT,
// its print templates copied in), opened as the program opens it, with one
// sales invoice written straight into the sales family's tables: header,
// tax-category rows, two lines (the second with a description row), HSN
// rows, and a tax-free category of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "data/installation.h"
#include "engine/table.h"
#include "lib/rows.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "report/xlobj.h"
#include "support/temp_dir.h"
#include "programs/accounts/demo_documents.h"

namespace orv::programs::print::testing {

namespace fs = std::filesystem;
using engine::Value;
using Values = std::vector<std::pair<std::string, Value>>;

// `UiT` is the session's scripted ui: ScriptedUi, or the controls' own for
// the screen's tests.
template <class UiT = ScriptedUi>
class DemoInvoiceT : public ::testing::Test {
 protected:
  void SetUp() override {
    data::buildDemo(tmp.str());
    ::orv::programs::accounts::openDemoCompany(session, tmp.str());
    writeInvoice();
    ui.calls.clear();
  }
  void TearDown() override { session.workspace().closeAll(); }

  engine::Table& table(const char* alias) {
    engine::Table* t = session.workspace().byAlias(alias);
    if (!t) throw std::runtime_error(std::string("not open: ") + alias);
    return *t;
  }
  void add(const char* alias, const Values& row) {
    table(alias).appendRecord(row);
    table(alias).flush();
  }
  // Changes fields of the first row of `alias` whose `field` is `value`.
  void change(const char* alias, const char* field, const std::string& value, const Values& to) {
    engine::Table& t = table(alias);
    ASSERT_TRUE(rows::find(t, {{field, value}})) << alias << " " << value;
    ASSERT_TRUE(t.tryLockRecord());
    t.replace(to);
    t.unlockRecord(t.recno());
    t.flush();
  }

  std::string invoiceDate() const { return data::companyGlobals(const_cast<Session&>(session)).dtbegfyr.substr(0, 4) + "0814"; }

  void writeInvoice() {
    change("bk", "code", "S01", {{"gstbook", 1.0}, {"series", "A"}, {"bktype", 1.0}});
    change("mas", "code", "A00001", {{"add1", "SHOP 4, FC ROAD"}, {"add2", "SHIVAJINAGAR"}});
    change("stc", "code", "T02", {{"shrtname", "GST12"}});
    add("stc", {{"code", "F01"}, {"name", "TAX FREE"}, {"shrtname", "FREE"}});
    add("twslh", {{"unq", "000001"}, {"f_mbrnch", "000000"}, {"f_mbook", "S01"}, {"bn", "15"},
                  {"date", invoiceDate()}, {"cscr", 1.0}, {"f_mas", "A00001"},
                  {"name", "ANAND TYPED NAME"}, {"add", "TYPED ADDRESS"}, {"city", "PUNE"},
                  {"amt", 3600.0}, {"lstamt", 450.0}, {"roamt", 0.0}, {"netamt", 4050.0},
                  {"remark", "THANK YOU"}, {"ewaybn", "181000123456"}});
    add("twsll", {{"unq", "000001"}, {"eunq", "000000001"}, {"f_mprd", "M00001"}, {"f_mstcat", "T02"},
                  {"qty", 3.0}, {"rate", 1000.0}, {"amt", 3000.0}, {"strate", 12.0},
                  {"sgstamt", 180.0}, {"cgstamt", 180.0}});
    add("twsll", {{"unq", "000001"}, {"eunq", "000000002"}, {"f_mprd", "C00001"}, {"f_mstcat", "T01"},
                  {"qty", 2.5}, {"rate", 200.0}, {"amt", 500.0}, {"strate", 18.0},
                  {"sgstamt", 45.0}, {"cgstamt", 45.0}, {"desa", "FAST CHARGER 20W"}});
    add("twsll", {{"unq", "000001"}, {"eunq", "000000003"}, {"f_mprd", "E00001"}, {"f_mstcat", "F01"},
                  {"qty", 1.0}, {"rate", 100.0}, {"amt", 100.0}});
    // Tax-category rows in stored order; T03 has tax but no taxable amount.
    add("twslh2", {{"unq", "000001"}, {"f_mstcat", "T01"}, {"tsale", 500.0}, {"lstamt", 90.0},
                   {"sgstamt", 45.0}, {"cgstamt", 45.0}});
    add("twslh2", {{"unq", "000001"}, {"f_mstcat", "T02"}, {"tsale", 3000.0}, {"lstamt", 360.0},
                   {"sgstamt", 180.0}, {"cgstamt", 180.0}});
    add("twslh2", {{"unq", "000001"}, {"f_mstcat", "F01"}, {"tsale", 100.0}});
    add("twslh2", {{"unq", "000001"}, {"f_mstcat", "T03"}, {"tsale", 0.0}, {"lstamt", 5.0}});
    add("twslhh", {{"unq", "000001"}, {"f_mbook", "S01"}, {"hsncode", "85171300"}, {"strate", 12.0},
                   {"tsale", 3000.0}, {"sgstamt", 180.0}, {"cgstamt", 180.0}, {"qty", 3.0}});
    add("twslhh", {{"unq", "000001"}, {"f_mbook", "S01"}, {"hsncode", "85044030"}, {"strate", 18.0},
                   {"tsale", 500.0}, {"sgstamt", 45.0}, {"cgstamt", 45.0}, {"qty", 2.5}});
  }

  orv::testing::TempDir tmp{"orv_print"};
  UiT ui;
  Session session{ui};
};

using DemoInvoice = DemoInvoiceT<>;

}  // namespace orv::programs::print::testing
