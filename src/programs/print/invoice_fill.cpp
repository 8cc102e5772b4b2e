/*
 * Fills an invoice template from one document's header, lines, batch details and tax rows. A
 * Filler is made for a single call: it reads the header first, since the later steps draw on it,
 * then writes the named cells, the item rows and the tax summary. The standard fill prints one
 * item row per document line, while the multi-line fill groups the lines by product; a flag chosen
 * at construction also changes which names are written and whose address is printed. The item
 * writers share one row counter that moves down the sheet, whereas the tax summary starts at a
 * fixed row. Layout variants and installation codes switch single cells and sub-rows.
 */
#include "programs/print/invoice_fill.h"

#include "programs/print/fill_rows.h"

#include "engine/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "engine/table.h"
#include "lib/amount.h"
#include "lib/rows.h"
#include "lib/words.h"

namespace orv::programs::print {
namespace {

using engine::Value;

// Blanks off both ends, as a text of its own.
std::string trim(std::string_view t) { return std::string(engine::trim(t)); }

using fill::lookup;
using fill::Row;
using fill::rowsOf;
using fill::tableOf;

std::string fixed(double v, int width, int decimals) {
  char buf[64];
  // The width is a minimum, filled with blanks on the left: 5 at width 5 with 2 decimals gives "
  // 5.00". The result is cut at 63 characters.
  std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, v);
  return buf;
}

// The unit factor of a line: the factor, in the product-pack-unit row's
// base unit, of the kind of the line's own unit.
double unitFactor(Session& s, const Row& unit, const Row& packUnit) {
  // The order of the names is the meaning of the kind number: kind 1 reads "liter", kind 2 "kg",
  // up to kind 9 "yard". A new name needs the range check below widened as well.
  static const char* kFactor[] = {"liter", "kg", "feet", "meter", "piece", "dozen", "box", "cs", "yard"};
  // Here `baseunit` is a number giving the kind of unit, while in the product-pack-unit row the
  // field of the same name holds the code of a `ucmas` row. A missing unit gives kind 0 and so the
  // factor 1.
  const int kind = static_cast<int>(unit.number("baseunit"));
  if (kind < 1 || kind > 9 || !packUnit) return 1;
  Row base = lookup(s, "ucmas", packUnit.trimmed("baseunit"));
  if (!base) return 1;
  return base.number(kFactor[kind - 1]);
}

// Holds references to the session, the sheet and the context, so it must not outlive the call that
// made it. The header row and the row counter carry the state from one step to the next.
class Filler {
 public:
  Filler(Session& s, report::xlobj& x, const InvoiceFillContext& c, bool multiLine)
      : s_(s), x_(x), c_(c), g_(data::companyGlobals(s)), multi_(multiLine) {}

  void run() {
    h_ = lookup(s_, c_.family.header, c_.unq, "unq");
    // Without a header row nothing is written, and the template stays as it was.
    if (!h_) return;
    namedCells();
    if (multi_) productRows();
    else itemRows();
    taxSummary();
  }

 private:
  void put(std::string_view name, const Value& v) { x_.setnamed(name, v); }
  // A name the standard fill skips when the template lacks it; the
  // multi-line fill needs every name it writes.
  void putIfPresent(std::string_view name, const Value& v) {
    if (multi_ || x_.hasname(name)) x_.setnamed(name, v);
  }
  void cell(const char* col, long row, const Value& v) {
    x_.setvalue(std::string(col) + std::to_string(row), v);
  }
  // Matches the company's code or the context's, whereas installation() picks one, the context's
  // first. If the company has KQ1105 and the context KQ1113, inst() is true for both and
  // installation() gives KQ1113.
  bool inst(std::string_view code) const { return g_.instsrno1 == code || c_.instsrno1 == code; }
  std::string installation() const { return c_.instsrno1.empty() ? g_.instsrno1 : c_.instsrno1; }

