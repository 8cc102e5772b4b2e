#include "programs/inv/document_delete.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "data/company_globals.h"
#include "data/rights.h"
#include "data/fileload.h"
#include "engine/error.h"
#include "engine/table.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "lib/locks.h"
#include "lib/rows.h"
#include "lib/stock_effect.h"
#include "programs/inv/document_rows.h"
#include "programs/lines/serial_capture.h"
#include "programs/notes/note_entry.h"
#include "programs/posting/farepl.h"
#include "programs/posting/posting_keys.h"

namespace orv::programs::inv {

namespace {

using engine::Table;

struct Line {
  std::string eunq, product, bnunq, ttype;
  double qty = 0;
  std::string book, batch;  // the line's own book code and batch
};

struct Source {
  Table* header = nullptr;  // topenh / tjobh
  Table* lines = nullptr;   // topenl / tjobl
  Table* details = nullptr; // topnld / tjobld
};

// Lowers the billed quantity of a source row by `qty` and unbills it when
// it is no longer billed in full. The billed quantity never goes below
// zero: the whole-challan conversion marks rows billed without raising it.
void release(Table& t, std::uint32_t recno, double qty) {
  t.go(recno);
  double sqty = t.number("sqty") - qty;
  if (sqty < 0) sqty = 0;
  std::vector<std::pair<std::string, engine::Value>> values{{"sqty", engine::Value(sqty)}};
  const double taken = t.number("qty") + (t.hasField("qtyf") ? t.number("qtyf") : 0.0);
  if (taken > sqty) values.emplace_back("bill", engine::Value(false));
  t.replace(values);
}

// The challan release of one invoice line made from a challan or job card.
void releaseLine(Table& invoiceLines, Table* invoiceDetails, const Source& src, const Line& line,
                 bool serialWise, Table* batches) {
  if (serialWise && invoiceDetails != nullptr) {
    for (std::uint32_t d : findRows(*invoiceDetails, "eunq", line.eunq)) {
      invoiceDetails->go(d);
      const std::string from = invoiceDetails->trimmed("bnunq");
      const double qty = invoiceDetails->number("qty");
      if (!from.empty() && src.details != nullptr) {
        const auto srcDetail = findRows(*src.details, "erunq", from);
        if (!srcDetail.empty()) {
          src.details->go(srcDetail.front());
          const std::string srcLine = src.details->trimmed("eunq");
          const std::string srcUnq = src.details->trimmed("unq");
          release(*src.details, srcDetail.front(), qty);
          // The serial is sold by its challan again, as the stock count reads it.
          invoiceDetails->go(d);
          const std::string invoiceUnq = invoiceDetails->trimmed("unq");
          const std::string serial = invoiceDetails->trimmed("f_mbatch");
          if (batches != nullptr && !serial.empty())
            for (std::uint32_t b : findRows(*batches, "code", serial)) {
              batches->go(b);
              if (batches->trimmed("saleunq") == invoiceUnq) batches->replace("saleunq", engine::Value(srcUnq));
            }
          if (src.lines != nullptr) {
            const auto l = findRows(*src.lines, "eunq", srcLine);
            if (!l.empty()) release(*src.lines, l.front(), qty);
          }
        }
      }
      invoiceDetails->go(d);
      invoiceDetails->deleteRecord();
    }
  } else {
    if (src.lines != nullptr) {
      const auto l = findRows(*src.lines, "eunq", line.bnunq);
      if (!l.empty()) release(*src.lines, l.front(), line.qty);
    }
    if (invoiceDetails != nullptr) deleteRows(*invoiceDetails, "eunq", line.eunq);
  }
  deleteRows(invoiceLines, "eunq", line.eunq);
}

}  // namespace

bool onOrBeforeLockDate(Session& session, std::string_view date) {
  const std::string lock(engine::trim(data::companyGlobals(session).INVTLOCKDT));
  const std::string d(engine::trim(date));
  return !lock.empty() && !d.empty() && d <= lock;
}

DeleteResult deleteDocument(Session& session, const DocumentContext& context, std::string_view unqIn) {
  const std::string unq(engine::trim(unqIn));
  if (!data::getrights(session, data::companyGlobals(session).usercd, context.menuid1, "1"))
    return DeleteResult::NotAuthorized;
  if (unq.empty()) return DeleteResult::NotFound;
  const DocumentKind kind = context.kind;
  const bool invoice = kind == DocumentKind::SLI;
  const bool challan = kind == DocumentKind::SIP || kind == DocumentKind::SJC;

  Table& header = requiredTable(session, context.invflh);
  Table& lines = requiredTable(session, context.invfll);
  Table* details = optionalTable(session, context.invflld);
  Table* summary = optionalTable(session, context.invflh2);
  Table* hsn = context.hasHsnSummary() ? optionalTable(session, context.InvFlhH) : nullptr;
  Table* consignee = context.hasConsignee() ? optionalTable(session, context.InvFlhT) : nullptr;
  Table* ledger = optionalTable(session, "lgr");
  Table* bills = optionalTable(session, "olgr");
  Table* cash = optionalTable(session, "tcbl");
  // The piece weights of a weight-trade invoice live in a table the company
  // opening leaves closed: it is opened here for the delete and closed after.
  const bool weightTrade = invoice && context.bkType == static_cast<int>(BookType::Fmcg);
  // A weight-trade purchase bill's piece weights go with it too (that table
  // is opened with the company).
  Table* pieces = weightTrade ? optionalTable(session, "twsl1")
                  : kind == DocumentKind::PUR && context.bkType == static_cast<int>(BookType::Fmcg)
                      ? optionalTable(session, "tpurl1")
                      : nullptr;
  struct OpenedHere {
    Session& session;
    bool opened = false;
    ~OpenedHere() {
      if (opened) session.workspace().close("twsl1");
    }
  } piecesOpened{session};
  if (weightTrade && pieces == nullptr) {
    const std::filesystem::path file = data::companyFile(data::companyGlobals(session), "twsl1");
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) {
      const int current = session.workspace().current();
      session.workspace().open(file.string(), "twsl1");
      session.workspace().select(current);
      piecesOpened.opened = true;
      pieces = optionalTable(session, "twsl1");
    }
  }
  Table* instalments = invoice ? optionalTable(session, context.insFlhi) : nullptr;
  Table* instalmentRows = invoice ? optionalTable(session, context.insFlh3) : nullptr;
  // An invoice may have been made from challans or from job cards; which
  // one is known only from the stored header, so both sets are locked.
  Source challans, jobCards;
  if (invoice) {
    challans = {optionalTable(session, "topenh"), optionalTable(session, "topenl"),
                optionalTable(session, "topnld")};
    jobCards = {optionalTable(session, "tjobh"), optionalTable(session, "tjobl"),
                optionalTable(session, "tjobld")};
  }
  Table* prd = optionalTable(session, "prd");

