/*
 * Gathers all that a posting works from into one PostingInput: the document's header and summary
 * rows, the tax categories, the party, the settings and the special accounts. readPostingInput
 * finds the header by its `unq` and seeks the masters for that one document, while
 * PostingInputReader loads the masters into maps once and is handed the header row and summary
 * rows. Each wraps its own way of looking things up in a Lookups and passes it to completeInput,
 * so a rule changed there holds for both. The header has to be in place before completeInput runs,
 * because its amounts and codes decide which lookups are made.
 */
#include "programs/posting/posting_input.h"

#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

#include "data/company_globals.h"
#include "engine/table.h"
#include "engine/text.h"
#include "engine/workspace.h"
#include "programs/posting/farepl.h"
#include "programs/posting/posting_keys.h"
#include "programs/posting/table_access.h"

namespace orv::programs::posting {
namespace {

using engine::Record;
using engine::Table;
using detail::eachWith;
using detail::hasTag;
using detail::KeepPlace;

// Calls `use` with the first visible row whose `field` is `value`; false
// when none. Leaves the table on its order and record.
bool firstWith(Table& t, std::string_view field, std::string_view value,
               const std::function<void(const Record&)>& use) {
  KeepPlace keep(t);
  bool found = false;
  eachWith(t, field, value, [&](const Record& r) {
    use(r);
    found = true;
    // False ends the walk after the first row; the summary read in readPostingInput returns true
    // instead to go on through all its rows.
    return false;
  });
  return found;
}

// A code with no row gives a blank name, since the callback then never runs.
std::string accountName(Table& mas, std::string_view code) {
  std::string name;
  firstWith(mas, "code", code, [&](const Record& r) { name = r.trimmed("name"); });
  return name;
}

// One reader serves the headers of all document families, whose tables differ in their fields. A
// field the table lacks therefore gives blank text, zero or false instead of an error, and a
// planner cannot tell a missing field from an empty one. Amounts are built from the stored text,
// not from a double, so their digits are kept as they are.
DocumentHeader readHeader(const Record& r) {
  auto text = [&](const char* f) { return r.table().hasField(f) ? r.text(f) : std::string(); };
  auto number = [&](const char* f) { return r.table().hasField(f) ? r.number(f) : 0.0; };
  auto amount = [&](const char* f) { return r.table().hasField(f) ? Amount::ofStored(r.text(f)) : Amount(); };
  auto date = [&](const char* f) { return r.table().hasField(f) ? r.date(f) : std::string(); };
  DocumentHeader h;
  h.recno = r.recno();
  h.unq = text("unq");
  h.f_mbook = text("f_mbook");
  h.f_mbrnch = text("f_mbrnch");
  h.date = text("date");
  h.bn = text("bn");
  h.psno = text("psno");
  h.f_mas = text("f_mas");
  h.name = text("name");
  h.duedate = date("duedate");
  h.f_magt = text("f_magt");
  h.f_masins = text("f_masins");
  h.f_masrto = text("f_masrto");
  h.f_masexc = text("f_masexc");
  h.f_mhyp = text("f_mhyp");
  h.drcode = text("drcode");
  h.crcode = text("crcode");
  h.crno1 = text("crno1");
  h.bdate = date("bdate");
  h.cscr = static_cast<int>(number("cscr"));
  h.crdtype = static_cast<int>(number("crdtype"));
  h.acpost = r.table().hasField("acpost") && r.logical("acpost");
  h.netamt = amount("netamt");
  h.cashrec = amount("cashrec");
  // This is the table's own field named `recno`, the cash receipt's number; `h.recno` above is the
  // position of the row in its table.
  h.recno_ = number("recno");
  h.roamt = amount("roamt");
  h.less = amount("less");
  h.discp = amount("discp");
  h.discount = amount("discount");
  h.dramt1 = amount("dramt1");
  h.cramt1 = amount("cramt1");
  h.addamt = amount("addamt");
  h.labour = amount("labour");
  h.insuramt = amount("insuramt");
  h.rtoamt = amount("rtoamt");
  h.exchange = amount("exchange");
  h.hypamt = amount("hypamt");
  h.lstamt = amount("lstamt");
  h.scstamt = amount("scstamt");
  h.cramt2 = amount("cramt2");
  h.billamt = amount("billamt");
  h.kmtamt = amount("kmtamt");
  h.entamt = amount("entamt");
  h.frtpaid = amount("frtpaid");
  h.slno = number("slno");
  return h;
}

// The category code is trimmed here and in readCategories, so the two can be compared directly.
SummaryRow readSummary(const Record& r) {
  auto amount = [&](const char* f) { return r.table().hasField(f) ? Amount::ofStored(r.text(f)) : Amount(); };
  SummaryRow s;
  s.f_mstcat = r.trimmed("f_mstcat");
  s.tsale = amount("tsale");
  s.tpur = amount("tpur");
  s.lstamt = amount("lstamt");
  s.sgstamt = amount("sgstamt");
  s.cgstamt = amount("cgstamt");
  s.igstamt = amount("igstamt");
  s.cessamt = amount("cessamt");
  return s;
}

std::vector<Category> readCategories(Table& stc) {
  KeepPlace keep(stc);
  // Without a `code` tag the rows come in the order the table already stands on.
  if (hasTag(stc, "code")) stc.setOrder("code");
  std::vector<Category> out;
  for (stc.goTop(); !stc.eof(); stc.skip()) {
    const Record r = stc.record();
    Category c;
    c.code = r.trimmed("code");
    // Taken from the stored text, so the rate does not pass through a binary double.
    c.strate = Decimal::ofStored(r.text("strate"));
    c.f_mass = r.trimmed("f_mass");
    c.f_masr = r.trimmed("f_masr");
    c.f_mast = r.trimmed("f_mast");
    c.f_mascess = r.trimmed("f_mascess");
    c.f_masp = r.trimmed("f_masp");
    c.f_maspr = r.trimmed("f_maspr");
    c.f_maspos = r.trimmed("f_maspos");
    c.f_massgst = r.trimmed("f_massgst");
    c.f_mascgst = r.trimmed("f_mascgst");
    c.f_masigst = r.trimmed("f_masigst");
    out.push_back(std::move(c));
  }
  return out;
}

// The first account, in code order, whose `gstaxac` is 5.
std::string cessAccount(Table& mas) {
  KeepPlace keep(mas);
  if (hasTag(mas, "code")) mas.setOrder("code");
  for (mas.goTop(); !mas.eof(); mas.skip())
    if (static_cast<int>(mas.record().number("gstaxac")) == 5) return mas.record().trimmed("code");
  return {};
}

}  // namespace

std::string trimmedText(std::string_view text) { return std::string(engine::trim(text)); }

// Reads as far as the text makes sense and ignores the rest: "  -12.5x" gives -12.5, and "1.2.3"
// gives 1.2 because the second point ends the number.
double numericValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string digits;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) digits += text[i++];
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    else if (c == '.' && !point) point = true, digits += c;
    else break;
  }
  // A lone sign or point, or no text at all, leaves no digit here, and std::stod would throw on
  // it.
  if (digits.find_first_of("0123456789") == std::string::npos) return 0;
  return std::stod(digits);
}

