// The line delete of the line pipeline (declared in line_save.h).
#include <cmath>
#include <stdexcept>

#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "lib/locks.h"
#include "lib/rows.h"
#include "lib/stock_effect.h"
#include "programs/lines/line_locks.h"
#include "programs/lines/line_rules.h"
#include "programs/lines/line_save.h"
#include "programs/lines/serial_capture.h"

namespace orv::programs::lines {

using engine::trimmed;

bool deleteLine(Session& session, const inv::DocumentContext& c, std::string_view eunqView,
                const LineVariantRules& rules, const LineHandOffs& handOffs) {
  const std::string eunq = trimmed(eunqView);
  data::CompanyGlobals& company = data::companyGlobals(session);
  if (!data::getrights(session, company.usercd, c.menuid1, "1")) return false;
  std::string refusal, unq;
  PieceTableOpen pieces(session, rules.pieceWeightTable);
  // The line, its stock effects and the document's totals and posting are
  // one unit of work; the unit keeps every lock until it ends.
  engine::Unit unit(requireTable(session, c.invfll));
  // The header's lock first, as every writer of the document takes it (the
  // totals run after the line takes it again): two seats never hold each
  // other's next lock.
  if (engine::Table* header = session.workspace().byAlias(c.invflh)) {
    try {
      TableLock headerLock(session, *header);
    } catch (const LockCancelled&) {
      return false;
    }
  }
  {
    inv::StockFamilyScope family(session, c);
    std::vector<std::string> challan;
    if (c.kind == inv::DocumentKind::SLI) challan = {"topenl", "topnld", "tjobl", "tjobld"};
    LineLocks locks(session, c, LineLocks::Scope::LineAndStock, rules.pieceWeightTable, challan);
    if (locks.cancelled()) return false;
    engine::Table& lines = requireTable(session, c.invfll);
    engine::Table& details = requireTable(session, c.invflld);
    if (!rows::find(lines, {{"eunq", eunq}}, "eunq")) return false;
    unq = lines.trimmed("unq");
    const std::string product = lines.trimmed("f_mprd");
    const std::string lineLink = lines.trimmed("bnunq");
    // What the line billed of a challan: its charged and its free goods.
    const double lineQty = lines.number("qty");
    const double lineFree = lines.hasField("qtyf") ? std::fabs(lines.number("qtyf")) : 0.0;
    const bool billed = lines.logical("bill");
    const std::vector<std::uint32_t> rowsOfLine = rows::findAll(details, {{"eunq", eunq}}, "eunq");

    bool lotwise = false, ignored = false, service = false, etop = false;
    engine::Table& prd = requireTable(session, "prd");
    if (rows::find(prd, {{"code", product}}, "code")) {
      lotwise = prd.logical("lotwise");
      ignored = prd.logical("ig_lot_pur");
      service = prd.logical("servprd");
      etop = prd.logical("etop");
    }
    const bool purchase =
        c.kind == inv::DocumentKind::PUR || c.kind == inv::DocumentKind::POB || c.kind == inv::DocumentKind::PCR;
    const bool rowsCarryStock = !rules.byLine && lotwise && !(ignored && purchase);

    // Every check before the first change.
    if (billed && (c.kind == inv::DocumentKind::SIP || c.kind == inv::DocumentKind::SJC))
      refusal = "Unable to Delete Entry, Linked with Sales";
    for (std::uint32_t r : rowsOfLine) {
      if (!refusal.empty()) break;
      details.go(r);
      if ((c.kind == inv::DocumentKind::SIP || c.kind == inv::DocumentKind::SJC) && details.logical("bill"))
        refusal = "Unable to Delete Entry, Linked with Sales";
      else if (soldSinceBroughtIn(session, c.bkcode21, details.trimmed("f_mbatch"), details.number("qty")))
        refusal = "Unable to Delete Entry, Linked with Sales";
    }

    if (refusal.empty()) {
      std::string challanLines, challanDetails;
      if (c.kind == inv::DocumentKind::SLI) {
        std::string thru;
        if (engine::Table* header = session.workspace().byAlias(c.invflh))
          if (rows::find(*header, {{"unq", unq}}, "unq")) thru = header->trimmed("thru");
        challanLines = thru == "J" ? "tjobl" : "topenl";
        challanDetails = thru == "J" ? "tjobld" : "topnld";
      }
      const bool challanOpen = c.kind == inv::DocumentKind::SLI && session.workspace().byAlias(challanLines) &&
                               session.workspace().byAlias(challanDetails);

      // The serial rows, each with its own effect (or made due on its
      // challan, which lowers the challan line's billed quantity too).
      bool challanLineReleased = false;
      for (std::uint32_t r : rowsOfLine) {
        details.go(r);
        const std::string erunq = details.trimmed("erunq");
        const std::string link = details.trimmed("bnunq");
        const double qty = details.number("qty");
        if (!link.empty() && c.kind == inv::DocumentKind::SLI) {
          if (challanOpen) makeChallanRowDue(session, challanLines, challanDetails, link, qty, unq);
          challanLineReleased = true;
        } else if (rowsCarryStock) {
          erstkeff(session, erunq, -1);
        }
        details.go(r);
        details.deleteRecord();
      }
      details.flush();

      // The line's own effect, unless it was made from a challan.
      if (!lineLink.empty() && c.kind == inv::DocumentKind::SLI) {
        // A product kept per serial released its challan line through its
        // serial rows (those deleted before the line released theirs then).
        if (challanOpen && !challanLineReleased && !rowsCarryStock) {
          engine::Table& chLines = requireTable(session, challanLines);
          if (rows::find(chLines, {{"eunq", lineLink}}, "eunq")) {
            const double sqty = chLines.number("sqty") - std::fabs(lineQty) - lineFree;
            chLines.replace("sqty", engine::Value(sqty));
            const double taken = chLines.number("qty") + (chLines.hasField("qtyf") ? chLines.number("qtyf") : 0.0);
            if (taken > sqty) chLines.replace("bill", engine::Value(false));
            chLines.flush();
          }
        }
      } else if (!rowsCarryStock && !service && !etop) {
        estkeff(session, eunq, -1, effectBasis(rules));
        if (rules.batchEffect) estkeffBch(session, eunq, -1);
      }

      // Piece weights go with their line.
      if (!rules.pieceWeightTable.empty())
        if (engine::Table* pieces = session.workspace().byAlias(rules.pieceWeightTable)) {
          for (std::uint32_t r : rows::findAll(*pieces, {{"unq", unq}, {"eunq", eunq}})) {
            pieces->go(r);
            pieces->deleteRecord();
          }
          pieces->flush();
        }

      if (!rows::find(lines, {{"eunq", eunq}}, "eunq")) throw std::logic_error("line " + eunq + " vanished");
      lines.deleteRecord();
    }
  }
  if (!refusal.empty()) {
    unit.rollback();
    session.ui().message(refusal, "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
    return false;
  }
  // The totals in the same unit: a kill leaves neither the delete nor its
  // totals; a refused posting undoes only its own run.
  if (handOffs.totals) handOffs.totals(session, c, unq);
  unit.commit();
  return true;
}

}  // namespace orv::programs::lines
