/*
 * Gathers what a vehicle's sale certificate prints and lays it out as one sheet.
 * readSaleCertificate follows codes from record to record: the invoice header gives party and
 * financier, its first line the product, that line's first detail the serial, and the product its
 * make and group. The result is a plain SaleCertificateData, and writeSaleCertificate works from
 * that and the installation code without touching a table. The reading moves the session's shared
 * tables, so their places are kept before the first lookup and given back on return.
 */
#include "programs/inv/side_sale_certificate.h"

#include <memory>
#include <vector>

#include "data/company_globals.h"
#include "engine/table.h"
#include "engine/text.h"
#include "lib/date.h"
#include "lib/number_format.h"
#include "lib/rows.h"
#include "programs/inv/side_place.h"

namespace orv::programs::inv {

namespace {

// Gives nullptr for a blank alias. The reader dereferences the result directly only after locate
// has succeeded on the same alias, which proves the table is there.
engine::Table* table(Session& session, const std::string& alias) {
  return alias.empty() ? nullptr : session.workspace().byAlias(alias);
}

// Positions `alias` on the row whose `field` is `value`; false (and no
// position) when the table, the value or the row is missing.
bool locate(Session& session, const std::string& alias, const char* field, const std::string& value,
            const char* tag = nullptr) {
  engine::Table* t = table(session, alias);
  // A blank code is refused before the search, so it cannot land on a record whose own key is
  // blank. Callers rely on this and pass codes that an earlier failed lookup left empty.
  if (t == nullptr || value.empty()) return false;
  return rows::find(*t, {{field, value}}, tag ? tag : field);
}

// Drops inner blanks too, not just those at the ends: "AB 12 X" becomes "AB12X".
std::string noBlanks(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

}  // namespace

// The words match anywhere in the name and with exact case, so "PERSONAL" prints blank while "nil"
// in small letters is printed.
std::string certificateFinancier(const std::string& name) {
  for (const char* word : {"PERS", "NIL", "CASH SALES", "DUE RETAIL"})
    if (name.find(word) != std::string::npos) return {};
  return name;
}

SaleCertificateData readSaleCertificate(Session& session, const DocumentContext& ctx, const std::string& unq) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  SaleCertificateData d;
  d.compname = g.compname;
  // Every table read is left in the order and on the row it was on.
  std::vector<std::unique_ptr<KeepPlace>> places;
  // This must come before the first locate. The keepers live in `places` until the function
  // returns, so the early return for a missing header restores the tables as well.
  for (const std::string& alias : {ctx.invflh, ctx.invfll, ctx.invflld, std::string("mas"), std::string("hyp"),
                                   std::string("prd"), std::string("cmp"), std::string("grp"), std::string("BATCH")}) {
    if (engine::Table* t = table(session, alias)) places.push_back(std::make_unique<KeepPlace>(*t));
  }
  // Without the header nothing else can be followed, and the caller gets a record holding only the
  // company name.
  if (!locate(session, ctx.invflh, "unq", unq)) return d;
  engine::Table& h = *table(session, ctx.invflh);
  d.bn = std::string(engine::trimRight(h.text("bn")));  // right-aligned, as stored
  d.date = h.trimmed("date");
  const bool cash = h.number("cscr") == 2;
  const std::string fmas = h.trimmed("f_mas");
  const std::string fhyp = h.trimmed("f_mhyp");
  // `fname` is not in every header table, so it is tested before it is read; the other header
  // fields are taken as present.
  const std::string hName = h.trimmed("name"), hFname = h.hasField("fname") ? h.trimmed("fname") : "",
                    hAdd = h.trimmed("add"), hAdd1 = h.trimmed("add1"), hCity = h.trimmed("city"),
                    hPhone = h.trimmed("phone");