// The labels come from a default-built CompanyGlobals, not from the open company, so no session is
// needed. Types count from 1 while the list counts from 0: type 19 reads element 18, and type 0
// falls back to "A/c of type 0".
std::string accountTypeLabel(int type) {
  static const data::CompanyGlobals names;
  if (type < 1 || type > static_cast<int>(names.actypes.size())) return "A/c of type " + std::to_string(type);
  return names.actypes[static_cast<std::size_t>(type - 1)];
}

// One pass in code order notes the first cash book, the first one belonging to the branch, and how
// many there are; the choice is made after the loop, when the count is known.
std::string postingCashBook(Session& session, std::string_view branch) {
  Table& bk = detail::openTable(session, "bk");
  KeepPlace keep(bk);
  if (hasTag(bk, "code")) bk.setOrder("code");
  std::string first, own;
  int count = 0;
  const std::string_view wanted = engine::trim(branch);
  for (bk.goTop(); !bk.eof(); bk.skip()) {
    const Record r = bk.record();
    const std::string code = r.trimmed("code");
    // The test for an empty code comes first because the next one reads its first character.
    if (code.empty() || code[0] != 'C') continue;
    ++count;
    if (first.empty()) first = code;
    if (own.empty() && r.trimmed("f_mbrnch") == wanted) own = code;
  }
  const std::string inst = trimmedText(data::companyGlobals(session).instsrno1);
  // With books C01 of branch A and C02 of branch B, branch B gets C02, while a branch with no book
  // gets C01. Under installation KQ1110 both get C01.
  if (count > 1 && inst != "KQ1110" && !own.empty()) return own;
  return first;
}

