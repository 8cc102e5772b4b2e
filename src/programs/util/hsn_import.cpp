/*
 * Reads item rows from one sheet of a workbook, matches them to products by item code and writes
 * HSN codes, tax categories and sale prices. A workbook is loaded first, and a run accepts it only
 * in the Loaded state with its reader still held. The run gathers tables and sheet rows into maps,
 * then writes products and price rows in one unit, and last marks the taken rows in a copy of the
 * workbook. The small functions before it turn cells into codes, numbers and percentages, and so
 * decide which rows are passed over. A failed copy is listed as row 0 and does not undo the
 * committed tables.
 */
#include "programs/util/hsn_import.h"

#include <unistd.h>

#include <map>
#include <system_error>
#include <unordered_map>

#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "lib/locks.h"
#include "programs/masters/packs.h"
#include "programs/stock/inventory_import.h"
#include "report/cell_reference.h"
#include "report/xlobj.h"

namespace orv::programs::util {

namespace {

using engine::Table;
using engine::Value;

const Decimal kHundred = Decimal::whole(100);

// A cell's whole-number digits ("401", "-"), or "" when it has a fraction.
std::string wholeDigits(const Decimal& d) {
  // Rounding changes the value just when there is a fraction: 401 gives "401", while 401.5 gives
  // an empty text that fails the digit test in hsnCodeOf.
  if (d.rounded(0) != d) return {};
  return d.rounded(0).text();
}

bool allDigits(std::string_view s) {
  // The loop alone would accept an empty text, so it is turned down first.
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// "18.00": a rate with exactly two decimals.
std::string twoDecimals(const Decimal& d) {
  const Decimal r = d.rounded(2);
  // The units are brought up to scale 2 by hand so that the zeros are printed: 18 at scale 0
  // becomes 1800 units, shown as 18.00.
  std::int64_t units = r.units();
  for (int s = r.scale(); s < 2; ++s) units *= 10;
  return Decimal(units, 2).text();
}

// Both the products' item codes and the sheet's go through this key, so neither case nor outer
// blanks can keep a pair apart.
std::string rowKey(std::string_view code) { return engine::upperAscii(engine::trim(code)); }

// The category first in table order holding each rate.
struct HsnCategory {
  std::string code;
  Decimal rate;
};

}  // namespace

// The three steps act on one value in turn: 0.09 becomes 9 and then 18, 0.18 becomes 18 and stays,
// and 1800 comes down to 18 in the last step.
Decimal gstPercent(const Decimal& rate) {
  Decimal r = rate;
  if (r < Decimal::whole(1)) r = r * kHundred;
  for (const Decimal share : {Decimal(25, 1), Decimal::whole(6), Decimal::whole(9), Decimal::whole(14)})
    if (r == share) {
      r = r * Decimal::whole(2);
      break;
    }
  // Taken to the largest scale because the result is later compared for exact equality with the
  // category rates; a shorter quotient could match a rate the cell does not hold.
  if (r > Decimal::whole(28)) r = Decimal::quotient(r, kHundred, Decimal::kMaxScale);
  return r;
}

// The test is exact equality, so 18.5 is not priced. A product at another rate still gets its tick
// and other fields, but its price rows stay as they are.
bool pricedRate(const Decimal& rate) {
  for (int r : {5, 12, 18, 28})
    if (rate == Decimal::whole(r)) return true;
  return false;
}

std::optional<Decimal> numberOf(const report::CellRead& cell) {
  if (cell.kind != report::CellKind::Number) return std::nullopt;
  // The stored digits are tried before the floating-point number, so that 0.18 stays exactly 0.18
  // for the equality tests on rates.
  if (auto d = Decimal::parse(cell.text)) return d;
  return Decimal::ofNumber(cell.number);  // an exponent form ("1.8E-2")
}

std::optional<std::string> hsnCodeOf(const report::CellRead& cell) {
  std::string code;
  if (cell.kind == report::CellKind::Number) {
    // A negative or fractional number is not all digits, so it gets no leading zero and is refused
    // by the last test.
    code = wholeDigits(*numberOf(cell));
    // A number drops the leading zero of a code such as 0401; the codes
    // run to an even count of digits.
    if (allDigits(code) && code.size() % 2 == 1) code = "0" + code;
  } else {
    std::string_view text = engine::trim(cell.asText());
    // One letter is dropped and no more: H3004 gives 3004, while HS3004 keeps its S and is
    // refused.
    if (!text.empty() && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')))
      text.remove_prefix(1);
    // The second trim takes the blank of "H 3004" away. A text is not padded as a number is, so
    // the text 401 stays three digits.
    code = std::string(engine::trim(text.substr(0, 20)));
  }
  if (!allDigits(code) || code.size() < 2 || code.size() > 8) return std::nullopt;
  return code;
}

std::string itemCodeOf(const report::CellRead& cell) {
  // Whole digits let a code kept as the number 1001 find a product whose item code is the text
  // 1001.
  if (cell.kind == report::CellKind::Number) return wholeDigits(*numberOf(cell));
  return std::string(engine::trim(cell.asText()));
}

HsnPrices pricesFromMrp(const Decimal& mrp, const Decimal& rate) {
  HsnPrices p;
  // An MRP of 118 at 18 gives 11800 / 118 = 100.00, which leaves 18.00 for sv.
  p.sprice = Decimal::quotient(mrp * kHundred, rate + kHundred, 2);
  // Taken as the remainder instead of from the rate, so that sprice and sv add up to the MRP at
  // two decimals.
  p.sv = (mrp - p.sprice).rounded(2);
  p.svatpaid = mrp;
  return p;
}

HsnWorkbook HsnWorkbook::load(const std::filesystem::path& file, const std::filesystem::path& excelFolder) {
  HsnWorkbook w;
  w.file = file;
  w.marked = excelFolder / (file.stem().string() + "-ok.xlsx");
  // Tested before the reader opens the file. Each early return here leaves `book` empty, which
  // runHsnImport refuses.
  if (!stock::countSheetWritable(file)) {
    w.outcome = Outcome::InUse;
    return w;
  }
  try {
    w.book = std::make_shared<report::WorkbookReader>(file);
    if (!w.book->selectSheet(kHsnSheet)) {
      w.outcome = Outcome::NoSheet;
      w.book.reset();
      return w;
    }
  } catch (const report::WorkbookRefused& e) {
    // Only WorkbookRefused becomes an outcome; another exception passes on to the caller.
    w.outcome = Outcome::NotReadable;
    w.reason = e.what();
    w.book.reset();
    return w;
  }
  for (long c = 1; c <= kHsnMaxHeadings; ++c) {
    // The column comes before the row in this call, so c moves along row 1. The first empty cell
    // ends the headings, and a gap hides those to its right.
    const report::CellRead h = w.book->cell(c, 1);
    if (h.empty()) break;
    w.headings.push_back(h.asText());
  }
  if (w.headings.empty()) {
    w.outcome = Outcome::NoData;
    w.book.reset();
    return w;
  }
  w.outcome = Outcome::Loaded;
  return w;
}

// A marked copy that could not be written is among the skipped entries as row 0, so it shows in
// this text too.
std::string hsnRunReport(const HsnRun& run) {
  std::string text = kHsnDone;
  if (!run.skipped.empty()) {
    text += "\n\nRows passed over:";
    for (const HsnSkip& s : run.skipped) text += "\nRow " + std::to_string(s.row) + ": " + s.why;
  }
  return text;
}

// The refusals come before any table is touched, and the sheet is read to its end before the first
// write. A price list run does not need the hsn and gst columns, which may stay 0. An exception
// out of the writing block leaves this function; one from the marking block is turned into a
// skipped entry.
HsnRun runHsnImport(Session& session, HsnWorkbook& wb, const HsnColumns& columns, HsnRunKind kind,
                    const std::function<void(const std::string&)>& progress) {
  HsnRun run;
  const bool hsnRun = kind == HsnRunKind::Hsn;
  auto refuse = [&](const std::string& why) {
    run.refused = true;
    run.refusal = why;
    return run;
  };
  if (wb.outcome != HsnWorkbook::Outcome::Loaded || !wb.book) return refuse("No File Selected to Import Data");
  if (columns.item <= 0 || columns.mrp <= 0 || (hsnRun && (columns.hsn <= 0 || columns.gst <= 0)))
    return refuse(kHsnChooseColumns);
  const data::CompanyGlobals& g = data::companyGlobals(session);
  if (!data::getrights(session, g.usercd, "spcact", "1")) return refuse("You are not authorized");

  Table& products = masters::requireTable(session, "prd");
  Table& rates = masters::requireTable(session, "rate");
  Table& categories = masters::requireTable(session, "stc");
  // Taken before the filters and orders change below, so the places kept are those from before the
  // run.
  engine::TablePlace keepP(products), keepR(rates), keepC(categories);
  // A filter left on a table would hide its rows, and items that do exist would be reported as
  // unknown.
  products.setFilter({});
  categories.setFilter({});
  rates.setFilter({});

  // The products by trimmed, upper-cased item code (the first in table
  // order), and the categories' rates, each read once.
  struct HsnProduct {
    std::uint32_t recno;
    std::string code, category;
  };
  std::unordered_map<std::string, HsnProduct> byItem;
  std::vector<std::uint32_t> ticked;
  products.setOrder("");
  for (products.goTop(); !products.eof(); products.skip()) {
    const engine::Record r = products.record();
    const std::string key = rowKey(r.text("icode"));
    // try_emplace keeps the first product of a code. Products without an item code are left out of
    // the map, but their ticks are still collected on the next line.
    if (!key.empty()) byItem.try_emplace(key, HsnProduct{r.recno(), r.trimmed("code"), r.trimmed("f_mstcat")});
    if (!engine::trim(r.text("tik")).empty()) ticked.push_back(r.recno());
  }
  // The same categories are kept in two forms: a list in table order, searched by rate for HSN
  // Import, and a map by code, which gives a price list run the rate of the product's own
  // category.
  std::vector<HsnCategory> rateOf;
  std::map<std::string, Decimal> categoryRate;
  categories.setOrder("");
  for (categories.goTop(); !categories.eof(); categories.skip()) {
    const engine::Record r = categories.record();
    const Decimal rate = Decimal::ofStored(r.text("strate"));
    rateOf.push_back({r.trimmed("code"), rate});
    categoryRate.try_emplace(r.trimmed("code"), rate);
  }

  // What the run writes, by product (a later row of one product wins).
  struct HsnUpdate {
    std::string hsn, category;
    std::optional<Decimal> mrp;
    Decimal rate;
    long row = 0;
  };
  std::map<std::uint32_t, HsnUpdate> updates;
  std::vector<long> markRows;
  const report::WorkbookReader& book = *wb.book;
  auto skip = [&](long row, std::string why) { run.skipped.push_back({row, std::move(why)}); };
  // The loop normally ends at the first row that lacks a key cell: item or HSN code for HSN
  // Import, item or MRP for a price list. kMaxRows is just the outer bound.
  for (long r = 2; r <= report::WorkbookReader::kMaxRows; ++r) {
    const report::CellRead itemCell = book.cell(columns.item, r);
    const std::string item = itemCodeOf(itemCell);
    const report::CellRead mrpCell = book.cell(columns.mrp, r);
    HsnUpdate u;
    u.row = r;
    if (hsnRun) {
      const report::CellRead hsnCell = book.cell(columns.hsn, r);
      const std::string hsnText = std::string(engine::trim(hsnCell.asText()));
      // This ends the reading of the sheet, whereas the `continue` lines below pass over a single
      // row.
      if (item.empty() || hsnText.empty()) break;
      const report::CellRead gstCell = book.cell(columns.gst, r);
      if (gstCell.empty()) {
        skip(r, "no GST rate");
        continue;
      }
      const std::optional<Decimal> gst = numberOf(gstCell);
      if (!gst) {
        skip(r, kHsnGstTextError);
        continue;
      }
      u.rate = gstPercent(*gst);
      // Sent before the HSN and category checks, so rows those checks pass over are seen as well.
      if (progress)
        progress(std::to_string(r) + ", " + hsnText + "," + item + "," + twoDecimals(u.rate));
      const std::optional<std::string> hsn = hsnCodeOf(hsnCell);
      if (!hsn) {
        skip(r, "the HSN code " + hsnText + " is not 2 to 8 digits");
        continue;
      }
      u.hsn = *hsn;
      const HsnCategory* found = nullptr;
      for (const HsnCategory& c : rateOf)
        if (c.rate == u.rate) {
          found = &c;
          break;
        }
      if (!found) {
        skip(r, "no tax category has the rate " + twoDecimals(u.rate));
        continue;
      }
      u.category = found->code;
    } else {
      if (item.empty() || mrpCell.empty()) break;
      if (progress) progress(std::to_string(r) + ", " + item);
    }
    const auto product = byItem.find(rowKey(item));
    if (product == byItem.end()) {
      skip(r, "no product has the item code " + item);
      continue;
    }
    if (!hsnRun) {
      u.category = product->second.category;
      const auto rate = categoryRate.find(u.category);
      // A category code without a row gives a default Decimal, which is none of the priced rates,
      // so the product is ticked and its prices are left alone.
      u.rate = rate == categoryRate.end() ? Decimal() : rate->second;
    }
    u.mrp = numberOf(mrpCell);
    // The MRP matters at a priced rate alone. HSN Import can still set the code and category
    // without it, while a price list run has nothing else to take from the row.
    if (pricedRate(u.rate) && !u.mrp) {
      if (!hsnRun) {
        skip(r, "the MRP is not a number");
        continue;
      }
      skip(r, "the MRP is empty or not a number: the prices are kept");
    }
    // Keyed by record number, so a second sheet row of one product replaces the first row's
    // update; both row numbers still go to markRows.
    updates[product->second.recno] = u;
    markRows.push_back(r);
  }

  // Every write of the run in one unit.
  std::vector<Table::RowValues> productWrites, rateWrites;
  // Old ticks are cleared on products this run does not update. The others get their "#" below, so
  // no product is listed twice.
  for (std::uint32_t recno : ticked)
    if (!updates.count(recno)) productWrites.push_back({recno, {{"tik", Value(std::string())}}});
  // The seek below looks for a product code in this order, so its key has to begin with that code.
  rates.setOrder("date");
  for (const auto& [recno, u] : updates) {
    std::vector<std::pair<std::string, Value>> values{{"tik", Value("#")}, {"maxstk", Value(2.0)}};
    if (hsnRun) {
      values.emplace_back("hsncode", Value(u.hsn));
      values.emplace_back("f_mstcat", Value(u.category));
    }
    productWrites.push_back({recno, std::move(values)});
    if (!pricedRate(u.rate) || !u.mrp) continue;
    products.go(recno);
    const std::string code = products.trimmed("code");
    const HsnPrices p = pricesFromMrp(*u.mrp, u.rate);
    // A prefix seek can also land on a longer code that starts the same way; the equality test in
    // the scan then ends it at once.
    if (!rates.seek(code, engine::CompareMode::Prefix)) continue;
    rates.scanWhile([&](const engine::Record& row) { return row.trimmed("f_mprd") == code; },
                    [&](const engine::Record& row) {
                      // As the price master stores a row: the net price is
                      // the price less the row's own lesses.
                      const Decimal net = (p.sprice - Decimal::ofStored(row.text("schless")) -
                                           Decimal::ofStored(row.text("rcvless")))
                                              .rounded(4);
                      // With a price of 100, an sv of 18 and lesses of 5 and 2, netprice is 93 and
                      // netsv 111. The row is collected here and written later in the unit.
                      rateWrites.push_back({row.recno(),
                                            {{"sprice", Value(p.sprice.text())},
                                             {"sv", Value(p.sv.text())},
                                             {"svatpaid", Value(p.svatpaid.rounded(4).text())},
                                             {"netprice", Value(net.text())},
                                             {"netsv", Value((net + p.sv).rounded(4).text())}}});
                    });
  }
  {
    // The locks are declared after the unit, so they are released after the commit and before the
    // unit itself ends. An exception before the commit leaves nothing of the run in the tables.
    engine::Unit unit(products);
    TableLock lockP(session, products);
    TableLock lockR(session, rates);
    if (!productWrites.empty()) products.replaceRecords(productWrites);
    if (!rateWrites.empty()) rates.replaceRecords(rateWrites);
    unit.commit();
  }
  run.updated = static_cast<int>(updates.size());
  run.pricesWritten = static_cast<int>(rateWrites.size());
  if (markRows.empty()) return run;

  // The marks, in the copy: made from the user's workbook by the first run
  // of a load, then marked again by the later ones. Written whole beside
  // the copy and renamed over it, so a kill leaves the old copy or the new.
  std::error_code ec;
  // The error code is not looked at: a folder that could not be made shows up as a failure in the
  // block below.
  std::filesystem::create_directories(wb.marked.parent_path(), ec);
  // The process id keeps two running programs from sharing a temporary file, and the common folder
  // keeps the rename within one file system.
  const std::filesystem::path temp =
      wb.marked.parent_path() / ("." + wb.marked.filename().string() + "." + std::to_string(::getpid()) + ".tmp");
  try {
    report::xlobj x(session, g);
    // A later run reopens the copy so that earlier marks stay. A binary workbook has its cells
    // copied into a new file, and any other is opened from the user's file and saved under the
    // temporary name.
    if (wb.markedMade) {
      if (!x.openfile(wb.marked.string()) || !x.selectsheet(kHsnSheet)) throw std::runtime_error("not readable");
    } else if (book.binary()) {
      if (!x.openfile(temp.string())) throw std::runtime_error("not made");
      report::copyCells(book, x);
    } else if (!x.openfile(wb.file.string()) || !x.selectsheet(kHsnSheet)) {
      throw std::runtime_error("the workbook cannot be copied");
    }
    const std::string column = hsnRun ? "G" : "F";
    for (long r : markRows) x.setvalue(column + std::to_string(r), Value("Ok"));
    // Set before the save, so that it goes to the temporary file and not back into the opened one,
    // which may be the user's workbook.
    x.XlsName = temp.string();
    x.save();
    std::filesystem::rename(temp, wb.marked);
    wb.markedMade = true;
    run.marked = wb.marked;
  } catch (const std::exception& e) {
    std::filesystem::remove(temp, ec);
    skip(0, "the marked copy " + wb.marked.string() + " cannot be written (" + e.what() + ")");
  }
  return run;
}

}  // namespace orv::programs::util