  // Names are written from general to special: a later put to the same name replaces an earlier
  // one, which the KQ1113 block near the end depends on. Masters that are not found print as empty
  // texts.
  void namedCells() {
    Row book = lookup(s_, "bk", h_.trimmed("f_mbook"));
    Row transporter = lookup(s_, "tpt", h_.trimmed("f_mtpt"));
    Row financier = lookup(s_, "hyp", h_.trimmed("f_mhyp"));
    Row agent = lookup(s_, "agt", h_.trimmed("f_magt"));
    Row account = lookup(s_, "mas", h_.trimmed("f_mas"));
    const std::string ins = installation();

    put("compnm", Value(g_.compname));
    put("compad1", Value(trim(g_.compadd1) + "," + trim(g_.compadd2)));
    put("comptin", Value("TIN:" + g_.CTIN));
    if (!multi_) putIfPresent("GSTIN", Value(g_.CGSTIN));
    put("itit", Value(g_.COMPITIT));
    put("itype", Value(g_.COMPITYPE));
    if (!multi_) {
      putIfPresent("ewaybn", Value(h_.text("ewaybn")));
      putIfPresent("VEHNo", Value(h_.text("vehno")));
    }

    const bool cash = h_.number("cscr") == 2;
    // A missing account reads as one without a GSTIN, so the standard fill then prints the name
    // and address typed in the header.
    const bool accountHasGstin = !account.trimmed("gstin").empty();
    const bool cashAccount = cash && account.number("atype") == 11;
    if (multi_) {
      put("pname", Value(cash ? h_.text("name") : account.text("name")));
    } else {
      // This test is wider than the one for the address below. A cash sale to an account that has
      // a GSTIN and is not of type 11 prints the header's name with the account's address.
      put("pname", Value(cash || !accountHasGstin ? h_.text("name") : account.text("name")));
    }
    // Decides whether the header or the account supplies address, tax number and place of supply.
    // The multi-line fill uses the header just for a cash sale on a type 11 account; the standard
    // fill does so for an account without a GSTIN too.
    const bool typed = multi_ ? cashAccount : !accountHasGstin || cashAccount;
    if (typed && multi_) {
      put("padd1", Value(h_.text("add")));
      put("padd2", Value(h_.text("add1")));
      put("PCITY", Value(h_.text("city")));
      put("PDISCT", Value(""));
      put("PTIN", Value(h_.text("tin")));
      if (ins == "KQ1110" || ins == "KQ1114" || ins == "KQ1116") put("PPHONE", Value(h_.text("phone")));
      if (ins == "KQ1116") put("FNAME", Value(h_.text("fname")));
    } else if (typed) {
      put("padd1", Value(h_.text("add")));
      put("padd2", Value(h_.text("add1")));
      put("PCITY", Value(h_.text("city")));
      put("PDISCT", Value(" "));
      put("PTIN", Value(h_.text("tin")));
      putIfPresent("PPHONE", Value(h_.text("phone")));
      if (g_.NAMEPSTLGR) putIfPresent("FNAME", Value(h_.text("fname")));
      // With a blank tax number the name is not touched, so whatever the template holds there
      // stays.
      if (!h_.trimmed("tin").empty()) putIfPresent("pgsTIN", Value(h_.text("tin")));
    } else {
      put("padd1", Value(account.text("add1")));
      put("padd2", Value(account.text("add2")));
      put("PCITY", Value(account.text("city")));
      put("PDISCT", Value(account.text("disct")));
      put("PTIN", Value(account.text("rstno")));
      if (!multi_) putIfPresent("pgsTIN", Value(account.text("gstin")));
      if (ins == "KQ1108") {
        put("PREF1", Value(account.text("con_prsn")));
        put("PREF2", Value(account.text("refphno")));
        put("PREF3", Value(account.text("refadd1")));
        put("PREF4", Value(account.text("refadd2")));
      }
      if (ins == "KQ1110" || ins == "KQ1114" || ins == "KQ1116") {
        put("PPHONE", Value(account.text("phone1")));
      }
      if (ins == "KQ1116") put("FNAME", Value(h_.text("fname")));
    }
    put("ORIGDUP", Value(c_.copyLabel));
    put("CSCR", Value(cash ? "CASH" : "CREDIT"));
    if ((ins == "KQ1110" || ins == "KQ1114") && c_.layoutVariant == 5 && c_.kind == "SLI") {
      const double rec = h_.number("cashrec");
      // The width of 12 lines the amounts up on the right: 1500 prints as "1500.00" after five
      // blanks. A zero receipt clears the cell.
      put("CASHREC", Value(rec != 0 ? "Cash Received Rs." + fixed(rec, 12, 2) : std::string()));
    }
    // A series given by the context wins over the one of the document's book.
    const std::string series = trim(c_.series.empty() ? book.text("series") : c_.series);
    // The header stores a sales number right-aligned in its field: printed
    // without the blanks, so that a series reads "A/31".
    const std::string bn(trim(h_.text("bn")));
    // With IGBNPFXSEP set, the separator is left out and series "A" with number 31 reads "A31".
    // Without a series the number stands alone.
    put("BN", Value(series.empty() ? bn : series + (g_.IGBNPFXSEP ? "" : "/") + bn));
    put("DATE", Value(dateText(h_.text("date"))));
    put("DISCOUNT", Value(h_.number("tdiscamt")));
    put("SCHEME", Value(h_.number("schamt")));
    put("DUD", Value(dateText(h_.date("duedate"))));
    put("GRDT", Value(dateText(h_.date("grdt"))));
    put("ORDDT", Value(dateText(h_.date("orddt"))));
    put("PSDT", Value(dateText(h_.date("psdt"))));
    put("GRNO", Value(h_.text("grno")));
    put("NET", Value(h_.number("netamt")));
    put("ORDNO", Value(h_.text("ordno")));
    put("PSNO", Value(h_.text("psno")));
    put("REMARK", Value(h_.text("remark")));
    put("REMARKB", Value(h_.text("remarkb")));
    put("TPT", Value(transporter.trimmed("name")));
    put("ROFF", Value(h_.number("roamt")));
    put("VAT", Value(h_.number("lstamt")));
    // Sums of header amounts, in whole paise.
    auto amount = [this](const char* f) { return Amount::ofStored(h_.text(f)); };
    // The fields are added as Amounts and converted to a double once at the end, so binary
    // fractions do not pile up in the total.
    auto sumOf = [&](std::initializer_list<const char*> fields) {
      Amount sum;
      for (const char* f : fields) sum += amount(f);
      return Value(sum.toNumber());
    };
    // Variant 2 shows `addamt` on its own. With addamt 50, labour 20 and cramt1 5 it prints ADD 25
    // and PACKING 50, while the other variants print ADD 75.
    if (c_.layoutVariant == 2) {
      put("ADD", sumOf({"labour", "cramt1"}));
      put("PACKING", Value(h_.number("addamt")));
    } else {
      put("ADD", sumOf({"addamt", "labour", "cramt1"}));
    }
    put("ADDAFTVAT", Value(h_.number("cramt1")));
    put("LESSAFTVAT", Value(h_.number("dramt1")));
    // The cell takes the sum of three deduction fields of the header, not a freight charge; KQ1113
    // replaces it below.
    put("FREIGHT", sumOf({"discount", "less", "dramt1"}));
    if (!multi_) putIfPresent("CESS", Value(h_.number("scstamt")));
    if (c_.bookType == BookType::SpareParts) {
      putIfPresent("JOBNO", Value(h_.text("refno")));
      putIfPresent("VEHICLE", Value(h_.text("trans")));
    }
    if (c_.bookType == BookType::Mobile || c_.bookType == BookType::Vehicle) {
      // The standard fill prefers the bank typed in the header and falls back on the financier's
      // master name; the multi-line fill goes straight to the master.
      putIfPresent("HYPO1", Value(multi_ || h_.trimmed("bank").empty() ? financier.text("name")
                                                                       : h_.text("bank")));
      putIfPresent("HYPO2", Value(h_.text("badd")));
    }
    // Must stay after the general puts, since it overwrites ADD and FREIGHT. With addamt 100, less
    // 10 and discount 5, ADD becomes 85, and labour moves to FREIGHT instead of being part of ADD.
    if (ins == "KQ1113") {
      Row acc = account;
      put("PDLNO", Value(acc.text("dlno1")));
      put("AMT", Value(h_.number("amt")));
      put("CASES", Value(h_.number("cases")));
      put("ADD", Value((amount("addamt") - amount("less") - amount("discount")).toNumber()));
      put("FREIGHT", Value(h_.number("labour")));
      put("ADDAFTVAT", Value(h_.number("cramt1")));
    }
    putIfPresent("AGTNAME", Value(agent.text("name")));
    gstParticulars(account, typed);
    // The sign is dropped before the amount is put into words, so a negative net reads like a
    // positive one. The pieces broken at 80 characters are joined again with single blanks,
    // because AWORD takes one text.
    auto lines = breakLines(amountInWords(std::fabs(h_.number("netamt"))), 80);
    std::string words;
    for (const auto& l : lines) {
      if (trim(l).empty()) continue;
      if (!words.empty()) words += " ";
      words += trim(l);
    }
    put("AWORD", Value(words));
  }