  DeleteResult result = DeleteResult::Deleted;
  {
    StockFamilyScope aliases(session, context);
    // The whole delete is one unit of work: a kill or a full disk part way
    // leaves the document as it was. The unit keeps the locks to its end.
    engine::Unit unit(header);
    std::vector<TableLock> locks;
    try {
      // The family in the totals' order, then the sources, the ledger side
      // and the stock tables in the stock effects' own order.
      for (Table* t : {&header, &lines, details, summary, hsn, consignee, challans.header, challans.lines,
                       challans.details, jobCards.header, jobCards.lines, jobCards.details, ledger, bills,
                       cash, pieces, instalments, instalmentRows, prd, optionalTable(session, "BATCH"),
                       optionalTable(session, "tbrstk"), optionalTable(session, "mprdp"),
                       optionalTable(session, "tpkstk")})
        if (t != nullptr) locks.emplace_back(session, *t);
    } catch (const LockCancelled&) {
      return DeleteResult::Cancelled;
    }

    // The stored header, read again under the locks.
    const auto headers = findRows(header, "unq", unq);
    if (headers.empty()) return DeleteResult::NotFound;
    header.go(headers.front());
    const std::string thru = header.trimmed("thru");
    const std::string date = header.trimmed("date");
    // A note moves stock through its return lines only.
    const bool note = isNoteKind(kind);
    const int noteKind = note ? static_cast<int>(header.number("crdtype")) : 0;
    // The rows the document's postings wrote, by the key form of its own
    // kind: a challan's rows never carry the key of the invoice with the
    // same `unq`, and a job card has none.
    const std::string storedBook = header.trimmed("f_mbook");
    const std::string ledgerKey =
        posting::postingKey(context, storedBook.empty() ? context.bkcode21 : storedBook, unq);

    if (onOrBeforeLockDate(session, date)) {
      result = DeleteResult::LockDate;
    } else if (challan) {
      auto billed = [&](Table* t) {
        if (t == nullptr) return false;
        for (std::uint32_t r : findRows(*t, "unq", unq)) {
          t->go(r);
          if (t->logical("bill")) return true;
        }
        return false;
      };
      if (billed(&lines) || billed(details)) result = DeleteResult::LinkedChallan;
    } else if (note && details != nullptr) {
      // A return whose serial has left again since it brought it back: the
      // reversal would take out a serial that is no longer here.
      for (std::uint32_t r : findRows(*details, "unq", unq)) {
        details->go(r);
        const std::string serial = details->trimmed("f_mbatch");
        const std::string book = details->trimmed("f_mbook");
        if (serial.empty()) continue;
        if (lines::soldSinceBroughtIn(session, book.empty() ? context.bkcode21 : book, serial,
                                      details->number("qty"))) {
          result = DeleteResult::LinkedSale;
          break;
        }
      }
    }

    if (result == DeleteResult::Deleted) {
      const Source& source = thru == "J" ? jobCards : challans;
      // Copies of the lines, taken before any of them is deleted.
      std::vector<Line> docLines;
      for (std::uint32_t r : findRows(lines, "unq", unq)) {
        lines.go(r);
        docLines.push_back({lines.trimmed("eunq"), lines.trimmed("f_mprd"), lines.trimmed("bnunq"),
                            note ? lines.trimmed("ttype") : std::string(),
                            // what the line billed of its challan: charged and free goods
                            lines.number("qty") + (lines.hasField("qtyf") ? lines.number("qtyf") : 0.0),
                            lines.trimmed("f_mbook"), lines.trimmed("f_mbatch")});
      }
      for (const Line& line : docLines) {
        bool lotwise = false, etop = false, service = false;
        if (prd != nullptr && rows::find(*prd, {{"code", line.product}}, "code")) {
          lotwise = prd->logical("lotwise");
          etop = prd->logical("etop");
          service = prd->logical("servprd");
        }
        if (invoice && !line.bnunq.empty()) {
          // The challan carried the stock movement: only its marks go back.
          releaseLine(lines, details, source, line, lotwise, optionalTable(session, "BATCH"));
          continue;
        }
        const bool movedStock = !note || notes::isReturnLine(line.ttype, noteKind);
        // A return line of the medical trade moved by its own quantity and
        // batch, whatever the product's serial keeping.
        const bool byLine =
            note && returnMovesByLine(static_cast<int>(data::companyGlobals(session).BUSSTYPE),
                                      line.book.empty() ? context.bkcode21 : line.book, line.ttype, line.batch);
        // A service product or an e-top line moves no stock (as the line
        // save's lineMovesStock): neither the line nor its batch is reversed.
        const bool lineMovesStock = !service && !etop;
        if (movedStock && lineMovesStock) {
          estkeff(session, line.eunq, -1, byLine ? EffectBasis::Line : EffectBasis::AsKept);
          if (byLine || context.bkType == static_cast<int>(BookType::Medical)) estkeffBch(session, line.eunq, -1);
        }
        // The serial rows go after the reversal, which reads them.
        if (details != nullptr) deleteRows(*details, "eunq", line.eunq);
        deleteRows(lines, "eunq", line.eunq);
      }

      deleteRows(header, "unq", unq);
      if (!ledgerKey.empty()) {
        if (ledger != nullptr) deleteRows(*ledger, "unq", ledgerKey);
        if (bills != nullptr) deleteRows(*bills, "unq", ledgerKey);
        if (ledger != nullptr) deleteRows(*ledger, "pstunq", ledgerKey);
        if (cash != nullptr) deleteRows(*cash, "pstunq", ledgerKey);
      }
      if (summary != nullptr) deleteRows(*summary, "unq", unq);
      if (kind == DocumentKind::SIP && ledger != nullptr)
        deleteRows(*ledger, "unq", posting::challanChargeKey(unq));
      if (hsn != nullptr) deleteRows(*hsn, "unq", unq);
      if (consignee != nullptr && (invoice || kind == DocumentKind::SIP)) deleteRows(*consignee, "unq", unq);
      if (pieces != nullptr) deleteRows(*pieces, "unq", unq);
      if (invoice && source.header != nullptr) {
        for (std::uint32_t r : findRows(*source.header, "bunq", unq)) {
          source.header->go(r);
          const std::string sourceUnq = source.header->trimmed("unq");
          source.header->replace({{"bn", engine::Value(std::string())}, {"bunq", engine::Value(std::string())}});
          for (Table* t : {source.lines, source.details}) {
            if (t == nullptr) continue;
            for (std::uint32_t l : findRows(*t, "unq", sourceUnq)) {
              t->go(l);
              t->replace({{"bn", engine::Value(std::string())}, {"bill", engine::Value(false)}});
            }
          }
        }
      }
      if (instalments != nullptr && !ledgerKey.empty()) deleteRows(*instalments, "unq", ledgerKey);
      if (instalmentRows != nullptr && !ledgerKey.empty()) deleteRows(*instalmentRows, "unq", ledgerKey);
    }
    unit.commit();
  }

  // Messages only once every lock is released. The note books say "Cant
  // Edit" for a note under the lock date, as their Edit does.
  if (result == DeleteResult::LockDate)
    session.ui().message(isNoteKind(kind) ? kCantEdit : kCantDelete, "ORV::Info", MsgIcon::Information,
                         MsgButtons::Ok);
  else if (result == DeleteResult::LinkedChallan)
    session.ui().message(kLinkedChallan, "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
  else if (result == DeleteResult::LinkedSale)
    session.ui().message(kLinkedSale, "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
  return result;
}

}  // namespace orv::programs::inv
