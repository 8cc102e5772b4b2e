/*
 * Keeps the built-in menu as two constant tables, the top menus and the items under them, and
 * flattens them into one list of rows. For the run type `MENU`, menulist first gathers the ids
 * that the user's rights rows open, within the groups selectionFor gives for `softrun`, and then
 * walks both tables; other run types skip the rights. Item codes are counted during the walk, so
 * the order of the item table decides them. Calls share nothing but the two tables, which are
 * built once and not changed afterwards.
 */
#include "data/menu_tree.h"

#include <algorithm>

#include "engine/text.h"

namespace orv::data {

// The code of a top menu is what the first value of an item refers to and what selectionFor lists,
// so a code changed here has to change in both places. The codes 1 to 7 are also the reason why
// menulist counts its items from 8.
const std::vector<TopMenu>& topMenus() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // for callers.
  static const std::vector<TopMenu> menus = {
      {1, "Inventory", "I", "Feed Invoice,Purchases,Stock & Inventory Movements"},
      {2, "Inventory Reports", "R", "Generate Analysis of Inventory, Sales & Purchase Registers, etc."},
      {3, "Masters", "M", "Create Accounts, Financial Books, Products, Tax Rates, Transport, Groups etc."},
      {4, "Accounts", "M", "CASH BOOK,BANK BOOKS,JOURNAL"},
      {5, "Accounts Reports", "M",
       "Accounts reports:Ledger,Outstandings,Daybooks,Trial Balance,Trading,P&L,Balance Sheet"},
      {6, "Utilities", "M", "Utilities"},
      {7, "Shares & Insurance Maintainence", "M", "Sales, Purchase of Shares and their Reports"},
  };
  return menus;
}

