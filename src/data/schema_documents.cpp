// Field lists of the inventory document families: headers, tax-category
// summaries, lines, line details, HSN summaries, consignee records, piece
// weights, and the service, godown and production documents.
//
// The five families (sales, challans, job cards, inspections, purchases) and
// the legacy tables share one layout per role, so that every reader that
// walks "the family's header" or "the family's lines" finds the same fields
// whatever family it was handed.
#include "data/schema.h"

namespace orv::data::detail {
namespace {

using Fields = std::vector<FieldSpec>;

// Copies `more` onto the end of `to`, keeping both orders and checking for no repeated names, so
// callers must pass lists that share no field. The two arguments must be different vectors,
// because inserting a vector's own range into itself is undefined.
void append(Fields& to, const Fields& more) { to.insert(to.end(), more.begin(), more.end()); }

// Row amounts: 12 places with two decimals, as every report prints them.
FieldSpec amount(std::string name) { return N(std::move(name), 12, 2); }
// Quantities and rates in stock notation: up to five decimals.
FieldSpec quantity(std::string name) { return N(std::move(name), 15, 5); }
FieldSpec percent(std::string name) { return N(std::move(name), 6, 2); }

// One layout serves the header tables of all five families and of the legacy memos, packing slips
// and orders, so a field added for one of them appears in each. `taxSummaryFields` and
// `lineFields` repeat several of these fields, such as `unq`, `bn`, `date` and `f_mbook`; a width
// changed here has to be changed there too, or copied values no longer fit.
Fields headerFields() {
  // The list order is the field order of the table, and DBF records place fields by it, so a field
  // inserted in the middle shifts all that follow. Mind the mixed date types: `date`, `bndate` and
  // the registration dates such as `rtodt` are 8-character text, while `bdate`, `duedate` and
  // `rtodate` are real date fields and must be read as dates.
  Fields f = {
      // identity
      C("unq", 6), C("f_mbrnch", 6), N("bktype", 1), C("f_mbook", 3), C("date", 8), C("bn", 10),
      C("psno", 10), N("slno", 7), D("bdate"), amount("billamt"),
      // party
      C("f_mas", 6), C("f_magt", 6), N("cscr", 1), D("duedate"), C("name", 30), C("add", 30),
      C("city", 20), C("add1", 30), C("fname", 30), C("tin", 15), C("phone", 15), C("dlno", 15),
      L("outofst"), C("drcode", 6), N("pono", 6), D("podate"),
      // totals
      amount("amt"), amount("tdiscamt"), amount("schamt"), amount("lstamt"), amount("scstamt"),
      amount("addamt"), amount("less"), amount("discount"), amount("labour"), amount("cramt1"),
      amount("dramt1"), amount("disc"), amount("cstamt"), amount("exduty"), amount("frtamt"),
      amount("frtpaid"), N("recno", 7), amount("enttxon"), percent("enttxrt"), amount("entamt"),
      amount("kmton"), percent("kmtrt"), amount("kmtamt"), amount("roamt"), amount("netamt"),
      amount("bnd"), amount("acost"), amount("pcost"), amount("discp"), amount("cashrec"),
      amount("disct"), amount("incdamt"), amount("octamt"),
      // order, transport and remarks
      C("ordno", 15), D("orddt"), C("trans", 15), C("refno", 10), C("f_mtpt", 3), N("cases", 5),
      C("grno", 15), D("grdt"), C("vehno", 15), C("remark", 50), C("remarkb", 50),
      C("remarkc", 50), C("remarkd", 50), D("psdt"),
      // vehicle finance
      C("bank", 50), C("badd", 50), C("f_mhyp", 6), amount("hypamt"), amount("insuramt"),
      C("f_masins", 6), C("covernote", 30), amount("rtoamt"), C("f_masrto", 6),
      amount("exchange"), C("f_masexc", 6), N("onroad", 11, 2), N("downpay", 11, 2),
      // challan billing, cash receipts, posting, e-way bill
      C("bunq", 6), C("bndate", 8), C("thru", 1), amount("hyprec"), D("hypdate"), L("eod"),
      C("ewaybn", 12), L("genewbn"), C("tik", 1),
      // registration group of a vehicle sale
      N("rto", 10, 2), C("rtodt", 8), C("rtono", 15), C("rdr_mas", 6), N("fees", 10, 2),
      C("feesdt", 8), C("feesno", 15), C("fee_mas", 6), N("insu", 10, 2), C("insudt", 8),
      C("insuno", 15), C("ins_mas", 6), N("wallet", 10, 2), C("walletdt", 8), C("walletno", 15),
      C("wallet_mas", 6), N("hpn", 10, 2), C("hpndt", 8), C("hpnno", 15), C("hpn_mas", 6),
      N("oth_cd", 1), N("othamt", 10, 2), C("othdt", 8), C("othno", 15), C("oth_mas", 6),
      // vehicle follow-up
      C("hypchq", 12), amount("rtopaid"), D("rtodate"), D("inspaid"), N("oldrto", 1),
      // credit and debit notes
      N("crdtype", 1), L("acpost"), C("crcode", 6), amount("cramt2"), C("crno1", 10),
  };
  return f;
}

// Ties to its header through `unq` and repeats `bn`, `date`, `f_mbook` and `f_mbrnch` at the
// header's widths, so a reader can select by book, date or branch without opening the header. The
// tax category is held as `f_mstcat`; there is no rate field here, unlike the HSN summary.
Fields taxSummaryFields() {
  return {C("unq", 6),           C("bn", 10),           C("date", 8),
          C("f_mbook", 3),       C("f_mbrnch", 6),      C("f_mstcat", 3),
          amount("tsale"),       amount("tpur"),        amount("taxon"),
          amount("lstamt"),      amount("sgstamt"),     amount("cgstamt"),
          amount("igstamt"),     amount("cessamt"),     amount("padlamt")};
}

// Keeps the rate itself in `strate`, beside the code and unit, where the tax summary keeps a
// category. It has no `f_mbrnch`, so a reader that needs the branch must reach the header by
// `unq`. `hsncode` is 15 wide to match the field of that name in the lines.
Fields hsnSummaryFields() {
  return {C("unq", 6),         C("f_mbook", 3),     C("date", 8),         C("bn", 10),
          C("hsncode", 15),    percent("strate"),   C("uqc", 15),         amount("tsale"),
          amount("sgstamt"),   amount("cgstamt"),   amount("igstamt"),    amount("cessamt"),
          quantity("qty"),     C("desc", 60)};
}

// Carries neither `bn` nor `date`: `unq` and `f_mbook` are the two fields it shares with the
// header, and a reader has to join on them. Names are kept within the 10 characters a DBF field
// name allows, which is why some end abruptly, as `dlr_statio` does. `dlr_kms` holds at most 9999.
Fields consigneeFields() {
  return {C("unq", 6),         C("f_mbook", 3),     C("dlr_name", 60),   C("dlr_add1", 40),
          C("dlr_add2", 40),   C("dlr_add3", 40),   C("dlr_city", 40),   C("dlr_phone", 15),
          C("dlr_statio", 40), C("dlr_state", 15),  C("dlr_statec", 15), C("dlr_gstin", 15),
          C("dlr_pin", 6),     N("dlr_kms", 4)};
}

// Every line table carries the common fields and the fields of every trade
// variant, so any line screen can write into any family.
Fields lineFields() {
  // The header copies (`bn` to `slno`) have the same types and widths as in `headerFields`, so a
  // value moves across uncut; change both lists together. `unq` is the header's 6-character key,
  // and `eunq`, 9 wide, recurs in the detail and piece-weight rows. `mrp` leaves the shared
  // builders for 14 places with 4 decimals, up to 999999999.9999.
  return {
      C("unq", 6), C("eunq", 9), C("f_mprd", 6), C("f_mgrp", 3), C("f_mcmpny", 3),
      C("f_mstcat", 3), C("f_ucmas", 6), C("f_mpack", 6), C("f_mrate", 9), quantity("qty"),
      quantity("rate"), quantity("netrate"), amount("amt"), N("tdisctype", 1), amount("tdisc"),
      amount("tdiscamt"), N("schtype", 1), amount("sch"), amount("schamt"), C("ttype", 1),
      amount("eamt"), percent("plst"), percent("pcst"), amount("addcess"),
      // copies of the header
      C("bn", 10), C("date", 8), C("f_mbook", 3), C("f_mas", 6), C("f_magt", 6),
      C("f_mbrnch", 6), N("slno", 7),
      // tax
      amount("taxon"), amount("lstamt"), percent("strate"), percent("scst"), amount("scstamt"),
      amount("sgstamt"), amount("cgstamt"), amount("igstamt"), amount("adlamt"),
      amount("cstamt"), amount("discount"), amount("exdamt"), amount("padlamt"),
      // billing of challans
      L("bill"), quantity("sqty"), C("tik", 1), C("psno", 10), C("bnunq", 9), C("cheunq", 9),
      C("sbe", 1),
      // trade variants
      C("batch", 30), C("f_mbatch", 9), N("mrp", 14, 4), D("expiry"), quantity("qtyf"),
      N("vaton", 1), N("weight", 12, 3), N("unitwt", 12, 3), C("callno", 15),
      C("calldate", 8), amount("lrate"), amount("cdrate"), quantity("sprice"), C("boxno", 10),
      // remarks and money-only lines
      C("desa", 50), C("desb", 50), C("hsncode", 15), C("shsncode", 8),
      // note lines
      amount("schless"), amount("rcvless"), amount("damt"), quantity("oldrate"),
      C("discon", 1), C("sr_bn", 10), C("sr_bndt", 8), amount("sr_amt"), amount("sr_tax"),
      N("partret", 1), N("crdtype", 1),
      // production receipt lines
      N("strppk", 5), N("pqty", 9, 2), N("pqtyf", 4), L("getpqty"),
  };
}

// Repeats the header and product fields of its line, so stock can be read from this table without
// a join. Widths match `lineFields` except for `bnunq`, which is 10 here and 9 there: a full
// ten-character value copied into a line would not fit.
Fields detailFields() {
  return {C("unq", 6),       C("eunq", 9),      C("erunq", 10),    C("f_mbatch", 9),
          quantity("qty"),   C("f_mbrnch", 6),  C("bn", 10),       C("date", 8),
          C("f_mbook", 3),   C("f_mas", 6),     C("f_magt", 6),    C("f_mprd", 6),
          C("f_mcmpny", 3),  C("f_mgrp", 3),    N("slno", 7),      C("batch", 30),
          L("bill"),         quantity("sqty"),  C("tik", 1),       C("psno", 10),
          C("bnunq", 10),    quantity("rate"),  amount("amt"),     C("f_mstcat", 3),
          C("f_mrate", 9),   C("sbe", 1)};
}

// Takes `base` by value, so the caller's list stays as it was. This lets `documentFields` extend
// `details` for one table, as with `copy1` for `twsld`, without the extra field turning up in
// `tjobld`.
Fields with(Fields base, const Fields& more) {
  append(base, more);
  // Returning the by-value parameter moves it, so extending a list costs one copy at most.
  return base;
}

// The same `unq`, `eunq` and `f_mprd` widths as in the lines let these rows be matched to a line.
// `tslsl1` gets `f_mbrnch` as a sixth field; the other two tables of this layout have no branch of
// their own.
Fields pieceWeightFields() {
  return {C("unq", 6), C("eunq", 9), C("f_mprd", 6), N("pcs", 9, 2), N("weight", 12, 3)};
}

// Fields that the stock and register readers take from every line table,
// added to the service and production rows that have layouts of their own.
Fields stockReaderExtras() {
  // Each field has the type and width it has in `lineFields`, so a reader handles both kinds of
  // row alike. Callers append this list, so none of these names may also stand in their own part;
  // a new field there must be checked against it.
  return {N("weight", 12, 3), C("sbe", 1),          amount("eamt"),      amount("discount"),
          amount("exdamt"),   amount("cstamt"),     amount("schamt"),    amount("tdiscamt"),
          amount("lstamt"),   amount("taxon"),      amount("padlamt"),   quantity("sprice"),
          C("psno", 10)};
}

// A subset of `headerFields` with equal types and widths but in another order, so code shared
// between the two must find fields by name and not by position.
Fields serviceHeaderFields() {
  return {C("unq", 6),          C("f_mbook", 3),      C("bn", 10),          C("date", 8),
          C("f_mas", 6),        C("f_magt", 6),       C("psno", 10),        D("psdt"),
          C("remark", 50),      C("remarkb", 50),     amount("amt"),        C("f_mbrnch", 6),
          amount("netamt"),     amount("less"),       amount("discount"),   amount("disc"),
          amount("labour"),     amount("addamt"),     amount("lstamt"),     amount("roamt"),
          C("grno", 15),        D("grdt"),            D("duedate"),         C("f_mtpt", 3),
          N("cscr", 1),         C("name", 30),        C("add", 30),         C("city", 20)};
}

// Apart from `f_mas2`, each field also exists in `lineFields` with the same type and width. The 28
// fields listed here come first and the 13 reader extras after them, 41 in all.
Fields serviceLineFields() {
  return with({C("unq", 6),        C("eunq", 9),       C("f_mprd", 6),     C("f_mgrp", 3),
               C("f_mstcat", 3),   C("f_mcmpny", 3),   C("f_mpack", 6),    C("f_ucmas", 6),
               quantity("qty"),    C("ttype", 1),      C("f_mrate", 9),    quantity("rate"),
               amount("amt"),      C("f_mas2", 6),     C("callno", 15),    C("calldate", 8),
               C("bn", 10),        C("date", 8),       C("f_mbook", 3),    C("f_mas", 6),
               C("f_magt", 6),     C("f_mbrnch", 6),   quantity("qtyf"),   L("bill"),
               C("f_mbatch", 9),   quantity("netrate"), amount("damt"),    C("boxno", 10)},
              stockReaderExtras());
}

// A cut-down `detailFields` plus `f_mas2`, matching the service lines. It lacks `sqty`, `bnunq`
// and `amt`, so code that reads those from a family's details cannot be handed this table.
Fields serviceDetailFields() {
  return {C("unq", 6),       C("eunq", 9),      C("erunq", 10),    C("f_mbatch", 9),
          quantity("qty"),   C("bn", 10),       C("date", 8),      C("f_mbook", 3),
          C("f_mas", 6),     C("f_magt", 6),    C("f_mcmpny", 3),  C("f_mgrp", 3),
          C("f_mprd", 6),    C("f_mas2", 6),    C("f_mbrnch", 6),  L("bill"),
          quantity("rate")};
}

// `slno` is 6 places here against 7 in the family headers, so it ends at 999999. There is no `bn`
// field and no amount, which rules out the readers that expect a full header.
Fields godownHeaderFields() {
  return {C("unq", 6),   C("f_mbrnch", 6), C("date", 8),      N("slno", 6),     C("f_mas", 6),
          C("f_mbook", 3), C("psno", 10),  C("remark", 50),   C("remarkb", 50)};
}

// Uses weights-and-measures widths of its own: `qty` is 12 places with 3 decimals, up to
// 99999999.999, and not the 15 with 5 of `quantity`, so finer fractions are rounded off. `slno`,
// `date`, `f_mbook`, `f_mas`, `psno` and `f_mbrnch` repeat the godown header at its widths.
Fields godownIssueLineFields() {
  return {C("unq", 6),         C("eunq", 9),       C("f_mprd", 6),      C("f_masf", 6),
          C("f_mpack", 6),     N("qty", 12, 3),    N("weight", 12, 3),  C("stamp", 30),
          C("remark", 50),     N("rate", 10, 2),   N("slno", 6),        C("date", 8),
          C("f_mbook", 3),     C("f_mas", 6),      C("psno", 10),       C("f_mbrnch", 6),
          C("challan", 10),    N("qtyr", 12, 3)};
}

// Follows `lineFields` in type and width for all but `seunq`, which is found here alone. The
// packing fields `strppk`, `pqty` and `pqtyf` agree with the production receipt lines, so
// quantities carry over between the two.
Fields productionRawFields() {
  return with({C("unq", 6),        C("eunq", 9),       C("seunq", 9),      C("date", 8),
               C("bn", 10),        C("f_mbook", 3),    C("ttype", 1),      C("f_mprd", 6),
               C("f_mgrp", 3),     C("f_mstcat", 3),   C("f_mcmpny", 3),   C("f_mbatch", 9),
               C("batch", 30),     N("strppk", 5),     C("f_mpack", 6),    C("f_ucmas", 6),
               N("pqty", 9, 2),    N("pqtyf", 4),      quantity("qty"),    amount("amt"),
               C("f_mbrnch", 6),   C("f_mas", 6),      L("bill"),          C("f_mrate", 9),
               quantity("qtyf"),   amount("damt"),     quantity("rate")},
              stockReaderExtras());
}

}  // namespace

// Pairs each stem with its field list; the registry looks the stems up in the catalogue, so
// spelling must match it, in lower case. Tags are defined elsewhere and name these fields, and a
// field dropped here makes `keyWidth` and `partKey` throw for any tag that uses it.
std::vector<StemFields> documentFields() {
  // Built once and copied into each table that uses it, so every entry owns its list.
  Fields lines = lineFields();
  Fields details = detailFields();
  return {
      // sales side
      {"twslh", headerFields()},
      {"twslh2", taxSummaryFields()},
      {"twsll", lines},
      {"twsld", with(details, {C("copy1", 1)})},
      {"twslhh", hsnSummaryFields()},
      {"twslht", consigneeFields()},
      {"twsl1", pieceWeightFields()},
      // challans
      {"topenh", headerFields()},
      {"topnh2", taxSummaryFields()},
      {"topenl", lines},
      {"topnld", with(details, {C("f_mterty", 1)})},
      {"topnhh", hsnSummaryFields()},
      {"topnht", consigneeFields()},
      // job cards
      {"tjobh", headerFields()},
      {"tjobh2", taxSummaryFields()},
      {"tjobl", lines},
      {"tjobld", details},
      // pre-delivery inspection
      {"tpdih", headerFields()},
      {"tpdih2", taxSummaryFields()},
      {"tpdil", lines},
      {"tpdild", details},
      // purchase side
      {"tpurh", headerFields()},
      {"tpurh2", taxSummaryFields()},
      {"tpurl", lines},
      {"tpurld", with(details, {C("firm", 1)})},
      {"tpurhh", hsnSummaryFields()},
      {"tpurl1", pieceWeightFields()},
      // legacy cash memos, packing slips and orders
      {"tslsh", headerFields()},
      {"tslsh1", taxSummaryFields()},
      {"tslsh2", taxSummaryFields()},
      {"tslsl", lines},
      // Filled with the head office branch at opening like the other legacy rows.
      {"tslsl1", with(pieceWeightFields(), {C("f_mbrnch", 6)})},
      {"tsoph", headerFields()},
      {"tsoph2", taxSummaryFields()},
      {"tordh", headerFields()},
      {"tordl", lines},
      // production raw material
      {"tsopl", productionRawFields()},
      // service centre
      {"tsrvh", serviceHeaderFields()},
      {"tsrvl", serviceLineFields()},
      {"tsrvd", serviceDetailFields()},
      // godown storage memos
      {"tgdwnh", godownHeaderFields()},
      {"tgdwnl", godownIssueLineFields()},
      {"tgdrh", godownHeaderFields()},
      {"tgdrl", with(godownIssueLineFields(), {C("eiunq", 9)})},
  };
}

}  // namespace orv::data::detail
