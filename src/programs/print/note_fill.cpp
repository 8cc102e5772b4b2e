#include "programs/print/note_fill.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "data/company_globals.h"
#include "engine/text.h"
#include "lib/amount.h"
#include "lib/date.h"
#include "lib/words.h"
#include "programs/print/fill_rows.h"

namespace orv::programs::print {
namespace {

using engine::Value;
using fill::lookup;
using fill::Row;
using fill::rowsOf;

std::string trim(std::string_view t) { return std::string(engine::trim(t)); }

// A quantity or rate through its stored decimal text.
Value decimal(const Row& r, std::string_view f) { return Value(Decimal::ofStored(r.text(f)).toNumber()); }
Value money(const Row& r, std::string_view f) { return Value(r.amount(f).toNumber()); }
Value money(const Amount& a) { return Value(a.toNumber()); }

// The kinds of note whose lines name no product but carry a particular.
bool particularLines(int kind) { return kind == 4 || kind == 5; }

// The columns of a line's own row that are its fields as they are stored
// (the others are written from masters or by kind).
struct FieldColumn {
  const char* column;
  const char* field;
  bool amount;  // money (else a quantity, rate or type)
};
constexpr FieldColumn kLineColumns[] = {
    {"f", "amt", true},         {"g", "netrate", false},  {"h", "weight", false},
    {"n", "tdisctype", false},  {"o", "tdisc", false},    {"p", "tdiscamt", true},
    {"q", "schtype", false},    {"r", "sch", false},      {"s", "schamt", true},
    {"aj", "sgstamt", true},    {"ak", "cgstamt", true},  {"al", "igstamt", true},
};
// The columns a sub-row clears.
constexpr const char* kSubRowCleared[] = {"a", "c", "d", "e", "f"};

class NoteFiller {
 public:
  NoteFiller(Session& s, report::xlobj& x, const NoteFillContext& c)
      : s_(s), x_(x), c_(c), g_(data::companyGlobals(s)) {}

  NoteFillResult run() {
    h_ = lookup(s_, c_.family.header, c_.unq, "unq");
    if (!h_) return {};
    kind_ = static_cast<int>(h_.number("crdtype"));
    namedCells();
    itemRows();
    taxSummary();
    return result_;
  }

 private:
  void put(std::string_view name, const Value& v) { x_.setnamed(name, v); }
  void putIfPresent(std::string_view name, const Value& v) {
    if (x_.hasname(name)) x_.setnamed(name, v);
  }
  std::string installation() const { return c_.instsrno1.empty() ? g_.instsrno1 : c_.instsrno1; }

  void namedCells() {
    Row account = lookup(s_, "mas", h_.trimmed("f_mas"));
    Row transporter = lookup(s_, "tpt", h_.trimmed("f_mtpt"));
    put("compnm", Value(g_.compname));
    put("compad1", Value(trim(g_.compadd1) + "," + trim(g_.compadd2)));
    put("comptin", Value("TIN:" + g_.CTIN));
    put("itit", Value(g_.COMPITIT));
    static const char* kTypes[] = {"CR NOTE DISC", "CR NOTE RATE DIFF", "CR NOTE", "DEBIT NOTE"};
    if (kind_ >= 2 && kind_ <= 5) put("itype", Value(kTypes[kind_ - 2]));  // kind 1 keeps the template's
    putIfPresent("CGSTIN", Value(g_.CGSTIN));
    // A note is always on credit: the party is the account's.
    put("pname", Value(account.text("name")));
    put("padd1", Value(account.text("add1")));
    put("padd2", Value(account.text("add2")));
    put("PCITY", Value(account.text("city")));
    put("PDISCT", Value(account.text("disct")));
    put("PTIN", Value(account.text("rstno")));
    putIfPresent("PGSTIN", Value(account.text("gstin")));
    put("ORIGDUP", Value("Original/Duplicate"));
    put("CSCR", Value(kind_ == 5 ? "DR. No." : "CR. No."));
    put("BN", Value(trim(h_.text("bn"))));
    put("DATE", Value(dateText(h_.text("date"))));
    put("DISCOUNT", money(h_, "tdiscamt"));
    put("SCHEME", money(h_, "schamt"));
    put("DUD", Value(dateText(h_.date("duedate"))));
    put("FREIGHT", money(h_.amount("discount") + h_.amount("less") + h_.amount("dramt1")));
    put("GRDT", Value(dateText(h_.date("grdt"))));
    put("GRNO", Value(h_.text("grno")));
    put("NET", money(h_, "netamt"));
    put("ORDDT", Value(dateText(h_.date("orddt"))));
    put("ORDNO", Value(h_.text("ordno")));
    put("PSDT", Value(dateText(h_.date("psdt"))));
    put("PSNO", Value(h_.text("psno")));
    put("REMARK", Value(h_.text("remark")));
    put("REMARKB", Value(h_.text("remarkb")));
    put("ROFF", money(h_, "roamt"));
    put("TPT", Value(trim(transporter.text("name"))));
    put("VAT", money(h_, "lstamt"));
    put("ADD", money(h_.amount("addamt") + h_.amount("labour") + h_.amount("cramt1")));
    // A note has no addition after tax: the cell shows the transporter.
    put("ADDAFTVAT", Value(trim(transporter.text("name"))));
    put("LESSAFTVAT", money(h_, "dramt1"));
    const Amount net = h_.amount("netamt");
    std::string words;
    for (const auto& l : breakLines(amountInWords(net.magnitude().toNumber()), 80)) {
      if (trim(l).empty()) continue;
      if (!words.empty()) words += " ";
      words += trim(l);
    }
    put("AWORD", Value(words));
    put("DES", Value(noteSentence(kind_, h_.text("netamt"))));
    // What a GST credit or debit note must show besides: where the supplier
    // and the recipient are, the place of supply, and the invoice the note
    // is issued against.
    fill::writeGstPlaces(x_, g_.compcity, fill::gstPlaces(s_, g_.CGSTIN, account, account.text("gstin")));
    const OriginalInvoice original = originalInvoice(account);
    putIfPresent(kOriginalNumberName, Value(original.number));
    putIfPresent(kOriginalDateName, Value(original.date.empty() ? std::string() : c8toc(original.date)));
  }

