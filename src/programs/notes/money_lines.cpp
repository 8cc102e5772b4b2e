/*
 * Works out the amounts of discount, rate-difference and other lines on notes and saves one such
 * line. saveMoneyLine is where the rest meets: it takes the book's differences from moneyLineTwin,
 * the amount from one of the three pure amount functions, and the default category from
 * noteTaxCategories for the date noteDateOf finds. Checks come first and touch no row. The line is
 * then written inside an engine::Unit under the header lock and the line lock, the caller's totals
 * function runs, and the commit comes last.
 */
#include "programs/notes/money_lines.h"

#include <stdexcept>

#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/query.h"
#include "engine/table.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "lib/date.h"
#include "lib/locks.h"
#include "programs/lines/line_save.h"
#include "programs/notes/note_kinds.h"
#include "programs/notes/notecalc.h"
#include "programs/posting/table_access.h"

namespace orv::programs::notes {

namespace {

using engine::Record;
using engine::Table;
using engine::Value;
using posting::detail::KeepPlace;
using posting::detail::openTable;
using posting::detail::recordsWith;

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }

void tell(Session& session, const std::string& text, const char* title, MsgIcon icon) {
  session.ui().message(text, title, icon, MsgButtons::Ok);
}

// Finds a row by the first pair, then keeps it only if every pair in match agrees after trimming.
// The list must hold at least one pair, since front() is taken unchecked. When field is given,
// wanted must name the column to read; field is left untouched if no row matches.
bool rowWith(Session& session, const char* alias, const std::vector<std::pair<const char*, std::string>>& match,
             std::string* field = nullptr, const char* wanted = nullptr) {
  Table& t = openTable(session, alias);
  // The lookup may move the table's record pointer, and callers such as saveMoneyLine look up
  // several tables that a screen may also be standing on.
  KeepPlace keep(t);
  const auto& [first, value] = match.front();
  const auto rows = recordsWith(t, first, value, [&](const Record& r) {
    for (const auto& [f, v] : match)
      if (r.trimmed(f) != trimmed(v)) return false;
    return true;
  });
  if (rows.empty()) return false;
  if (field != nullptr) {
    // The first match wins when several rows agree.
    t.go(rows.front());
    *field = t.trimmed(wanted);
  }
  return true;
}

}  // namespace

std::optional<MoneyLineKind> moneyLineKindOf(int crdtype) {
  switch (crdtype) {
    case 2: return MoneyLineKind::Discount;
    case 3: return MoneyLineKind::RateDifference;
    case 4:
    case 5: return MoneyLineKind::Other;
    default: return std::nullopt;
  }
}

// Blanks around the mark are ignored, so " % " is a percentage, while an empty text falls to
// PerPiece.
DiscountMode discountModeOf(std::string_view discon) {
  return engine::trim(discon) == "%" ? DiscountMode::Percentage : DiscountMode::PerPiece;
}

std::string_view disconOf(DiscountMode mode) { return mode == DiscountMode::Percentage ? "%" : "P"; }

// With price 250, qty 3 and rate 5, Percentage gives 750 × 5 / 100 = 37.5, stored as 38. PerPiece
// ignores the price: qty 3 at rate 12 gives 36. Rounding the price × qty step first could move the
// result by a rupee.
Amount discountAmount(DiscountMode mode, const Decimal& qty, const Decimal& rate, const Decimal& price) {
  // One rounding, to the rupee, of the exact figure.
  const Decimal rupees = mode == DiscountMode::Percentage
                             ? Decimal::quotient(price * qty, rate, Decimal::whole(100), 0)
                             : Decimal::quotient(qty, rate, Decimal::whole(1), 0);
  return Amount::of(rupees);
}

// Old rate 100, new rate 92.50 and qty 4 give 4 × 7.50 = 30.00; a new rate of 110 gives -40.00.
// The sign is kept, and saveMoneyLine refuses only zero.
Amount rateDifferenceAmount(const Decimal& oldRate, const Decimal& newRate, const Decimal& qty) {
  return Amount::product(qty, oldRate - newRate);
}

Amount otherAmount(const Decimal& typed) { return Amount::of(typed.rounded(2)); }

