#pragma once
// The globals of the open company, under the system's own names: those
// start-up declares, those the company opening sets (table files, user,
// installation code, schedule lists, special accounts) and one member per
// setting key. One object lives in the session for the whole run and keeps
// its values across changes of company; every opening sets again what
// depends on the company.
//
// Plain data with no code of its own (only the standard library and engine
// values), so the session's Globals can carry it whatever layer holds it.
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/value.h"
#include "lib/session.h"

namespace orv::data {

// The settings as globals, one member per key of the settings table under the
// key's own name: yes/no as bool, dates as the stored text yyyymmdd ("" for
// no date), texts trimmed, numbers as double. Rows whose key the system does
// not know still become globals, kept in `others` under the key in capitals.
// setSetting / getSetting (settings.h) reach them by name.
struct Settings {
  bool GSTAPPLY = false;
  std::string GSTDATE;
  std::string CGSTIN;
  std::string ORVALTID;
  std::string CADDR;
  std::string CADDR2;
  std::string GSTINLNAME;
  std::string CCITYPIN;
  std::string CCITY;
  std::string CPHN1;
  std::string CPHN2;
  std::string CEMAIL;
  std::string CWEB;
  std::string CTIN;
  std::string CCST;
  std::string CRST;
  std::string CITO;
  std::string JURIS;
  bool FIFO = false;
  std::string CFAX;
  bool VATPAIDRT = false;
  std::string CONFIRM1;
  std::string CONFIRM2;
  std::string CONFIRM3;
  std::string CONFIRM4;
  std::string CONFIRM5;
  std::string CONFIRM6;
  bool SRNOINBCH = false;
  std::string COMPITIT;
  std::string COMPITYPE;
  bool DISCINCBJ = false;
  bool NEG_STOCK = false;
  std::string LBL_SERIAL;
  bool VATONLBR = false;
  bool VATONADL = false;
  double BUSSTYPE = 0;
  double AGTMASFLTR = 0;
  double QTYDECIMAL = 0;
  double STKRPTDECI = 0;
  double CHKDUPLOT = 0;
  bool DEACTLRUPD = false;
  bool NARINCSBNK = false;
  bool SIP2INVMOV = false;
  bool AGTINCSBNK = false;
  std::string INVTLOCKDT;
  std::string ACCTLOCKDT;
  bool ROFFSEPPST = false;
  bool SCHDISLESS = false;
  bool AUTOCLSTK = false;
  bool OPURSEPPST = false;
  double BUSSDIV = 0;
  bool PDIENABLE = false;
  bool INT_LESPST = false;
  bool AGTOFF_INV = false;
  bool INVINEXCL = false;
  bool NAMEPSTLGR = false;
  bool VATMERGE = false;
  bool LOCKBPROD = false;
  double VATRTROUND = 0;
  std::string DATABACKUP;
  bool ENABLMFGDT = false;
  bool SELEBCHPUR = false;
  bool INSTACWARN = false;
  bool IGBNPFXSEP = false;
  bool PSTCHALLAN = false;
  double LAYOUTVAR = 0;

  // The layout variant as the prints use it: a whole number 1 to 12, or 0
  // (none) for anything else stored.
  int layoutVariant() const {
    return LAYOUTVAR >= 1 && LAYOUTVAR <= 12 && LAYOUTVAR == static_cast<int>(LAYOUTVAR)
               ? static_cast<int>(LAYOUTVAR)
               : 0;
  }

  std::map<std::string, engine::Value> others;
};

struct CompanyGlobals : Settings {
  // ---- company and year (dates are stored text yyyymmdd)
  std::string compname;
  std::string compcode;  // trimmed company code; prefix of every table file
  std::string firm1;     // the company code again
  std::string compadd1, compadd2, compcity;  // from CADDR, CADDR2, CCITY
  // The data folder as the company-year list gives it, ending with "\" once
  // a company is chosen: the form that is stored and shown. Nothing opens,
  // tests or lists a file through it; `folder` is the folder itself.
  std::string path = "\\orvMobile\\orv";
  // The data folder as a path the file system takes (matched ignoring case
  // when it exists), set from `path` by the company opening (fileload).
  // Every company file is data::companyFile(globals, stem), in this folder.
  std::filesystem::path folder;
  std::string dbf = ".DBF";
  std::string dtbegfyr, dtendfyr;
  std::string usercd, uname;
  std::string instsrno1;  // installation code: `code` of parameter record 1
  int softrun = 4;        // menu-group selector of the installation
  // Installation setting: host name of the GST cloud service, which the
  // settings store writes into the caption of the service's user id.
  std::string cloudHost;

  // ---- table files: one global per stem, stem (lower case) -> full file
  // name (data::companyFile: `folder` / company code + STEM + dbf), set by
  // fileload.
  std::map<std::string, std::string, std::less<>> tables;
  // The file global of `stem`; throws std::out_of_range naming the stem when
  // fileload has not set it.
  const std::string& file(std::string_view stem) const {
    auto it = tables.find(stem);
    if (it == tables.end())
      throw std::out_of_range("no table file global for \"" + std::string(stem) + "\"");
    return it->second;
  }

  // ---- schedule lists: ",code,code" of the debtor (type 1) and creditor
  // (type 2) schedules in record order; blank when none.
  std::string debsch, crdsch;

  // ---- special accounts: the lowest account code of each type, blank when
  // the company has none.
  std::string cdintr, cddisc, cdless, cdsltx, cdfrti, cdlbr, tdsac1, cdcomm, cdinve, cshsls,
      cshpur, cdadd, tdiscac, schdiscac, cdroff, cdinsur, cdrto, cdkmttax, cdenttax, cdrevtx;

  // ---- report texts, dates and counters (report screens); the headings
  // `hdng` ... `hdng6` and `colhdng1` ... `colhdng4` are the report writers'
  // state (report::ReportState, a part of the session).
  std::string frmto, bnfrmto, bn1, bn2, dash;
  std::string date1, date2;
  engine::Value cdate1, cdate2;
  double pg = 0, latepay = 0;

  // ---- fixed values
  std::string softver = "MOBILE";
  std::string excelnextline = "&#10;";
  std::vector<std::string> gstyear{"2017-2018", "2018-2019", "2019-2020"};
  std::vector<std::string> actypes{
      "01 Other A/cs", "02 Interest A/c", "03 Discount A/c", "04 Less A/c",
      "05 Vat A/c", "06 Freight A/c", "07 Labour A/c", "08 TDS A/c",
      "09 Bank Commission A/c", "10 Inventory A/c", "11 Cash Sales A/c",
      "12 Cash Purchase A/c", "13 Charity A/c", "14 Depreciation A/c",
      "15 DD.Commission Less To Party A/c", "16 Additional Charges in Invoice A/c",
      "17 Trade Discount A/c", "18 Scheme A/c", "19 Round off A/c", "20 Insurance A/c",
      "21 RTO A/c", "22 K.M.T. A/c", "23 ENTRY TAX A/c", "24 REVRSE TAX A/c"};

  // ---- shared scratch values that screens and programs pass around
  engine::Value choice, yn, ext, unq1, prdcode, instsrno, selrateinbch21, rstcode1, sctcode1,
      lgredit;
  std::string cmp1;
};

// The open company's globals of a session: one object per seat, kept in the
// session with the others.
inline CompanyGlobals& companyGlobals(Session& session) { return session.part<CompanyGlobals>(); }

}  // namespace orv::data