namespace {

// What a posting looks up beyond the document: the table-seeking form for
// one posting, the read-once form (PostingInputReader) for many.
struct Lookups {
  // Handed out by reference, so the vector behind it must live until completeInput has copied it.
  std::function<const std::vector<Category>&()> categories;
  std::function<Party(const std::string&)> party;
  std::function<std::string(const std::string&)> accountName;
  std::function<std::pair<std::string, std::string>(const std::string&)> financier;  // account, name
  std::function<std::string(const std::string&)> agentShortName;
  std::function<inv::BookRow(const std::string&)> book;
  std::function<std::string(const std::string&)> cashBook;  // of a branch
  std::function<std::string()> cessAccount;
};

// The document's input completed from the company: the one function both
// forms go through, so a rebuilt document gets the figures its save got.
void completeInput(PostingInput& in, const data::CompanyGlobals& g, const Lookups& look) {
  // Set before the accounts below, because the cess account is looked up only for a GST document.
  in.gst = inv::isGstEra(g, in.doc.date);
  in.categories = look.categories();
  in.party = look.party(in.doc.f_mas);
  // These three names are looked up only when the matching amount is not zero; otherwise they stay
  // blank, so blank can also mean that the amount was zero.
  if (!in.doc.exchange.isZero()) in.exchangeName = look.accountName(in.doc.f_masexc);
  if (!in.doc.cramt2.isZero()) in.tdsAccountName = look.accountName(in.doc.crcode);
  if (!in.doc.hypamt.isZero()) std::tie(in.financierAccount, in.financierName) = look.financier(in.doc.f_mhyp);

  in.settings.FIFO = g.FIFO;
  in.settings.ROFFSEPPST = g.ROFFSEPPST;
  in.settings.VATMERGE = g.VATMERGE;
  in.settings.NAMEPSTLGR = g.NAMEPSTLGR;
  in.settings.PSTCHALLAN = g.PSTCHALLAN;
  in.settings.OPURSEPPST = g.OPURSEPPST;
  in.settings.instsrno1 = trimmedText(g.instsrno1);
  // Refers to the trimmed copy, so blanks around the stored code cannot spoil the comparisons. For
  // other installations the agent's short name stays blank.
  const std::string& inst = in.settings.instsrno1;
  if ((inst == "KQ1110" || inst == "KQ1114" || inst == "KQ1116") && !engine::trim(in.doc.f_magt).empty())
    in.agentShortName = look.agentShortName(in.doc.f_magt);

  const inv::BookRow book = look.book(in.doc.f_mbook);
  in.series = trimmedText(book.series);
  in.retbus = book.retbus;
  // Only the value 1 switches this on; other numbers count as off.
  in.gstrev = book.gstrev == 1;
  in.cashBook = look.cashBook(in.doc.f_mbrnch);

  SpecialAccounts& a = in.accounts;
  a.cddisc = trimmedText(g.cddisc);
  a.cdlbr = trimmedText(g.cdlbr);
  a.cshsls = trimmedText(g.cshsls);
  a.cdadd = trimmedText(g.cdadd);
  a.cdroff = trimmedText(g.cdroff);
  a.cdinsur = trimmedText(g.cdinsur);
  a.cdrto = trimmedText(g.cdrto);
  a.cshpur = trimmedText(g.cshpur);
  a.cdfrti = trimmedText(g.cdfrti);
  a.cdkmttax = trimmedText(g.cdkmttax);
  a.cdenttax = trimmedText(g.cdenttax);
  a.cdrevtx = trimmedText(g.cdrevtx);
  // The cess account stays blank unless the document is of the GST era and has a cess amount in
  // `scstamt`.
  if (in.gst && !in.doc.scstamt.isZero()) a.cessaccode = look.cessAccount();
}

// Setting `found` is what tells a real account from the default Party that both lookup forms
// return for an unknown code.
Party partyOf(const Record& r) {
  Party p;
  p.found = true;
  p.name = r.trimmed("name");
  p.outvw = r.logical("outvw");
  p.outofstat = r.logical("outofstat");
  return p;
}

}  // namespace