// Gathers the differences between books and kinds in one value, so that saveMoneyLine can branch
// on flags instead of testing the book again. The fields a kind does not use keep their empty
// defaults: zeroMessage for an other line, the HSN fields for the two product kinds.
MoneyLineTwin moneyLineTwin(inv::DocumentKind book, MoneyLineKind kind) {
  if (book != inv::DocumentKind::SCR && book != inv::DocumentKind::PCR)
    throw std::invalid_argument("not a note book: " + std::string(inv::kindCode(book)));
  MoneyLineTwin t;
  t.kind = kind;
  t.party = book == inv::DocumentKind::SCR;
  const std::string prefix = t.party ? "scrinvshowprdadd" : "pcrinvshowprdadd";
  switch (kind) {
    case MoneyLineKind::Discount:
      t.screen = prefix + "2";
      t.caption = "Item Modification Window (DISCOUNT)";
      t.zeroMessage = "Amount is Zero,Please Check";
      break;
    case MoneyLineKind::RateDifference:
      t.screen = prefix + "3";
      t.caption = "Item Modification Window (RATE DIFFERENCE)";
      t.zeroMessage = "Amount is Zero, Please Check";
      break;
    case MoneyLineKind::Other:
      // The party screen breaks the numbering pattern: scrinvshowprdadd4new against
      // pcrinvshowprdadd4.
      t.screen = prefix + (t.party ? "4new" : "4");
      t.caption = "Item Modification Window (OTHER)";
      break;
  }
  const bool other = kind == MoneyLineKind::Other;
  // The supplier's product lines carry the product's own category: a GST
  // note of them then has its summary rows and posts balanced.
  t.categoryChosen = t.party || other;
  t.salesBill = t.party;
  t.narrations = t.party && other;
  t.cursorAtEndForInstallation = t.party && other;
  if (other) {
    t.hsnCaption = t.party ? "HSN Code" : "HSN/SAC";
    t.hsnField = t.party ? "shsncode" : "hsncode";
    // The field widths: shsncode 8, hsncode 15.
    t.hsnWidth = t.party ? 8 : 15;
  }
  return t;
}

std::vector<std::string> moneyLineScreens() {
  std::vector<std::string> out;
  for (auto book : {inv::DocumentKind::SCR, inv::DocumentKind::PCR})
    for (auto kind : {MoneyLineKind::Discount, MoneyLineKind::RateDifference, MoneyLineKind::Other})
      out.push_back(moneyLineTwin(book, kind).screen);
  return out;
}

bool cursorAtEndFor(std::string_view instsrno1) {
  const std::string_view code = engine::trim(instsrno1);
  return code == "KQ1110" || code == "KQ1114";
}

std::vector<CodeName> noteTaxCategories(Session& session, std::string_view noteDate) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  const bool gst = inv::isGstEra(g.GSTAPPLY, g.GSTDATE, noteDate);
  Table& stc = openTable(session, "stc");
  KeepPlace keep(stc);
  // Comparing the two truths serves both eras with one filter: in the GST era only "G" rows pass,
  // before it only rows that are not "G". The order matters beyond display, because saveMoneyLine
  // takes the front entry as the default category.
  auto c = engine::query::orderBy(
      stc, [](const Record& r) { return r.text("name"); }, false,
      [gst](const Record& r) { return (r.trimmed("ftype") == "G") == gst; }, {"name", "code"});
  std::vector<CodeName> out;
  for (c->goTop(); !c->eof(); c->skip()) out.push_back({c->trimmed("code"), c->trimmed("name")});
  return out;
}

std::string noteDateOf(Session& session, const inv::DocumentContext& c, std::string_view unq) {
  std::string date;
  if (trimmed(unq).empty()) return date;
  // The result of rowWith can be ignored because date stays empty when no row matches.
  rowWith(session, c.invflh.c_str(), {{"unq", trimmed(unq)}}, &date, "date");
  return date;
}

// Has the signature of the totals argument of saveMoneyLine, so it can be passed there directly.
// It reads the footer back from the stored note and drops what notecalc returns.
void storedFooterTotals(Session& session, const inv::DocumentContext& c, std::string_view unq) {
  (void)notecalc(session, c, unq, loadNote(session, c, unq).footer, inv::accountsPosting(), false);
}

