// GST posting of notes to parties: sales returns and the other notes.
#include "posting_fixture.h"

namespace orv::programs::posting::testing {
namespace {

using GstNotesPosting = PostingCompany;

const std::string kReturn = "CR.NOTE 12 Sales Return";

// Builds the header fields of one case. All cases carry the contra account and the reference REF9,
// but the reference reaches the narration just for kinds 4 and 5, and returns of kind 1 post to
// the category's 'R' account instead of the contra account.
Values note(int kind, Values more) {
  Values v = {{"crdtype", kind}, {"acpost", true}, {"drcode", kContra}, {"crno1", "REF9"}};
  // The case's own fields follow the common ones and repeat none of them, so nothing here depends
  // on which of two equal names would win.
  v.insert(v.end(), more.begin(), more.end());
  return v;
}

// Credits are positive and debits negative, and the ledger rows of each case add up to zero. The
// debit note mirrors the others: 1000 for the contra account, 25 and 25 of tax and 3 of cess stand
// against -1053 for the party.
TEST_F(GstNotesPosting, RowsOfEachCaseBalanceAndRepostTheSame) {
  auto none = noSettings;
  // A category row gives the code, the taxable value, the tax, then its SGST, CGST, IGST and cess
  // parts. In the return with charges, discount 5 less rounding 0.50 makes the 4.50 row; goods
  // 1000, tax 50, charges 20 and 10 and cess 3, less 10 and 4.50, leave the party 1068.50.
  // VATMERGE joins the tax of T12 and T13, both at 12 %: 60 + 30 gives 90 in each half, booked
  // under T12, the first.
  const std::vector<DocCase> cases = {
      {"note whose net amount equals its tax still gets a contra row of zero", none,
       note(2, {{"netamt", 50}, {"lstamt", 50}}),
       {{"T05", 0, 50, 25, 25}},
       {{kContra, 0, "CR.NOTE 12 Discount"},
        {kRam, 50, "CR.NOTE 12 Discount"},
        {acc('1', "T05"), -25, " SGST CR.NOTE 12 Discount"},
        {acc('2', "T05"), -25, " CGST CR.NOTE 12 Discount"}},
       {},
       50,
       "SCR",
       "SCR"},
      {"rate difference note credits the party and debits the contra account and the taxes", none,
       note(3, {{"netamt", 1050}, {"lstamt", 50}}),
       {{"T05", 1000, 50, 25, 25}},
       {{kContra, -1000, "CR.NOTE 12 Rate Diff."},
        {kRam, 1050, "CR.NOTE 12 Rate Diff."},
        {acc('1', "T05"), -25, " SGST CR.NOTE 12 Rate Diff."},
        {acc('2', "T05"), -25, " CGST CR.NOTE 12 Rate Diff."}},
       {},
       1050,
       "SCR",
       "SCR"},
      {"other note carries its reference", none, note(4, {{"netamt", 1050}, {"lstamt", 50}}),
       {{"T05", 1000, 50, 0, 0, 50}},
       {{kContra, -1000, "CR.NOTE 12 REF9"},
        {kRam, 1050, "CR.NOTE 12 REF9"},
        {acc('3', "T05"), -50, " IGST CR.NOTE 12 REF9"}},
       {},
       1050,
       "SCR",
       "SCR"},
      {"debit note does the reverse; its cess goes to the category's cess account", none,
       note(5, {{"netamt", 1053}, {"lstamt", 50}, {"scstamt", 3}}),
       {{"T05", 1000, 50, 25, 25, 0, 3}},
       {{kContra, 1000, "DR.NOTE 12 REF9"},
        {kRam, -1053, "DR.NOTE 12 REF9"},
        {acc('1', "T05"), 25, " SGST DR.NOTE 12 REF9"},
        {acc('2', "T05"), 25, " CGST DR.NOTE 12 REF9"},
        {acc('Z', "T05"), 3, " CESS DR.NOTE 12 REF9"}},
       {},
       -1053,
       "SCR",
       "SCR"},
      {"VATMERGE: one tax row per rate for a note too", [](data::CompanyGlobals& g) { g.VATMERGE = true; },
       note(2, {{"netamt", 1680}, {"lstamt", 180}}),
       {{"T12", 1000, 120, 60, 60}, {"T13", 500, 60, 30, 30}},
       {{kContra, -1500, "CR.NOTE 12 Discount"},
        {kRam, 1680, "CR.NOTE 12 Discount"},
        {acc('1', "T12"), -90, " SGST CR.NOTE 12 Discount"},
        {acc('2', "T12"), -90, " CGST CR.NOTE 12 Discount"}},
       {},
       1680,
       "SCR",
       "SCR"},
      {"sales return with TDS: the TDS pair comes first", none,
       note(1, {{"netamt", 1050}, {"cramt2", 20}, {"crcode", kTds}}),
       {{"T05", 1000, 50, 25, 25}},
       {{kTds, 20, "RAM TRADERS"},
        {kRam, -20, "TDS RECEIVABLE"},
        {acc('R', "T05"), -1000, kReturn},
        {acc('1', "T05"), -25, " SGST " + kReturn},
        {acc('2', "T05"), -25, " CGST " + kReturn},
        {kRam, 1050, kReturn}},
       {},
       1050,
       "SCR",
       "SCR"},
      {"sales return with less, discount, rounding, charges and cess", none,
       note(1, {{"netamt", 1068.50}, {"less", 10}, {"discount", 5}, {"roamt", 0.50}, {"addamt", 20},
                {"labour", 10}, {"scstamt", 3}}),
       {{"T05", 1000, 50, 25, 25}},
       {{kDiscount, 10, "LESS IN " + kReturn},
        {kDiscount, 4.50, "DISC & R/O " + kReturn},
        {kAdditional, -20, "POSTAGE " + kReturn},
        {kLabour, -10, "FREIGHT " + kReturn},
        {kCess, -3, kReturn},
        {acc('R', "T05"), -1000, kReturn},
        {acc('1', "T05"), -25, " SGST " + kReturn},
        {acc('2', "T05"), -25, " CGST " + kReturn},
        {kRam, 1068.50, kReturn}},
       {},
       1068.50,
       "SCR",
       "SCR"},
      {"sales return with ROFFSEPPST: rounding on its own row", [](data::CompanyGlobals& g) { g.ROFFSEPPST = true; },
       note(1, {{"netamt", 1049.60}, {"roamt", -0.40}}),
       {{"T05", 1000, 50, 25, 25}},
       {{kRoundOff, 0.40, "ROUND OFF " + kReturn},
        {acc('R', "T05"), -1000, kReturn},
        {acc('1', "T05"), -25, " SGST " + kReturn},
        {acc('2', "T05"), -25, " CGST " + kReturn},
        {kRam, 1049.60, kReturn}},
       {},
       1049.60,
       "SCR",
       "SCR"},
      {"sales return marked cash still credits the party, so it balances", none,
       note(1, {{"netamt", 100}, {"cscr", 2}}),
       {{"F00", 100}},
       {{acc('R', "F00"), -100, kReturn}, {kRam, 100, kReturn}},
       {},
       100,
       "SCR",
       "SCR"},
  };
  runCases(cases, true);
}

}  // namespace
}  // namespace orv::programs::posting::testing
