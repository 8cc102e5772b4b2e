// Field lists of the account side: general ledger, bill-wise outstanding,
// cash and bank book lines, journal lines, and the installment tables of
// vehicle sales.
#include "data/schema.h"

namespace orv::data::detail {
namespace {

using Fields = std::vector<FieldSpec>;

// The width of twelve counts the point and the two decimals, which leaves nine places in front, or
// eight once a minus sign takes one: -99999999.99 fills the field exactly.
FieldSpec amount(std::string name) { return N(std::move(name), 12, 2); }
// Running balances hold a whole year of postings: ten places before the point.
FieldSpec balance(std::string name) { return N(std::move(name), 14, 2); }

// These four go side by side into zlgr, tcbl and tjll, so a change here alters all three tables.
// The olgr and twslhi lists spell out their own narration fields, and twslhi makes desa 40 wide.
Fields narrations() { return {C("desa", 30), C("desb", 30), C("des3", 30), C("des4", 30)}; }

// Keeps the parts in argument order, which becomes the field order of the table. For zlgr that is
// 5 + 4 + 7 = 16 fields, with desa as the sixth. Repeated names are not looked for.
Fields joined(std::initializer_list<Fields> parts) {
  Fields all;
  // The elements of an initializer_list are const, so the fields are copied here and cannot be
  // moved out.
  for (const Fields& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

}  // namespace

// Builds a new list on each call. Widths differ between tables for the same name: unq has nine
// characters in zlgr, olgr and the installment tables but six in tcbl and tjll, and vn has ten
// places in olgr against seven elsewhere. Most dates are eight-character text, while duedate and
// clrdate are D fields.
std::vector<StemFields> ledgerFields() {
  return {
      {"zlgr",
       joined({{C("unq", 9), C("date", 8), C("f_mas", 6), amount("amt"), C("cd", 1)},
               narrations(),
               {N("vn", 7), C("bn", 10), D("duedate"), C("f_mbrnch", 6), C("f_mbook", 3),
                C("pstunq", 9), balance("bal")}})},
      {"olgr",
       {C("unq", 9),       C("f_mas", 6),      C("bndt", 8),       C("bn", 10),
        C("idxkey", 1),    C("date", 8),       amount("amt"),      amount("disc"),
        amount("intr"),    amount("tds"),      C("cd", 1),         N("vn", 10),
        C("desa", 30),     C("desb", 30),      D("duedate"),       C("f_mbrnch", 6),
        amount("recamt"),  amount("bcomm"),    C("firm", 2)}},
      {"tcbl",
       joined({{C("unq", 6), C("f_mbook", 3), C("f_mas", 6), C("date", 8), N("vn", 7),
                C("vndt", 8), N("dvn", 5), C("cd", 1), amount("amt"), amount("disc"),
                amount("intrs"), amount("commi"), amount("tds")},
               narrations(),
               {C("tdsac", 6), C("discac", 6), C("partyac", 30), C("bank", 30), D("clrdate"),
                C("f_mbrnch", 6), C("f_magt", 6), C("pstunq", 9), balance("bal"),
                N("que", 10)}})},
      {"tjll",
       joined({{C("unq", 6), C("f_mbook", 3), C("f_mas", 6), C("f_mbrnch", 6), C("date", 8),
                N("dvn", 5), N("vn", 7), amount("amt"), C("cd", 1), amount("disc"),
                amount("intrs"), amount("tds"), C("discac", 6), C("tdsac", 6)},
               narrations(),
               {C("copy", 1), N("que", 10)}})},
      {"twslhi",
       {C("eunq", 9),        C("unq", 9),          C("f_mbook", 3),      C("bn", 10),
        C("bndt", 8),        C("f_mas", 6),        amount("netamt"),     amount("downpay"),
        amount("dueamt"),    amount("recamt"),     amount("netdue"),     amount("instamt"),
        N("noinst", 3),      N("latefee", 8, 2),   C("instdate", 8),     C("desa", 40),
        N("instdue", 1)}},
      {"twshil",
       {C("unq", 9),        C("f_mbook", 3),     C("eunq", 9),        C("eiunq", 9),
        C("bndt", 8),       C("bn", 10),         C("f_mas", 6),       amount("instamt"),
        C("instdate", 8),   amount("recamt"),    N("lpdays", 3),      C("cd", 1),
        amount("trec"),     amount("torec")}},
      {"twslhr",
       {C("erunq", 9),      C("eunq", 9),        C("eiunq", 9),       C("unq", 9),
        C("cbjunq", 9),     amount("recamt"),    C("recdate", 8),     C("f_mas", 6),
        C("bn", 10),        C("f_mbook", 3),     C("bndt", 8),        C("cd", 1)}},
  };
}

}  // namespace orv::data::detail