MoneyLineResult saveMoneyLine(Session& session, const inv::DocumentContext& c, std::string_view unqIn,
                              std::string_view eunqIn, const MoneyLine& in,
                              const std::function<void(Session&, const inv::DocumentContext&, std::string_view)>& totals) {
  MoneyLineResult out;
  const std::string unq = trimmed(unqIn);
  std::string eunq = trimmed(eunqIn);
  // Decides between insert and rewrite for the rest of the method, including which right is asked
  // for.
  const bool add = eunq.empty() || eunq == "..";
  const MoneyLineTwin twin = moneyLineTwin(c.kind, in.kind);
  const bool other = in.kind == MoneyLineKind::Other;
  // Shows the message, names the control to return to and hands back a copy of the result. The
  // amount is already in it, since the amount is computed before the first refusal. Use it only
  // before the unit is opened, as it rolls nothing back.
  const auto refuse = [&](MoneyLineOutcome o, const std::string& text, const char* title, MsgIcon icon,
                          const char* focus) {
    tell(session, text, title, icon);
    out.outcome = o;
    out.focus = focus;
    return out;
  };

  // The context's own menu id wins; the book's standard one is used only when that is blank.
  const std::string menuid = trimmed(c.menuid1).empty() ? std::string(noteMenuId(c.kind)) : trimmed(c.menuid1);
  if (!data::getrights(session, data::companyGlobals(session).usercd, menuid, add ? "136" : "146")) {
    out.outcome = MoneyLineOutcome::NotAuthorized;
    return out;
  }

  // 1. The amount, and the checks of the product lines.
  switch (in.kind) {
    // For a discount the names cross over: oldrate carries the discount rate and rate carries the
    // price, so the arguments are passed in that order.
    case MoneyLineKind::Discount: out.amt = discountAmount(in.mode, in.qty, in.oldrate, in.rate); break;
    case MoneyLineKind::RateDifference: out.amt = rateDifferenceAmount(in.oldrate, in.rate, in.qty); break;
    case MoneyLineKind::Other: out.amt = otherAmount(in.amount); break;
  }
  std::string packUnit, productCategory;
  if (!other) {
    // The test is on the rounded amount: one piece at a discount of 0.40 rounds to 0 rupees and is
    // refused, though neither entry is zero.
    if (out.amt.isZero())
      return refuse(MoneyLineOutcome::ZeroAmount, twin.zeroMessage, "ORV:Report", MsgIcon::Exclamation, "Qty");
    if (trimmed(in.make).empty() || !rowWith(session, "cmp", {{"code", in.make}}))
      return refuse(MoneyLineOutcome::NoMake, "Error in Company List, Please Check", "ORV::Error", MsgIcon::Stop,
                    "Make");
    // The same lookup fetches the product's category, which replaces the caller's category further
    // down when the twin does not let it be chosen.
    if (trimmed(in.product).empty() ||
        !rowWith(session, "prd", {{"code", in.product}}, &productCategory, "f_mstcat"))
      return refuse(MoneyLineOutcome::NoModel, "Error in Product List, Please Check", "ORV::Error", MsgIcon::Stop,
                    "Model");
    // The pack must belong to this product, so both codes are matched in one row. The unit stored
    // with the line comes from that row and not from the caller.
    if (trimmed(in.pack).empty() ||
        !rowWith(session, "mprdp", {{"code", in.product}, {"f_mpack", in.pack}}, &packUnit, "f_ucmas"))
      return refuse(MoneyLineOutcome::NoPack, "Error in Product Pack List, Please Check", "ORV::Error",
                    MsgIcon::Stop, "Pack/Size");
  }
  // 2. What the fields hold: a text is never cut, a date is a day.
  const std::string particular = engine::upperAscii(engine::trimRight(in.particular));
  const std::string hsn = engine::upperAscii(trimmed(in.hsn));
  const std::string salesBill(engine::trimRight(in.salesBill));
  if (other && static_cast<int>(particular.size()) > kParticularWidth)
    return refuse(MoneyLineOutcome::TooLong, "Particular: at most 40 characters", "ORV:Error", MsgIcon::Stop,
                  "Particular");
  if (other && static_cast<int>(hsn.size()) > twin.hsnWidth)
    return refuse(MoneyLineOutcome::TooLong,
                  twin.hsnCaption + ": at most " + std::to_string(twin.hsnWidth) + " characters", "ORV:Error",
                  MsgIcon::Stop, "HSN");
  std::string billDate;
  if (twin.salesBill) {
    if (static_cast<int>(salesBill.size()) > kSalesBillWidth)
      return refuse(MoneyLineOutcome::TooLong, "Sales Bill No: at most 10 characters", "ORV:Error", MsgIcon::Stop,
                    "Sales Bill No");
    if (!trimmed(in.salesBillDate).empty()) {
      const Date d = Date::fromStored(trimmed(in.salesBillDate));
      // The text must survive the round trip through Date unchanged; one that gives an empty date
      // or comes back different is refused, so no altered day is stored silently.
      if (d.empty() || d.stored() != trimmed(in.salesBillDate))
        return refuse(MoneyLineOutcome::BadDate, "Sales Bill Date is not a date", "ORV:Error", MsgIcon::Stop,
                      "Sales Bill Date");
      billDate = d.stored();
    }
  }

  // 3. The category: chosen, the list's first when none was (other line),
  // or the product's own (the supplier's product lines).
  std::string category = trimmed(in.category);
  // A party discount or rate-difference line takes neither branch and keeps the category it came
  // with, even a blank one.
  if (!twin.categoryChosen) {
    category = productCategory;
  } else if (other && category.empty()) {
    const auto offered = noteTaxCategories(session, noteDateOf(session, c, unq));
    if (!offered.empty()) category = offered.front().code;
  }

  // 4. The fields of the kind.
  std::vector<std::pair<std::string, Value>> v;
  // This list serves the insert and the rewrite alike. A field added here is therefore also
  // overwritten on every edit, while fields left out keep their stored value.
  if (other) {
    v = {{"desa", particular}, {"amt", Value(out.amt.text())}, {"ttype", "O"}, {"f_mstcat", category},
         {twin.hsnField, hsn}};
  } else {
    v = {{"f_mcmpny", trimmed(in.make)},
         {"f_mprd", trimmed(in.product)},
         {"f_mpack", trimmed(in.pack)},
         {"f_ucmas", packUnit},
         {"qty", Value(in.qty.text())},
         {"rate", Value(in.rate.text())},
         {"oldrate", Value(in.oldrate.text())},
         {"amt", Value(out.amt.text())},
         {"ttype", "O"},
         {"f_mstcat", category}};
    if (in.kind == MoneyLineKind::Discount) v.emplace_back("discon", std::string(disconOf(in.mode)));
  }
  if (twin.salesBill) {
    v.emplace_back("sr_bn", salesBill);
    v.emplace_back("sr_bndt", billDate);
  }

  // 5. Written under the locks, with the totals, as one unit.
  Table& header = openTable(session, c.invflh);
  Table& lines = openTable(session, c.invfll);
  // Every way out below that writes no line rolls this unit back explicitly before returning.
  engine::Unit unit(header);
  try {
    TableLock headerLock(session, header);
    TableLock lineLock(session, lines);
    KeepPlace keep(lines);
    // The note read again under its lock: a line is never saved into a note
    // another seat has deleted (its header row is there, marked deleted; a
    // header not stored yet is no refusal).
    {
      KeepPlace keepHeader(header);
      const bool shown = header.showDeleted();
      header.setShowDeleted(true);
      // Deleted rows are made visible just for this search, and the former setting is put back
      // before the next one.
      const bool deleted = [&] {
        for (std::uint32_t recno : recordsWith(header, "unq", unq, [](const Record&) { return true; })) {
          header.go(recno);
          if (header.deleted()) return true;
        }
        return false;
      }();
      header.setShowDeleted(shown);
      // A deleted row alone is not enough to refuse: the second search, under the former setting,
      // must also find no row with this unq. A header that was never stored gives deleted == false
      // and passes.
      if (deleted && recordsWith(header, "unq", unq, [](const Record&) { return true; }).empty()) {
        unit.rollback();
        tell(session, inv::kDocumentDeleted, "ORV:Error", MsgIcon::Stop);
        out.outcome = MoneyLineOutcome::Deleted;
        return out;
      }
    }
    if (add) {
      // The key has to be drawn while the line lock is held, or two seats could draw the same one
      // before either row is appended.
      const std::optional<std::string> key = programs::lines::drawKey(lines, "eunq", 9);
      if (!key) {
        unit.rollback();
        tell(session, "No more line keys: " + c.invfll + " is full", "ORV:Error", MsgIcon::Stop);
        out.outcome = MoneyLineOutcome::KeysFull;
        return out;
      }
      eunq = *key;
      std::vector<std::pair<std::string, Value>> row = {{"unq", unq}, {"eunq", eunq}, {"f_mbook", c.bkcode21}};
      row.insert(row.end(), v.begin(), v.end());
      lines.appendRecord(row);
    } else {
      // The key alone does not suffice; the row must also belong to this note, otherwise the edit
      // ends as NotFound and nothing is changed.
      const auto rows =
          recordsWith(lines, "eunq", eunq, [&](const Record& r) { return r.trimmed("unq") == unq; });
      if (rows.empty()) {
        unit.rollback();
        out.outcome = MoneyLineOutcome::NotFound;
        return out;
      }
      lines.go(rows.front());
      lines.replace(v);
    }
    lines.flush();
  } catch (const LockCancelled&) {
    // Giving up the wait for either lock ends here, with no message from this method.
    unit.rollback();
    out.outcome = MoneyLineOutcome::Cancelled;
    return out;
  }
  // Runs after the line is in place, so the totals can include it, and before the commit, so line
  // and totals are kept together.
  if (totals) totals(session, c, unq);
  unit.commit();
  // The outcome needs no setting, as a new result starts out as Saved. For an added line this is
  // how the caller learns the new key.
  out.eunq = eunq;
  return out;
}

}  // namespace orv::programs::notes
