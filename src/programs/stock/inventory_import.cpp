#include "programs/stock/inventory_import.h"

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <system_error>

#include "data/company_globals.h"
#include "engine/text.h"
#include "report/cell_reference.h"
#include "report/workbook_reader.h"
#include "report/xlobj.h"

namespace orv::programs::stock {

namespace {

// A text cell cut to `width` bytes, never inside a character; a number's
// stored digits are taken as its text.
std::string textOf(const report::CellRead& cell, std::size_t width) {
  return std::string(engine::trimRight(engine::fitText(engine::trim(cell.asText()), width)));
}

// A numeric cell to two decimals; a text reads as its leading number or 0.
Amount amountOf(const report::CellRead& cell) {
  if (cell.kind == report::CellKind::Number) {
    if (auto a = Amount::parse(cell.text)) return *a;
    return Amount::ofNumber(cell.number);
  }
  return Amount::ofNumber(cell.asNumber());
}

}  // namespace

std::filesystem::path markedCopyOf(const std::filesystem::path& file) {
  return file.parent_path() / (file.stem().string() + "-marked.xlsx");
}

std::string shownPath(std::string_view path) {
  if (path.size() > 65) return std::string(path.substr(0, 15)) + "..." + std::string(path.substr(path.size() - 50));
  return std::string(engine::trim(path));
}

bool countSheetWritable(const std::filesystem::path& file) {
  std::error_code ec;
  const std::filesystem::path lock = file.parent_path() / (".~lock." + file.filename().string() + "#");
  if (std::filesystem::exists(lock, ec)) return false;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  const int fd = ::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  return ::close(fd) == 0;
}

CountImport importCountSheet(Session& session, const std::filesystem::path& file,
                             const std::function<void(const CountRow&)>& progress) {
  CountImport run;
  if (!countSheetWritable(file)) {
    run.outcome = CountOutcome::InUse;
    return run;
  }
  std::optional<report::WorkbookReader> book;
  try {
    book.emplace(file);
  } catch (const report::WorkbookRefused& e) {
    run.outcome = CountOutcome::NotReadable;
    run.reason = e.what();
    return run;
  }
  if (!book->selectSheet(kCountSheetName)) {
    run.outcome = CountOutcome::NotReadable;
    run.reason = file.string() + ": the workbook has no sheet \"" + kCountSheetName + "\"";
    return run;
  }
  // Row 1 holds the headings; a blank item code ends the sheet.
  for (long r = 2;; ++r) {
    auto at = [&](long col) { return book->cell(col, r); };
    CountRow row;
    row.row = r;
    row.icode = textOf(at(2), 15);
    if (row.icode.empty()) break;
    row.name = textOf(at(3), 40);
    row.sprice = amountOf(at(4));
    row.pprice = amountOf(at(5));
    row.bal = amountOf(at(6));
    row.avail = amountOf(at(7));
    row.rental = amountOf(at(8));
    row.request = amountOf(at(9));
    row.rma = amountOf(at(10));
    row.scrap = amountOf(at(11));
    row.collct = amountOf(at(12));
    if (progress) progress(row);
    run.rows.push_back(std::move(row));
  }
  if (run.rows.empty()) {
    run.outcome = CountOutcome::NoneTaken;
    return run;
  }

  // The marks: written into a whole copy beside the sheet, then renamed
  // over the target, so a kill leaves the old file or the new one.
  const bool binary = book->binary();
  run.marked = binary ? markedCopyOf(file) : file;
  report::xlobj x(session, data::companyGlobals(session));
  const std::filesystem::path copy =
      file.parent_path() / ("." + run.marked.filename().string() + "." + std::to_string(::getpid()) + ".tmp");
  auto refuse = [&](const std::string& why) {
    std::error_code ec;
    std::filesystem::remove(copy, ec);
    run.outcome = CountOutcome::NotReadable;
    run.reason = why;
    run.rows.clear();
    return run;
  };
  try {
    if (binary) {
      // A new workbook of one sheet "sheet1" holding the sheet's cells.
      if (!x.openfile(copy.string())) return refuse(copy.string() + ": the marked copy cannot be made");
      report::copyCells(*book, x);
    } else if (!x.openfile(file.string()) || !x.selectsheet(kCountSheetName)) {
      return refuse(file.string() + ": the workbook cannot be marked");
    }
    for (const CountRow& row : run.rows) x.setvalue("O" + std::to_string(row.row), engine::Value("OK"));
    x.XlsName = copy.string();
    x.save();
  } catch (const std::exception& e) {
    return refuse(run.marked.string() + ": the marked sheet cannot be written (" + e.what() + ")");
  }
  std::error_code ec;
  std::filesystem::rename(copy, run.marked, ec);
  if (ec) return refuse(run.marked.string() + ": the marked sheet cannot replace the file");
  run.outcome = CountOutcome::Uploaded;
  return run;
}

}  // namespace orv::programs::stock
