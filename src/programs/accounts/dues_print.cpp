/*
 * Lays computed dues rows out as a printable workbook. printDues turns Style 3 away, otherwise
 * builds the workbook object, has duesWorkbook fill it and shows it. duesWorkbook picks the
 * columns, sorts pointers to the rows and walks them once, comparing each row with its neighbours
 * to place headings, party totals and subtotals. Detail and total lines pass through one buffer in
 * the report state, the paired xmlrow1 (values) and xmlrows1 (styles), which is filled, emitted
 * and cleared in turn. The due amounts come ready made in the rows; Style 4 also reads the lines
 * of sales bills from the tables.
 */
#include "programs/accounts/dues_print.h"

#include <algorithm>
#include <tuple>

#include "engine/text.h"
#include "lib/date.h"
#include "programs/accounts/money.h"

namespace orv::programs::accounts {
namespace {

using engine::Value;

constexpr const char* kNotAvailable = "This option is not available in this version";

// What a column of Style 1 or 2 holds.
enum class What { Name, City, Bill, Date, Due, Amt, Star, Oday, Intr, Ag1, Ag2, Ag3, Ago };

struct Column {
  What what;
  std::string heading;
  double width;
};

// Later code finds a column by its What, so columns may move, but the amount must stay to the
// right of column 2, where total captions start. Style 1 without a due date gives name, city,
// bill, date, amount: the amount is column 5.
std::vector<Column> styleColumns(const DuesOptions& o) {
  const bool two = o.style == 2;
  const bool narrowCity = o.dudp || o.odp || o.intp;
  std::vector<Column> c;
  c.push_back({What::Name, "Party Name", two ? 150.0 : 160.0});
  if (!two) c.push_back({What::City, "City", narrowCity ? 80.0 : 100.0});
  c.push_back({What::Bill, "Bill No.", 40});
  c.push_back({What::Date, "Date", 45});
  if (o.dudp) c.push_back({What::Due, "Due Date", 45});
  c.push_back({What::Amt, "Due Amt.", 60});
  c.push_back({What::Star, "*", 8});
  if (o.odp) c.push_back({What::Oday, "O.Day", 30});
  if (o.intp) c.push_back({What::Intr, "Interest", 55});
  if (two) {
    const std::vector<std::string> h = ageingHeadings(o.ag1, o.ag2, o.ag3);
    const What slabs[] = {What::Ag1, What::Ag2, What::Ag3, What::Ago};
    for (int i = 0; i < 4; ++i) c.push_back({slabs[i], h[static_cast<std::size_t>(i)], 55});
  }
  return c;
}

// Running totals of the columns that can be added up; overdue days and the source documents'
// amounts are left out.
struct Sums {
  Amount amt, intr, ag1, ag2, ag3, ago;
  void add(const DueRow& r) {
    amt += r.amt;
    intr += r.intr;
    ag1 += r.ag1;
    ag2 += r.ag2;
    ag3 += r.ag3;
    ago += r.ago;
  }
};

// Totals are added up as Amount and converted here, when they go into a cell.
Value number(const Amount& a) { return Value(a.toNumber()); }

// The groupings that head and subtotal the print, in their order.
std::vector<DuesSummary> groupings(const DuesOptions& o) {
  // Party Wise adds no grouping: the row loop makes the party totals itself.
  std::vector<DuesSummary> g;
  if (o.agtwise) g.push_back(DuesSummary::Agent);
  if (o.agmwise) g.push_back(DuesSummary::Group);
  if (o.arawise) g.push_back(DuesSummary::Area);
  if (o.hypwise) g.push_back(DuesSummary::Hyp);
  return g;
}

// The view points into the row, so it must not outlive it. Groupings are compared by these stored
// codes, while headings show the names.
std::string_view groupValue(DuesSummary k, const DueRow& r) {
  switch (k) {
    case DuesSummary::Agent: return r.f_magt.view();
    case DuesSummary::Group: return r.f_magm.view();
    case DuesSummary::Area: return r.area;
    case DuesSummary::Hyp: return r.f_mhyp.view();
    case DuesSummary::Party: break;
  }
  return r.f_mas.view();
}

const char* headingCaption(DuesSummary k) {
  switch (k) {
    case DuesSummary::Agent: return "Agent:";
    case DuesSummary::Group: return "Party Group:";
    case DuesSummary::Area: return "Party Area:";
    case DuesSummary::Hyp: return "Hyp.:";
    case DuesSummary::Party: break;
  }
  return "";
}

// Must not return null: the row loop takes a null caption to mean that no subtotal is due.
const char* totalCaption(DuesSummary k) {
  switch (k) {
    case DuesSummary::Agent: return "Agent Total:";
    case DuesSummary::Group: return "Party Group Total:";
    case DuesSummary::Area: return "Place Total:";
    case DuesSummary::Hyp: return "Hypothication Total:";
    case DuesSummary::Party: break;
  }
  return "";
}

// The print's order: by the first ticked filter in the order agent, area,
// group, financier, party; rows of equal key in the computation's order.
std::vector<const DueRow*> printOrder(const std::vector<DueRow>& rows, const DuesOptions& o, const DuesNames& n) {
  using Key = std::tuple<std::string, std::string, std::string, std::string>;
  // Names are looked up once per row here rather than at each comparison of the sort. The pointers
  // refer to the caller's rows, which must stay in place while the result is used.
  std::vector<std::pair<Key, const DueRow*>> keyed;
  keyed.reserve(rows.size());
  for (const DueRow& r : rows) {
    const std::string party = n.party(r.f_mas).name;
    // yyyymmdd sorts by time when compared as text.
    const std::string bndt = r.bndt;
    Key k;
    // With area and group both ticked the group leads and the area sorts within it. With area
    // alone, the row's own city follows the name, which keeps cities missing from the area master
    // (blank name) apart from each other. In the last case the city separates parties of the same
    // name.
    if (o.agtwise)
      k = {n.nameOf(DuesSummary::Agent, r), party, bndt, ""};
    else if (o.arawise && o.agmwise)
      k = {n.nameOf(DuesSummary::Group, r), n.nameOf(DuesSummary::Area, r), party, bndt};
    else if (o.arawise)
      k = {n.nameOf(DuesSummary::Area, r), r.area, party, bndt};
    else if (o.agmwise)
      k = {n.nameOf(DuesSummary::Group, r), party, bndt, ""};
    else if (o.hypwise)
      k = {n.nameOf(DuesSummary::Hyp, r), party, bndt, ""};
    else
      k = {party, r.area, bndt, ""};
    keyed.emplace_back(std::move(k), &r);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<const DueRow*> out;
  out.reserve(keyed.size());
  for (const auto& k : keyed) out.push_back(k.second);
  return out;
}

// A sales bill's lines for Style 4: the first 12 characters of the line's
// tax category name and the line's amount, in the lines' order.
std::vector<std::pair<std::string, Amount>> salesLines(Session& session, const std::string& unq) {
  std::vector<std::pair<std::string, Amount>> out;
  // Keys taken are "S", a digit 0 to 6, one more character and the bill's number: "S12000045"
  // gives "000045". Others, such as "SIP" keys, have no lines here, and the caller then prints the
  // bill alone.
  if (unq.size() < 4 || unq[0] != 'S' || unq[1] < '0' || unq[1] > '6') return out;
  engine::Table* lines = session.workspace().byAlias("twsll");
  if (lines == nullptr) return out;
  const std::string number = engine::fitText(unq.substr(3, 6), 6);
  // Lines are gathered first and named afterwards, so the place kept in twsll is released before
  // the category table is moved.
  std::vector<std::pair<std::string, Amount>> found;
  {
    KeepPlace keep(*lines);
    lines->setOrder("unq");
    if (!lines->seek(number, engine::CompareMode::Exact)) return out;
    const int fUnq = lines->fieldIndex("unq"), fCat = lines->fieldIndex("f_mstcat"), fAmt = lines->fieldIndex("amt");
    // The "unq" order puts one bill's lines together, so the scan can stop at the first other
    // number.
    lines->scanWhile([&](const engine::Record& r) { return r.raw(fUnq) == number; },
                     [&](const engine::Record& r) {
                       found.emplace_back(std::string(engine::trim(r.text(fCat))), Amount::ofStored(r.raw(fAmt)));
                     });
  }
  engine::Table* cats = session.workspace().byAlias("stc");
  // A blank or unknown category leaves the name blank, but its amount is still listed.
  for (auto& [cat, amt] : found) {
    std::string name;
    if (cats != nullptr && !cat.empty()) {
      KeepPlace keep(*cats);
      cats->setOrder("code");
      if (cats->seek(engine::fitText(cat, 3), engine::CompareMode::Exact)) name = cats->text("name");
    }
    out.emplace_back(name.substr(0, std::min<std::size_t>(12, name.size())), amt);
  }
  return out;
}

}  // namespace

void duesWorkbook(report::xmlobj& x, Session& session, const DuesOptions& o, const std::vector<DueRow>& rows,
                  const DuesNames& names) {
  const bool four = o.style == 4;
  // Read once for the whole print; it decides whether part-settled bills are starred.
  const bool fifoSetting = data::companyGlobals(session).FIFO;
  // In Style 4 Name and Amt each occur twice. colOf returns the first match, so the due amount is
  // column 5, while "Detail" and "Amount" are filled by their numbers, 8 and 9.
  const std::vector<Column> columns =
      four ? std::vector<Column>{{What::Name, "Party Name", 160}, {What::City, "City", 100},
                                 {What::Bill, "Bill No.", 60},    {What::Date, "Date", 60},
                                 {What::Amt, "Due Amt.", 60},     {What::Star, "*", 10},
                                 {What::Oday, "Days", 40},        {What::Name, "Detail", 80},
                                 {What::Amt, "Amount", 50}}
           : styleColumns(o);
  const long ncols = static_cast<long>(columns.size());
  // Counts from 1, as the report state does; 0 means the style has no such column, which put and
  // totalRow then skip.
  auto colOf = [&](What w) -> long {
    for (long i = 0; i < ncols; ++i)
      if (columns[static_cast<std::size_t>(i)].what == w) return i + 1;
    return 0;
  };
  const long amtCol = colOf(What::Amt), intrCol = four ? 0 : colOf(What::Intr);

  x.nocolums = ncols;
  x.colhdngrows = 1;
  x.sh = 6;
  x.pagetitle_f = 1;
  x.pagetitle_t = 6;
  x.pagelmt = 54;
  x.pg_varclear();
  report::ReportState& s = x.state();
  for (long i = 1; i <= ncols; ++i) {
    s.colidx(i, 1) = Value(static_cast<double>(i));
    s.colidx(i, 2) = Value(columns[static_cast<std::size_t>(i - 1)].width);
    s.colhdng1[i] = columns[static_cast<std::size_t>(i - 1)].heading;
  }
  s.hdng = std::string(o.rcvbl ? "Receivable " : "Payable ") + "Outstanding as on " + c8toc(o.date);
  x.pg_head();

  // Values and styles go together; a style left behind would carry over to a cell of the next
  // line.
  auto clearLine = [&] {
    s.xmlrow1.clear();
    s.xmlrows1.clear();
  };
  auto emit = [&] {
    s.nolnprint = 1;
    x.pg_line();
    clearLine();
  };
  // Style 4's detail cells get a blank style; its totals are styled because totalRow writes to the
  // buffer directly.
  auto put = [&](long col, const Value& v, const std::string& style) {
    if (col <= 0) return;
    s.xmlrow1[col] = v;
    s.xmlrows1[col] = four ? std::string() : style;
  };
  // A total row: the sums under their columns, an optional caption.
  auto totalRow = [&](const Sums& sums, const std::string& caption) {
    clearLine();
    if (!caption.empty()) {
      const long from = four ? 1 : 2;
      const long to = four ? 3 : amtCol - 1;
      s.xmlrow1[from] = Value(caption);
      // The number after the comma is how many further columns the caption covers. With the amount
      // in column 5 it runs from 2 to 4, giving ",2"; Style 4 runs from 1 to 3, also ",2".
      s.xmlrows1[from] = to > from ? "Str_Colh2-B," + std::to_string(to - from) : "Str_Colh2-B";
    }
    s.xmlrow1[amtCol] = number(sums.amt);
    s.xmlrows1[amtCol] = "Lgr-No_Colh1-B";
    if (!four) {
      if (intrCol > 0) {
        s.xmlrow1[intrCol] = number(sums.intr);
        s.xmlrows1[intrCol] = "Lgr-No_Colh1-B";
      }
      const std::pair<What, const Amount*> slabs[] = {
          {What::Ag1, &sums.ag1}, {What::Ag2, &sums.ag2}, {What::Ag3, &sums.ag3}, {What::Ago, &sums.ago}};
      // Styles without slab columns get 0 from colOf and write nothing here.
      for (const auto& [w, a] : slabs)
        if (long c = colOf(w); c > 0) {
          s.xmlrow1[c] = number(*a);
          s.xmlrows1[c] = "Lgr-No_Colh1-B";
        }
    }
    emit();
  };
  auto address = [&](const DuesParty& p) {
    std::string a = p.add1 + " " + p.city;
    if (!p.phone.empty()) a += " (" + p.phone + ")";
    return a;
  };

  const std::vector<const DueRow*> order = printOrder(rows, o, names);
  const std::vector<DuesSummary> groups = groupings(o);
  std::vector<std::string> lastHeading(groups.size());
  // partySums restarts after each party and subSums after each subtotal; grandSums runs through to
  // the end.
  Sums partySums, subSums, grandSums;
  int partyRows = 0;
  // Style 2 has no city column, so the address goes under the party's name, unless the print is by
  // area.
  const bool addressRows = o.style == 2 && !o.arawise;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const DueRow& r = *order[i];
    const DueRow* next = i + 1 < order.size() ? order[i + 1] : nullptr;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      const std::string_view v = groupValue(groups[g], r);
      // The test for the first row is needed because lastHeading starts blank: a first row with a
      // blank code would otherwise get no heading.
      if (i == 0 || v != lastHeading[g]) {
        x.setvalue(s.lastaddrow, 1, Value(std::string(headingCaption(groups[g])) + names.nameOf(groups[g], r)),
                   "Str_Ar-N-B-10", Value(5.0));
        x.newline();
        lastHeading[g] = v;
      }
    }
    // partyRows returns to 0 when a party ends, so the name is printed on its first row and not
    // repeated.
    const bool partyStart = partyRows == 0;
    const DuesParty& p = names.party(r.f_mas);
    clearLine();
    for (long c = 1; c <= ncols; ++c) {
      const Column& col = columns[static_cast<std::size_t>(c - 1)];
      // Leaves the column loop, not just the switch. Columns 8 and 9 are typed Name and Amt, and
      // would repeat the party and the due amount.
      if (four && c >= 8) break;  // "Detail" and "Amount" below
      switch (col.what) {
        case What::Name:
          if (partyStart) put(c, Value(p.name), "Str_Cell1");
          else if (addressRows && partyRows == 1) put(c, Value(address(p)), "Str_Cell1");
          else put(c, Value(""), "Str_Cell1");
          break;
        case What::City:
          if (partyStart) {
            // Style 4 shows the bare city; Style 1 puts the first address line before it and the
            // phone, if there is one, after it.
            std::string city = four ? p.cityStored : p.add1 + " " + p.cityStored;
            if (!four && !p.phone.empty()) city += " (" + p.phone + ")";
            put(c, Value(city), "Str_Cell1");
          } else {
            put(c, Value(""), "Str_Cell1");
          }
          break;
        case What::Bill: put(c, Value(r.bn), "Str_Cell1"); break;
        case What::Date: put(c, Value(c8toc8(shownBillDate(r))), "Str_Cell1"); break;
        case What::Due: put(c, Value(r.duedate.empty() ? std::string() : c8toc8(r.duedate)), "Str_Cell1"); break;
        case What::Amt: put(c, number(r.amt), "No_Cell1"); break;
        // The star marks a bill partly settled: 1000 billed with 400 still due is starred, 1000
        // with 1000 due is not. With the FIFO setting on nothing is starred.
        case What::Star: put(c, Value(!fifoSetting && r.oamt != r.amt ? "*" : ""), "Str_Cell1"); break;
        case What::Oday: put(c, Value(r.oday), "No_Cell8"); break;
        case What::Intr: put(c, number(r.intr), "No_Cell1"); break;
        case What::Ag1: put(c, number(r.ag1), "No_Cell1"); break;
        case What::Ag2: put(c, number(r.ag2), "No_Cell1"); break;
        case What::Ag3: put(c, number(r.ag3), "No_Cell1"); break;
        case What::Ago: put(c, number(r.ago), "No_Cell1"); break;
      }
    }
    if (four) {
      const auto lines = salesLines(session, r.unq);
      if (lines.empty()) {
        emit();
      } else {
        // The first tax line shares the bill's own line; further ones start from a cleared buffer,
        // so their party and bill columns stay empty.
        for (std::size_t l = 0; l < lines.size(); ++l) {
          if (l > 0) clearLine();
          s.xmlrow1[8] = Value(lines[l].first);
          s.xmlrow1[9] = number(lines[l].second);
          emit();
        }
      }
    } else {
      emit();
    }
    // Counted once per due row, however many tax lines Style 4 printed for it.
    ++partyRows;
    partySums.add(r);
    subSums.add(r);
    grandSums.add(r);