  // Where the company and the buyer are, and the place of supply (fill_rows.h).
  void gstParticulars(const Row& account, bool typed) {
    // The tax number comes from the same source as the printed address. It matters just when the
    // account's state does not settle the place, as gstPlaces tries that first.
    fill::writeGstPlaces(x_, g_.compcity,
                         fill::gstPlaces(s_, g_.CGSTIN, account, typed ? h_.text("tin") : account.text("gstin")));
  }

  // A sub-row of a line: its text in b, a and c to f cleared.
  void subRow(const std::string& text) {
    // Moves down before writing, so the item row above is left alone and the counter ends on the
    // row just written.
    ++row_;
    cell("a", row_, Value(""));
    cell("b", row_, Value(text));
    for (const char* col : {"c", "d", "e", "f"}) cell(col, row_, Value(""));
  }

  void itemRows() {
    // Starts one above the first item row because each line moves the counter down before it
    // writes.
    row_ = kFirstItemRow - 1;
    long serial = 0;
    for (const Row& line : rowsOf(s_, c_.family.lines, "unq", c_.unq)) {
      ++serial;
      ++row_;
      Row tax = lookup(s_, "stc", line.trimmed("f_mstcat"));
      Row product = lookup(s_, "prd", line.trimmed("f_mprd"));
      Row group = lookup(s_, "grp", product.trimmed("f_mgrp"));
      Row make = lookup(s_, "cmp", product.trimmed("f_mcmpny"));
      Row pack = lookup(s_, "mpack", line.trimmed("f_mpack"));
      Row batch = lookup(s_, "BATCH", line.trimmed("f_mbatch"));
      Row unit = lookup(s_, "ucmas", line.trimmed("f_ucmas"));
      Row packUnit;
      for (const Row& pu : rowsOf(s_, "mprdu", "code", line.trimmed("f_mprd"))) {
        // Pack and unit must both match. With no match the row stays empty and unitFactor gives 1.
        if (pu.trimmed("f_mpack") == line.trimmed("f_mpack") &&
            pu.trimmed("f_ucmas") == line.trimmed("f_ucmas")) {
          packUnit = pu;
          break;
        }
      }
      std::string taxText;
      if (c_.layoutVariant == 2) {
        // A code beginning with T prints its rate, 12.5 as "12.50%"; any other code, and a
        // category without a master row, prints "VAT FREE".
        taxText = tax.trimmed("code").rfind('T', 0) == 0 ? fixed(tax.number("strate"), 5, 2) + "%" : "VAT FREE";
      } else {
        taxText = tax.text("shrtname");
      }
      std::string unitText = unit.trimmed("name");
      if (inst("KQ1113")) {
        // Takes the last four characters and then the first three of those: "TABLETS" gives "LETS"
        // and then "LET", while "BOX" stays whole.
        std::string last4 = unitText.size() > 4 ? unitText.substr(unitText.size() - 4) : unitText;
        unitText = last4.substr(0, 3);
      }
      std::string qtyUnit;
      if (inst("KQ1105")) {
        qtyUnit = c_.layoutVariant == 8 ? unit.text("name").substr(0, std::min<std::size_t>(8, unit.text("name").size()))
                                        : product.text("pack").substr(0, std::min<std::size_t>(5, product.text("pack").size()));
      }
      cell("a", row_, Value(static_cast<double>(serial)));
      cell("i", row_, Value(pack.trimmed("name")));
      cell("j", row_, Value(unit.trimmed("name")));
      cell("af", row_, Value(unitFactor(s_, unit, packUnit)));
      cell("ag", row_, Value(unitText));
      cell("ah", row_, Value(product.trimmed("icode")));
      cell("ai", row_, Value(batch.trimmed("date")));
      const std::string name = product.trimmed("name");
      cell("b", row_, Value(make.logical("ininv") ? make.trimmed("name") + " " + name : name));
      cell("c", row_, Value(taxText));
      // Quantities are numbers, so that a template may sum or format them;
      // KQ1105's pack or unit text goes beside the quantity, to column q.
      cell("d", row_, Value(line.number("qty")));
      if (inst("KQ1105")) cell("q", row_, Value(trim(qtyUnit)));
      else cell("ad", row_, Value(line.number("qtyf")));
      cell("e", row_, Value(line.number("rate")));
      cell("f", row_, Value(line.number("amt")));
      cell("g", row_, Value(line.number("netrate")));
      cell("h", row_, Value(line.number("weight")));
      if (c_.bookType == BookType::Medical) {
        cell("k", row_, Value(line.number("mrp")));
        cell("l", row_, Value(batch.text("batch")));
        const std::string expiry = batch.date("expiry");
        // The date is read as year, month, day without separators: "20270331" prints "03/2027".
        // The blank test has to come first, since substr throws when its start lies beyond the end
        // of the text.
        cell("m", row_, Value(trim(expiry).empty() ? std::string() : expiry.substr(4, 2) + "/" + expiry.substr(0, 4)));
      }
      cell("n", row_, Value(line.number("tdisctype")));
      cell("o", row_, Value(line.number("tdisc")));
      cell("p", row_, Value(line.number("tdiscamt")));
      cell("aa", row_, Value(line.number("schtype")));
      cell("ab", row_, Value(line.number("sch")));
      cell("ac", row_, Value(line.number("schamt")));
      cell("ae", row_, Value(line.number("strate")));
      cell("aj", row_, Value(line.number("sgstamt")));
      cell("ak", row_, Value(line.number("cgstamt")));
      cell("al", row_, Value(line.number("igstamt")));
      const std::string hsn = product.text("hsncode");
      // A product without an HSN code of its own takes the `schno` of its group.
      cell("am", row_, Value(trim(hsn).empty() ? group.text("schno") : hsn));

      serialRows(line, product, serial);  // variant 7 lowers the serial number
      // These texts go below the serial rows, because the counter has already moved past them.
      // Variants 4 and 5 leave them out.
      if (c_.layoutVariant != 4 && c_.layoutVariant != 5) {
        if (!line.trimmed("desa").empty()) subRow(line.text("desa"));
        if (!line.trimmed("desb").empty()) subRow(line.text("desb"));
      }
      if (c_.kind == "SLI" && c_.bookType == BookType::WeightTrade) pieceRows(line);
    }
  }

