#pragma once
// The totals of an inventory document as a pure computation: a document
// (header, lines, footer amounts), its book, the tax categories, the
// products it names and the settings go in; every figure the document
// carries comes out (the lines' tax and shares, the header totals and
// round-off, one tax-category summary row per category and the HSN rows).
// Nothing is read from or written to a table, so a screen may run it on
// every keystroke to show the figures, and two seats computing at once
// share nothing. cmdcalc (cmdcalc.h) loads, persists and posts around it.
//
// The working totals per tax category belong to one computation: they are
// values of the result, never columns of the shared tax category rows.
#include <map>
#include <string_view>
#include <string>
#include <vector>

#include "lib/amount.h"
#include "programs/inv/document_context.h"

namespace orv::programs::inv {

// One line of the document's line table, the fields the totals read and the
// fields they compute. Amounts are exact to the paisa; quantities and rates
// are held as they are stored.
struct DocumentLine {
  std::uint32_t recno = 0;  // the line's record; 0 for a line made in memory
  std::string eunq;
  std::string f_mprd;
  std::string f_mstcat;
  Decimal qty, qtyf;  // quantity, free quantity
  Amount amt, tdiscamt, schamt;
  Decimal mrp;
  int vaton = 0;  // 2: VAT on MRP (medical books)
  Amount addcess;  // fixed cess amount of the line (SLI, PUR)
  Decimal pcst, plst;  // purchase: the line's own CST and VAT rates
  // Shares of the header's amounts: sales add/less (`adlamt`), purchase bill
  // discount (`discount`), excise/addition (`exdamt`), add/less/freight with
  // the round-off (`padlamt`). Read as stored, recomputed by the spreads.
  Amount adlamt, discount, exdamt, padlamt;
  // Computed: tax `lstamt`, taxable value `taxon`, the category's rates
  // `strate` (sales side only) and `scst`, cess or surcharge `scstamt`, the
  // GST parts and the purchase CST `cstamt`.
  Amount taxon, lstamt;
  Decimal strate, scst;
  Amount scstamt;
  Amount sgstamt, cgstamt, igstamt, cstamt;
};

// The header fields the totals read; the footer holds the amounts typed on
// the screen.
struct DocumentHeader {
  std::string unq;
  std::string date;  // stored yyyymmdd
  std::string bn;
  std::string f_mbook;
  std::string f_mas, f_magt;
  double slno = 0;
  Amount billamt;       // purchase: the supplier's bill amount
  bool outofst = false; // the party is outside the firm's state
};

// The footer's boxes and the page "LR Details", each standing for the header
// field of the same name (`frtamt` is the purchase box "Freight").
struct DocumentFooter {
  // sales side
  double addamt = 0, less = 0, discount = 0, labour = 0, cramt1 = 0, dramt1 = 0;
  double cashrec = 0, recno = 0;
  // purchase side
  double disc = 0, exduty = 0, frtamt = 0, frtpaid = 0;
  double enttxon = 0, enttxrt = 0, entamt = 0, kmton = 0, kmtrt = 0, kmtamt = 0;
  // transport and remarks (every kind)
  std::string f_mtpt, grno, grdt, vehno;
  double cases = 0;
  std::string remark, remarkb, remarkc, remarkd;
  // job box (SLI)
  std::string ordno, orddt, trans, refno;
  // vehicle finance (SLI, SIP, SJC under business type 1 or 4)
  std::string bank, badd, f_mhyp, covernote, f_masexc, f_masrto, f_masins;
  double hypamt = 0, insuramt = 0, rtoamt = 0, exchange = 0, onroad = 0, downpay = 0;
};

struct Document {
  bool exists = false;  // false: no header yet (a new document's opening run)
  DocumentHeader header;
  std::vector<DocumentLine> lines;  // in line order (the order they were added)
  DocumentFooter footer;
};

// A row of the tax category master: code (T taxable, F tax-free, any other
// letter tax-paid), name, tax rate and cess rate (surcharge rate on the tax
// before GST), all percent.
struct TaxCategory {
  std::string code;
  std::string name;
  Decimal strate;
  Decimal scst;
};

// What the HSN summary and the purchase line details take of a product.
struct ProductFacts {
  std::string hsncode;
  std::string pack;
  std::string f_mgrp, f_mcmpny;
  std::string groupName, groupSchno;
};

struct TotalsSettings {
  bool GSTAPPLY = false;
  std::string GSTDATE;  // stored yyyymmdd, blank for none
  bool VATONLBR = false;
  bool VATONADL = false;
  int BUSSTYPE = 0;
  int layoutVariant = 0;  // 2: no "ZERO AMOUNT IN PRODUCTS" warning
  std::string branchcode = "000000";
};

struct TotalsInput {
  DocumentContext context;
  Document document;
  std::vector<TaxCategory> categories;  // any order; used in code order
  std::map<std::string, ProductFacts> products;  // by product code
  TotalsSettings settings;
  bool addMode = false;  // the screen is still adding (no warning then)
};

enum class TotalsBranch { Sales, Purchase, Stock };

// The working totals of one tax category for one computation, and the
// summary row (role H2) made from them.
struct CategoryTotals {
  std::string code;
  Amount tamt;      // value (H2 `tsale` or `tpur`)
  Amount tstamt;    // tax
  Amount tstamton;  // taxable value
  Amount sgstamt, cgstamt, igstamt;
  Amount scstamt;   // cess
  Amount taddless;  // purchase: add/less share (H2 `padlamt`)
};

// The working totals of one run over a document's lines: the running
// totals of the document and one CategoryTotals per tax category, in code
// order. Each run makes its own; nothing here is shared between runs.
class RunTotals {
 public:
  explicit RunTotals(std::vector<TaxCategory> categories);

