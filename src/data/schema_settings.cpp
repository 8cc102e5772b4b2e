// Field lists of the company's settings, users, rights, look store and change
// logs, and the installation's own tables.
#include "data/schema.h"

namespace orv::data::detail {
namespace {

using Fields = std::vector<FieldSpec>;

// A user code as the company-year list, the users and the rights hold it.
FieldSpec userCode(std::string name) { return C(std::move(name), 10); }

Fields rightsFields() { return {userCode("ucode"), C("fcd", 10), N("lv", 1), N("und", 1)}; }

// The default chart of schedules has the schedule table's own structure.
Fields scheduleFields() {
  for (StemFields& s : masterFields())
    if (s.stem == "msch") return std::move(s.fields);
  return {};
}

TableSpec installation(std::string stem, std::string file, Fields fields, int area = 0,
                       std::string alias = {}) {
  TableSpec t;
  t.stem = std::move(stem);
  t.file = std::move(file);
  t.fields = std::move(fields);
  t.workArea = area;
  t.alias = std::move(alias);
  t.opening = area ? Opening::Always : Opening::NeverOpened;
  return t;
}

}  // namespace

std::vector<StemFields> settingsFields() {
  return {
      {"psetup",
       {C("setup", 60), C("mvar", 10), C("desc", 150), N("type", 1), N("lvalue", 1),
        C("dvalue", 8), C("cvalue", 100), N("nvalue", 15, 5)}},
      // `pwhash` holds the salted password hash in libsodium's string form
      // (at most 127 characters); blank for a user without a password.
      {"unames", {userCode("code"), C("name", 30), L("superv"), C("pwhash", 128)}},
      {"udata", rightsFields()},
      {"uright", rightsFields()},
      {"csetup",
       {C("objnm", 40),      C("scxfile", 40),     C("objhrcy", 100),    C("fontnm", 50),
        C("lastvalt", 1),    L("lastvall"),        C("lastvalc", 200),   D("lastvald"),
        N("lastvaln", 19, 2), L("objenable"),      L("repatval"),        L("blankval"),
        C("defavalt", 1),    L("defavall"),        C("defavalc", 200),   D("defavald"),
        N("defavaln", 19, 2), N("gforeclr", 10),   N("gbackclr", 10),    N("lforeclr", 10),
        N("lbackclr", 10),   C("classnm", 40),     C("captiono", 40),    N("leftpos", 4),
        N("toppos", 4),      N("objheight", 4),    N("objwidth", 4),     L("defavload"),
        N("dforeclr", 10),   N("dbackclr", 10),    N("owidth", 3),       N("oheight", 3),
        L("border")}},
      {"trnlog",
       {C("f_mbook", 3), C("unq", 6), C("date", 14), C("trn", 10), C("task", 10), M("dtl")}},
      {"maslog", {C("code", 6), C("date", 14), C("mas", 10), C("task", 10), M("dtl")}},
  };
}

std::vector<TableSpec> installationTableList() {
  return {
      installation("actyears", "controls\\actyears.dbf",
                   {C("compname", 60), C("firmcd", 2), D("datestrt"), D("dateend"),
                    C("datapath", 100), userCode("ucode"), C("f_mbrnch", 6)},
                   1, "act_years"),
      // A message board of the installation: one row per message to a user.
      installation("sysmsg", "controls\\sysmsg.dbf",
                   {C("date", 14), userCode("fromuser"), userCode("touser"), C("msg", 200),
                    L("seen")},
                   63, "sysmsg"),
      // The seats working in the installation: one row per signed-in seat.
      installation("actusers", "controls\\actusers.dbf",
                   {userCode("ucode"), C("firmcd", 2), C("datapath", 100), C("seat", 30),
                    C("login", 14)},
                   64, "actusers"),
      installation("years", "progdata\\years.dbf",
                   {C("firmcd", 2), D("datestrt"), D("dateend"), C("datapath", 100)}),
      installation("states", "states.dbf", {N("sn", 3), C("name", 30), C("tincode", 2)}),
      installation("sch", "SCH.DDD", scheduleFields()),
      installation("menulist", "emptydata\\menulist.dbf",
                   {N("code", 5), N("under", 5), C("name", 40), C("menuid", 10),
                    C("popkey", 1), C("desc", 116)}),
      installation("smdata", "smdata.str",
                   {C("field_name", 10), C("field_type", 1), N("field_len", 3),
                    N("field_dec", 3), C("okstat", 2), N("seq", 3), C("fl", 6)}),
  };
}

}  // namespace orv::data::detail