  void serialRows(const Row& line, const Row& product, long& serial) {
    // Serial numbers are printed just for products kept by lot. The test on the serial works with
    // variant 7: after its drop of 99 the following lines count from -97 and return here.
    if (!product.logical("lotwise") || serial <= 0) return;
    std::vector<Row> details = rowsOf(s_, c_.family.details, "eunq", line.trimmed("eunq"));
    if (details.empty()) return;
    if (c_.bookType == BookType::Vehicle) {
      // A vehicle line is described by its first detail row; further details of the same line are
      // not read.
      Row b = lookup(s_, "BATCH", details.front().trimmed("f_mbatch"));
      if (c_.layoutVariant == 7) {
        // The first vehicle goes to named cells; its five rows stay blank,
        // and the serial number drops by 99 so no later line fills them.
        put("DESC1", Value(product.text("desc1")));
        put("DESC2", Value(product.text("desc2")));
        put("BATCH", Value(b.text("batch")));
        put("RSN", Value(b.text("rsn")));
        put("COLOR", Value(b.text("make")));
        put("BATTERYNO", Value(b.trimmed("ofadd1")));
        put("ICNO", Value(h_.text("psno")));
        row_ += 5;
        serial -= 99;
        return;
      }
      // Writes over cells k to o that itemRows has already filled for this line, so it must run
      // after them.
      if (c_.layoutVariant == 3 && gstBook()) {
        // On the item row itself, over the discount columns n and o.
        std::string chassis = b.r_text_full("batch");
        cell("k", row_, Value(chassis + " " + b.text("rsn")));
        cell("l", row_, Value(b.text("make")));
        cell("m", row_, Value(b.text("ofadd1")));
        cell("n", row_, Value(b.text("ofadd2")));
        cell("o", row_, Value(pieceWeight(b.number("pdino"))));
        return;
      }
      // Seven labelled rows, then the two PDI rows, so a vehicle takes nine rows under its item.
      // Empty values still get their row, which keeps the block the same height.
      const std::pair<const char*, std::string> rowsOfVehicle[] = {
          {"Chessis No: ", b.text("batch")}, {"Engine No : ", b.text("rsn")},
          {"Color : ", b.text("make")},      {"Model : ", b.text("model")},
          {"Reg. No : ", b.text("pan")},     {"Key No : ", b.text("ofadd2")},
          {"Battery No : ", b.text("ofadd1")}};
      for (const auto& [label, value] : rowsOfVehicle) {
        ++row_;
        cell("a", row_, Value(label));
        cell("b", row_, Value(value));
      }
      ++row_;
      cell("a", row_, Value("PDI No : "));
      cell("b", row_, Value(b.number("pdino")));
      ++row_;
      cell("a", row_, Value("PDI Date : "));
      const std::string d = b.text("pdidate");
      // The stored order is year, month, day: "20250407" prints "07/04/25". A blank date is caught
      // before substr could throw.
      cell("b", row_, Value(trim(d).empty() ? std::string()
                                           : d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(2, 2)));
      return;
    }
    if (c_.layoutVariant == 4 || c_.layoutVariant == 5) {
      // The limit is tested after a whole batch is added, and a batch with an `rsn` counts as two
      // entries. In variant 4 two such batches give 2 and then 4 entries, so that row closes with
      // four.
      const int perRow = c_.layoutVariant == 4 ? 3 : 2;
      std::string text;
      int entries = 0;
      for (const Row& d : details) {
        Row b = lookup(s_, "BATCH", d.trimmed("f_mbatch"));
        text += b.trimmed("batch").substr(0, 16) + ", ";
        ++entries;
        if (!b.trimmed("rsn").empty()) {
          text += b.trimmed("rsn").substr(0, 16) + ", ";
          ++entries;
        }
        if (entries >= perRow) {
          subRow(text);
          text.clear();
          entries = 0;
        }
      }
      // Entries that did not reach the limit still need their row.
      if (!text.empty()) subRow(text);
      return;
    }
    for (const Row& d : details) {
      Row b = lookup(s_, "BATCH", d.trimmed("f_mbatch"));
      subRow("S.No.:" + b.text("batch"));
    }
  }

