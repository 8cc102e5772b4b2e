#include "programs/stock/stock_year.h"

#include <filesystem>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"

namespace orv::programs::stock {

YearStock yearStock(const std::string& installFolder, const inv::CompanyYearRef& year, std::string_view date,
                    bool rebuild) {
  ScriptedUi ui;
  Session session(ui);
  session.globals().installFolder = installFolder;
  data::CompanyGlobals& g = data::companyGlobals(session);
  const std::filesystem::path data = std::filesystem::path(year.datapath).is_absolute()
                                         ? std::filesystem::path(year.datapath)
                                         : std::filesystem::path(installFolder) / year.datapath;
  g.path = data.lexically_normal().string() + "/";
  g.compcode = year.firmcd;
  g.usercd = year.ucode;
  g.dtbegfyr = year.datestrt;
  g.dtendfyr = year.dateend;
  data::fileload(session, g, false, false);
  YearStock out;
  if (rebuild) out.rebuild = stprdupd(session, date, "stkrpt");
  out.differences = stockDifferences(session, date, &out.notes);
  session.workspace().closeAll();
  return out;
}

}  // namespace orv::programs::stock
