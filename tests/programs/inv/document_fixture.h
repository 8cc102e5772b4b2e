#pragma once
// A test company with the masters a document needs (books, tax categories,
// product groups and products) and helpers that write documents straight
// into the family tables, as the entry screens leave them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "data/company_globals.h"
#include "engine/table.h"
#include "engine/text.h"
#include "engine/value.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "support/test_company.h"

namespace orv::programs::inv::testing {

using Row = std::vector<std::pair<std::string, engine::Value>>;

inline engine::Table& tableOf(Session& session, const std::string& alias) {
  engine::Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw std::runtime_error("table " + alias + " is not open");
  return *t;
}

inline void addRow(Session& session, const std::string& alias, const Row& row) {
  engine::Table& t = tableOf(session, alias);
  t.appendRecord(row);
  t.flush();
}

// Opens company TT of `company` into `session` with GST from 1 July 2017.
inline data::CompanyGlobals& openDocumentCompany(Session& session, const orv::testing::TestCompany& company) {
  data::CompanyGlobals& g = company.open(session);
  g.GSTAPPLY = true;
  g.GSTDATE = "20170701";
  g.BUSSTYPE = 1;
  session.globals().branchcode = "000001";
  return g;
}

// The masters every fixture document uses.
inline void addDocumentMasters(Session& session) {
  addRow(session, "bk", {{"code", "S01"}, {"name", "SALES"}, {"bktype", 1}, {"rof", true}, {"gstbook", 1}});
  addRow(session, "bk", {{"code", "P02"}, {"name", "PURCHASE"}, {"bktype", 1}, {"gstbook", 1}});
  addRow(session, "bk", {{"code", "P03"}, {"name", "REVERSE PURCHASE"}, {"bktype", 1}, {"gstbook", 1},
                         {"gstrev", 1}, {"retbus", true}, {"cmnl", 3}});
  addRow(session, "bk", {{"code", "S04"}, {"name", "VAT SALES"}, {"bktype", 1}});
  addRow(session, "stc", {{"code", "T01"}, {"name", "VAT 5%"}, {"strate", 5}});
  addRow(session, "stc", {{"code", "T02"}, {"name", "VAT 12.5%"}, {"strate", 12.5}});
  addRow(session, "stc", {{"code", "T04"}, {"name", "VAT 4%"}, {"strate", 4}});
  addRow(session, "stc", {{"code", "P01"}, {"name", "TAX PAID"}});
  addRow(session, "stc", {{"code", "T05"}, {"name", "GST 5%"}, {"strate", 5}, {"ftype", "G"}});
  addRow(session, "stc", {{"code", "T12"}, {"name", "GST 12%"}, {"strate", 12}, {"scst", 1}, {"ftype", "G"}});
  addRow(session, "stc", {{"code", "F01"}, {"name", "EXEMPT"}, {"ftype", "G"}});
  addRow(session, "grp", {{"code", "001"}, {"name", "MOBILES"}, {"schno", "8517"}});
  addRow(session, "grp", {{"code", "002"}, {"name", "CHARGERS"}, {"schno", "8504"}});
  addRow(session, "prd", {{"code", "000001"}, {"name", "PHONE"}, {"f_mgrp", "001"}, {"f_mcmpny", "010"},
                          {"pack", "BOX"}, {"hsncode", "85171290"}});
  addRow(session, "prd", {{"code", "000002"}, {"name", "CHARGER"}, {"f_mgrp", "002"}, {"f_mcmpny", "011"},
                          {"pack", "PCS"}});
}

// Every visible row of `alias` whose `field` is `value`, each as the
// values of `fields` (texts without their trailing blanks), in record order.
inline std::vector<std::vector<engine::Value>> rowsWhere(Session& session, const std::string& alias,
                                                         const std::string& field, const std::string& value,
                                                         const std::vector<std::string>& fields) {
  engine::Table& t = tableOf(session, alias);
  const std::string order = t.order();
  t.setOrder("");
  std::vector<std::vector<engine::Value>> out;
  for (t.goTop(); !t.eof(); t.skip()) {
    if (t.trimmed(field) != value) continue;
    std::vector<engine::Value> row;
    for (const auto& f : fields) {
      engine::Value v = t.value(f);
      if (v.isText()) v = engine::Value(std::string(engine::trimRight(v.asText())));
      row.push_back(std::move(v));
    }
    out.push_back(std::move(row));
  }
  t.setOrder(order);
  return out;
}

inline std::vector<engine::Value> onlyRow(Session& session, const std::string& alias, const std::string& field,
                                          const std::string& value, const std::vector<std::string>& fields) {
  auto rows = rowsWhere(session, alias, field, value, fields);
  if (rows.size() != 1) {
    ADD_FAILURE() << rows.size() << " rows of " << alias << " with " << field << " = " << value;
    return std::vector<engine::Value>(fields.size());
  }
  return rows.front();
}

// Every field of every row of a table, deleted rows included, as text: the
// table's whole stored state.
inline std::vector<std::string> wholeTable(Session& session, const std::string& alias) {
  engine::Table& t = tableOf(session, alias);
  const std::string order = t.order();
  t.setOrder("");
  t.setShowDeleted(true);
  std::vector<std::string> out;
  for (t.goTop(); !t.eof(); t.skip()) {
    std::string row = t.deleted() ? "*" : " ";
    for (const auto& f : t.fields()) row += t.text(f.name) + "|";
    out.push_back(row);
  }
  t.setShowDeleted(false);
  t.setOrder(order);
  return out;
}

}  // namespace orv::programs::inv::testing