  // First line of the document in table order, and its first detail row.
  std::string prdCode, batchCode;
  if (engine::Table* l = table(session, ctx.invfll)) {
    const std::string order = l->order();
    // With no order set the rows come in stored order, which makes the front of the list the first
    // line entered rather than the first by some key.
    l->setOrder("");
    auto lines = rows::findAll(*l, {{"unq", unq}});
    if (!lines.empty()) {
      l->go(lines.front());
      prdCode = l->trimmed("f_mprd");
      const std::string eunq = l->trimmed("eunq");
      if (engine::Table* ld = table(session, ctx.invflld)) {
        const std::string dorder = ld->order();
        ld->setOrder("");
        // The details are looked up by the line's own key `eunq`, so a serial of another line of
        // the same invoice is not picked up.
        auto details = rows::findAll(*ld, {{"eunq", eunq}});
        if (!details.empty()) {
          ld->go(details.front());
          batchCode = ld->trimmed("f_mbatch");
        }
        ld->setOrder(dorder);
      }
    }
    l->setOrder(order);
  }

  std::string pName, pFname, pAdd1, pAdd2, pCity, pPhone;
  if (locate(session, "mas", "code", fmas)) {
    engine::Table& m = *table(session, "mas");
    pName = m.trimmed("name");
    pFname = m.trimmed("fname");
    pAdd1 = m.trimmed("add1");
    pAdd2 = m.trimmed("add2");
    pCity = m.trimmed("city");
    pPhone = m.trimmed("phone1");
    d.conPerson = m.trimmed("con_prsn");
    d.refPhone = m.trimmed("refphno");
    d.refAdd1 = m.trimmed("refadd1");
    d.refAdd2 = m.trimmed("refadd2");
  }
  // The six particulars are switched as a set. A blank header field is not filled from the party's
  // record, even when that record has a value.
  if (cash || g.NAMEPSTLGR) {
    d.buyer = hName, d.fatherName = hFname, d.address1 = hAdd, d.address2 = hAdd1, d.city = hCity, d.phone = hPhone;
  } else {
    d.buyer = pName, d.fatherName = pFname, d.address1 = pAdd1, d.address2 = pAdd2, d.city = pCity, d.phone = pPhone;
  }
  if (locate(session, "hyp", "code", fhyp)) d.financier = certificateFinancier(table(session, "hyp")->trimmed("name"));

