/*
 * Opens the demo company and enters one production receipt through the saves of production.h: the
 * header, then the finished line, then a raw row for each material. The order is fixed, since a
 * later save is given the keys the earlier ones returned. The first save that is not Done ends the
 * run, and the result then holds what was made so far and the refusal text.
 */
#include "programs/production/production_demo.h"

#include "data/company_globals.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/production/production.h"

namespace orv::programs::production {

DemoProduction postDemoProduction(const std::string& dir) {
  DemoProduction made;
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  const inv::DocumentContext context = inv::routeProduction(session);
  auto refused = [&](const std::string& step) {
    const auto said = ui.callsOf(ScriptedUi::Kind::Message);
    made.refusal = step + (said.empty() ? std::string() : ": " + said.back().text);
    return made;
  };
  // 45 days after the stored dtbegfyr: 20240401 gives 20240516.
  const std::string date = Date::fromStored(g.dtbegfyr).addDays(45).stored();
  if (saveHeader(session, context, made.unq, proposeHeader(session).slno, date) != Outcome::Done)
    return refused("the receipt's header");
  LineInput line;
  line.pack = "000000";
  line.unit = "000001";
  line.pqty = Decimal::whole(10);
  line.product = kDemoFinished;
  line.desa = "ASSEMBLED";
  const LineSave finished = saveFinishedLine(session, context, made.unq, "", line);
  if (finished.outcome != Outcome::Done) return refused("the finished line");
  made.finished = finished.key;
  // The same input goes on to the raw rows, so pack, unit and the 10 boxes carry over.
  line.desa.clear();
  for (const char* material : kDemoMaterials) {
    line.product = material;
    if (saveRawRow(session, context, made.unq, made.finished, "", line).outcome != Outcome::Done)
      return refused(std::string("the raw row of ") + material);
    ++made.rawRows;
  }
  return made;
}

}  // namespace orv::programs::production
