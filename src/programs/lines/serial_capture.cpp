#include "programs/lines/serial_capture.h"

#include <algorithm>
#include <stdexcept>

#include "data/company_globals.h"
#include "engine/text.h"
#include "lib/rows.h"
#include "lib/stock_effect.h"
#include "programs/lines/line_locks.h"
#include "programs/lines/line_rules.h"
#include "programs/lines/line_save.h"

namespace orv::programs::lines {

namespace {

using engine::trimmed;

void refuse(Session& session, const std::string& text) {
  session.ui().message(text, "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
}

// Whether a serial's marks let book `bookCode` take it.
bool offeredBy(const engine::Record& serial, std::string_view bookCode) {
  switch (serialOffer(bookCode)) {
    case SerialOffer::NotSold: return serial.trimmed("saleunq").empty();
    case SerialOffer::NotBoughtIn: return serial.trimmed("purunq").empty();
    case SerialOffer::None: break;
  }
  return false;
}

// A row of a book that brings its serial in, whose serial has left since:
// reversing the row would count the unit in stock again.
bool soldSinceBroughtIn(Session& session, std::string_view bookCode, std::string_view serial) {
  if (serialOffer(bookCode) != SerialOffer::NotBoughtIn) return false;
  engine::Table& batches = requireTable(session, "BATCH");
  return rows::find(batches, {{"code", serial}}, "code") && !batches.trimmed("saleunq").empty();
}

struct ChallanTables {
  std::string lines, details;
};

ChallanTables challanTablesOf(Session& session, const inv::DocumentContext& c, std::string_view unq) {
  std::string thru;
  if (engine::Table* header = session.workspace().byAlias(c.invflh))
    if (rows::find(*header, {{"unq", unq}}, "unq")) thru = header->trimmed("thru");
  return thru == "J" ? ChallanTables{"tjobl", "tjobld"} : ChallanTables{"topenl", "topnld"};
}

}  // namespace

std::string serialWord(Session& session) {
  const std::string w = trimmed(data::companyGlobals(session).LBL_SERIAL);
  return w.empty() ? "Serial No." : w;
}

std::vector<OfferedSerial> offeredSerials(Session& session, std::string_view bookCode, std::string_view product,
                                          std::string_view current) {
  engine::Table& batches = requireTable(session, "BATCH");
  std::vector<OfferedSerial> out;
  const std::string cur = trimmed(current);
  for (std::uint32_t r : rows::findAll(batches, {{"f_mprd", product}})) {
    batches.go(r);
    const engine::Record row = batches.record();
    const std::string code = row.trimmed("code");
    if (code == cur || offeredBy(row, bookCode)) out.push_back({code, row.trimmed("batch"), row.trimmed("rsn")});
  }
  std::stable_sort(out.begin(), out.end(), [](const OfferedSerial& a, const OfferedSerial& b) { return a.batch < b.batch; });
  return out;
}

std::vector<SerialRow> serialRows(Session& session, const inv::DocumentContext& c, std::string_view eunq) {
  engine::Table& details = requireTable(session, c.invflld);
  engine::Table& batches = requireTable(session, "BATCH");
  std::vector<SerialRow> out;
  for (std::uint32_t r : rows::findAll(details, {{"eunq", eunq}}, "eunq")) {
    details.go(r);
    SerialRow row{details.trimmed("erunq"), details.trimmed("f_mbatch"), "", "", details.number("qty")};
    if (!row.serial.empty() && rows::find(batches, {{"code", row.serial}}, "code")) {
      row.batch = batches.trimmed("batch");
      row.rsn = batches.trimmed("rsn");
    }
    out.push_back(row);
  }
  std::stable_sort(out.begin(), out.end(), [](const SerialRow& a, const SerialRow& b) {
    return a.batch != b.batch ? a.batch < b.batch : a.erunq < b.erunq;
  });
  return out;
}

void refreshHeaderCopies(Session& session, const inv::DocumentContext& c, std::string_view unq) {
  engine::Table& lines = requireTable(session, c.invfll);
  engine::Table& details = requireTable(session, c.invflld);
  engine::Table* header = session.workspace().byAlias(c.invflh);
  std::vector<std::pair<std::string, engine::Value>> fromHeader;
  if (header != nullptr && rows::find(*header, {{"unq", unq}}, "unq"))
    for (const char* f : {"bn", "date", "f_mbook", "f_mas", "f_magt"}) fromHeader.push_back({f, header->value(f)});
  const std::string branch = session.globals().branchcode;
  for (std::uint32_t l : rows::findAll(lines, {{"unq", unq}}, "unq")) {
    lines.go(l);
    const engine::Record line = lines.record();
    auto values = fromHeader;
    values.insert(values.end(), {{"f_mcmpny", line.value("f_mcmpny")},
                                 {"f_mgrp", line.value("f_mgrp")},
                                 {"f_mprd", line.value("f_mprd")},
                                 {"f_mbrnch", engine::Value(branch)}});
    for (std::uint32_t d : rows::findAll(details, {{"eunq", line.trimmed("eunq")}}, "eunq")) {
      details.go(d);
      details.replace(values);
    }
  }
  details.flush();
}

std::optional<std::string> addSerialRow(Session& session, const inv::DocumentContext& c, std::string_view unqView,
                                        std::string_view eunqView, std::string_view serialView, double typedQty) {
  const std::string unq = trimmed(unqView), eunq = trimmed(eunqView), serial = trimmed(serialView);
  if (serial.empty()) {
    refuse(session, "Nothing to Save");
    return std::nullopt;
  }
  std::string refusal;
  std::optional<std::string> key;
  {
    inv::StockFamilyScope family(session, c);
    LineLocks locks(session, c, LineLocks::Scope::LineAndStock, "");
    if (locks.cancelled()) return std::nullopt;
    engine::Table& batches = requireTable(session, "BATCH");
    if (!rows::find(batches, {{"code", serial}}, "code") || !offeredBy(batches.record(), c.bkcode21)) {
      refusal = serialWord(session) + " not available, Please Check";
    } else {
      engine::Table& details = requireTable(session, c.invflld);
      key = drawKey(details, "erunq", 10);
      if (!key) {
        refusal = "No more codes are free in " + details.name();
      } else {
        details.appendRecord({{"unq", unq},
                              {"eunq", eunq},
                              {"erunq", *key},
                              {"f_mbatch", serial},
                              {"qty", serialRowQuantity(c.bkcode21, typedQty)},
                              {"f_mbrnch", session.globals().branchcode},
                              // the book decides the effect's direction, even
                              // before the header copies reach the row
                              {"f_mbook", c.bkcode21}});
        details.flush();
        refreshHeaderCopies(session, c, unq);
        erstkeff(session, *key, 1);
      }
    }
  }
  if (!refusal.empty()) {
    refuse(session, refusal);
    return std::nullopt;
  }
  return key;
}

bool changeSerialRow(Session& session, const inv::DocumentContext& c, std::string_view erunqView,
                     std::string_view serialView, double typedQty) {
  const std::string erunq = trimmed(erunqView), serial = trimmed(serialView);
  if (serial.empty()) {
    refuse(session, "Nothing to Save");
    return false;
  }
  std::string refusal;
  {
    inv::StockFamilyScope family(session, c);
    LineLocks locks(session, c, LineLocks::Scope::LineAndStock, "");
    if (locks.cancelled()) return false;
    engine::Table& details = requireTable(session, c.invflld);
    if (!rows::find(details, {{"erunq", erunq}}, "erunq"))
      throw std::logic_error("serial row " + erunq + " of " + c.invflld + " is not stored");
    const std::string unq = details.trimmed("unq");
    const std::string old = details.trimmed("f_mbatch");
    engine::Table& batches = requireTable(session, "BATCH");
    if (soldSinceBroughtIn(session, c.bkcode21, old)) {
      refusal = "Unable to Delete Entry, Linked with Sales";
    } else if (serial != old &&
               (!rows::find(batches, {{"code", serial}}, "code") || !offeredBy(batches.record(), c.bkcode21))) {
      refusal = serialWord(session) + " not available, Please Check";
    } else {
      erstkeff(session, erunq, -1);
      if (!rows::find(details, {{"erunq", erunq}}, "erunq")) throw std::logic_error("serial row " + erunq + " vanished");
      details.replace({{"f_mbatch", serial},
                       {"qty", serialRowQuantity(c.bkcode21, typedQty)},
                       {"f_mbrnch", session.globals().branchcode}});
      details.flush();
      refreshHeaderCopies(session, c, unq);
      erstkeff(session, erunq, 1);
    }
  }
  if (!refusal.empty()) {
    refuse(session, refusal);
    return false;
  }
  return true;
}

void makeChallanRowDue(Session& session, std::string_view lineTable, std::string_view detailTable,
                       std::string_view detailKey, double qty, std::string_view soldBy) {
  engine::Table& details = requireTable(session, detailTable);
  if (!rows::find(details, {{"erunq", detailKey}}, "erunq")) return;
  // The serial goes back to the challan that took it out.
  if (engine::Table* batches = session.workspace().byAlias("BATCH"); batches != nullptr && !trimmed(soldBy).empty()) {
    const std::string serial = details.trimmed("f_mbatch"), challan = details.trimmed("unq");
    if (!serial.empty() && rows::find(*batches, {{"code", serial}}, "code") &&
        batches->trimmed("saleunq") == trimmed(soldBy)) {
      batches->replace("saleunq", engine::Value(challan));
      batches->flush();
    }
    if (!rows::find(details, {{"erunq", detailKey}}, "erunq")) return;
  }
  const auto due = [qty](engine::Table& t) {
    const double sqty = t.number("sqty") - std::abs(qty);
    t.replace("sqty", engine::Value(sqty));
    if (t.number("qty") > sqty) t.replace("bill", engine::Value(false));
    t.flush();
  };
  due(details);
  const std::string line = details.trimmed("eunq");
  engine::Table& lines = requireTable(session, lineTable);
  if (rows::find(lines, {{"eunq", line}}, "eunq")) due(lines);
}

bool deleteSerialRow(Session& session, const inv::DocumentContext& c, std::string_view erunqView) {
  const std::string erunq = trimmed(erunqView);
  std::string refusal;
  {
    inv::StockFamilyScope family(session, c);
    std::vector<std::string> challan;
    if (c.kind == inv::DocumentKind::SLI) challan = {"topenl", "topnld", "tjobl", "tjobld"};
    LineLocks locks(session, c, LineLocks::Scope::LineAndStock, "", challan);
    if (locks.cancelled()) return false;
    engine::Table& details = requireTable(session, c.invflld);
    if (!rows::find(details, {{"erunq", erunq}}, "erunq")) return false;
    const std::string unq = details.trimmed("unq");
    const std::string serial = details.trimmed("f_mbatch");
    const std::string link = details.trimmed("bnunq");
    const double qty = details.number("qty");
    if (c.kind == inv::DocumentKind::SIP && details.logical("bill")) {
      refusal = "Unable to Delete Entry, Linked with Sales";
    } else if (soldSinceBroughtIn(session, c.bkcode21, serial)) {
      refusal = "Unable to Delete Entry, Linked with Sales";
    } else {
      if (c.kind == inv::DocumentKind::SLI && !link.empty()) {
        const ChallanTables ch = challanTablesOf(session, c, unq);
        if (session.workspace().byAlias(ch.details) && session.workspace().byAlias(ch.lines))
          makeChallanRowDue(session, ch.lines, ch.details, link, qty, unq);
      } else {
        erstkeff(session, erunq, -1);
      }
      if (!rows::find(details, {{"erunq", erunq}}, "erunq")) throw std::logic_error("serial row " + erunq + " vanished");
      details.deleteRecord();
      details.flush();
    }
  }
  if (!refusal.empty()) {
    refuse(session, refusal);
    return false;
  }
  return true;
}

}  // namespace orv::programs::lines