// The header is read first, and both early returns come before the masters are touched, so an
// unknown `unq` or a family without a ledger key costs no further reading. The lookups built below
// capture local variables by reference and are used up by completeInput before this function
// returns.
std::optional<PostingInput> readPostingInput(Session& session, const inv::DocumentContext& context,
                                             std::string_view unq, std::string_view bk1) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  PostingInput in;
  in.bk1 = trimmedText(bk1);
  in.challan = context.family == inv::DocumentFamily::Challan;

  Table& header = detail::openTable(session, context.invflh);
  bool found = false;
  firstWith(header, "unq", unq, [&](const Record& r) {
    in.doc = readHeader(r);
    found = true;
  });
  if (!found) return std::nullopt;
  in.key = postingKey(context, in.doc.f_mbook, in.doc.unq);
  if (in.key.empty()) return std::nullopt;

  // A context that names no summary table leaves the summary empty.
  if (!context.invflh2.empty()) {
    Table& summary = detail::openTable(session, context.invflh2);
    KeepPlace keep(summary);
    eachWith(summary, "unq", unq, [&](const Record& r) {
      in.summary.push_back(readSummary(r));
      return true;
    });
  }
  // Declared out here because the lookup returns a reference to it; a vector inside the lambda
  // would be gone by the time completeInput copies it.
  std::vector<Category> categories;
  Table& mas = detail::openTable(session, "mas");
  Lookups look;
  look.categories = [&]() -> const std::vector<Category>& {
    categories = readCategories(detail::openTable(session, "stc"));
    return categories;
  };
  look.party = [&](const std::string& code) {
    Party p;
    firstWith(mas, "code", code, [&](const Record& r) { p = partyOf(r); });
    return p;
  };
  look.accountName = [&](const std::string& code) { return accountName(mas, code); };
  look.financier = [&](const std::string& code) {
    std::pair<std::string, std::string> f;
    // This table and `agt` below may be absent from the workspace, and the names then stay blank;
    // `mas` and `stc` go through openTable, as tables a posting needs.
    if (Table* hyp = session.workspace().byAlias("hyp"))
      firstWith(*hyp, "code", code, [&](const Record& r) { f = {r.trimmed("f_mas"), r.trimmed("name")}; });
    return f;
  };
  look.agentShortName = [&](const std::string& code) {
    std::string name;
    if (Table* agt = session.workspace().byAlias("agt"))
      firstWith(*agt, "code", code, [&](const Record& r) { name = r.trimmed("shrtnm"); });
    return name;
  };
  look.book = [&](const std::string& code) { return inv::readBook(session, code); };
  look.cashBook = [&](const std::string& branch) { return postingCashBook(session, branch); };
  look.cessAccount = [&] { return cessAccount(mas); };
  completeInput(in, g, look);
  return in;
}

// ---- the read-once form

struct PostingInputReader::Company {
  // Everything except `books` and `cashBooks` is filled by the constructor. The maps are keyed by
  // trimmed codes, so a code from a document has to be trimmed before it is looked up.
  std::vector<Category> categories;
  std::map<std::string, Party> parties;
  std::map<std::string, std::pair<std::string, std::string>> financiers;
  std::map<std::string, std::string> agents;
  std::map<std::string, inv::BookRow> books;
  std::map<std::string, std::string> cashBooks;  // by branch, filled as met
  std::string cessAccount;
};