  bool gstBook() {
    // A missing book reads as 0 and so counts as no GST book.
    return lookup(s_, "bk", h_.trimmed("f_mbook")).number("gstbook") == 1;
  }

  // The multi-line vehicle fill: one row per product in order of product
  // code, quantities and amounts summed, the other values from the
  // product's first line, then one row per vehicle of that product.
  void productRows() {
    // The map puts the products in code order, while the lines of one product keep their stored
    // order; front() below is therefore the first stored line.
    std::map<std::string, std::vector<Row>> byProduct;
    for (const Row& line : rowsOf(s_, c_.family.lines, "unq", c_.unq)) {
      byProduct[line.trimmed("f_mprd")].push_back(line);
    }
    // Read once for the whole document and filtered by product further down, since lines merged
    // into one row no longer have a single `eunq` to look up.
    std::vector<Row> details = rowsOf(s_, c_.family.details, "unq", c_.unq);
    row_ = kFirstItemRow - 1;
    long serial = 0;
    for (const auto& [code, lines] : byProduct) {
      const Row& line = lines.front();
      Decimal qty;
      Amount amt;
      for (const Row& l : lines) {
        // Added from the stored decimal text, so quantities such as 0.1 and 0.2 sum to exactly
        // 0.3.
        qty = qty + Decimal::ofStored(l.text("qty"));
        amt += Amount::ofStored(l.text("amt"));
      }
      ++serial;
      ++row_;
      Row tax = lookup(s_, "stc", line.trimmed("f_mstcat"));
      Row product = lookup(s_, "prd", code);
      Row make = lookup(s_, "cmp", product.trimmed("f_mcmpny"));
      Row pack = lookup(s_, "mpack", line.trimmed("f_mpack"));
      Row unit = lookup(s_, "ucmas", line.trimmed("f_ucmas"));
      std::vector<Row> packUnits = rowsOf(s_, "mprdu", "code", code);
      cell("a", row_, Value(static_cast<double>(serial)));
      cell("u", row_, Value(""));
      cell("i", row_, Value(pack.trimmed("name")));
      cell("j", row_, Value(unit.trimmed("name")));
      // Takes the product's first pack-unit row, without the match on pack and unit that the
      // standard fill makes; a product with none gets the factor 1.
      cell("af", row_, Value(unitFactor(s_, unit, packUnits.empty() ? Row() : packUnits.front())));
      cell("ag", row_, Value(unit.trimmed("name")));
      cell("ah", row_, Value(product.trimmed("icode")));
      const std::string name = product.trimmed("name");
      cell("b", row_, Value(make.logical("ininv") ? make.trimmed("name") + " " + name : name));
      cell("c", row_, Value(tax.text("shrtname")));
      cell("d", row_, Value(qty.toNumber()));
      cell("e", row_, Value(line.number("rate")));
      cell("f", row_, Value(amt.toNumber()));
      cell("g", row_, Value(line.number("netrate")));
      cell("h", row_, Value(line.number("weight")));
      // Each column listed here needs an entry in the map, because at() throws for an unknown key.
      // The values are those of the product's first line, not sums.
      for (const char* f : {"n", "o", "p", "aa", "ab", "ac", "ae"}) {
        static const std::map<std::string, std::string> field = {
            {"n", "tdisctype"}, {"o", "tdisc"}, {"p", "tdiscamt"}, {"aa", "schtype"},
            {"ab", "sch"},      {"ac", "schamt"}, {"ae", "strate"}};
        cell(f, row_, Value(line.number(field.at(f))));
      }
      if (!product.logical("lotwise")) continue;
      for (const Row& d : details) {
        if (d.trimmed("f_mprd") != code) continue;
        Row b = lookup(s_, "BATCH", d.trimmed("f_mbatch"));
        ++row_;
        cell("a", row_, Value(""));
        // The leading blanks set the vehicle apart from the product name above it in the same
        // column.
        cell("b", row_, Value("     " + b.trimmed("batch") + " - " + b.trimmed("rsn") + ", " +
                              b.trimmed("make") + ", PDI:" + pieceWeight(b.number("pdino"))));
        for (const char* col : {"c", "d", "e", "f", "u"}) cell(col, row_, Value(""));
      }
    }
  }