    // The next row decides whether the party ends here; at the last row there is none, which
    // closes the party too. A single row gets no total, as it would repeat the row.
    if (next == nullptr || next->f_mas != r.f_mas) {
      if (partyRows > 1) totalRow(partySums, "");
      // With one row there was no second row to carry the address, so it is written on a line of
      // its own.
      if (addressRows && partyRows == 1) {
        x.setvalue(s.lastaddrow, 1, Value(address(p)), "Str_Cell1");
      }
      x.newline();
      partyRows = 0;
      partySums = Sums();
    }
    // A subtotal where a grouping changes: captioned by the last changed
    // one in the groupings' order.
    const char* caption = nullptr;
    // Each changed grouping overwrites the caption: if agent and area change together, "Place
    // Total:" is printed. One sum serves all groupings, so a subtotal covers the rows since the
    // previous subtotal.
    for (DuesSummary g : groups)
      if (next == nullptr || groupValue(g, *next) != groupValue(g, r)) caption = totalCaption(g);
    if (caption != nullptr) {
      totalRow(subSums, caption);
      x.newline();
      subSums = Sums();
    }
  }
  if (o.agmwise && o.arawise) totalRow(grandSums, "Grand Total");
}

bool printDues(Session& session, const data::CompanyGlobals& company, const DuesOptions& o,
               const std::vector<DueRow>& rows, const DuesNames& names) {
  // Refused before a workbook exists; styleColumns has no case for 3 and would lay it out like
  // Style 1.
  if (o.style == 3) {
    session.ui().message(kNotAvailable, "ORV::Info", MsgIcon::Information);
    return false;
  }
  report::xmlobj x(session, company);
  duesWorkbook(x, session, o, rows, names);
  x.xmlshow();
  return true;
}

}  // namespace orv::programs::accounts
