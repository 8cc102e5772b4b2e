/*
 * Keeps the company's settings in step between the psetup table, the fixed catalogue and the
 * members of Settings. Loading first adds a row for each catalogue key that psetup lacks, then
 * turns the rows into typed values and stores them by key. A key with a member goes to that
 * member, and one without goes to the map of others. Rows are read in record order with the
 * table's order switched off, and the step that adds keys runs under a table lock.
 */
#include "data/settings.h"

#include <chrono>
#include <memory>
#include <thread>
#include <variant>

#include "engine/error.h"
#include "engine/text.h"
#include "lib/date.h"
#include "lib/locks.h"

namespace orv::data {
namespace {

using engine::Value;

// The two values after the type are what a new row starts with, and rows that exist keep theirs.
// For a YesNo setting only 1 reads as yes, so 0 and 2 both mean no: SIP2INVMOV starts as yes,
// DEACTLRUPD as no. Keys must be in upper case, because the key check compares them exactly with
// upper-cased row keys and would otherwise add the row again at each opening. They must also fit
// the ten characters of mvar, and captions the sixty of setup.
constexpr SettingDef kCatalogue[] = {
    {"GSTAPPLY", SettingType::YesNo, 0, "", ".GST:APPLY GST",
     "APPLY GST IN SOFTWARE"},
    {"GSTDATE", SettingType::Date, 0, "", ".GST:APPLY FROM EFF. DATE",
     "APPLY GST FROM EFFECTIVE DATE IN SOFTWARE"},
    {"CGSTIN", SettingType::Text, 0, "", ".GST:COMPANY GSTIN",
     "COMPANY'S GST REGISTRATION NO"},
    {"ORVALTID", SettingType::Text, 0, "", ".GST:ID IN ",
     "COMPANY/USER ID IN ", true},
    {"CADDR", SettingType::Text, 0, "", "COMPANY ADDRESS LINE 1",
     "COMPANY ADDRESS LINE 1"},
    {"CADDR2", SettingType::Text, 0, "", "COMPANY ADDRESS LINE 2",
     "COMPANY ADDRESS LINE 2"},
    {"GSTINLNAME", SettingType::Text, 0, "", ".GST:LEGAL NAME IN GST PORTAL",
     "LEGAL NAME IN GST PORTAL"},
    {"CCITYPIN", SettingType::Text, 0, "", "Cmp:COMPANY CITY PIN CODE",
     "COMPANY CITY PIN"},
    {"CCITY", SettingType::Text, 0, "", "COMPANY CITY",
     "COMPANY CITY"},
    {"CPHN1", SettingType::Text, 0, "", "COMPANY PHONE NO 1",
     "COMPANY PHONE NO 1"},
    {"CPHN2", SettingType::Text, 0, "", "COMPANY PHONE NO 2",
     "COMPANY PHONE NO 2"},
    {"CEMAIL", SettingType::Text, 0, "", "COMPANY WEB MAIL",
     "COMPANY WEB MAIL"},
    {"CWEB", SettingType::Text, 0, "", "COMPANY WEB SITE ADDRESS",
     "COMPANY WEB SITE ADDRESS"},
    {"CTIN", SettingType::Text, 0, "", "COMPANY TAX - TIN NO",
     "COMPANY TAX IDENTITY NO"},
    {"CCST", SettingType::Text, 0, "", "COMPANY TAX- CST NO",
     "COMPANY CENTRAL SALES TAX NO"},
    {"CRST", SettingType::Text, 0, "", "COMPANY TAX- LST NO",
     "COMPANY LOCAL SALES TAX NO"},
    {"CITO", SettingType::Text, 0, "", "COMPANY TAX- ITO PALACE",
     "INCOME TAX DEPARTMENT OFFICE'S CITY"},
    {"JURIS", SettingType::Text, 0, "", "COMPANY TAX- JURISDICTION",
     "LEGEAL JURISDICTION AREA"},
    {"FIFO", SettingType::YesNo, 0, "", "OUTSTANDING METHOD (FIFO DEFAULT)",
     "OUTSTANDING METHOD (YES=FIFO) (NO=BILL TO BILL)"},
    {"CFAX", SettingType::Text, 0, "", "COMPANY FAX NO",
     "COMPANY FAX NO"},
    {"VATPAIDRT", SettingType::YesNo, 0, "", "ITEM IN INVENTORY ASK VATPAID RATE IN BILLING",
     "INPUT VAT INCLUSIVE RATE THIS WILL BE AUTO DIVIED IN"},
    {"CONFIRM1", SettingType::Text, 0, "", "A/C STATEMENT CONFIRMATION LINE 1",
     "A/C STATEMENT CONFIRMATION LINE 1"},
    {"CONFIRM2", SettingType::Text, 0, "", "A/C STATEMENT CONFIRMATION LINE 2",
     "A/C STATEMENT CONFIRMATION LINE 2"},
    {"CONFIRM3", SettingType::Text, 0, "", "A/C STATEMENT CONFIRMATION LINE 3",
     "A/C STATEMENT CONFIRMATION LINE 3"},
    {"CONFIRM4", SettingType::Text, 0, "", "A/C STATEMENT CONFIRMATION LINE 4",
     "A/C STATEMENT CONFIRMATION LINE 4"},
    {"CONFIRM5", SettingType::Text, 0, "", "A/C STATEMENT CONFIRMATION LINE 5",
     "A/C STATEMENT CONFIRMATION LINE 5"},
    {"CONFIRM6", SettingType::Text, 0, "", "A/C STATEMENT CONFIRMATION LINE 6",
     "A/C STATEMENT CONFIRMATION LINE 6"},
    {"SRNOINBCH", SettingType::YesNo, 0, "", "ESN/MDN/IMEI- SERIAL NO.",
     "Wait on serial no. option in ESN/MDN/IMEI Master feeding."},
    {"COMPITIT", SettingType::Text, 0, "", "Invoice Title",
     "Company's Invoice Title to Print in Top of Invoice like Shree,Om,Orignal/Duplicate"},
    {"COMPITYPE", SettingType::Text, 0, "", "Invoice Type",
     "Company's Invoice printing type like VAT INVOICE,INVOICE,INVOICE CUM CHALLAN etc."},
    {"DISCINCBJ", SettingType::YesNo, 0, "", "ENTRY WISE DISCOUNT A/C IN CASH/BANK",
     "POST DISCOUNT AMOUNT IN A SEPRATE ACCOUNT SELECTED IN CASH/BANK ENTRY"},
    {"NEG_STOCK", SettingType::YesNo, 0, "", "STOCK: NEGATIVE STOCK ACCEPT IN INVENTORY",
     "IGNORE ALL NEGATIVE STOCK WARNINGS IN INVENTORY."},
    {"LBL_SERIAL", SettingType::Text, 0, "Serial No.", "LABEL: DISPLAY NAME FOR SERIAL OF PRODUCT",
     "LABEL NAME TO DISPLAY FOR SERIAL OF PRODUCT LIKE Serial No(default)/Lot No /Batch No. etc"},
    {"VATONLBR", SettingType::YesNo, 0, "", "Setup:VAT ON LABOUR/FREIGHT",
     "VAT ON LABOUR/FREIGHT"},
    {"VATONADL", SettingType::YesNo, 0, "", "Setup:VAT ON LESS, DISCOUNT, COURIER",
     "VAT ON LESS, DISCOUNT, COURIER ETC. & OTHERS"},
    {"BUSSTYPE", SettingType::Number, 0, "", "Setup:Define Business Type",
     "Define Mobile-1, FMCG-2, Medical-3, Automobile-4, Electronic-Service Center-5, Krishi Mandi/Kirana/Anaj -6"},
    {"AGTMASFLTR", SettingType::Number, 0, "", "Master:Agent/S.Man Filter In Inventory",
     "Filter Agent/S.Man List in Inventory by Party Name 1= Yes, 0 & others= No"},
    {"QTYDECIMAL", SettingType::Number, 5, "", "Setup:Qty in No of Decimals in Invloice Feeding",
     "No of Decimal in Qty at Invoice Feeding, Valid Range 0-5 (Default=5)"},
    {"STKRPTDECI", SettingType::Number, 3, "", "Setup:Qty in No of Decimals in Stock Reports",
     "No of Decimal in Qty at Stock Reports, Valid Range 0-5 (Default=3)"},
    {"CHKDUPLOT", SettingType::Number, 0, "", "Setup:Check Duplicate Batch/Serial in Invloice Feeding",
     "Check Duplicate Batch/Serial/Lot in Invloice 0-Yes 1-No (default 0)"},
    {"DEACTLRUPD", SettingType::YesNo, 2, "", "Setup:DEACTIVATE LR DETAIL ASK IN INVOICE",
     "Yes- to Deactivate LR Detail in Invoice else No (default No)"},
    {"NARINCSBNK", SettingType::YesNo, 2, "", "Setup:ACTIVATE NARATION LIST IN CASH/BANK",
     "Yes- to Activate Naration List in Cash/Bank else No (default No)"},
    {"SIP2INVMOV", SettingType::YesNo, 1, "", "Setup:MOVE TO INVOICE IN CHALLAN",
     "Yes- to move to Invoice after generate of challan => invoice (default Yes)"},
    {"AGTINCSBNK", SettingType::YesNo, 2, "", "Setup:ACTIVATE AGENT/S.MAN LIST IN CASH/BANK",
     "Yes- to Activate Agent/Sales Man List in Cash/Bank else No (default No)"},
    {"INVTLOCKDT", SettingType::Date, 0, "", "Setup:LOCK INVENTORY UPTO DATE",
     "Lock Inventry Upto for the given Date"},
    {"ACCTLOCKDT", SettingType::Date, 0, "", "Setup:LOCK ACCOUNTS UPTO DATE",
     "Lock Cash/Bank/Journal Upto for the given Date"},
    {"ROFFSEPPST", SettingType::YesNo, 2, "", "Setup:POST R/OFF FROM SALES IN SEPARATE A/C",
     "Yes-> to Post R/off in separate a/c from Sales Else-> No (default No)"},
    {"SCHDISLESS", SettingType::YesNo, 2, "", "Setup:DISCOUNT LESS AFTER SCHEME",
     "Yes-> for Discount Calculate after Scheme Less. No-> Scheme Calculate after Discount Less (Default)"},
    {"AUTOCLSTK", SettingType::YesNo, 2, "", "Setup:RECALCULATE CLOSING STOCK ON TB BUILDUP",
     "Yes-> To auto Re-Calculate Closing Stock on Trial Balance BuildUp Else->No (default No)"},
    {"OPURSEPPST", SettingType::YesNo, 2, "", "Setup:Separate Post Other Add/Less in Purchase",
     "Yes-> To post other Add/Less of Purchase in separate A/c Else->No (default No)"},
    {"BUSSDIV", SettingType::Number, 0, "", "Setup:Define Business TYPE (Division)",
     "For automobile business only, 0=Parts Division, 2=Vehicle Division, 3=Service Division"},
    {"PDIENABLE", SettingType::YesNo, 0, "", "Setup:PDI Enable (Yes/No)",
     "For automobile business only,Maintain Vehicle Stock on PDI bassis, Y=Enable PDI Based Stock(Pur to Sale), No = Normal Vehicle Stock"},
    {"INT_LESPST", SettingType::YesNo, 0, "", "Setup:Interest Less in Cash/Bank Receipt",
     "Less Interest in Cash/Bank Receipt post Interest A/c Credit Only, Y=Enable, No = Normal Posting (default)"},
    {"AGTOFF_INV", SettingType::YesNo, 1, "", "Setup:Agent/S.Man List Disable in Inventory",
     "Yes (Default) =Enable Agent List in Inventory, No = Disable Agent List In Inventory"},
    {"INVINEXCL", SettingType::YesNo, 0, "", "Setup:Auto Parts:Print Invoice in Excel",
     "Yes =Print in excel templet, No = dos mode"},
    {"NAMEPSTLGR", SettingType::YesNo, 0, "", "Setup:Second Name (typed in inventory) post in ledger",
     "Yes =Enable posting in ledger of typed name in inventory, No = Disable posting in ledger of typed name in inventory"},
    {"VATMERGE", SettingType::YesNo, 0, "", "Setup:Post Sum of VAT Amount in Ledger",
     "Yes = Sum Vat of comman tax rate in Sales Invoice and post in ledger., No = Post VAT amount seprate as per number of tax categories in Invoice."},
    {"LOCKBPROD", SettingType::YesNo, 0, "", "Setup:Lock Bill Items Generated From Challan",
     "Yes = Lock Bill Items for editing/deleteing for Invoice generated from challan, No= Default"},
    {"VATRTROUND", SettingType::Number, 4, "", "Setup:VAT Rate Round Off Upto",
     "Round off Vat Rate calculated from VAT Paid Rate"},
    {"DATABACKUP", SettingType::Text, 0, "", "Setup:Path/Directory for Data Backup",
     "Data Backup Path / Directory"},
    {"ENABLMFGDT", SettingType::YesNo, 0, "", "Setup:Ask Mfg Date for Medical Business",
     "Yes = Ask Mfg Date for Medical Business, No= Default"},
    {"SELEBCHPUR", SettingType::YesNo, 0, "", "Setup:Selection Serial/Batch/Lot in Purchase",
     "Yes = Enable Selection of Serial/Batch/Lot in Purchase Bill, No= Default (Always Add new Serial/Batch in Purchase )"},
    {"INSTACWARN", SettingType::YesNo, 0, "", "Setup:Warning of Not A Installment A/c",
     "Yes = Warning on Sales/Challan for Not A Installment A/c, No= Default"},
    {"IGBNPFXSEP", SettingType::YesNo, 0, "", "Setup:Ignore Seprater (/) for Invoice Prefix",
     "Yes = Ignore (/) in invoice prefix for printing, gst return, No Default"},
    {"PSTCHALLAN", SettingType::YesNo, 0, "", "Setup:Post Pending Challan in Ledger",
     "Yes = Post non billed/pending chllan a/c ledger, No Default"},
    // The company's layout variant, which chooses among the print layouts
    // (templates, fills, the browser's print dispatch).
    {"LAYOUTVAR", SettingType::Number, 0, "", "Setup:Print Layout Variant",
     "0 = standard print layouts (default), 1 to 12 = the company's own layout variant"},
};

using Member = std::variant<bool Settings::*, std::string Settings::*, double Settings::*>;

// Ties a key to a member of Settings. The kind of member pointer held decides how a value is
// converted when it is stored, so no type needs to be repeated here.
struct MemberOf {
  std::string_view key;
  Member member;
};

// A new setting needs an entry here as well as in the catalogue. With the catalogue entry alone
// its row is still created and read, but the value ends up in Settings::others and not in a
// member.
const MemberOf kMembers[] = {
    {"GSTAPPLY", &Settings::GSTAPPLY},
    {"GSTDATE", &Settings::GSTDATE},
    {"CGSTIN", &Settings::CGSTIN},
    {"ORVALTID", &Settings::ORVALTID},
    {"CADDR", &Settings::CADDR},
    {"CADDR2", &Settings::CADDR2},
    {"GSTINLNAME", &Settings::GSTINLNAME},
    {"CCITYPIN", &Settings::CCITYPIN},
    {"CCITY", &Settings::CCITY},
    {"CPHN1", &Settings::CPHN1},
    {"CPHN2", &Settings::CPHN2},
    {"CEMAIL", &Settings::CEMAIL},
    {"CWEB", &Settings::CWEB},
    {"CTIN", &Settings::CTIN},
    {"CCST", &Settings::CCST},
    {"CRST", &Settings::CRST},
    {"CITO", &Settings::CITO},
    {"JURIS", &Settings::JURIS},
    {"FIFO", &Settings::FIFO},
    {"CFAX", &Settings::CFAX},
    {"VATPAIDRT", &Settings::VATPAIDRT},
    {"CONFIRM1", &Settings::CONFIRM1},
    {"CONFIRM2", &Settings::CONFIRM2},
    {"CONFIRM3", &Settings::CONFIRM3},
    {"CONFIRM4", &Settings::CONFIRM4},
    {"CONFIRM5", &Settings::CONFIRM5},
    {"CONFIRM6", &Settings::CONFIRM6},
    {"SRNOINBCH", &Settings::SRNOINBCH},
    {"COMPITIT", &Settings::COMPITIT},
    {"COMPITYPE", &Settings::COMPITYPE},
    {"DISCINCBJ", &Settings::DISCINCBJ},
    {"NEG_STOCK", &Settings::NEG_STOCK},
    {"LBL_SERIAL", &Settings::LBL_SERIAL},
    {"VATONLBR", &Settings::VATONLBR},
    {"VATONADL", &Settings::VATONADL},
    {"BUSSTYPE", &Settings::BUSSTYPE},
    {"AGTMASFLTR", &Settings::AGTMASFLTR},
    {"QTYDECIMAL", &Settings::QTYDECIMAL},
    {"STKRPTDECI", &Settings::STKRPTDECI},
    {"CHKDUPLOT", &Settings::CHKDUPLOT},
    {"DEACTLRUPD", &Settings::DEACTLRUPD},
    {"NARINCSBNK", &Settings::NARINCSBNK},
    {"SIP2INVMOV", &Settings::SIP2INVMOV},
    {"AGTINCSBNK", &Settings::AGTINCSBNK},
    {"INVTLOCKDT", &Settings::INVTLOCKDT},
    {"ACCTLOCKDT", &Settings::ACCTLOCKDT},
    {"ROFFSEPPST", &Settings::ROFFSEPPST},
    {"SCHDISLESS", &Settings::SCHDISLESS},
    {"AUTOCLSTK", &Settings::AUTOCLSTK},
    {"OPURSEPPST", &Settings::OPURSEPPST},
    {"BUSSDIV", &Settings::BUSSDIV},
    {"PDIENABLE", &Settings::PDIENABLE},
    {"INT_LESPST", &Settings::INT_LESPST},
    {"AGTOFF_INV", &Settings::AGTOFF_INV},
    {"INVINEXCL", &Settings::INVINEXCL},
    {"NAMEPSTLGR", &Settings::NAMEPSTLGR},
    {"VATMERGE", &Settings::VATMERGE},
    {"LOCKBPROD", &Settings::LOCKBPROD},
    {"VATRTROUND", &Settings::VATRTROUND},
    {"DATABACKUP", &Settings::DATABACKUP},
    {"ENABLMFGDT", &Settings::ENABLMFGDT},
    {"SELEBCHPUR", &Settings::SELEBCHPUR},
    {"INSTACWARN", &Settings::INSTACWARN},
    {"IGBNPFXSEP", &Settings::IGBNPFXSEP},
    {"PSTCHALLAN", &Settings::PSTCHALLAN},
    {"LAYOUTVAR", &Settings::LAYOUTVAR},
};

// The result points into the static table, so it stays valid for the whole run. nullptr means that
// the key belongs in Settings::others.
const MemberOf* memberOf(std::string_view key) {
  for (const auto& m : kMembers)
    if (engine::equalsIgnoreCase(m.key, key)) return &m;
  return nullptr;
}

// A stored date yyyymmdd that names a real day; anything else is no date.
std::string validDate(std::string_view text) {
  // Going through Date and back leaves either the stored form of a day or an empty string, so
  // nothing half valid can reach a setting.
  const Date d = Date::fromStored(engine::trim(text));
  return d.empty() ? std::string() : d.stored();
}

// The field is padded with blanks and may have been typed in any case, so "ccity     " must become
// "CCITY" before it can be compared with a catalogue key.
std::string rowKey(const engine::Record& row) {
  return engine::upperAscii(engine::trim(row.text("mvar")));
}

// Throws when the table is not open, so callers can use the reference without a check of their
// own.
engine::Table& settingsTable(engine::Workspace& ws) {
  engine::Table* t = ws.byAlias("psetup");
  if (!t) throw engine::UsageError("settings table psetup is not open");
  return *t;
}

// Visits every visible row in record order.
template <class F>
void eachRow(engine::Table& t, F&& f) {
  // The walk follows whatever order and filter the table has, so callers switch the order off
  // first. The function gets the table standing on the row and must leave it there, because the
  // skip goes on from that position. A return inside it ends only the work on that row.
  for (t.goTop(); !t.eof(); t.skip()) f(t);
}

}  // namespace

// Hands out a view of the static table, with no copy made, so it can be kept for as long as the
// program runs.
std::span<const SettingDef> settingCatalogue() { return kCatalogue; }

// Ignores case but does not trim, unlike setSetting and getSetting, so a padded key from a row has
// to be trimmed by the caller.
const SettingDef* findSetting(std::string_view key) {
  for (const auto& d : kCatalogue)
    if (engine::equalsIgnoreCase(d.key, key)) return &d;
  return nullptr;
}

// The flag is set for ORVALTID alone. Its caption ends in a blank, so the host can follow
// directly: with the host "HOST" the result is ".GST:ID IN HOST".
std::string settingCaption(const SettingDef& def, std::string_view cloudHost) {
  std::string s(def.caption);
  if (def.endsWithCloudHost) s += cloudHost;
  return s;
}

std::string settingDescription(const SettingDef& def, std::string_view cloudHost) {
  std::string s(def.description);
  if (def.endsWithCloudHost) s += cloudHost;
  return s;
}

// Stores a value under its key whether or not the catalogue knows the key. The key is trimmed and
// upper-cased first, and getSetting does the same, so " Ccity " and "CCITY" reach the same
// setting.
void setSetting(Settings& settings, std::string_view key, const Value& value) {
  const std::string name = engine::upperAscii(engine::trim(key));
  const MemberOf* m = memberOf(name);
  if (!m) {
    settings.others[name] = value;
    return;
  }
  // The visitor is compiled once for each kind of member, and `if constexpr` keeps only the
  // conversion that suits it. Without that, the assignments for the other kinds would have to
  // compile as well.
  std::visit(
      [&](auto member) {
        using T = std::remove_reference_t<decltype(settings.*member)>;
        if constexpr (std::is_same_v<T, bool>) {
          settings.*member = value.asLogical();
        } else if constexpr (std::is_same_v<T, double>) {
          settings.*member = value.asNumber();
        } else {
          // Date settings live in string members. A date value is checked and becomes its stored
          // form or an empty string, while a text value goes in as it is, even when the catalogue
          // calls the setting a date.
          settings.*member = value.isDate() ? validDate(value.asText()) : value.asText();
        }
      },
      m->member);
}

// A key with a member always yields a value, even if no row was ever loaded for it: the member's
// present content. nullopt comes back only for a key that has no member and was never stored among
// the others.
std::optional<Value> getSetting(const Settings& settings, std::string_view key) {
  const std::string name = engine::upperAscii(engine::trim(key));
  if (const MemberOf* m = memberOf(name)) {
    const SettingDef* def = findSetting(name);
    return std::visit(
        [&](auto member) -> Value {
          const auto& v = settings.*member;
          using T = std::remove_cvref_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::string>) {
            // A string member does not show whether it holds a date or plain text, so the
            // catalogue type decides. GSTDATE therefore comes back as a date value and CADDR as
            // text.
            if (def && def->type == SettingType::Date) return Value::date(v);
            return Value(v);
          } else {
            return Value(v);
          }
        },
        m->member);
  }
  auto it = settings.others.find(name);
  if (it == settings.others.end()) return std::nullopt;
  return it->second;
}