  // The piece-weight table, which the company opening leaves closed: opened
  // here, shared, for the fill's own reading.
  engine::Table* pieceTable() {
    // A table the session already has open is used as it is. Otherwise the file is opened once and
    // kept in pieces_ for the later lines, and closed with the Filler.
    if (engine::Table* open = tableOf(s_, "twsl1")) return open;
    if (!pieces_) {
      const std::filesystem::path file = data::companyFile(g_, "twsl1");
      std::error_code ec;
      // The form with an error code returns false instead of throwing. The null result is fine for
      // the caller, as rowsOf gives no rows for a null table.
      if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
      pieces_ = engine::Table::open(file.string());
    }
    return pieces_.get();
  }

  void pieceRows(const Row& line) {
    std::vector<Row> pieces = rowsOf(pieceTable(), "eunq", line.trimmed("eunq"));
    std::vector<std::string> texts(1);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      // A fifth text exists once four are full, so the loop stops there and at most four sub-rows
      // are printed.
      if (texts.size() > 4) break;
      std::string& t = texts.back();
      t += pieceWeight(pieces[i].number("weight"));
      if (pieces[i].number("pcs") > 1) t += "(" + pieceWeight(pieces[i].number("pcs")) + ")";
      if (i + 1 < pieces.size()) t += "+";
      // The length is tested after a whole piece and its "+" are added, so a weight is never split
      // over two rows. A text may thus run past 25 characters, and a "+" at its end shows that
      // more follows.
      if (t.size() > 25) texts.emplace_back();
    }
    for (std::size_t i = 0; i < texts.size() && i < 4; ++i) {
      // The one text made at the start stays empty for a line without pieces and prints no row. A
      // text begun after the last piece is skipped in the same way.
      if (!texts[i].empty()) subRow(texts[i]);
    }
  }