  // Running totals.
  Decimal totqty1;   // quantity
  Amount tamt1;      // gross
  Amount tdiscamt1;  // trade discount
  Amount schamt1;    // scheme
  Amount scstamt1;   // cess or surcharge
  Amount lstamt1;    // tax

  const std::vector<TaxCategory>& categories() const { return categories_; }
  std::vector<CategoryTotals>& totals() { return totals_; }
  const std::vector<CategoryTotals>& totals() const { return totals_; }
  // The index of a category code (blanks around it ignored); -1 when the
  // master has no such row.
  int find(std::string_view code) const;
  // The tax and cess rates of a code; 0 for a code the master lacks.
  Decimal rate(std::string_view code) const;
  Decimal cessRate(std::string_view code) const;

 private:
  std::vector<TaxCategory> categories_;
  std::vector<CategoryTotals> totals_;
};

// Adds one sales-side line (its stored tax fields) into the run: quantity,
// gross (amount rounded to two places), trade discount, scheme and cess to
// the running totals; value = amount - (scheme + trade discount) to its
// category. A taxable line (category "T..") also adds its tax to the tax
// total and its tax, taxable value, GST parts and cess to its category; a
// tax-free or tax-paid line adds the value only. A code the master lacks
// changes the running totals only.
void stswinv1(RunTotals& run, const DocumentLine& line);

// Tax on the additional amount `al1` still untaxed (may be negative): at
// the rate of the first taxable category in code order whose value is not
// zero, ROUND(al1 x rate / 100, 2) is added to that category's tax (not its
// value) and to the tax total. Nothing when `al1` is 0 or there is no such
// category.
void adltax(RunTotals& run, Amount al1);

struct HsnRow {
  std::string hsncode;
  Decimal strate;
  std::string uqc = "PCS-OTHERS";
  Amount tsale;
  Amount sgstamt, cgstamt, igstamt, cessamt;
  Decimal qty;
  std::string desc;
};

struct DocumentFigures {
  TotalsBranch branch = TotalsBranch::Sales;
  bool gstEra = false;
  // The lines with their computed fields, in line order.
  std::vector<DocumentLine> lines;
  // Header totals.
  Amount amt;
  Decimal totqty;
  Amount tdiscamt, schamt, scstamt, lstamt, cstamt;
  Amount roamt, netamt;
  Amount bndiff;  // purchase: bill amount - net ("Diff. in Bill")
  // Set by the totals run (cmdcalc): the posting's refusal, "" when it
  // posted or had nothing to post.
  std::string postingRefusal;
  // The footer as it is stored: a blank L.R. date is the document date; for
  // PUR an entry-tax or K.M.-tax base of zero is the net amount.
  DocumentFooter footer;
  // One row per category with a non-zero value, in code order (role H2).
  std::vector<CategoryTotals> summary;
  // HSN rows (SLI and SIP in the GST era), in order of first appearance.
  std::vector<HsnRow> hsn;
  // The sums of the summary rows' GST parts, as the footer shows them.
  Amount sgstTotal, cgstTotal, igstTotal;
  // "ZERO AMOUNT IN PRODUCTS" is due (purchase branch).
  bool zeroAmount = false;
  // The posting kind handed to posting ("SLI", "PUR", or the book code for
  // opening stock); blank when the document is not posted.
  std::string postingKind;
};

// The branch of the totals, first match wins: a numbered sales book or a
// kind SIP, SJC, SRI, STI; a numbered purchase book or the book POB; the
// book PTR. Throws std::invalid_argument for anything else.
TotalsBranch totalsBranch(const DocumentContext& context);

// The posting kind of a document after its totals: blank for SIP, SJC, PTR,
// STI and SRI; "SLI" for a numbered sales book, "PUR" for a numbered
// purchase book, else the book code.
std::string postingKindFor(const DocumentContext& context);

// Computes every figure of the document. A document that does not exist
// gives zero figures, no rows and no posting kind. Never throws for data a
// user can enter; a line whose category is not in the master is taxed at
// rate 0 and makes no summary row.
DocumentFigures computeDocument(const TotalsInput& input);

// The entry tax or K.M. tax amount of a base and a rate: 0 when the base is
// 0 (the screen then clears the rate too), else base x rate / 100 rounded
// to the rupee's two decimals.
double bookedTaxAmount(double base, double rate);

}  // namespace orv::programs::inv