  struct OriginalInvoice {
    std::string number, date;  // date yyyymmdd
  };
  // The invoice the note is issued against: the header's (`crno1`, dated by
  // `bdate`, else by the party's sales invoice of that number), else the
  // first line that names its sales bill (`sr_bn`, `sr_bndt`).
  OriginalInvoice originalInvoice(const Row& account) {
    OriginalInvoice o;
    o.number = h_.trimmed("crno1");
    if (!o.number.empty()) {
      o.date = trim(h_.date("bdate"));
      if (o.date.empty()) o.date = invoiceDate(account.trimmed("code"), o.number);
      return o;
    }
    for (const Row& line : rowsOf(s_, c_.family.lines, "unq", c_.unq)) {
      if (line.trimmed("sr_bn").empty()) continue;
      o.number = line.trimmed("sr_bn");
      o.date = line.trimmed("sr_bndt");
      break;
    }
    return o;
  }
  // The date of the party's sales invoice numbered `number` (a note of its
  // own book is not an invoice); "" when there is none.
  std::string invoiceDate(const std::string& party, const std::string& number) {
    if (party.empty()) return {};
    for (const Row& bill : rowsOf(s_, c_.family.header, "f_mas", party)) {
      const std::string book = bill.trimmed("f_mbook");
      if (book == "SCR" || book.empty() || book[0] != 'S') continue;
      // An invoice's number is stored right-aligned.
      if (trim(bill.text("bn")) == number) return bill.trimmed("date");
    }
    return {};
  }

  void subRow(const std::string& column, const std::string& text) {
    ++row_;
    for (const char* col : kSubRowCleared) x_.setvalue(col + std::to_string(row_), Value(""));
    x_.setvalue(column + std::to_string(row_), Value(text));
  }

  // The quantity as the user entered it: a return line stores it negative
  // (the goods come back), the note shows it without the sign.
  double enteredQuantity(const Row& line) const {
    const double q = Decimal::ofStored(line.text("qty")).toNumber();
    return kind_ == 1 ? std::fabs(q) : q;
  }

  std::string quantity(const Row& line, const Row& product, const Row& unit) const {
    const double q = enteredQuantity(line);
    const std::string text = c_.layoutVariant == 8 ? unit.text("name").substr(0, 8) : product.text("pack").substr(0, 5);
    return quantityText(q, {.withUnit = true}, text);
  }