PostingInputReader::PostingInputReader(Session& session) : session_(session), company_(std::make_unique<Company>()) {
  Company& c = *company_;
  c.categories = readCategories(detail::openTable(session, "stc"));
  Table& mas = detail::openTable(session, "mas");
  {
    KeepPlace keep(mas);
    // An empty order walks the rows in record order, and emplace keeps the row met first when a
    // code occurs twice.
    mas.setOrder("");
    for (mas.goTop(); !mas.eof(); mas.skip()) {
      const Record r = mas.record();
      c.parties.emplace(r.trimmed("code"), partyOf(r));  // the first row of a code, as a seek finds
    }
  }
  c.cessAccount = posting::cessAccount(mas);
  if (Table* hyp = session.workspace().byAlias("hyp")) {
    KeepPlace keep(*hyp);
    hyp->setOrder("");
    for (hyp->goTop(); !hyp->eof(); hyp->skip())
      c.financiers.emplace(hyp->trimmed("code"), std::make_pair(hyp->trimmed("f_mas"), hyp->trimmed("name")));
  }
  if (Table* agt = session.workspace().byAlias("agt")) {
    KeepPlace keep(*agt);
    agt->setOrder("");
    for (agt->goTop(); !agt->eof(); agt->skip()) c.agents.emplace(agt->trimmed("code"), agt->trimmed("shrtnm"));
  }
}

// Defined here and not in the header because unique_ptr needs the complete Company type to destroy
// it.
PostingInputReader::~PostingInputReader() = default;

std::string PostingInputReader::accountName(const std::string& code) const {
  auto it = company_->parties.find(trimmedText(code));
  return it == company_->parties.end() ? std::string() : it->second.name;
}

SummaryRow PostingInputReader::summaryOf(const engine::Record& r) { return readSummary(r); }

// The caller supplies the header row and the summary rows, the latter converted with summaryOf, so
// no document table is searched here. The method is const but still adds to the book and cash-book
// maps through the company_ pointer, so two calls at the same time would share those maps.
std::optional<PostingInput> PostingInputReader::input(const inv::DocumentContext& context, const engine::Record& header,
                                                      std::vector<SummaryRow> summary, std::string_view bk1) const {
  const data::CompanyGlobals& g = data::companyGlobals(session_);
  Company& c = *company_;
  PostingInput in;
  in.bk1 = trimmedText(bk1);
  in.challan = context.family == inv::DocumentFamily::Challan;
  in.doc = readHeader(header);
  in.key = postingKey(context, in.doc.f_mbook, in.doc.unq);
  if (in.key.empty()) return std::nullopt;
  in.summary = std::move(summary);
  Lookups look;
  look.categories = [&]() -> const std::vector<Category>& { return c.categories; };
  look.party = [&](const std::string& code) {
    auto it = c.parties.find(trimmedText(code));
    return it == c.parties.end() ? Party{} : it->second;
  };
  // Inside the class this name means the member function, which searches the map, and not the free
  // function that takes a table.
  look.accountName = [&](const std::string& code) { return accountName(code); };
  look.financier = [&](const std::string& code) {
    auto it = c.financiers.find(trimmedText(code));
    return it == c.financiers.end() ? std::pair<std::string, std::string>{} : it->second;
  };
  look.agentShortName = [&](const std::string& code) {
    auto it = c.agents.find(trimmedText(code));
    return it == c.agents.end() ? std::string() : it->second;
  };
  look.book = [&](const std::string& code) {
    const std::string k = trimmedText(code);
    auto it = c.books.find(k);
    // Read on first use and then kept, so many documents of one book cost a single read.
    if (it == c.books.end()) it = c.books.emplace(k, inv::readBook(session_, k)).first;
    return it->second;
  };
  look.cashBook = [&](const std::string& branch) {
    const std::string k = trimmedText(branch);
    auto it = c.cashBooks.find(k);
    // A blank result is kept too, so a company without cash books is not searched again for the
    // same branch.
    if (it == c.cashBooks.end()) it = c.cashBooks.emplace(k, postingCashBook(session_, k)).first;
    return it->second;
  };
  look.cessAccount = [&] { return c.cessAccount; };
  completeInput(in, g, look);
  return in;
}

}  // namespace orv::programs::posting
