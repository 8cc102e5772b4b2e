#include "programs/lines/serial_capture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/unit.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "lib/amount.h"
#include "lib/rows.h"
#include "lib/stock_effect.h"
#include "programs/lines/line_locks.h"
#include "programs/lines/line_rules.h"
#include "programs/lines/line_save.h"
#include "programs/lines/return_bills.h"

namespace orv::programs::lines {

namespace {

using engine::trimmed;

void refuse(Session& session, const std::string& text) {
  session.ui().message(text, "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
}

// The user's right on the document's menu id for a change of its serial
// rows ("136" add, "146" edit, "1" delete); shows the refusal itself.
bool allowed(Session& session, const inv::DocumentContext& c, std::string_view levels) {
  return data::getrights(session, data::companyGlobals(session).usercd, c.menuid1, levels);
}

// Whether document `unq` of the sales family took `serial` out on a bill
// book: one of its serial rows names the serial.
bool takenOutBySale(Session& session, std::string_view unq, std::string_view serial) {
  engine::Table* details = session.workspace().byAlias("twsld");
  if (details == nullptr || engine::trim(unq).empty()) return false;
  engine::TablePlace kept(*details);
  for (std::uint32_t r : rows::findAll(*details, {{"unq", unq}, {"f_mbatch", serial}}, "unq")) {
    details->go(r);
    if (isBillBook(details->text("f_mbook"))) return true;
  }
  return false;
}

// Whether document `unq` of the purchase family sent `serial` back to its
// supplier: one of its serial rows names the serial on a supplier's note
// (a book beginning PC).
bool sentBackBySupplier(Session& session, std::string_view unq, std::string_view serial) {
  engine::Table* details = session.workspace().byAlias("tpurld");
  if (details == nullptr || engine::trim(unq).empty()) return false;
  engine::TablePlace kept(*details);
  for (std::uint32_t r : rows::findAll(*details, {{"unq", unq}, {"f_mbatch", serial}}, "unq")) {
    details->go(r);
    if (details->trimmed("f_mbook").rfind("PC", 0) == 0) return true;
  }
  return false;
}

// The party of sales document `unq` (`f_mas` of its header), "" when none.
std::string saleParty(Session& session, std::string_view unq) {
  engine::Table* headers = session.workspace().byAlias("twslh");
  if (headers == nullptr || engine::trim(unq).empty()) return "";
  engine::TablePlace kept(*headers);
  return rows::find(*headers, {{"unq", unq}}, "unq") ? headers->trimmed("f_mas") : "";
}

// Whether a serial's marks let book `bookCode` take it. The batch table
// stands on the serial; it is left there.
//
// The marks name the documents that last brought the serial in and took it
// out, and neither is cleared by a movement the other way: a serial a party
// returned keeps its sale's mark beside the return's, and one sent back to
// the supplier keeps its purchase's mark. So a book taking stock out also
// takes a serial its own stock holds, and a book bringing stock in also
// takes one out of stock that a supplier's note sent back.
// On a party's return (`party` not blank) only a serial its sale took out
// to that party comes back.
bool offeredBy(Session& session, const engine::Record& serial, std::string_view bookCode, std::string_view party) {
  switch (serialOffer(bookCode)) {
    case SerialOffer::NotSold: return serial.trimmed("saleunq").empty() || serialInStock(serial);
    case SerialOffer::NotBoughtIn:
      return serial.trimmed("purunq").empty() ||
             (!serialInStock(serial) && sentBackBySupplier(session, serial.trimmed("saleunq"), serial.trimmed("code")) &&
              !takenOutBySale(session, serial.trimmed("saleunq"), serial.trimmed("code")));
    case SerialOffer::SoldOut: {
      if (serial.number("qty") > 0) return false;
      const std::string sale = serial.trimmed("saleunq"), code = serial.trimmed("code");
      if (sale.empty() || !takenOutBySale(session, sale, code)) return false;
      return engine::trim(party).empty() || saleParty(session, sale) == engine::trim(party);
    }
    case SerialOffer::None: break;
  }
  return false;
}

// The serial master row of `code`, with the table standing on it.
bool findSerial(engine::Table& batches, std::string_view code) {
  return rows::find(batches, {{"code", code}}, "code");
}

// The quantity the line may still take in serial rows: its whole quantity
// less the rows it has, `except` (the row being changed) not counted.
int serialRoom(Session& session, const inv::DocumentContext& c, std::string_view eunq, std::string_view except) {
  engine::Table& lines = requireTable(session, c.invfll);
  if (!rows::find(lines, {{"eunq", eunq}}, "eunq")) return 0;
  int room = expectedSerialRows(lines.number("qty"));
  engine::Table& details = requireTable(session, c.invflld);
  for (std::uint32_t r : rows::findAll(details, {{"eunq", eunq}}, "eunq")) {
    details.go(r);
    if (details.trimmed("erunq") == engine::trim(except)) continue;
    room -= static_cast<int>(std::lround(std::fabs(details.number("qty"))));
  }
  return room;
}

std::string beyondLine(int room) { return kSerialsBeyondLine + std::to_string(std::max(room, 0)); }

int typedRowQuantity(std::string_view bookCode, double typed) {
  return static_cast<int>(std::lround(std::fabs(serialRowQuantity(bookCode, typed))));
}

// The party whose serials a row of document `unq` may bring back: the
// document's party on a book that takes back what was sold, else "".
std::string returningParty(Session& session, const inv::DocumentContext& c, std::string_view unq) {
  if (serialOffer(c.bkcode21) != SerialOffer::SoldOut) return "";
  engine::Table* header = session.workspace().byAlias(c.invflh);
  if (header == nullptr) return "";
  engine::TablePlace kept(*header);
  return rows::find(*header, {{"unq", unq}}, "unq") ? header->trimmed("f_mas") : "";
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

bool serialInStock(const engine::Record& serial) { return Decimal::ofStored(serial.text("qty")) > Decimal(); }

std::string serialWord(Session& session) {
  const std::string w = trimmed(data::companyGlobals(session).LBL_SERIAL);
  return w.empty() ? "Serial No." : w;
}

std::vector<OfferedSerial> offeredSerials(Session& session, std::string_view bookCode, std::string_view product,
                                          std::string_view current, std::string_view party) {
  engine::Table& batches = requireTable(session, "BATCH");
  std::vector<OfferedSerial> out;
  const std::string cur = trimmed(current);
  std::vector<std::uint32_t> found = rows::findAll(batches, {{"f_mprd", product}});
  std::sort(found.begin(), found.end());
  for (std::uint32_t r : found) {
    batches.go(r);
    const engine::Record row = batches.record();
    const std::string code = row.trimmed("code");
    if (code == cur || offeredBy(session, row, bookCode, party))
      out.push_back({code, row.trimmed("batch"), row.trimmed("rsn"), row.number("qty")});
  }
  if (serialOffer(bookCode) != SerialOffer::SoldOut)
    std::stable_sort(out.begin(), out.end(),
                     [](const OfferedSerial& a, const OfferedSerial& b) { return a.batch < b.batch; });
  return out;
}

bool soldSinceBroughtIn(Session& session, std::string_view bookCode, std::string_view serial, double rowQty) {
  const SerialOffer offer = serialOffer(bookCode);
  if (offer != SerialOffer::NotBoughtIn && offer != SerialOffer::SoldOut) return false;
  engine::Table& batches = requireTable(session, "BATCH");
  if (!findSerial(batches, serial)) return false;
  const bool stillHere = batches.number("qty") + 1e-9 >= std::fabs(rowQty);
  if (offer == SerialOffer::NotBoughtIn) {
    const std::string sale = batches.trimmed("saleunq"), code = batches.trimmed("code");
    if (sale.empty()) return false;
    // Sent back to the supplier and bought in again: the unit is here, its
    // sale mark the supplier's note's.
    return !(stillHere && sentBackBySupplier(session, sale, code) && !takenOutBySale(session, sale, code));
  }
  return !stillHere;
}

int serialQuantity(Session& session, const inv::DocumentContext& c, std::string_view eunq) {
  int n = 0;
  for (const SerialRow& r : serialRows(session, c, eunq)) n += static_cast<int>(std::lround(std::fabs(r.qty)));
  return n;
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
  if (!allowed(session, c, "136")) return std::nullopt;
  std::string refusal;
  std::optional<std::string> key;
  // The row, the header copies and the stock effect are one unit; the
  // unit keeps every lock to its end.
  engine::Unit unit(requireTable(session, c.invflld));
  {
    inv::StockFamilyScope family(session, c);
    LineLocks locks(session, c, LineLocks::Scope::LineAndStock, "");
    if (locks.cancelled()) return std::nullopt;
    engine::Table& batches = requireTable(session, "BATCH");
    const int room = serialRoom(session, c, eunq, "");
    const std::string party = returningParty(session, c, unq);
    if (!findSerial(batches, serial) || !offeredBy(session, batches.record(), c.bkcode21, party)) {
      refusal = serialWord(session) + " not available, Please Check";
    } else if (typedRowQuantity(c.bkcode21, typedQty) > room) {
      refusal = beyondLine(room);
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
    unit.rollback();
    refuse(session, refusal);
    return std::nullopt;
  }
  unit.commit();
  return key;
}

bool changeSerialRow(Session& session, const inv::DocumentContext& c, std::string_view erunqView,
                     std::string_view serialView, double typedQty) {
  const std::string erunq = trimmed(erunqView), serial = trimmed(serialView);
  if (serial.empty()) {
    refuse(session, "Nothing to Save");
    return false;
  }
  if (!allowed(session, c, "146")) return false;
  std::string refusal;
  engine::Unit unit(requireTable(session, c.invflld));
  {
    inv::StockFamilyScope family(session, c);
    LineLocks locks(session, c, LineLocks::Scope::LineAndStock, "");
    if (locks.cancelled()) return false;
    engine::Table& details = requireTable(session, c.invflld);
    if (!rows::find(details, {{"erunq", erunq}}, "erunq"))
      throw std::logic_error("serial row " + erunq + " of " + c.invflld + " is not stored");
    const std::string unq = details.trimmed("unq");
    const std::string old = details.trimmed("f_mbatch");
    const std::string line = details.trimmed("eunq");
    const double oldQty = details.number("qty");
    engine::Table& batches = requireTable(session, "BATCH");
    const int room = serialRoom(session, c, line, erunq);
    if (soldSinceBroughtIn(session, c.bkcode21, old, oldQty)) {
      refusal = "Unable to Delete Entry, Linked with Sales";
    } else if (serial != old &&
               (!findSerial(batches, serial) ||
                !offeredBy(session, batches.record(), c.bkcode21, returningParty(session, c, unq)))) {
      refusal = serialWord(session) + " not available, Please Check";
    } else if (typedRowQuantity(c.bkcode21, typedQty) > room) {
      refusal = beyondLine(room);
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
    unit.rollback();
    refuse(session, refusal);
    return false;
  }
  unit.commit();
  return true;
}

void makeChallanRowDue(Session& session, std::string_view lineTable, std::string_view detailTable,
                       std::string_view detailKey, double qty, std::string_view soldBy) {
  engine::Table& details = requireTable(session, detailTable);
  // The serial's mark, the detail row and the line change together (a unit
  // of its own, or a part of the caller's).
  engine::Unit unit(details);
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
  unit.commit();
}

bool deleteSerialRow(Session& session, const inv::DocumentContext& c, std::string_view erunqView) {
  const std::string erunq = trimmed(erunqView);
  if (!allowed(session, c, "1")) return false;
  std::string refusal;
  engine::Unit unit(requireTable(session, c.invflld));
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
    } else if (soldSinceBroughtIn(session, c.bkcode21, serial, qty)) {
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
    unit.rollback();
    refuse(session, refusal);
    return false;
  }
  unit.commit();
  return true;
}

}  // namespace orv::programs::lines
