#include "data/company_opening.h"

#include <filesystem>

#include "data/installation.h"
#include "data/users.h"
#include "engine/error.h"
#include "engine/path.h"
#include "engine/table.h"
#include "engine/text.h"
#include "engine/workspace.h"

namespace orv::data {
namespace {

using engine::trimmed;

void refuse(Session& session, YearOpening& out, const std::string& text) {
  out.refusal = text;
  session.ui().message(text, "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
}

}  // namespace

std::vector<CompanyYearRow> companyYears(const std::string& installFolder) {
  std::vector<CompanyYearRow> rows;
  const auto listFile = engine::resolvePath(
      (std::filesystem::path(installFolder.empty() ? "." : installFolder) / "controls" / "actyears.dbf").string());
  if (!listFile) return rows;
  auto t = engine::Table::open(*listFile);
  for (t->goTop(); !t->eof(); t->skip()) {
    const engine::Record r = t->record();
    rows.push_back({r.text("compname"), r.text("firmcd"), r.value("datestrt").asText(), r.value("dateend").asText(),
                    r.text("datapath"), r.text("ucode"), r.text("f_mbrnch")});
  }
  return rows;
}

YearOpening openCompanyYear(Session& session, CompanyGlobals& g, const CompanyYearRow& year,
                        const OpeningHooks& hooks) {
  YearOpening out;
  engine::Workspace& ws = session.workspace();
  auto closeCompany = [&] { ws.closeRange(2, engine::Workspace::kMaxArea); };

  // 1. The row is checked as the installation tool checks what it lists, so
  // that a changed row cannot point the program at another folder.
  std::string folder;
  try {
    const std::string install = session.globals().installFolder.empty() ? std::string(".")
                                                                         : session.globals().installFolder;
    checkCompanyCode(year.firmcd);
    folder = checkDataFolder(install, year.datapath, outsideDataAllowed(install));
  } catch (const InstallError& e) {
    refuse(session, out, "The company-year " + trimmed(year.firmcd) + " cannot be opened: " + e.what());
    return out;
  }

  // 2. The company-year's values.
  g.compcode = g.firm1 = trimmed(year.firmcd);
  g.path = folder + "\\";
  g.folder = dataFolderOf(g.path);
  g.dtbegfyr = year.datestrt;
  g.dtendfyr = year.dateend;
  g.usercd = trimmed(year.ucode);
  session.globals().branchcode = year.f_mbrnch;
  g.compname = trimmed(year.compname);
  g.compadd1.clear();
  g.compadd2.clear();
  if (hooks.chosen) hooks.chosen();

  // 3. The user, known (and logged in) before the opening, which may create,
  // verify, pack and fix the company's tables. Codes are compared in
  // capitals with the list's code as it is stored, exactly: a code stored in
  // small letters, a blank one or one of a user who does not exist matches
  // nobody, and nothing is opened.
  const std::string wanted = g.usercd;
  g.uname.clear();
  std::optional<CompanyUser> user;
  try {
    user = findUserByCode(g.folder.string(), g.compcode, wanted);
  } catch (const engine::EngineError& e) {
    g.usercd.clear();
    refuse(session, out, e.what());
    closeCompany();
    return out;
  }
  if (!user) {
    g.usercd.clear();
    refuse(session, out, "User Not Found");
    closeCompany();
    return out;
  }
  g.uname = user->name;
  g.usercd = user->code;
  if (user->hasPassword && !(hooks.login && hooks.login())) {
    g.uname.clear();
    g.usercd.clear();
    out.refusal = "the login was left";
    closeCompany();
    return out;
  }

  // 4. The company's tables, settings and special accounts.
  try {
    out.fileload = fileload(session, g, true, false, hooks.fileload);
  } catch (const engine::EngineError& e) {
    refuse(session, out, e.what());
    closeCompany();
    return out;
  }

  // The working branch's name.
  if (engine::Table* mbrnch = ws.byAlias("mbrnch")) {
    for (mbrnch->goTop(); !mbrnch->eof(); mbrnch->skip()) {
      if (engine::textEquals(mbrnch->text("code"), session.globals().branchcode, ws.compareMode())) {
        out.branchName = mbrnch->trimmed("name");
        break;
      }
    }
  }
  out.opened = true;
  return out;
}

}  // namespace orv::data