  void itemRows() {
    row_ = kFirstItemRow - 1;
    long serial = 0;
    for (const Row& line : rowsOf(s_, c_.family.lines, "unq", c_.unq)) {
      ++serial;
      ++row_;
      Row tax = lookup(s_, "stc", line.trimmed("f_mstcat"));
      Row product = lookup(s_, "prd", line.trimmed("f_mprd"));
      Row group = lookup(s_, "grp", product.trimmed("f_mgrp"));
      Row pack = lookup(s_, "mpack", line.trimmed("f_mpack"));
      Row unit = lookup(s_, "ucmas", line.trimmed("f_ucmas"));
      Row make = lookup(s_, "cmp", line.trimmed("f_mcmpny"));
      Row batch = lookup(s_, "BATCH", line.trimmed("f_mbatch"));
      fill::RowCells cells;
      cells.emplace_back("a", Value(static_cast<double>(serial)));
      std::string name;
      if (particularLines(kind_)) name = trim(line.text("desa"));
      else if (make.logical("ininv")) name = make.trimmed("name") + " " + product.trimmed("name");
      else name = product.trimmed("name");
      // A money line that names no product (a turnover discount) shows its particular.
      if (name.empty() && !product) name = trim(line.text("desa"));
      cells.emplace_back("b", Value(name));
      cells.emplace_back("c", Value(tax.text("shrtname")));
      // A number, as invoices print it; KQ1105's form with the pack or unit
      // is a text (column q, where invoices put that text, is the scheme's).
      if (installation() == "KQ1105") cells.emplace_back("d", Value(quantity(line, product, unit)));
      else cells.emplace_back("d", Value(enteredQuantity(line)));
      // A discount note's line holds its discount rate (per cent or per piece).
      cells.emplace_back("e", kind_ == 2 ? decimal(line, "oldrate") : decimal(line, "rate"));
      for (const FieldColumn& fc : kLineColumns) {
        cells.emplace_back(fc.column, fc.amount ? money(line, fc.field) : decimal(line, fc.field));
      }
      cells.emplace_back("i", Value(trim(pack.text("name"))));
      cells.emplace_back("j", Value(trim(unit.text("name"))));
      if (c_.bookType == BookType::Medical) {
        cells.emplace_back("k", decimal(line, "mrp"));
        cells.emplace_back("l", Value(trim(batch.text("batch"))));
        const std::string expiry = batch.date("expiry");
        cells.emplace_back("m", Value(trim(expiry).empty() ? std::string()
                                                           : expiry.substr(4, 2) + "/" + expiry.substr(0, 4)));
      }
      cells.emplace_back("ae", Value(line.text("discon")));
      std::string hsn;
      if (particularLines(kind_)) hsn = line.trimmed("shsncode");  // the line's own
      else hsn = product.trimmed("hsncode").empty() ? group.trimmed("schno") : product.trimmed("hsncode");
      cells.emplace_back("am", Value(hsn));
      fill::writeRow(x_, row_, cells);
      if (product.logical("lotwise")) serialRows(line);
      const std::string bill = trim(line.text("sr_bn"));
      if (!bill.empty()) {
        subRow("b", "SALES BILL No.:" + bill);
        subRow("b", "SALES BILL DATE.:" + c8toc(line.text("sr_bndt")));
      }
    }
    result_.itemRows = row_ - kFirstItemRow + 1;
  }

  void serialRows(const Row& line) {
    std::vector<Row> details = rowsOf(s_, c_.family.details, "eunq", line.trimmed("eunq"));
    if (c_.layoutVariant != 4) {
      for (const Row& d : details) subRow("b", "S.No.:" + lookup(s_, "BATCH", d.trimmed("f_mbatch")).text("batch"));
      return;
    }
    // Three serials to a row in column u: the first row of them is the
    // line's own, the later ones sub-rows.
    const long own = row_;
    bool ownWritten = false;
    std::string text;
    int entries = 0;
    auto flush = [&] {
      if (!ownWritten) {
        x_.setvalue("u" + std::to_string(own), Value(text));
        ownWritten = true;
      } else {
        subRow("u", text);
      }
      text.clear();
      entries = 0;
    };
    for (const Row& d : details) {
      std::string serial = lookup(s_, "BATCH", d.trimmed("f_mbatch")).text("batch").substr(0, 16);
      serial.resize(16, ' ');
      text += serial + ", ";
      if (++entries == 3) flush();
    }
    if (entries > 0) flush();
  }

  void taxSummary() {
    const Amount extra = g_.VATONLBR ? h_.amount("addamt") - h_.amount("less") - h_.amount("discount") +
                                           h_.amount("labour")
                                     : Amount();
    const long lastItem = kFirstItemRow + result_.itemRows - 1;
    result_.taxRow = std::max(kFirstTaxRow, lastItem + 1);
    if (x_.hasname(kTaxRowName)) {
      put(kTaxRowName, Value(static_cast<double>(result_.taxRow)));
    } else if (result_.taxRow != kFirstTaxRow) {
      throw std::out_of_range("the note fills item rows up to row " + std::to_string(lastItem) +
                              ", into the tax summary from row " + std::to_string(kFirstTaxRow) +
                              ", and the template has no name " + kTaxRowName + " to move the summary");
    }
    fill::writeTaxSummary(x_, result_.taxRow, fill::categorySums(s_, c_.family.taxes, c_.unq, extra),
                          {.split = true, .rates = false});
  }

  Session& s_;
  report::xlobj& x_;
  const NoteFillContext& c_;
  data::CompanyGlobals& g_;
  Row h_;
  int kind_ = 0;
  long row_ = 0;
  NoteFillResult result_;
};

}  // namespace

std::string noteSentence(int crdtype, std::string_view netamt) {
  const Amount rupees = Amount::ofStored(netamt).roundedToRupee();
  return std::string("We have ") + (crdtype == 5 ? "debited" : "credited") + " your A/c with a sum of Rs.- " +
         std::to_string(rupees.paise() / 100) + "/- as per particular(s) given below:-";
}

NoteFillResult BILLPRINT(Session& session, report::xlobj& xlobj, const NoteFillContext& context) {
  return NoteFiller(session, xlobj, context).run();
}

}  // namespace orv::programs::print
