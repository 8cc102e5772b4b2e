#pragma once
// Printing one cash or bank voucher: the template chosen by the book and
// the kind of voucher, the named cells of its data sheet filled with the
// company, the voucher's row of this book and its account, and the amount
// in words; the filled copy is left open in the spreadsheet program, where
// the user prints it (the print run's Show mode).
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "lib/amount.h"
#include "lib/session.h"
#include "programs/print/print_run.h"
#include "report/xlobj.h"

namespace orv::programs::vouchers {

// The template of a voucher: in `formatsFolder`, Cash_receipt.xlsx and
// Cash_payment.xlsx for a cash book (code beginning "C"), Chq_receipt.xlsx
// for a bank receipt, and for a bank payment the book's own template
// `bookFile` (the book master's `filename`, a path typed there; relative to
// the formats folder) when it is not blank, else Chq_payment.xlsx.
std::string voucherTemplate(const std::string& book, bool receipt, const std::string& bookFile,
                            const std::string& formatsFolder);

// What the template's named cells receive.
struct VoucherFace {
  std::string compname, compadd1, compadd2, compcity;
  std::int64_t number = 0;  // `vn`: voucher number, or cheque/DD number
  Amount amount;            // the row's amount as a magnitude
  std::string date;         // dd-mm-yyyy, a text
  Amount discount, interest;
  std::string narration[4];
  std::string pname, padd1, padd2, pcity;
  std::array<std::string, 3> words;  // the amount in words, lines of at most 80 characters
  bool receipt = true;      // the row's amount is zero or more
  std::string book;
};

// The face of the `tcbl` row `recno`, which must be a row of `book` (a
// contra prints this book's side: its amount and the other book's account);
// std::nullopt when that row is gone or of another book.
std::optional<VoucherFace> voucherFace(Session& session, const std::string& book, std::uint32_t recno);

// Writes `face` into the named cells of the data sheet: compname, compadd1,
// compadd2, compCITY, vn, amt, DATE, disc, intr, inac1 to inac4, pname,
// padd1, padd2, PCITY, inword1 to inword3. Bank commission and TDS are not
// printed. Throws std::out_of_range naming a cell the template lacks.
void fillVoucher(report::xlobj& sheet, const VoucherFace& face);

// Prints the row `recno` of `book`: the template (a bank book's own one that
// is missing, unreadable or not a workbook is told "Print file " + path +
// " Not Found !!" and nothing is copied; it is only ever copied, never handed
// to a shell or a program), filled and shown. Returns what the run did.
print::PrintResult printVoucher(Session& session, const std::string& book, std::uint32_t recno,
                                print::PrintMode mode = print::PrintMode::Show);

}  // namespace orv::programs::vouchers