// Menu ids have to be in small letters here: menulist lowers the id of a rights row and then
// compares it exactly, so an id written `SalInv` in this table would match no right and the item
// would stay hidden in a `MENU` run.
const std::vector<MenuItem>& menuItems() {
  // The place of a row matters as well as its content. A row put in the middle raises the code of
  // each present item after it by one. The top menu an item belongs to comes from its first value
  // and not from its place: the last row belongs to menu 6 though it follows the items of menu 7.
  static const std::vector<MenuItem> items = {
    {1, "Sales Invoice", "salinv", "S", "Invoicing activities add,edit,delete, search invoices", MenuCondition::Always},
    {1, "Credit/Debit Note to Party", "crdrdealer", "S", "Issue Credit/Debit Note to Party", MenuCondition::Always},
    {1, "Incomeing Bills", "incombill", "S", "Bills received from parties like: purchase for raw material,counsumables,assets to maintain registers", MenuCondition::Always},
    {1, "Credit/Debit Note Received From Supplier", "partycrdr", "S", "Credit/Debit Note Received by Supplier agains purchase", MenuCondition::Always},
    {1, "Stock In", "stkin", "S", "Stock In (Increase Computer Stock)", MenuCondition::Always},
    {1, "Stock Out", "stkout", "S", "Stock Out (Decrease Computer Stock)", MenuCondition::Always},
    {1, "Challan", "challan", "S", "Issue Godos to Sales Man/Party on Challan basis", MenuCondition::Always},
    {1, "Job Card(Ele.Service Center)", "jobcard", "S", "Create A Job Card of Customer's Call for Warrenty/W.Warrenty Parts", MenuCondition::Busstype5},
    {1, "Rental Issue(Ele.Service Center)", "rentissue", "S", "Issue Stock to Service Man for Customer's call", MenuCondition::Busstype5},
    {1, "Opening Stock", "opstk", "S", "Opening Stock of Financial Year", MenuCondition::Always},
    {1, "Service Centre/Warranty", "srvmanage", "S", "Maintaine record for service centre like, Received from Retailer, Issue to S/c, Received From S/c, Issue to Retailer", MenuCondition::Busstype145},
    {1, "PDI ( Pre Delivery Inspection)", "pdigen", "P", "Generate A Pre Delivery Inspection of A Vehicle(s)", MenuCondition::Always},
    {1, "Third Pary Godown Maintainence", "gwdnstk", "S", "Maintain Stock at Third Party Godown", MenuCondition::Always},
    {1, "Challan to Invoice Generate", "chtoinv", "S", "Generate Sales Challan to Invoice", MenuCondition::Always},
    {1, "Employee Work Chart/Attendance", "empatt", "S", "Enter Location/Working Schedule and attendance of employee", MenuCondition::Always},
    {1, "Employee Expenses Chart", "empexp", "S", "Enter Expenses Chart of Employee", MenuCondition::Always},
    {1, "Receipt of Goods From Production", "recprod", "S", "Enter a receipt Vourcher or Memorandom of production unit", MenuCondition::Always},
    {1, "Godown Inward", "gdwnin", "S", "Godown Inward Entry", MenuCondition::Always},
    {1, "Godown Outward", "gdwnout", "S", "Godown Outward Entry", MenuCondition::Always},
    {1, "Insurance Covernote", "vinsunote", "S", "Issue and maintain insurance cover notes of vehicles", MenuCondition::Busstype4},
    {1, "Vehicle Registration", "vrtoreg", "S", "Register vehicles with the transport office", MenuCondition::Busstype4},
    {1, "Vehicle Registration Receipts", "vrtorec", "S", "Receipts of vehicle registration charges", MenuCondition::Busstype4},
    {2, "Stock Maintainance", "stkrpt", "S", "Stock Reports: Stock Ledger,Statement, ESN/MDN wise stock", MenuCondition::Always},
    {2, "Account Registers", "aregs", "S", "Account Registers : sale/purchase register, sale/purchase summary", MenuCondition::Always},
    {2, "Sales Analysis", "salana", "S", "Analysis of sales in various methods: party group, product group, product, agent, transport wise sales", MenuCondition::Always},
    {2, "Purchase Analysis", "purana", "S", "Analysis of purchases in various methods", MenuCondition::Always},
    {2, "VAT Centre", "vatcnt", "S", "Vat Reports: VAT-07,VAT-08,VAT-09,VAT-12", MenuCondition::Always},
    {2, "GST REPORTS", "gstcnt", "S", "GST REPORTS", MenuCondition::Always},
    {2, "Inventory Check List", "invchklst", "S", "Checking of Feeded Inventory", MenuCondition::Always},
    {3, "Account Master", "amas", "S", "Parties,Suppliers,Expenses,Sale,Purchase,Job,Balance sheets accounts to maintain proper accounting", MenuCondition::Always},
    {3, "Schedule Master", "schmas", "S", "Heads of account for maintain Trading,P&L, Balance sheet", MenuCondition::Always},
    {3, "Party A/c Group", "partygrp", "S", "Group sales parties for various type of sales analysis & outstanding", MenuCondition::Always},
    {3, "City/Area [Towns]", "citymas", "S", "Cities for accounts", MenuCondition::Always},
    {3, "Transport Master", "tptmas", "S", "Transporters for goods despatch & receveing", MenuCondition::Always},
    {3, "Product", "prdmas", "S", "Product for inventory management: Finished Product,Raw Material,Chemical,Grey,Process Marka's", MenuCondition::Always},
    {3, "Make", "cmpmas", "S", "Brand Name of Models", MenuCondition::Always},
    {3, "Product Group", "pgrpmas", "S", "Group Product for sales analysis", MenuCondition::Always},
    {3, "Book Master", "bkmas", "S", "Accounts books: Cash,Bank,Sales,Job Sales,Purchases, & other books & registers for accounts", MenuCondition::Always},
    {3, "Tax Cat. Master", "taxmas", "S", "Taxation Maters in Inventory: Taxable(Vat/Ohter Tax),Vat Free Sales, Job Sales & Various type of Pruchase Taxation", MenuCondition::Always},
    {3, "Narration Master", "narmas", "S", "Narrations for accounts to avoide repeation of type of smiller lines in CASHBOOK,BANKBOOK,JOURNAL", MenuCondition::Always},
    {3, "Agent/Sales Man Master", "agtmas", "S", "Agent/Sales Man for Sales Parties", MenuCondition::Always},
    {3, "Location", "lctmas", "S", "Location of Models in Showroom", MenuCondition::Always},
    {3, "", "batchmas", "S", "Serial nos of Models", MenuCondition::Always},
    {3, "Prices of Models", "pricemas", "S", "Prices of Models", MenuCondition::Always},
    {3, "Branch Master", "brnchmas", "S", "Create & Maintain Branches", MenuCondition::Always},
    {3, "Unit Conversion Master", "unitconmas", "S", "Unit Conversion Master", MenuCondition::Always},
    {3, "Hypothication Master", "mashyp", "S", "Hypothication Master", MenuCondition::Busstype14},
    {3, "Pack Master", "packmas", "S", "Pack Master", MenuCondition::Always},
    {3, "Product Packing Wise Unit Master", "prdpackuni", "S", "Unit Master Packing wise", MenuCondition::Always},
    {3, "Godown Master", "gdwnmas", "S", "Godown Master", MenuCondition::Always},
    {4, "Cash Book", "cashbk", "S", "Cash Payments & Cash Received", MenuCondition::Always},
    {4, "Bank Book", "bankbk", "S", "Cheque Payments & Cheque Received", MenuCondition::Always},
    {4, "Journal Voucher", "jrnbvc", "S", "Journal Vouchers", MenuCondition::Always},
    {4, "Cash Book Reports", "cbkrpt", "S", "Cash Book Reports: Financial book,Negative Balance,Received/Payment Registers, etc..", MenuCondition::Always},
    {4, "Bank Book Reports", "bnkrpt", "S", "Bank Book Reports: Financial Book,Deposite/Payments Registers, Bank Statement", MenuCondition::Always},
    {4, "Journal  Reports", "jrnrpt", "S", "Journal Register", MenuCondition::Always},
    {4, "A/c Opening Balances", "acopb", "S", "A/c Opening Balances Net Balance & Bill-to-Bill Balance", MenuCondition::Always},
    {4, "LF No.(Manual)/Int.Rate", "lfno", "S", "L.F. No. & Interest Rate Update of All Accounts", MenuCondition::Always},
    {4, "Bulk Entries", "blkentry", "S", "Bulk Entry in Cash/Bank Book", MenuCondition::Always},
    {5, "A/c Ledger", "lgr", "S", "Account Ledger/Confirmation of a single or more parties in various style & methods", MenuCondition::Always},
    {5, "Ledger Summary", "lgrsum", "S", "Date/Monthly totals of debit & credit of a account ledger", MenuCondition::Always},
    {5, "Receivable Dues", "rdue", "S", "Generate outstanding list of sales parties in various styles", MenuCondition::Always},
    {5, "Payment Reminder", "reminder", "S", "Send payment reminder to a party", MenuCondition::Always},
    {5, "Payable Dues", "pdue", "S", "Generate outstanding to payment suppliers", MenuCondition::Always},
    {5, "Trial Balance", "tbal", "S", "Generate Trial Balance", MenuCondition::Always},
    {5, "Trading A/c", "trd", "S", "Generate Trading Account", MenuCondition::Always},
    {5, "Profit & Loss", "pl", "S", "Generate Profit & Loss", MenuCondition::Always},
    {5, "Balance Sheet", "bs", "S", "Generate Balance Sheet", MenuCondition::Always},
    {5, "Annexures", "anx", "S", "Annexures of Balance Sheet", MenuCondition::Always},
    {5, "Interest Calculation", "intcalc", "S", "Interest Calaculation of Parties", MenuCondition::Always},
    {5, "Ledger Folio Index", "lfolio", "S", "Print/View ledger folio index of account ledger book", MenuCondition::Always},
    {5, "Day Book (JCB)", "jcbbuk", "S", "Day Book of a single/more dates including CASH,BANK,JOURNAL", MenuCondition::Always},
    {5, "TDS Certificate", "tdsstat", "S", "Feed TDS Challan which deposited in bank and issue tds certificate to party", MenuCondition::Always},
    {5, "MIX DAY BOOK", "daybuk", "S", "Day Book of single/more dates including all entris of accounts related", MenuCondition::Always},
    {5, "Payment Received Details", "payrec", "S", "details of Payment receved bill by bill and pending bills of party", MenuCondition::Always},
    {5, "Schedule wise A/c Summary", "schsum", "S", "Schedule summary of a single schedule like expenses chart, assets addition chart, income chart", MenuCondition::Always},
    {5, "Depreciation Chart", "depcht", "S", "Callculate and post depreciation of assets in two formats 1.Income tax act(half yearly), 2.Company Act (day wise)", MenuCondition::Always},
    {5, "Account Balance Confirmation", "abalconf", "S", "Confirm party's account balance only", MenuCondition::Always},
    {5, "Discount Received", "discrec", "S", "List of discount receved from suppliers", MenuCondition::Always},
    {5, "Installment Options", "instopt", "S", "Installment Reports & Posting of Installment", MenuCondition::Always},
    {6, "Reindexing", "reindex", "S", "Reindex databases and remove unwantaed data", MenuCondition::Always},
    {6, "Master Reports", "masrpt", "S", "Reports of Suppliers,Parties in various formats", MenuCondition::Always},
    {6, "Special Activity", "spcact", "S", "Activites for Merging accounts & products", MenuCondition::Always},
    {6, "Recreate Ledger", "reclgr", "S", "Repost all entries in account ledger and refresh account ledger", MenuCondition::Always},
    {6, "Time Schedule", "tsch", "S", "Generate Schedules Master data to remind you or other users in a particular day", MenuCondition::Always},
    {6, "Verify Files", "vfiles", "S", "Verify databases fields", MenuCondition::Always},
    {6, "Year End", "yend", "S", "Break year and open a new year for working", MenuCondition::Always},
    {6, "Trial Balance Check", "tbchk", "S", "Check errors in Trial Balance", MenuCondition::Always},
    {6, "Financial Year", "fyrs", "S", "Financial Year Dates", MenuCondition::Always},
    {6, "Previous Year Balance Transfer", "lastbal", "S", "Automatic pick opening balance from previous year", MenuCondition::Always},
    {6, "Check Data Validity or Error List", "errlst", "S", "Check data for errors and list them", MenuCondition::Always},
    {6, "DP Rate Update", "dprateupd", "S", "Dealer price and P.O. number of sales challans", MenuCondition::Always},
    {7, "Demat A/c Master", "dematmas", "S", "Add, Edit, Delete Demat A/c", MenuCondition::Always},
    {7, "Shares Taxation Master", "shrtax", "S", "Maintain Taxation as per Share Brokers", MenuCondition::Always},
    {7, "Shares Master", "shrmas", "S", "Maintain Shares Master for Invoicing :  Sales & Purchase", MenuCondition::Always},
    {7, "Shares Transaction", "shrpur", "S", "Maintain Trading of Shares : Purchase & Sales", MenuCondition::Always},
    {7, "Transfter Inward", "shrstkin", "S", "Maintain Transfer of Shares : Inward", MenuCondition::Always},
    {7, "Transfter Outward", "shrstkout", "S", "Maintain Transfer of Shares : Outward", MenuCondition::Always},
    {7, "Stock Ledger", "shrstklgr", "S", "View Sales, Purchase , Transfer In/Out of Shares : Stock Ledger", MenuCondition::Always},
    {7, "Shares Stock Report", "shrstkrpt", "S", "View Stock Report for Sales Against Purchases of Shares : Stock Report", MenuCondition::Always},
    {7, "Shares Stock Statement", "shrstkstmt", "S", "View Stock Statement Report Shares : Stock Statement Report", MenuCondition::Always},
    {7, "Insurance Master", "insmas", "S", "Maintain Insurance Details", MenuCondition::Always},
    {7, "Insurance Payment", "instrn", "S", "Maintain Insurance Transaction Details", MenuCondition::Always},
    {7, "Due Policies", "insdue", "S", "Shows Due Policies", MenuCondition::Always},
    // Last, so that the codes of the items above stay as stored: the right to
    // change controls' look and start values for every user.
    {6, "Screen Look For All Users", "lookset", "S", "Right to change the look and start values of screen controls for every user", MenuCondition::Always},
  };
  return items;
}

