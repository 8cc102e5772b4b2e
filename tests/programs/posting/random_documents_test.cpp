// Random documents through the entry screen's totals run and posting: lines
// with quantities to three decimals at rates to the paisa, discounts of both
// kinds, GST and cess rates with a fixed cess on some lines, footer amounts
// typed with a decimal too many, round-off on and off, both spreads. Whatever
// the figures, the books agree to the paisa with the document.
#include <random>

#include "lib/amount.h"
#include "programs/inv/cmdcalc.h"
#include "posting_fixture.h"

namespace orv::programs::posting::testing {
namespace {

Amount M(double v) { return Amount::ofNumber(v); }

class RandomDocuments : public PostingCompany {
 public:
  void SetUp() override {
    PostingCompany::SetUp();
    globals().GSTAPPLY = true;
    globals().GSTDATE = "20170701";
    engine::Table& bk = table("bk");
    for (bk.goTop(); !bk.eof(); bk.skip())
      if (bk.trimmed("code") == "S02") bk.replace("rof", engine::Value(true));
    // A category with a cess as well.
    const std::string code = "T28";
    add("stc", {{"code", code}, {"name", "CATEGORY T28"}, {"strate", 28}, {"scst", 12.5},
                {"f_mass", acc('S', code)}, {"f_masr", acc('R', code)}, {"f_mast", acc('T', code)},
                {"f_mascess", acc('Z', code)}, {"f_masp", acc('P', code)}, {"f_maspr", acc('Q', code)},
                {"f_maspos", acc('O', code)}, {"f_massgst", acc('1', code)}, {"f_mascgst", acc('2', code)},
                {"f_masigst", acc('3', code)}});
  }

  std::mt19937_64 rng{20240610};
  std::int64_t pick(std::int64_t lo, std::int64_t hi) { return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng); }
  // A typed footer amount: up to `rupees`, with three decimals as a user may type them.
  double typed(std::int64_t rupees) {
    return pick(0, 2) == 0 ? 0 : Decimal(pick(0, rupees * 1000), 3).toNumber();
  }

  // Lines of a document: returns the sum of their amounts as stored.
  Amount lines(const char* alias, const std::string& unq) {
    static const char* categories[] = {"T05", "T12", "T28", "F00"};
    Amount gross;
    const int count = static_cast<int>(pick(1, 7));
    for (int n = 1; n <= count; ++n) {
      const Decimal qty(pick(1, 25000), 3);      // 0.001 .. 25.000
      const Decimal rate(pick(1, 250000), 2);    // 0.01 .. 2500.00
      const Amount amt = Amount::product(qty, rate);
      // Trade discount as a percentage of the amount, or none; scheme as an amount.
      const Amount tdisc = pick(0, 1) ? amt.percent(Decimal(pick(0, 155), 1)) : Amount();
      const Amount sch = pick(0, 2) == 0 ? amt.percent(Decimal(pick(0, 50), 1)).roundedToRupee() : Amount();
      // A fixed cess on a line now and then, beside the category's rate.
      const Amount addcess = pick(0, 4) == 0 ? Amount::fromPaise(pick(1, 5000)) : Amount();
      add(alias, {{"unq", unq},
                  {"eunq", unq + "0" + std::to_string(n)},
                  {"f_mstcat", categories[pick(0, 3)]},
                  {"qty", qty.text()},
                  {"amt", amt.text()},
                  {"tdiscamt", tdisc.text()},
                  {"schamt", sch.text()},
                  {"addcess", addcess.text()}});
      gross += amt;
    }
    return gross;
  }

  inv::DocumentFigures total(inv::DocumentKind kind, const std::string& book, const std::string& unq,
                             const std::function<void(inv::DocumentFooter&)>& footerTyped) {
    const inv::DocumentContext c = inv::routeDocument(session, kind, book, "test");
    inv::DocumentFooter footer = inv::loadDocument(session, c, unq).footer;
    footerTyped(footer);
    return inv::cmdcalc(session, c, unq, footer, inv::accountsPosting());
  }

