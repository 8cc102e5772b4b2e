/*
 * Prints the accounts of one schedule as a five-column landscape workbook. The layout is set
 * first, the matching accounts are collected and sorted in memory, and each is then sent to the
 * report as one row. The account table is shared with other screens, so its filter and order are
 * reset before the workbook is shown.
 */
#include "programs/masters/account_list.h"

#include <algorithm>
#include <vector>

#include "programs/masters/accounts.h"
#include "programs/masters/master_rows.h"
#include "report/xmlobj.h"

namespace orv::programs::masters {

std::string printAccountList(Session& session, const data::CompanyGlobals& company, const std::string& schedule) {
  report::xmlobj xml(session, company);
  xml.nocolums = 5;
  xml.colhdngrows = 1;
  xml.pgorient = "Landscape";
  xml.pagelmt = 52;
  xml.pagetitle_t = 6;
  xml.sh = 6;
  xml.ar = 7;
  xml.ac = 1;
  xml.pml = 0.25;
  xml.autofit = true;
  xml.pg_varclear();
  auto& r = xml.state();
  r.hdng = "ACCOUNT LIST";
  const char* const headings[] = {"NAME", "ADDRESS", "CITY", "PHONE", "GSTIN"};
  const int widths[] = {150, 150, 100, 100, 100};
  // The report's columns count from 1 and the two arrays from 0.
  for (int c = 1; c <= 5; ++c) {
    r.colidx(c, 1) = c;
    r.colidx(c, 2) = widths[c - 1];
    r.colhdng1[c] = headings[c - 1];
  }
  xml.pg_head();

  struct Line {
    std::string name, address, city, phone, gstin;
  };
  std::vector<Line> lines;
  const std::string wanted = trimmed(schedule);
  // Puts two address lines or two phones into one cell; the break stays even when the second is
  // blank.
  const std::string br = company.excelnextline;
  engine::Table& accounts = openMaster(session, "mas");
  eachRow(accounts, [&](const engine::Record& a) {
    if (a.trimmed("f_msch") != wanted) return;
    lines.push_back({a.trimmed("name"), a.trimmed("add1") + br + a.trimmed("add2"), a.trimmed("city"),
                     a.trimmed("phone1") + br + a.trimmed("phone2"), a.trimmed("gstin")});
  });
  // Compares bytes, so capitals sort before small letters; equal names keep their table order.
  std::stable_sort(lines.begin(), lines.end(), [](const Line& x, const Line& y) { return x.name < y.name; });
  r.nolnprint = 1;
  // The same five cells are overwritten for each account and sent by pg_line. With no matching
  // account only the headings are produced.
  for (const Line& l : lines) {
    r.xmlrow1[1] = l.name;
    r.xmlrow1[2] = l.address;
    r.xmlrow1[3] = l.city;
    r.xmlrow1[4] = l.phone;
    r.xmlrow1[5] = l.gstin;
    xml.pg_line();
  }
  // Later screens read the shared account area in code order.
  accounts.setFilter({});
  accounts.setOrder("code");
  xml.xmlshow();
  return r.xmlName;
}

}  // namespace orv::programs::masters