// The type number says which of the four value columns counts, and the other columns are ignored.
// The numbers must agree with SettingType, because checkKeys writes the enumerator's number into
// this field. A row with any other type gives nullopt, and the callers then leave the settings as
// they were.
std::optional<Value> settingRowValue(const engine::Record& row) {
  const double type = row.number("type");
  // The column is numeric, and only 1 counts as yes. A 2, which several catalogue entries start
  // with, reads as no, just like 0.
  if (type == 1) return Value(row.number("lvalue") == 1);
  if (type == 2) return Value::date(validDate(row.text("dvalue")));
  // Trimming takes off the blanks that pad the column to its hundred characters. Blanks typed in
  // front of the text are lost too.
  if (type == 3) return Value(std::string(engine::trim(row.text("cvalue"))));
  if (type == 4) return Value(row.number("nvalue"));
  return std::nullopt;
}

namespace {

// The caller passes in how to lock, which is all that differs between the two checksetup
// overloads. The lock object lives until the function returns, so it covers the search, the
// appends and the rewrites, and is released if one of them throws.
template <class Lock>
void checkKeys(engine::Workspace& ws, std::string_view cloudHost, Lock&& holdLock) {
  engine::Table& t = settingsTable(ws);
  ws.select("psetup");
  // A row hidden by a filter would look missing and be added a second time. The selected area, the
  // cleared filter and the compare mode are not put back afterwards.
  t.setFilter({});
  ws.setCompareMode(engine::CompareMode::Exact);

  // The key check looks for a key and appends it as one step, so that two
  // seats opening the company together do not both add it.
  auto lock = holdLock(t);
  t.setOrder("");
  // One flag for each catalogue entry, at the same index. A key found in several rows just sets
  // its flag again, and rows with keys outside the catalogue set none and stay untouched.
  std::vector<bool> present(std::size(kCatalogue), false);
  eachRow(t, [&](engine::Table& row) {
    const std::string key = rowKey(row.record());
    for (std::size_t i = 0; i < std::size(kCatalogue); ++i)
      if (kCatalogue[i].key == key) present[i] = true;
  });
  for (std::size_t i = 0; i < std::size(kCatalogue); ++i) {
    if (present[i]) continue;
    const SettingDef& d = kCatalogue[i];
    std::vector<std::pair<std::string, Value>> values = {
        {"setup", Value(settingCaption(d, cloudHost))},
        {"mvar", Value(d.key)},
        {"desc", Value(settingDescription(d, cloudHost))},
        {"type", Value(static_cast<int>(d.type))},
    };
    // Only the column that settingRowValue reads for this type is filled. QTYDECIMAL, a Number,
    // gets 5 in nvalue and nothing in the other three. A date starts as eight blanks, which fill
    // dvalue and read back as no date.
    switch (d.type) {
      case SettingType::YesNo: values.emplace_back("lvalue", Value(d.storedNumber)); break;
      case SettingType::Number: values.emplace_back("nvalue", Value(d.storedNumber)); break;
      case SettingType::Text: values.emplace_back("cvalue", Value(d.storedText)); break;
      case SettingType::Date: values.emplace_back("dvalue", Value(std::string(8, ' '))); break;
    }
    // The append comes first because replace writes to the row the table stands on, which is then
    // the new one.
    t.appendBlank();
    t.replace(values);
  }

  // Rewrites made on every load, whatever an editor did to these rows.
  eachRow(t, [&](engine::Table& row) {
    // This pass runs after the appends, so it sees the new rows too. The key is compared in upper
    // case, so a row whose mvar was typed in small letters is still recognised.
    const std::string key = rowKey(row.record());
    if (key == "CCITYPIN") {
      if (row.trimmed("setup") != "Cmp:COMPANY CITY PIN CODE")
        row.replace("setup", Value("Cmp:COMPANY CITY PIN CODE"));
    } else if (key == "CCITY") {
      // Testing first saves a write at each opening when the row is already right. An mvar of
      // "ccity" gives the key CCITY but fails this test, so its spelling is corrected.
      if (row.trimmed("setup") != "COMPANY CITY" || row.trimmed("mvar") != "CCITY")
        row.replace({{"setup", Value("COMPANY CITY")}, {"mvar", Value("CCITY")}});
    } else if (key == "LBL_SERIAL" && engine::trim(row.text("cvalue")).empty()) {
      // An emptied label gets its default back here, so this setting cannot be kept blank. Any
      // other text stays.
      row.replace("cvalue", Value("Serial No."));
    }
  });
}

}  // namespace