  void taxSummary() {
    auto money = [](double figure) { return Amount::ofNumber(figure); };
    // With VATONLBR set, the header's charges join the taxable value of the first tax row: addamt
    // 100, less 10, discount 5 and labour 20 add 105. Otherwise nothing is added.
    const Amount extra = g_.VATONLBR ? money(h_.number("addamt")) - money(h_.number("less")) -
                                           money(h_.number("discount")) + money(h_.number("labour"))
                                     : Amount();
    // The && binds tighter than the ||: the alternative row serves every multi-line fill, and the
    // standard fill for KQ1110 in variant 5.
    const long row = multi_ || (inst("KQ1110") && c_.layoutVariant == 5) ? kAlternativeTaxRow : kFirstTaxRow;
    fill::writeTaxSummary(x_, row, fill::categorySums(s_, c_.family.taxes, c_.unq, extra),
                          {.split = !multi_, .rates = !multi_});
  }

  Session& s_;
  report::xlobj& x_;
  const InvoiceFillContext& c_;
  data::CompanyGlobals& g_;
  bool multi_;
  // Owned here, unlike a table from the session's workspace, which this class must not close.
  std::unique_ptr<engine::Table> pieces_;
  Row h_;
  // The last row written, not the next free one; writers add 1 before they write, and a change to
  // one of them must keep that.
  long row_ = 0;
};

}  // namespace

// The standard fill: one row per document line, with the tax split and the rates in the summary.
void BILLPRINT(Session& session, report::xlobj& xlobj, const InvoiceFillContext& context) {
  Filler(session, xlobj, context, false).run();
}

// The same steps with lines merged by product and a summary of name, taxable value and tax alone.
// The template must define the names that the standard fill would skip.
void CmdMultiLnPrint(Session& session, report::xlobj& xlobj, const InvoiceFillContext& context) {
  Filler(session, xlobj, context, true).run();
}

}  // namespace orv::programs::print
