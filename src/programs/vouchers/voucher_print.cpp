/*
 * Prints one stored voucher by filling a copy of a workbook template. printVoucher reads the row
 * into a VoucherFace, picks the template from the book and the sign of the amount, checks that the
 * file looks like a workbook, and hands fillVoucher to the print run as the step that writes the
 * cells. The face is complete before the run starts, so filling reads no table.
 */
#include "programs/vouchers/voucher_print.h"

#include <filesystem>
#include <fstream>

#include "data/company_globals.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "engine/workspace.h"
#include "lib/date.h"
#include "lib/rows.h"
#include "lib/words.h"
#include "programs/accounts/money.h"

namespace orv::programs::vouchers {
namespace {

namespace fs = std::filesystem;

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }

// Whether `path` is a file this seat can read that holds a workbook (an
// Office Open XML package begins as a zip archive does).
bool readableWorkbook(const fs::path& path) {
  // The error_code form reports a bad path as false instead of throwing. A file shorter than four
  // bytes fails the read and is turned down like one with the wrong beginning.
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  char magic[4] = {};
  if (!in.read(magic, 4)) return false;
  return magic[0] == 'P' && magic[1] == 'K' && magic[2] == 3 && magic[3] == 4;
}

}  // namespace

std::string voucherTemplate(const std::string& book, bool receipt, const std::string& bookFile,
                            const std::string& formatsFolder) {
  const fs::path formats(formatsFolder);
  const std::string code = trimmed(book);
  if (!code.empty() && code.front() == 'C')
    return (formats / (receipt ? "Cash_receipt.xlsx" : "Cash_payment.xlsx")).string();
  if (receipt) return (formats / "Chq_receipt.xlsx").string();
  // Receipts have returned by now, so a book's own template serves its payments alone. A relative
  // name is joined to the formats folder; an absolute path is used as typed.
  const std::string own = trimmed(bookFile);
  if (own.empty()) return (formats / "Chq_payment.xlsx").string();
  const fs::path given(own);
  return given.is_relative() ? (formats / given).string() : given.string();
}

std::optional<VoucherFace> voucherFace(Session& session, const std::string& book, std::uint32_t recno) {
  engine::Table& tcbl = accounts::companyTable(session, "tcbl");
  engine::TablePlace keep(tcbl);
  if (recno == 0 || recno > tcbl.recordCount()) return std::nullopt;
  tcbl.go(recno);
  const engine::Record r = tcbl.record();
  // A record number by itself does not prove the row is the wanted one, so its book is compared
  // too; this also picks the right side of a contra, whose two rows carry different books.
  if (r.deleted() || r.trimmed("f_mbook") != trimmed(book)) return std::nullopt;
  const data::CompanyGlobals& g = data::companyGlobals(session);
  VoucherFace f;
  f.book = trimmed(book);
  f.compname = g.compname;
  f.compadd1 = g.compadd1;
  f.compadd2 = g.compadd2;
  f.compcity = g.compcity;
  f.number = static_cast<std::int64_t>(r.number("vn"));
  const Amount amt = accounts::paiseOf(r.text("amt"));
  // The stored sign tells the kind: -250.00 prints as a payment of 250.00, and zero counts as a
  // receipt.
  f.receipt = !amt.negative();
  f.amount = amt.magnitude();
  f.date = c8tocDash(r.trimmed("date"));
  f.discount = accounts::paiseOf(r.text("disc"));
  f.interest = accounts::paiseOf(r.text("intrs"));
  const char* lines[4] = {"desa", "desb", "des3", "des4"};
  for (int i = 0; i < 4; ++i) f.narration[i] = r.trimmed(lines[i]);
  // When the account master is not open or lacks the code, the name and address stay blank and the
  // voucher still prints.
  if (engine::Table* mas = session.workspace().byAlias("mas")) {
    engine::TablePlace keepMas(*mas);
    if (rows::find(*mas, {{"code", r.trimmed("f_mas")}})) {
      f.pname = mas->trimmed("name");
      f.padd1 = mas->trimmed("add1");
      f.padd2 = mas->trimmed("add2");
      f.pcity = mas->trimmed("city");
    }
  }
  // Amounts beyond what words can say are refused by amountInWords, and the
  // print run says so: a voucher is never printed without its words.
  f.words = breakLines(amountInWords(f.amount.toNumber()), 80);
  return f;
}

void fillVoucher(report::xlobj& x, const VoucherFace& f) {
  using engine::Value;
  x.setnamed("compname", Value(f.compname));
  x.setnamed("compadd1", Value(f.compadd1));
  x.setnamed("compadd2", Value(f.compadd2));
  x.setnamed("compCITY", Value(f.compcity));
  x.setnamed("vn", Value(static_cast<long long>(f.number)));
  x.setnamed("amt", Value(f.amount.toNumber()));
  x.setnamed("DATE", Value(f.date));
  x.setnamed("disc", Value(f.discount.toNumber()));
  x.setnamed("intr", Value(f.interest.toNumber()));
  for (int i = 0; i < 4; ++i) x.setnamed("inac" + std::to_string(i + 1), Value(f.narration[i]));
  x.setnamed("pname", Value(f.pname));
  x.setnamed("padd1", Value(f.padd1));
  x.setnamed("padd2", Value(f.padd2));
  x.setnamed("PCITY", Value(f.pcity));
  for (int i = 0; i < 3; ++i) x.setnamed("inword" + std::to_string(i + 1), Value(f.words[static_cast<std::size_t>(i)]));
}

print::PrintResult printVoucher(Session& session, const std::string& book, std::uint32_t recno,
                                print::PrintMode mode) {
  const std::optional<VoucherFace> face = voucherFace(session, book, recno);
  if (!face) return {};
  // This stays blank when the book master is not open or has no such book, and voucherTemplate
  // then falls back to the standard payment form.
  std::string bookFile;
  if (engine::Table* bk = session.workspace().byAlias("bk")) {
    engine::TablePlace keep(*bk);
    if (rows::find(*bk, {{"code", trimmed(book)}})) bookFile = bk->text("filename");
  }
  const std::string formats = (fs::path(session.globals().installFolder) / "formats").string();
  const std::string path = voucherTemplate(book, face->receipt, bookFile, formats);
  // Checking before the run starts lets the user see the path that was tried; the empty result
  // tells the caller nothing was printed.
  if (!readableWorkbook(path)) {
    session.ui().message("Print file " + path + " Not Found !!", "ORV::Error", MsgIcon::Stop);
    return {};
  }
  return print::printRun(session, path, mode, [&](report::xlobj& x) { fillVoucher(x, *face); });
}

}  // namespace orv::programs::vouchers
