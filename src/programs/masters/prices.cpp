/*
 * Works out tax, net and per-unit prices, saves and deletes price rows, and builds the sorted rate
 * list. The arithmetic runs in Decimal and goes back to double only for the results. Both saves
 * read the tax rate from the category first, then lock the rate table, find or append the row,
 * write its fields with one replace and flush. They and the rate list change the order and
 * position of shared tables without putting them back.
 */
#include "programs/masters/prices.h"

#include <algorithm>

#include "engine/error.h"
#include "engine/number.h"
#include "engine/query.h"
#include "lib/amount.h"
#include "lib/locks.h"
#include "programs/masters/codes.h"
#include "programs/masters/packs.h"
#include "programs/masters/units.h"

namespace orv::programs::masters {

namespace {

Decimal exact(double v) { return Decimal::ofNumber(v); }
const Decimal kHundred = Decimal::whole(100);

// 100 + rate, the divisor that takes a tax of `rate` out of a tax-inclusive
// price; a rate of -100 (which would divide by zero) takes nothing out.
Decimal withTax(const Decimal& rate) {
  const Decimal base = kHundred + rate;
  return base.isZero() ? kHundred : base;
}

}  // namespace

// With tax 18, purchase 118, add/less 2, sales 236 and lesses 10 and 5: pvr is 100 + 2 = 102, pv
// 16, sprice 200, netprice 185, sv 33.3 and netsv 218.3.
PriceFigures derivePrices(const PriceInput& in, int decimals) {
  const Decimal t = exact(in.taxRate);
  const Decimal base = withTax(t);
  const Decimal pvatpaid = exact(in.pvatpaid), svatpaid = exact(in.svatpaid);
  // pvatpaid x 100 / base + puradl rounded once: the add/less joins the
  // numerator over the same divisor.
  const Decimal pvr = Decimal::quotient(pvatpaid * kHundred + exact(in.puradl) * base, base, decimals);
  const Decimal sprice = Decimal::quotient(svatpaid * kHundred, base, decimals);
  // Starts from the rounded sprice, and sv below from the rounded netprice, so the stored fields
  // agree with each other to the last decimal. Tax is charged on what is left after the lesses.
  const Decimal netprice = (sprice - exact(in.schless) - exact(in.rcvless)).rounded(decimals);
  const Decimal sv = Decimal::quotient(netprice * t, kHundred, decimals);
  PriceFigures f;
  f.pvr = pvr.toNumber();
  // Taken by subtraction, so it also absorbs the add/less: in the example above the tax of 18
  // shows as 16.
  f.pv = (pvatpaid - pvr).rounded(decimals).toNumber();
  f.sprice = sprice.toNumber();
  f.netprice = netprice.toNumber();
  f.sv = sv.toNumber();
  f.netsv = (netprice + sv).rounded(decimals).toNumber();
  return f;
}

PurchaseShown purchaseShown(double pvatpaid, double taxRate, double cstRate) {
  const Decimal c = exact(cstRate != 0 ? cstRate : taxRate);
  const Decimal paid = exact(pvatpaid);
  const Decimal gross = Decimal::quotient(paid * kHundred, withTax(c), 2);
  PurchaseShown shown;
  shown.gross = gross.toNumber();
  // The rest of the paid rate, not a tax worked out on its own, so both parts add up again: 100 at
  // 18 percent gives 84.75 and 15.25.
  shown.tax = (paid - gross).rounded(2).toNumber();
  return shown;
}

std::string savePriceRow(Session& session, const PriceRow& row) {
  // Stays 0 when the category table is not open or the category is not found; the rates before tax
  // then equal those with tax, apart from the add/less.
  double taxRate = 0;
  if (engine::Table* categories = masterTable(session, "stc")) {
    categories->setOrder("code");
    if (categories->seek(row.category)) taxRate = categories->number("strate");
  }
  PriceInput in = row.prices;
  // Replaces whatever rate the caller left in the input, so the figures and `lstrate` come from
  // the same rate.
  in.taxRate = taxRate;
  const PriceFigures f = derivePrices(in);

  engine::Table& rates = requireTable(session, "rate");
  // Held until the function returns, so the code drawn below is in the table before another seat
  // can draw one.
  TableLock lock(session, rates);
  std::string code = trimmedText(row.code);
  if (code.empty()) {
    std::string make;
    if (engine::Table* products = masterTable(session, "prd")) {
      products->setOrder("code");
      if (products->seek(row.product)) make = products->trimmed("f_mcmpny");
    }
    const std::optional<std::string> next = nextCode(session, rates, "code", 9);
    if (!next) throw engine::ValueError("mrate: no free price row code");
    code = *next;
    // Product, pack and make are written only here. The replace below leaves them out, which is
    // why an edit cannot move a row to another product.
    rates.appendRecord({{"code", code}, {"f_mprd", row.product}, {"f_mpack", row.pack}, {"f_mcmpny", make}});
  } else {
    rates.setOrder("code");
    if (!rates.seek(code)) throw engine::ValueError("mrate: no price row " + code);
  }
  rates.replace({{"effdate", row.effdate},
                 {"f_mstcat", row.category},
                 {"lstrate", taxRate},
                 {"pvatpaid", in.pvatpaid},
                 {"puradl", in.puradl},
                 {"svatpaid", in.svatpaid},
                 {"schless", in.schless},
                 {"rcvless", in.rcvless},
                 {"mrp", row.mrp},
                 {"pvr", f.pvr},
                 {"pv", f.pv},
                 {"sprice", f.sprice},
                 {"netprice", f.netprice},
                 {"sv", f.sv},
                 {"netsv", f.netsv}});
  rates.flush();
  return code;
}

double unitRate(double rate, double factor, int mode) {
  // Guards the division and applies to both modes. A rate of 100 with factor 12 gives 8.33 when
  // dividing and 1200 in mode 2.
  const Decimal f = factor == 0 ? Decimal::whole(1) : exact(factor);
  const Decimal r = exact(rate);
  return (mode == 2 ? (r * f).rounded(2) : Decimal::quotient(r, f, 2)).toNumber();
}

MinorFactor minorFactorOf(Session& session, const std::string& unitCode) {
  MinorFactor result;
  const std::optional<Unit> unit = readUnit(session, unitCode);
  // The kind is an index into the unit's arrays, so it is checked before use. The defaults
  // returned here make unitRate give back the rate itself, rounded to 2 decimals.
  if (!unit || unit->minorKind < 1 || unit->minorKind > 9) return result;
  result.factor = unit->factor[unit->minorKind];
  result.mode = unit->mode[unit->minorKind];
  return result;
}

// Matches on the price row's code alone: a line with the same product and pack but another price
// row does not hold this one.
std::vector<LinkSearch> priceRowSearches(const std::string& code) {
  return {fieldSearch("BATCH", "f_mrate", code, " Batches "),
          fieldSearch("tslsl", "f_mrate", code, " Cash Memos "),
          fieldSearch("twsll", "f_mrate", code, " Wholesale Invoice "),
          fieldSearch("tsopl", "f_mrate", code, " Cash Challans "),
          fieldSearch("topenl", "f_mrate", code, " Cash/Credit Challans "),
          fieldSearch("tpurl", "f_mrate", code, " Incomeing Bills"),
          fieldSearch("tjobl", "f_mrate", code, " Job Cards")};
}

bool deletePriceRow(Session& session, const std::string& code) {
  return deleteGuarded(session, requireTable(session, "rate"), "code", code, priceRowSearches(code));
}

std::vector<RateListLine> rateListLines(Session& session) {
  struct Keyed {
    std::string productName, packName, effdate;
    RateListLine line;
  };
  auto nameOf = [&](const char* alias, const std::string& code) {
    engine::Table* t = masterTable(session, alias);
    if (t == nullptr) return std::string();
    t->setOrder("code");
    return t->seek(code) ? t->trimmed("name") : std::string();
  };
  std::vector<Keyed> keyed;
  engine::Table* packs = masterTable(session, "mprdp");
  // These two tables must be open or the call throws, even when there are no packs to list; a
  // missing `mprdp` just gives an empty list.
  engine::Table& rates = requireTable(session, "rate");
  engine::Table& products = requireTable(session, "prd");
  if (packs == nullptr) return {};
  auto packRows = engine::query::filter(*packs);
  for (packRows->goTop(); !packRows->eof(); packRows->skip()) {
    const std::string product = packRows->trimmed("code");
    const std::string pack = packRows->trimmed("f_mpack");
    products.setOrder("code");
    // A pack row whose product is gone is left out, whereas a missing pack name only leaves that
    // name blank.
    if (!products.seek(product)) continue;
    const std::string productName = products.trimmed("name");
    const std::string packName = nameOf("mpack", pack);
    const MinorFactor minor = minorFactorOf(session, packRows->trimmed("f_ucmas"));
    // The price rows are filtered anew for each pack row, so the work grows with packs times
    // prices.
    auto priced = engine::query::filter(rates, [&](const engine::Record& r) {
      return r.trimmed("f_mprd") == product && r.trimmed("f_mpack") == pack;
    });
    for (priced->goTop(); !priced->eof(); priced->skip()) {
      const double rate = priced->number("svatpaid");
      keyed.push_back({productName, packName, priced->trimmed("effdate"),
                       {productName, packName, rate, unitRate(rate, minor.factor, minor.mode),
                        priced->trimmed("effdate")}});
    }
  }
  // Dates are compared as yyyymmdd text, which sorts like the dates themselves; a blank one is
  // smallest and so comes last within its pack. Lines equal in all three keys keep the order they
  // were read in.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.productName != b.productName) return a.productName < b.productName;
    if (a.packName != b.packName) return a.packName < b.packName;
    return a.effdate > b.effdate;
  });
  std::vector<RateListLine> lines;
  for (const Keyed& k : keyed) lines.push_back(k.line);
  return lines;
}