void checksetup(Session& session, const CompanyGlobals& globals) {
  checkKeys(session.workspace(), globals.cloudHost,
            [&](engine::Table& t) { return std::make_unique<TableLock>(session, t); });
}

void checksetup(engine::Workspace& ws, std::string_view cloudHost) {
  // Without a session there is no one to tell: wait quietly, as often as a
  // seat would retry.
  struct QuietLock {
    // Tries again every two seconds with no limit, so the constructor returns only once the table
    // is locked.
    explicit QuietLock(engine::Table& t) : t_(t) {
      while (!t_.tryLockTable()) std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    // Unlocks exactly once, when the unique_ptr that owns the object goes away, also after an
    // exception.
    ~QuietLock() { t_.unlockTable(); }
    engine::Table& t_;
  };
  checkKeys(ws, cloudHost, [](engine::Table& t) { return std::make_unique<QuietLock>(t); });
}

// The key check has to come first: it makes sure each catalogue key has a row, so that settings
// added since the last opening are loaded with their starting values.
void loadsetup(Session& session, CompanyGlobals& globals) {
  // The GST procedures (gst.h) are linked into every module; nothing to
  // register before they can be called.
  checksetup(session, globals);
  engine::Table& t = settingsTable(session.workspace());
  // With no order set, rows come in record order. If two rows carry the same key, the later one is
  // stored last and wins.
  t.setOrder("");
  eachRow(t, [&](engine::Table& row) {
    const engine::Record r = row.record();
    const std::optional<Value> value = settingRowValue(r);
    // Leaves only this row out and goes on with the next one, as does the test for an empty key
    // below.
    if (!value) return;
    const std::string key(engine::trim(r.text("mvar")));
    if (key.empty()) return;
    setSetting(globals, key, *value);
    const std::string upper = engine::upperAscii(key);
    // These three are also held in globals of their own, which are filled from the same value, so
    // they match the settings after each load.
    if (upper == "CADDR") globals.compadd1 = value->asText();
    else if (upper == "CADDR2") globals.compadd2 = value->asText();
    else if (upper == "CCITY") globals.compcity = value->asText();
  });
}

// Refreshes a single setting, found by its caption and not by its key. If no row matches, nothing
// changes.
void readsetup(Session& session, CompanyGlobals& globals, std::string_view caption) {
  engine::Table& t = settingsTable(session.workspace());
  t.setOrder("");
  // A plain loop is used instead of eachRow because the search has to stop at the first match.
  for (t.goTop(); !t.eof(); t.skip()) {
    const engine::Record r = t.record();
    std::string c(engine::trim(r.text("setup")));
    // Only the letters A to Z are lowered and other bytes stay as they are. The caption passed in
    // is not lowered, so it must already be in small letters and without outer blanks: "company
    // city" finds the row "COMPANY CITY", but "Company City" finds none.
    for (char& ch : c)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    if (c != caption) continue;
    if (const std::optional<Value> value = settingRowValue(r))
      setSetting(globals, std::string(engine::trim(r.text("mvar"))), *value);
    // The first row with the caption ends the search, even when its type is unknown and nothing
    // was stored.
    return;
  }
}

}  // namespace orv::data
