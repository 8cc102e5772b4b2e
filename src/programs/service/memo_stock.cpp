#include "programs/service/memo_stock.h"

#include <string>

#include "engine/text.h"
#include "lib/rows.h"
#include "lib/stock_effect.h"
#include "programs/inv/document_rows.h"

namespace orv::programs::service {

namespace {

// The working branch for the scope of one effect: the effects move the
// branch figures of the working branch, a service line those of its own.
class BranchScope {
 public:
  BranchScope(Session& session, std::string branch) : g_(session.globals()), kept_(g_.branchcode) {
    g_.branchcode = std::move(branch);
  }
  ~BranchScope() { g_.branchcode = kept_; }
  BranchScope(const BranchScope&) = delete;
  BranchScope& operator=(const BranchScope&) = delete;

 private:
  Globals& g_;
  std::string kept_;
};

}  // namespace

bool serviceLineMovesStock(std::string_view book, bool lotwise, bool serviceProduct, bool etop) {
  return engine::trim(book) == "WCR" && !lotwise && !serviceProduct && !etop;
}

void serviceLineEffect(Session& session, const inv::DocumentContext& context, std::string_view eunq, double factor) {
  engine::Table& lines = inv::requiredTable(session, context.invfll);
  const auto found = inv::findRows(lines, "eunq", eunq);
  if (found.empty()) return;
  lines.go(found.front());
  const std::string book = lines.trimmed("f_mbook");
  const std::string product = lines.trimmed("f_mprd");
  std::string branch = lines.trimmed("f_mbrnch");
  if (branch.empty()) branch = "000000";
  // Flagged lines and the types the count passes over move nothing.
  const std::string ttype = lines.trimmed("ttype");
  if (lines.logical("bill") || (ttype.size() == 1 && std::string_view("XPBDKCO").find(ttype[0]) != std::string_view::npos))
    return;
  bool lotwise = false, service = false, etop = false;
  engine::Table& prd = inv::requiredTable(session, "prd");
  if (rows::find(prd, {{"code", product}}, "code")) {
    lotwise = prd.logical("lotwise");
    service = prd.hasField("servprd") && prd.logical("servprd");
    etop = prd.hasField("etop") && prd.logical("etop");
  }
  if (!serviceLineMovesStock(book, lotwise, service, etop)) return;
  inv::StockFamilyScope aliases(session, context);
  BranchScope working(session, branch);
  // By the line's own quantity: the count reads no service serial rows.
  estkeff(session, eunq, factor, EffectBasis::Line);
}

}  // namespace orv::programs::service