std::optional<std::string> saveSimplePriceRow(Session& session, const SimplePriceRow& row) {
  std::string make, category;
  // An unknown product leaves this at 0 and the make and category blank, so the MRP check below
  // does not refuse it.
  double vaton = 0;
  engine::Table& products = requireTable(session, "prd");
  products.setOrder("code");
  if (products.seek(row.product)) {
    make = products.trimmed("f_mcmpny");
    category = products.trimmed("f_mstcat");
    vaton = products.number("vaton");
  }
  if (vaton == 2 && row.mrp == 0) {
    session.ui().message("Cant Save 0 MRP", "ORV::Error", MsgIcon::Stop);
    return std::nullopt;
  }
  // Both messages come before the lock is taken, so no other seat waits while the user reads them.
  if (row.sprice == 0) session.ui().message("Save 0 Rate, Please Confirm", "ORV::Warning", MsgIcon::Exclamation);
  double taxRate = 0;
  if (engine::Table* categories = masterTable(session, "stc")) {
    categories->setOrder("code");
    if (categories->seek(category)) taxRate = categories->number("strate");
  }
  engine::Table& rates = requireTable(session, "rate");
  TableLock lock(session, rates);
  std::string code = trimmedText(row.code);
  // The text "..." stands for a new row here, just as a blank code does.
  if (code.empty() || code == "...") {
    const std::optional<std::string> next = nextCode(session, rates, "code", 9);
    if (!next) return std::nullopt;
    code = *next;
    // Only the code is written at first; the replace below fills in the rest for new and edited
    // rows alike. Unlike savePriceRow, an edit here therefore rewrites product, pack and make.
    rates.appendRecord({{"code", code}});
  } else {
    rates.setOrder("code");
    if (!rates.seek(code)) throw engine::ValueError("mrate: no price row " + code);
  }
  // `sprice` and `pvr` are stored as typed, not derived from a tax-inclusive rate.
  rates.replace({{"mrp", row.mrp},
                 {"pvr", row.pvr},
                 {"sprice", row.sprice},
                 {"sprice2", row.sprice2},
                 {"trddisc", row.trddisc},
                 {"schdisc", row.schdisc},
                 {"f_mprd", row.product},
                 {"f_mpack", row.pack},
                 {"effdate", row.effdate},
                 {"f_mcmpny", make},
                 {"f_mstcat", category},
                 {"lstrate", taxRate}});
  rates.flush();
  return code;
}

}  // namespace orv::programs::masters