// Looks at `busstype` alone, not at rights. With 4, for example, `vinsunote`, `vrtoreg`,
// `vrtorec`, `srvmanage` and `mashyp` are present, but `jobcard` and `rentissue` are not, as they
// ask for 5. With 2, just the unconditional items remain.
bool menuItemPresent(const MenuItem& item, int busstype) {
  // There is no default branch, so a compiler that checks switches over enums can report a
  // condition that was added to MenuCondition but not handled here.
  switch (item.condition) {
    case MenuCondition::Always: return true;
    case MenuCondition::Busstype5: return busstype == 5;
    case MenuCondition::Busstype145: return busstype == 1 || busstype == 4 || busstype == 5;
    case MenuCondition::Busstype4: return busstype == 4;
    case MenuCondition::Busstype14: return busstype == 1 || busstype == 4;
  }
  // Reached just for a value that none of the cases names; such an item is left out instead of
  // being shown to everybody.
  return false;
}

// Capitalises the first character of each word and lowers the rest, where only a blank begins a
// word. So `GST REPORTS` becomes `Gst Reports`, and `City/Area [Towns]` becomes `City/area
// [towns]`: neither the slash nor the bracket starts a new word.
std::string properCase(std::string_view text) {
  std::string out(text);
  bool start = true;
  for (char& c : out) {
    // Plain ASCII ranges keep the result independent of the locale and leave digits, signs and the
    // bytes of other characters as they are.
    if (start && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    else if (!start && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // Set after the character has been handled, so it speaks for the next one. A run of blanks
    // keeps it true, and the double blank in `Journal  Reports` does no harm.
    start = (c == ' ');
  }
  return out;
}

namespace {

// Brings the id of a rights row to the form used in menuItems: ` SALINV ` becomes `salinv`. Only
// the letters A to Z are lowered.
std::string lowerTrimmed(std::string_view text) {
  std::string out(engine::trim(text));
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The menu groups of the rights rows and the top menus a selector takes.
struct Selection {
  std::vector<int> groups;  // empty: every group
  // Empty means the opposite of an empty `groups`: in a `MENU` run no top menu is listed.
  std::vector<int> tops;
};

// Maps the start-up selector to the menus it opens. Entry menus and their report menus go
// together, so 1 and 2 give the same result, as do 4 and 5; 3, 6 and 7 stand alone.
Selection selectionFor(int softrun) {
  switch (softrun) {
    case 1: case 2: return {{1, 2}, {1, 2}};
    case 3: return {{3}, {3}};
    case 4: case 5: return {{4, 5}, {4, 5}};
    case 6: return {{6}, {6}};
    case 7: return {{7}, {7}};
    // With another value, such as 0, a `MENU` run lists no top menus, while the items are limited
    // by the user's rights alone and not by a group.
    default: return {{}, {}};
  }
}

}  // namespace

// Top menus come first and items after them, each in table order, so the row an item refers to
// stands before the item when both are listed. A user without rights rows still gets the top menus
// of the selection, with nothing under them: `softrun` 3 then gives the single row `Masters`.
std::vector<MenuRow> menulist(std::string_view runType, int softrun, int busstype,
                              std::string_view lblSerial, std::string_view usercd,
                              const std::vector<RightsRow>& rights) {
  // The comparison is exact, so `menu` in small letters counts as another run type. Without the
  // filter `softrun`, `usercd` and `rights` have no effect, and `busstype` alone decides which
  // items are left out.
  bool filtered = runType == "MENU";
  Selection sel = selectionFor(softrun);

  std::vector<std::string> allowed;
  if (filtered) {
    for (const auto& row : rights) {
      // Trailing blanks, as fixed-width table fields have them, do not count, but case and leading
      // blanks do: `ADMIN   ` matches `ADMIN`, while `admin` does not.
      if (std::string(engine::trimRight(row.ucode)) != std::string(engine::trimRight(usercd))) continue;
      // Level 2 means no right. The row is merely passed over and does not cancel another: if the
      // user also has a row of level 5 for the same id, the item is listed.
      if (row.lv == 2) continue;
      // The group tested is the one stored in the rights row, not the one of the item in
      // menuItems. With `softrun` 1 the groups are 1 and 2, so a row with `und` 3 opens nothing,
      // whatever its id.
      if (!sel.groups.empty() &&
          std::find(sel.groups.begin(), sel.groups.end(), row.und) == sel.groups.end())
        continue;
      // Several rows for one id may add it more than once. That changes nothing, since the list is
      // only searched; an id that menuItems does not have never leads to a row either.
      allowed.push_back(lowerTrimmed(row.fcd));
    }
  }

  std::vector<MenuRow> rows;
  for (const auto& top : topMenus()) {
    // Rights play no part for top menus; the selection alone decides.
    if (filtered && std::find(sel.tops.begin(), sel.tops.end(), top.code) == sel.tops.end()) continue;
    // The second value is 0 for a top menu; an item has the code of its top menu there.
    rows.push_back({top.code, 0, properCase(top.caption), "", top.popkey, top.description});
  }
  // The last code taken by the top menus. The first present item gets 8, so a further top menu
  // would need a higher start here to keep the codes apart.
  int code = 7;
  for (const auto& item : menuItems()) {
    if (!menuItemPresent(item, busstype)) continue;
    // Counted after the test on `busstype` but before the one on rights, so an item has the same
    // code for every user of a company, whether or not others are hidden from that user. It does
    // differ between values of `busstype`: `opstk` is 15 with 1, but 17 with 5, where `jobcard`
    // and `rentissue` come before it.
    ++code;
    if (filtered && std::find(allowed.begin(), allowed.end(), item.menuid) == allowed.end()) continue;
    std::string caption = item.caption;
    // This item has an empty caption in the table, because its name depends on the label passed
    // in. A label `CHASSIS NO ` gives `CHASSIS NO Master `, which properCase turns into `Chassis
    // No Master `, with the blank at the end kept.
    if (std::string_view(item.menuid) == "batchmas")
      caption = std::string(engine::trim(lblSerial)) + " Master ";
    rows.push_back({code, item.under, properCase(caption), item.menuid, item.popkey, item.description});
  }
  return rows;
}

}  // namespace orv::data