  std::string make, group;
  // When the product is not found, `make` and `group` stay empty and the two lookups after it are
  // refused by locate, leaving those names blank.
  if (locate(session, "prd", "code", prdCode)) {
    engine::Table& p = *table(session, "prd");
    d.productName = p.trimmed("name");
    make = p.trimmed("f_mcmpny");
    group = p.trimmed("f_mgrp");
    d.ccpower = p.number("ccpower");
    d.comps4 = p.trimmed("comps4");
    d.bxnm = p.trimmed("bxnm");
    d.comps3 = p.trimmed("comps3");
    d.comps2 = p.trimmed("comps2");
    d.dozinkg = p.number("dozinkg");
    d.dozwght = p.number("dozwght");
    d.comps1 = p.trimmed("comps1");
    d.wbase = p.number("wbase");
  }
  if (locate(session, "cmp", "code", make)) d.makeName = table(session, "cmp")->trimmed("name");
  if (locate(session, "grp", "code", group)) d.groupName = table(session, "grp")->trimmed("name");
  if (locate(session, "BATCH", "code", batchCode)) {
    engine::Table& b = *table(session, "BATCH");
    d.chassis = b.trimmed("batch");
    d.engine = b.trimmed("rsn");
    d.colour = b.trimmed("make");
    // Only the first seven characters of `pan` are printed, trimmed afterwards; a shorter value is
    // taken whole.
    d.monthYear = std::string(engine::trim(b.text("pan").substr(0, 7)));
  }
  return d;
}

void writeSaleCertificate(report::xmlobj& x, const SaleCertificateData& d, const std::string& instsrno1) {
  using engine::Value;
  const bool kq1108 = instsrno1 == "KQ1108";
  x.nocolums = 8;
  x.sh = 3;
  x.pagetitle_t = 3;
  x.ignorefooter = true;
  x.pg_varclear();
  auto& r = x.state();
  const long widths[] = {50, 100, 50, 50, 50, 50, 60, 90};
  for (long i = 1; i <= 8; ++i) {
    r.colidx(i, 1) = i;
    r.colidx(i, 2) = widths[i - 1];
  }
  // `row` is the cursor shared by both lambdas and the direct writes below. Normally the titles
  // start on row 13 and the signatory line falls on row 56; for KQ1108 it falls on row 59, with
  // six rows added and three left out.
  long row = 13;
  auto text = [&](const std::string& t) { x.setvalue(row++, 2, Value(t), "Str_Cell1", Value(6)); };
  // Writes the label in column 2 and the value in column 3, then moves down. A blank label leaves
  // column 2 unwritten but still uses the row, which is how address lines continue under one
  // label.
  auto field = [&](const std::string& label, const Value& value) {
    if (!label.empty()) x.setvalue(row, 2, Value(label));
    x.setvalue(row, 3, value, "Str_Cell1", Value(3));
    ++row;
  };
  const std::string date = c8toc(d.date);
  x.setvalue(row++, 1, Value("From No 21"), "Str_Ar-B-C-10", Value(7));
  x.setvalue(row++, 1, Value("See Rule 47(a) & 47(d)"), "Str_Ar-B-C-10", Value(7));
  x.setvalue(row++, 1, Value("SALE CERTIFICATE"), "Str-Ar-B-C-12", Value(7));
  ++row;
  x.setvalue(row, 2, Value("Sale Certificate : "));
  x.setvalue(row, 3, Value(d.bn));
  x.setvalue(row, 7, Value("Date : "));
  x.setvalue(row, 8, Value(date));
  row += 2;
  text("To be issued by Manufacturer/Dealer/Officer of the Defence department in case of millitary auctioned vehicle");
  text(" for presentation along with the application for registration of the motor vehicle.");
  ++row;
  text(" Certified that one " + noBlanks(d.productName) + " has been delivered by us on ");
  text(" Date # " + date + " with Invoice # " + d.bn + " to ");
  field("Name of Buyer", Value(d.buyer));
  if (kq1108) {
    // Four unlabelled rows stand where other installations print the single father's name row.
    for (const std::string* v : {&d.conPerson, &d.refPhone, &d.refAdd1, &d.refAdd2}) field("", Value(*v));
  } else {
    field("S/o", Value(d.fatherName));
  }
  field("Address", Value(d.address1));
  field("", Value(d.address2));
  field("", Value(d.city));
  if (kq1108) {
    field("Temp.Add :", Value());
    field("", Value());
    field("", Value());
  }
  field("Contact No.", Value(d.phone));
  ++row;
  text("The vehicle is under agreement of lease/hire purchase/hypothecation with ");
  // The row is used even when the financier is blank, so the rows below do not shift.
  x.setvalue(row++, 2, Value(d.financier), "Str_Cell1", Value(5));
  row += 2;
  text("The details of the vehicle are given below: ");
  field("Class of Vehicle", Value(kq1108 ? d.productName : d.groupName));
  field("Maker's Name", Value(d.makeName));
  field("Chassis Number", Value(d.chassis));
  field("Engine Number", Value(d.engine));
  if (!kq1108) field("Cubic Capacity (cc)", Value(fixedWidth(d.ccpower, 12, 1)));
  field("Hores Power", Value(d.comps4));
  field("Fuel used", Value(d.bxnm));
  field("No. of Cylinders", Value(d.comps3));
  field("Month & Year of Mfg.", Value(d.monthYear));
  field("Seating Capacity", Value(d.comps2));
  field("Unlader Weight (kg)", Value(fixedWidth(d.dozinkg, 12, 3)));
  field("Color", Value(d.colour));
  if (!kq1108) field("Gross Weight (kg)", Value(fixedWidth(d.dozwght, 12, 3)));
  field("Type of body", Value(d.comps1));
  if (!kq1108) field("Wheel base (mm)", Value(d.wbase));
  row += 2;
  x.setvalue(row, 6, Value("For " + d.compname), "Str_Cell7", Value(2));
  row += 3;
  x.setvalue(row, 6, Value("Authorized Signatory"), "Str_Cell7", Value(2));
  // `row` was not advanced after the signatory line, so this is the row just below it: 57 in the
  // usual layout.
  r.lastaddrow = row + 1;
}

}  // namespace orv::programs::inv
