// Field lists of the side modules: SIM activations, godown registers and
// chassis transfers, vehicle insurance and registration, shares, insurance
// policies, employees, the GSTR-2A store and the rate change log.
#include "data/schema.h"

namespace orv::data::detail {
namespace {

using Fields = std::vector<FieldSpec>;

// Has the same shape as the helper of this name in the account side's field lists, but each is
// local to its own file, so changing one leaves the other alone. Here it serves tatt, tempex and
// trtlog.
FieldSpec amount(std::string name) { return N(std::move(name), 12, 2); }
// Seven places stand before the point, six when the value is negative: 9999999.99 is the largest
// that fits. The vehicle tables vins, vrto and vrtorc use it.
FieldSpec money10(std::string name) { return N(std::move(name), 10, 2); }
// Ten places stand before the point, nine when the value is negative. Only the share headers and
// share lines use it.
FieldSpec money13(std::string name) { return N(std::move(name), 13, 2); }

// The twelve leading fields that tgdin and tgdout have in common. Each table adds its own fields
// after them: outunq in tgdin and inunq in tgdout are nine characters wide, the same as unq here,
// so these widths should be changed together.
Fields godownRegisterFields() {
  return {C("unq", 9),      C("date", 8),    C("f_mgdwn", 6), C("f_mcmpny", 3), C("f_mprd", 6),
          C("batch", 30),   N("qty", 12, 3), C("person", 30), C("taxi", 30),    C("mobile", 30),
          C("gr_con", 30),  C("color", 15)};
}

// Appends `more` behind `base`, so nested calls read from the inside out. In vins the inner call
// gives 9 + 4 = 13 fields and the outer one adds 10, which makes 23 with poltype as the
// fourteenth.
Fields with(Fields base, const Fields& more) {
  base.insert(base.end(), more.begin(), more.end());
  // Because `base` is a by-value parameter, the return moves it and the caller's own list is never
  // altered.
  return base;
}

// Goes between the nine leading fields and the figures of both vins and vrto, so a field added
// here shifts the position of every figure behind it in the two tables.
Fields vehicleParty() {
  return {C("pname", 30), C("padd1", 30), C("pcity", 20), C("chessdtl", 120)};
}

// The tables stph and stsh take this one list, so they cannot drift apart. The names srvtaxrate
// and hecessrate already use all ten characters that a dBase field name can have, so a longer name
// would not fit.
Fields shareHeaderFields() {
  return {C("unq", 6),           C("f_mbrnch", 6),      C("f_smbook", 3),      C("type", 1),
          N("slno", 10),         C("date", 8),          C("bn", 10),           C("billdate", 8),
          money13("billamt"),    C("f_mas", 6),         L("opening"),          N("dlvrate", 6, 2),
          N("trdrate", 6, 2),    N("srvtaxrate", 6, 2), N("ecessrate", 6, 2),  N("hecessrate", 6, 2),
          N("minchrg", 8, 2),    money13("amt"),        N("brokerage", 13, 3), money13("stt"),
          money13("add"),        money13("less"),       money13("srvtaxamt"), money13("ecessamt"),
          money13("hecessamt"),  N("roamt", 6, 2),      money13("netamt"),     C("rema", 50),
          C("remb", 50)};
}

// Shared by stpl and stsl. The fields f_mas, f_smbook, type, date and opening repeat names of the
// header with the same widths, so a change to one of them belongs in both lists. The brokerage
// does differ: nine places here against thirteen in the header, both with three decimals.
Fields shareLineFields() {
  return {C("unq", 6),          C("eunq", 10),        C("f_smas", 6),       N("qty", 10),
          money13("rate"),      N("brokerage", 9, 3), money13("amt"),       N("brokrgon", 1),
          N("trantype", 1),     C("f_mas", 6),        C("f_smbook", 3),     C("type", 1),
          C("date", 8),         L("opening"),         money13("stt"),       money13("add"),
          money13("less")};
}

}  // namespace

// Gives the field lists by stem, built anew on each call. Tags join texts padded to their field's
// width, so widening a text field that a tag uses also widens the key. Fields that carry the same
// code need equal widths for the same reason: f_smas and the code of smas both have six
// characters, f_smbook and the code of smbook three, unq_vrto and the unq of vrto six. A name does
// not fix a type across tables: pos is a D field in tasch and two characters of text in gstr2a.
std::vector<StemFields> sideFields() {
  return {
      {"tasch",
       {C("unq", 10),      N("mdnno", 15),     D("doa"),           D("pos"),
        N("ageing", 4),    C("profile", 20),   C("docu", 20),      C("retailer", 60),
        C("city", 30),     C("sold", 6),       C("schto", 6)}},
      {"tgdin",
       with(godownRegisterFields(), {N("qty_out", 12, 3), C("outunq", 9), C("outdate", 8)})},
      {"tgdout", with(godownRegisterFields(), {C("inunq", 9)})},
      {"tgdtrn",
       {C("unq", 6), N("slno", 7), C("date", 8), C("f_mgdwn", 6), C("f_mgdwn2", 6),
        C("f_mcmpny", 3), C("f_mprd", 6), C("f_mbatch", 9)}},
      {"vins",
       with(with({C("unq", 6), N("slno", 7), C("date", 8), C("coverno", 15), C("f_mas", 6),
                  C("f_mas2", 6), C("f_mcmpny", 3), C("f_mprd", 6), C("f_mbatch", 9)},
                 vehicleParty()),
            {N("poltype", 1), money10("price"), N("lesspr", 5, 2), money10("less"),
             N("basicpr", 6, 3), money10("basic"), money10("other"), money10("tax"),
             N("taxpr", 5, 2), money10("amount")})},
      {"vrto",
       with(with({C("unq", 6), N("slno", 7), C("date", 8), C("regno", 15), C("f_mas", 6),
                  C("f_mas2", 6), C("f_mcmpny", 3), C("f_mprd", 6), C("f_mbatch", 9)},
                 vehicleParty()),
            {money10("price"), N("rtoper", 6, 3), money10("rto"), money10("green"),
             money10("regfee"), money10("smart"), money10("numplate"), money10("hypfee"),
             money10("offexp"), money10("oth"), money10("amount"), N("postyn", 1),
             N("recno", 7), C("recdate", 8), money10("recamt")})},
      {"vrtorc",
       {C("unq", 6), N("recno", 7), C("date", 8), C("f_mas", 6), money10("amt"),
        C("unq_vrto", 6)}},
      {"smbook", {C("code", 3), C("name", 15), C("hname", 30), C("edate", 8)}},
      {"smtax",
       {C("code", 6), C("f_mas", 6), C("f_masp", 6), C("f_mass", 6), N("dlvrate", 5, 2),
        N("trdrate", 5, 2), N("minrate", 6, 2), N("srvtax", 5, 2), N("schrate", 5, 2),
        N("ecess", 5, 2), N("hecess", 5, 2)}},
      {"stph", shareHeaderFields()},
      {"stpl", shareLineFields()},
      {"stsh", shareHeaderFields()},
      {"stsl", shareLineFields()},
      {"smas",
       {C("code", 6),        C("name", 25),        C("listedin", 30),    L("adjsales"),
        N("qty", 10),        C("edate", 8),        N("opnstk", 10),      N("opnval", 14, 2),
        N("pur", 10),        N("purval", 14, 2),   N("sal", 10),         N("salval", 14, 2),
        N("issue", 10),      N("issueval", 14, 2), N("rec", 10),         N("recval", 14, 2),
        N("stkbal", 10),     N("stkval", 14, 2)}},
      {"insmas",
       {C("code", 6),        C("edate", 8),        C("name", 30),        C("company", 30),
        C("policytype", 1),  N("amt", 16, 2),      C("idate", 8),        N("mamt", 16, 2),
        C("mdate", 8),       N("pamt", 16, 2),     C("insttype", 1),     C("duedate", 8),
        N("warnbef", 3),     N("warnaft", 3),      C("remark", 50),      C("remark2", 50),
        C("agtcode", 15),    C("agtname", 30),     C("tableno", 15)}},
      {"instrn",
       {C("unq", 6), C("date", 8), C("f_insmas", 6), N("amt", 16, 2), C("paymode", 1),
        C("bank", 30), N("chqno", 10), C("chqdate", 8), C("precno", 15), C("desa", 50),
        C("desb", 50)}},
      {"sstlgr",
       {C("purunq", 10), C("unq", 10), C("f_smbook", 3), C("type", 1), C("pbn", 10),
        C("pbndt", 8), C("f_smas", 6), N("qty", 10), C("sbn", 10), C("sbndt", 8)}},
      {"tatt",
       {C("unq", 6),       C("eunq", 9),       C("f_mas", 6),       C("date", 8),
        L("sunday"),       L("holiday"),       N("dow", 1),         N("present", 1),
        amount("advance"), N("nocalls", 4),    C("loc1", 30),       C("loc2", 30),
        C("loc3", 30),     C("loc4", 30),      C("w1", 30),         C("w2", 30),
        C("w3", 30),       C("w4", 30)}},
      {"tempex",
       {C("unq", 6), C("eunq", 9), C("f_mas", 6), C("f_expac", 6), C("date", 8),
        amount("amt")}},
      // One row per invoice line of the GSTR-2A statement read for a period.
      {"gstr2a",
       {C("fp", 6),          C("ctin", 15),        C("trdnm", 60),       C("inum", 16),
        C("idt", 8),         C("inv_typ", 5),      C("pos", 2),          C("rchrg", 1),
        N("val", 14, 2),     N("rt", 6, 2),        N("txval", 14, 2),    N("iamt", 14, 2),
        N("camt", 14, 2),    N("samt", 14, 2),     N("csamt", 14, 2),    C("f_mas", 6),
        C("unq", 9)}},
      {"trtlog",
       {C("date", 8), C("f_mprd", 6), amount("oldrate"), amount("newrate"), C("f_mas", 6),
        C("bn", 10), C("bndt", 8), C("ucode", 10), C("edate", 14), C("bksubtype", 3),
        C("f_mbook", 3)}},
  };
}

}  // namespace orv::data::detail