  // The stored tax list (role H2) of a document: (tax, SGST + CGST + IGST).
  std::pair<Amount, Amount> taxList(const char* alias, const std::string& unq) {
    Amount tax, parts;
    engine::Table& t = table(alias);
    for (t.goTop(); !t.eof(); t.skip()) {
      if (t.trimmed("unq") != unq) continue;
      tax += Amount::ofStored(t.text("lstamt"));
      parts += Amount::ofStored(t.text("sgstamt")) + Amount::ofStored(t.text("cgstamt")) +
               Amount::ofStored(t.text("igstamt"));
    }
    return {tax, parts};
  }

  // The posted rows checked: they sum exactly to zero, and a second run
  // leaves the same rows.
  void checkPosting(const std::string& key, const std::function<void()>& again) {
    const Snapshot first = rowsOf(key);
    ASSERT_FALSE(first.ledger.empty());
    Amount sum;
    for (const Row& r : first.ledger) {
      sum += M(r.amt);
      EXPECT_EQ(r.cd, M(r.amt).cd());
    }
    for (const Row& r : first.cash) sum -= M(r.amt);
    EXPECT_TRUE(sum.isZero()) << "rows leave " << sum.text();
    again();
    EXPECT_TRUE(rowsOf(key) == first) << "a second posting changed the rows";
  }
};

TEST_F(RandomDocuments, SalesInvoicesAgreeToThePaisa) {
  for (int n = 1; n <= 120; ++n) {
    SCOPED_TRACE("invoice " + std::to_string(n));
    const std::string unq = std::to_string(100000 + n);
    const std::string book = pick(0, 1) ? "S02" : "S01";  // S02 rounds to the rupee
    const bool outOfState = pick(0, 3) == 0;
    const std::string date = pick(0, 3) == 0 ? "20171115" : "20240610";  // before and after the line spread
    add("twslh", {{"unq", unq}, {"f_mbook", book}, {"date", date}, {"f_mbrnch", "000000"}, {"f_mas", kRam},
                  {"bn", "      " + std::to_string(n)}, {"cscr", pick(0, 4) == 0 ? 2 : 1}, {"outofst", outOfState}});
    const Amount gross = lines("twsll", unq);
    const double less = typed(150), addamt = typed(90), discount = typed(40), labour = typed(60);
    auto footer = [&](inv::DocumentFooter& f) {
      f.less = less;
      f.addamt = addamt;
      f.discount = discount;
      f.labour = labour;
    };
    const inv::DocumentFigures x = total(inv::DocumentKind::SLI, book, unq, footer);
    ASSERT_TRUE(messages().empty()) << ::testing::PrintToString(messages());

    // The lines' amounts sum to the gross.
    Amount lineSum, lineTax, lineCess, spread;
    bool sharing = false;  // lines outside the tax-free categories take the spread
    for (const auto& l : x.lines) {
      lineSum += l.amt;
      lineTax += l.lstamt;
      lineCess += l.scstamt;
      spread += l.adlamt;
      sharing = sharing || l.f_mstcat[0] != 'F';
    }
    EXPECT_EQ(lineSum, gross);
    EXPECT_EQ(x.amt, gross);
    // The header's amounts, each taken at the paisa, are spread whole.
    const Amount header = Amount::ofNumber(addamt) - Amount::ofNumber(less) - Amount::ofNumber(discount) +
                          Amount::ofNumber(labour);
    if (date >= "20180401") { EXPECT_EQ(spread, sharing ? header : Amount()); }
    // CGST + SGST (or IGST) = the tax of the HSN rows = the tax list's.
    const Amount gst = x.sgstTotal + x.cgstTotal + x.igstTotal;
    EXPECT_EQ(gst, x.lstamt);
    EXPECT_EQ(lineTax, x.lstamt);
    if (outOfState) {
      EXPECT_TRUE(x.sgstTotal.isZero() && x.cgstTotal.isZero());
    } else {
      EXPECT_TRUE(x.igstTotal.isZero());
      EXPECT_EQ(x.sgstTotal, x.cgstTotal);
    }
    ASSERT_FALSE(x.hsn.empty());
    Amount hsnTax, hsnCess;
    for (const auto& h : x.hsn) {
      hsnTax += h.sgstamt + h.cgstamt + h.igstamt;
      hsnCess += h.cessamt;
    }
    EXPECT_EQ(hsnTax, gst);
    // The cess, the fixed cess of the lines included, is the HSN rows' too.
    EXPECT_EQ(lineCess, x.scstamt);
    EXPECT_EQ(hsnCess, x.scstamt);
    const auto [listTax, listParts] = taxList("twslh2", unq);
    EXPECT_EQ(listTax, gst);
    EXPECT_EQ(listParts, gst);
    // The net: lines, tax, cess, header amounts and a round-off under half a rupee.
    const Amount before = gross - x.tdiscamt - x.schamt + x.lstamt + x.scstamt + header;
    EXPECT_EQ(x.netamt, before + x.roamt);
    if (book == "S02") {
      EXPECT_TRUE(x.netamt.roundOff().isZero()) << x.netamt;
      EXPECT_LE(x.roamt.magnitude(), Amount::fromPaise(50));
    } else {
      EXPECT_TRUE(x.roamt.isZero());
    }
    checkPosting(documentKey(book, unq), [&] { total(inv::DocumentKind::SLI, book, unq, footer); });
  }
}

TEST_F(RandomDocuments, PurchaseBillsAgreeToThePaisa) {
  for (int n = 1; n <= 80; ++n) {
    SCOPED_TRACE("bill " + std::to_string(n));
    const std::string unq = std::to_string(200000 + n);
    const bool far = pick(0, 3) == 0;
    add("tpurh", {{"unq", unq}, {"f_mbook", "P01"}, {"date", "20240610"}, {"f_mbrnch", "000000"},
                  {"f_mas", far ? kFarSupplier : kSupplier}, {"bn", "INV" + std::to_string(n)}, {"slno", n},
                  {"cscr", 1}, {"outofst", far}, {"bdate", engine::Value::date("20240605")}});
    const Amount gross = lines("tpurl", unq);
    const double disc = typed(100), exduty = typed(50), addamt = typed(80), less = typed(70), frt = typed(30);
    // The supplier's bill: the lines' gross in whole rupees, or with paise.
    Amount bill = pick(0, 1) ? gross.roundedToRupee() : gross + Amount::fromPaise(pick(-99, 99));
    if (!(bill > Amount())) bill = Amount::rupees(1);  // a bill of zero is not posted
    changeHeader("tpurh", unq, {{"billamt", bill.text()}});
    auto footer = [&](inv::DocumentFooter& f) {
      f.disc = disc;
      f.exduty = exduty;
      f.addamt = addamt;
      f.less = less;
      f.frtamt = frt;
    };
    const inv::DocumentFigures x = total(inv::DocumentKind::PUR, "P01", unq, footer);
    ASSERT_TRUE(messages().empty()) << ::testing::PrintToString(messages());

    Amount lineSum, discounts, excise, addless;
    for (const auto& l : x.lines) {
      lineSum += l.amt;
      discounts += l.discount;
      excise += l.exdamt;
      addless += l.padlamt;
    }
    EXPECT_EQ(lineSum, gross);
    EXPECT_EQ(x.amt, gross);
    // The spread gives out each footer amount whole (add/less with the round-off).
    EXPECT_EQ(discounts, Amount::ofNumber(disc));
    EXPECT_EQ(excise, Amount::ofNumber(exduty));
    EXPECT_EQ(addless, Amount::ofNumber(addamt) - Amount::ofNumber(less) - Amount::ofNumber(frt) + x.roamt);
    const Amount gst = x.sgstTotal + x.cgstTotal + x.igstTotal;
    EXPECT_EQ(gst, x.lstamt);
    const auto [listTax, listParts] = taxList("tpurh2", unq);
    EXPECT_EQ(listTax, x.lstamt);
    EXPECT_EQ(listParts, gst);
    EXPECT_EQ(x.bndiff, bill - x.netamt);
    checkPosting(documentKey("P01", unq), [&] { total(inv::DocumentKind::PUR, "P01", unq, footer); });
  }
}

}  // namespace
}  // namespace orv::programs::posting::testing
