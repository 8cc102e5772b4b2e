// The service memo entry, its line screens and the serial capture worked
// with the scripted ui on a company with service memos: the header's save
// (its numbering, the line screen it opens), the salesman shown on an
// edit, a memo left without lines, a saved line coming back into the list
// and the totals, the line's pricing and its own price row on an edit,
// which lines open the capture, the parts variant on WCR, and the
// capture's count with its row screen.
#include "forms/inv/srvinvshowadd.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "../../programs/service/srv_fixture.h"
#include "controls/look_store.h"
#include "data/company_globals.h"
#include "engine/text.h"
#include "forms/inv/document_screens.h"
#include "forms/inv/srvinvshowbchadd.h"
#include "forms/inv/srvinvshowprdadd.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "programs/service/memo_save.h"

namespace orv::forms::inv {
namespace {

namespace pinv = programs::inv;
namespace ps = programs::service;
namespace st = programs::service::testing;
using pinv::DocumentKind;
using st::kAgent;
using st::kCentre;
using st::kCharger;
using st::kPack;
using st::kPcs;
using st::kPhone;
using st::kRetailer;
using st::kService;

// Put on a memo header by hand, so it differs from the agent on the party's account.
constexpr const char* kOtherAgent = "A00002";
// The agent SetUp gives the service centre's account; a change of party must bring this one.
constexpr const char* kCentreAgent = "A00003";

// Extends the service company with what the screens need: a product that is both serial-kept and a
// service, agents on the two accounts, a third serial and the real memo screens. Dialogs are not
// shown; the runner notes each name in opened and calls the clerk registered for it, which works
// the dialog from inside the call that opened it. Without a clerk the dialog returns at once.
// Saved lines and refreshes of the browser are recorded through the callbacks in lineCall() and
// handOver().
class MemoScreens : public st::ServiceCompany {
 protected:
  void SetUp() override {
    ServiceCompany::SetUp();
    data::CompanyGlobals& g = data::companyGlobals(session);
    g.debsch = ",001";
    g.crdsch = ",002";
    controls::LookStore::open(session, data::companyTableFile(g, "csetup"));
    // Sets lotwise and servprd together, because the capture test needs a product on which the two
    // flags pull in opposite directions.
    add("prd", {{"code", "Q00001"}, {"name", "SERVICE PHONE"}, {"lotwise", true}, {"servprd", true},
                {"f_mcmpny", st::kMake}});
    add("mprdp", {{"code", "Q00001"}, {"f_mpack", kPack}, {"f_ucmas", kPcs}});
    engine::Table& prd = programs::stock::testing::tableOf(session, "prd");
    // Runs after Q00001 is added, so the new product gets T01 too.
    for (prd.goTop(); !prd.eof(); prd.skip()) prd.replace("f_mstcat", engine::Value(std::string("T01")));
    add("agt", {{"code", kOtherAgent}, {"name", "RAMESH"}});
    add("agt", {{"code", kCentreAgent}, {"name", "MOHAN"}});
    engine::Table& mas = programs::stock::testing::tableOf(session, "mas");
    for (mas.goTop(); !mas.eof(); mas.skip()) {
      const std::string code = mas.trimmed("code");
      // The f_msch codes match the lists set above: 001 in debsch for the retailer, 002 in crdsch
      // for the centre.
      if (code == kRetailer) mas.replace({{"f_msch", engine::Value("001")}, {"f_magt", engine::Value(kAgent)}});
      if (code == kCentre) mas.replace({{"f_msch", engine::Value("002")}, {"f_magt", engine::Value(kCentreAgent)}});
    }
    mas.flush();
    // A third serial of the phone beside kSerial1 and kSerial2; the test with a line of three
    // needs that many different ones.
    add("BATCH", {{"code", "000000003"}, {"batch", "S3"}, {"f_mprd", kPhone}, {"f_mpack", kPack}});
    documentScreens(session) = DocumentScreens{};
    registerMemoScreens(session);
    session.part<masters::ModalScreens>().run = [this](QDialog& d) {
      const std::string name = d.objectName().toStdString();
      opened.push_back(name);
      if (auto clerk = clerks.find(name); clerk != clerks.end()) clerk->second(d);
    };
    ui.calls.clear();
  }
  void TearDown() override { session.workspace().closeAll(); }

  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.text);
    return out;
  }
  std::string lastMessage() const {
    const auto m = messages();
    return m.empty() ? "" : m.back();
  }
  std::string field(const char* alias, const char* key, const std::string& value, const char* f) {
    return text(alias, {{key, value}}, f);
  }
  // Builds the call a browser would make; the callback counts how often the entry asks for a
  // refresh.
  MemoHandOver handOver(bool add, const std::string& unq = "......") {
    return MemoHandOver{unq, add, true, [this] { ++browserRefreshed; }};
  }
  // The defaults describe a new line; for an edit pass add as false and the key of the line.
  // lineSaved collects the keys of saved lines, so a test can find the stored row through
  // saved[0].
  LineHandOver lineCall(const std::string& unq, bool add = true, const std::string& eunq = "..") {
    LineHandOver h;
    h.unq21 = unq;
    h.eunq21 = eunq;
    h.addmode21 = add;
    h.lineSaved = [this](const std::string& e) { saved.push_back(e); };
    return h;
  }
  // The model chosen down the list chain, as the user leaves each list.
  static void choose(srvinvshowprdadd& s, const char* product) {
    s.cmbmake->setSeleval(st::kMake);
    s.makeLeft();
    s.cmbmodel->setSeleval(product);
    s.modelLeft();
    s.cmbpack->setSeleval(kPack);
    s.packLeft();
    s.cmbunit->setSeleval(kPcs);
  }
  static void put(controls::txt* box, double v) { box->setValue(engine::Value(v)); }
  static std::string shown(const controls::txt* box) { return engine::trimmed(box->text().toStdString()); }

  Shell shell{forms::shellOf(session)};
  std::vector<std::string> opened, saved;
  std::map<std::string, std::function<void(QDialog&)>> clerks;
  int browserRefreshed = 0;
};

// ---- the header

struct NumberCase {
  const char* name;
  const char* date;
  long number;
  const char* refusal;  // "" saved
};
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class MemoEntryNumbers : public MemoScreens, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(MemoEntryNumbers, TheFirstSaveTakesTheNumberAndGoesOnToTheFirstLine) {
  const NumberCase& c = GetParam();
  // Number 12 of 10 March 2025 is what the four cases are measured against.
  memo("000001", "WRR", 12, "20250310");
  srvinvshowadd screen(shell, context(DocumentKind::WRR), handOver(true));
  // The book's last memo proposes its number + 1, its date and its party.
  EXPECT_EQ(shown(screen.bn), "13");
  EXPECT_EQ(engine::trimmed(screen.date->value().asText()), "20250310");
  EXPECT_EQ(engine::trimmed(screen.partylst->seleval()), kRetailer);
  EXPECT_EQ(screen.lblhead->text().toStdString(), "(ADDITION)RECEIVED FROM RETAILER");
  // A line needs a stored header to belong to, so Add stays off until the first save.
  EXPECT_FALSE(screen.cmdadd->isEnabled());
  screen.date->setValue(engine::Value::date(c.date));
  put(screen.bn, static_cast<double>(c.number));
  const bool stored = screen.cmdsave();
  // Looks at the first character, since comparing the pointer with a literal would compare
  // addresses.
  EXPECT_EQ(stored, *c.refusal == '\0') << ::testing::PrintToString(messages());
  EXPECT_EQ(count("tsrvh", "f_mbook", "WRR"), stored ? 2 : 1);
  if (stored) {
    // No clerk is set, so the line screen opens and returns at once. The entry has by then changed
    // from adding to editing the header it stored.
    EXPECT_EQ(opened, (std::vector<std::string>{"srvinvshowprdadd"}));
    EXPECT_FALSE(screen.adding());
    EXPECT_TRUE(screen.cmdadd->isEnabled());
    EXPECT_EQ(field("tsrvh", "unq", screen.memoKey(), "f_magt"), kAgent);
  } else {
    EXPECT_EQ(lastMessage(), c.refusal);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(screen.adding());
  }
}

// Beside number 12 of 10 March, 13 on the 9th would put a higher number on an earlier date and is
// refused. 11 on the 9th and 13 on the 10th keep numbers and dates in step and are taken. 12 on
// the 10th fails as a duplicate.
INSTANTIATE_TEST_SUITE_P(BackDates, MemoEntryNumbers,
                         ::testing::Values(NumberCase{"NinthMarchThirteenRefused", "20250309", 13, ps::kBackDate},
                                           NumberCase{"NinthMarchElevenTaken", "20250309", 11, ""},
                                           NumberCase{"TenthMarchThirteenTaken", "20250310", 13, ""},
                                           NumberCase{"TwelveAgainIsADuplicate", "20250310", 12, ps::kDuplicateMemo}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemoScreens, AnEmptyBookProposesOneWithoutADateAndSaveAsksForTheDate) {
  // A memo in another book: the proposal for WRI is 1 and not 8, so numbers run separately for
  // each book.
  memo("000001", "WRR", 7, "20240610");
  srvinvshowadd screen(shell, context(DocumentKind::WRI), handOver(true));
  EXPECT_EQ(shown(screen.bn), "1");
  EXPECT_EQ(engine::trimmed(screen.date->value().asText()), "");
  EXPECT_FALSE(screen.cmdsave());
  EXPECT_EQ(lastMessage(), ps::kBlankDate);
  EXPECT_EQ(count("tsrvh", "f_mbook", "WRI"), 0);
}

TEST_F(MemoScreens, AnEditShowsTheMemosSalesmanAndOnlyAPartyChangeBringsTheAgent) {
  memo("000001", "WCR", 3, "20240610", kRetailer, st::kBranchA, {{"psno", "445566"}, {"psdt", "20230101"}});
  engine::Table& h = programs::stock::testing::tableOf(session, "tsrvh");
  h.goTop();
  // The header's agent is made to differ from the retailer's own, kAgent, so the checks can tell
  // which of the two the screen shows and saves.
  h.replace("f_magt", engine::Value(kOtherAgent));
  h.flush();
  srvinvshowadd screen(shell, context(DocumentKind::WCR), handOver(false, "000001"));
  EXPECT_EQ(screen.lblhead->text().toStdString(), "(MODIFICATION)RECEIVED FROM  SERVICE CENTRE");
  EXPECT_EQ(engine::trimmed(screen.agentlst->seleval()), kOtherAgent);
  EXPECT_EQ(shown(screen.psno), "445566");
  // A challan date before the year is the service centre's own.
  EXPECT_EQ(engine::trimmed(screen.psdt->value().asText()), "20230101");
  ASSERT_TRUE(screen.cmdsave());
  EXPECT_EQ(field("tsrvh", "unq", "000001", "f_magt"), kOtherAgent);
  EXPECT_EQ(field("tsrvh", "unq", "000001", "psdt"), "20230101");
  screen.partylst->setSeleval(kCentre);
  // Stands for the user picking the party, and brings the new party's agent into the agent list.
  // The save before it, made without a party change, kept the memo's own agent.
  screen.partyChosen();
  EXPECT_EQ(engine::trimmed(screen.agentlst->seleval()), kCentreAgent);
  ASSERT_TRUE(screen.cmdsave());
  EXPECT_EQ(field("tsrvh", "unq", "000001", "f_magt"), kCentreAgent);
}

// ---- leaving the entry

struct LeaveCase {
  const char* name;
  std::function<void(MemoScreens&, srvinvshowadd&)> work;
  int headersLeft;
};
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class MemoEntryLeaving : public MemoScreens, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(MemoEntryLeaving, ExitRemovesAMemoLeftWithoutLines) {
  const LeaveCase& c = GetParam();
  memo("000001", "WRR", 1, "20240610");
  // With a line on it this memo outlives the exit, unless a case deletes that line.
  memoLine("000000001", "000001", "WRR", "20240610", kPhone, kPcs, 1);
  memoSerial("0000000001", "000000001", "000001", st::kSerial1);
  // The mode comes from the case name: a name beginning with New opens the entry to add, any other
  // to edit memo 000001. Renaming a case can therefore change what it tests.
  const bool add = std::string(c.name).starts_with("New");
  srvinvshowadd screen(shell, context(DocumentKind::WRR), handOver(add, "000001"));
  c.work(*this, screen);
  screen.cmdexit();
  // Headers of the whole book are counted, so 1 is the seeded memo. After NewHeaderWithoutALine it
  // means that the second header, stored by the save, was removed again.
  EXPECT_EQ(count("tsrvh", "f_mbook", "WRR"), c.headersLeft);
  EXPECT_EQ(browserRefreshed, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Exits, MemoEntryLeaving,
    ::testing::Values(
        // The header saved, the line screen left without a line.
        LeaveCase{"NewHeaderWithoutALine",
                  [](MemoScreens&, srvinvshowadd& s) {
                    s.date->setValue(engine::Value::date("20240611"));
                    // Stores a second header; with no clerk for the line screen, no line follows
                    // it.
                    ASSERT_TRUE(s.cmdsave());
                  },
                  1},
        LeaveCase{"NewMemoNeverSaved", [](MemoScreens&, srvinvshowadd&) {}, 1},
        LeaveCase{"EditAfterTheLastLinesDel",
                  [](MemoScreens& t, srvinvshowadd& s) {
                    t.ui.questionAnswers = {true};
                    // The edit starts on the memo's one line, which is the line that lineDel()
                    // removes.
                    ASSERT_EQ(s.eunq, "000000001");
                    s.lineDel();
                    EXPECT_TRUE(s.lineList().keys.empty());
                    // The serial row must go together with its line.
                    EXPECT_EQ(t.count("tsrvd", "eunq", "000000001"), 0);
                  },
                  0},
        LeaveCase{"EditDelAnsweredNo",
                  [](MemoScreens& t, srvinvshowadd& s) {
                    t.ui.questionAnswers = {false};
                    s.lineDel();
                    EXPECT_EQ(s.lineList().keys.size(), 1u);
                  },
                  1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemoScreens, ASavedLineComesBackIntoTheListAndTheTotals) {
  // The line screen the first Save opens takes one unpriced line.
  clerks["srvinvshowprdadd"] = [this](QDialog& d) {
    // This clerk runs inside cmdsave(), at the moment the entry opens its line screen.
    auto& line = static_cast<srvinvshowprdadd&>(d);
    choose(line, kCharger);
    EXPECT_EQ(shown(line.txtrate), "0.00");
    put(line.txtqty, 3);
    put(line.txtrate, 10.5);
    // Works out the amount from the two boxes: 3 x 10.5 = 31.50.
    line.amountAgain();
    EXPECT_EQ(shown(line.txtamt), "31.50");
    ASSERT_TRUE(line.save());
    // Add mode takes the next line: the figures cleared, the model kept.
    EXPECT_EQ(shown(line.txtqty), "0");
    EXPECT_EQ(engine::trimmed(line.cmbmodel->seleval()), kCharger);
  };
  srvinvshowadd screen(shell, context(DocumentKind::WCI), handOver(true));
  // WCI has no memo yet, so no date is proposed, and a save without one is refused.
  screen.date->setValue(engine::Value::date("20240610"));
  ASSERT_TRUE(screen.cmdsave()) << ::testing::PrintToString(messages());
  const std::string unq = screen.memoKey();
  ASSERT_EQ(screen.lineList().keys.size(), 1u);
  EXPECT_EQ(screen.eunq, screen.lineList().keys.front());
  EXPECT_EQ(shown(screen.totpcs), "3");
  EXPECT_EQ(screen.itemBox->title().toStdString(), "Item Information  : ITEMS :    1");
  // The memo list and its print read netamt: the recalculation stores it.
  EXPECT_DOUBLE_EQ(number("tsrvh", {{"unq", unq}}, "amt"), 31.5);
  EXPECT_DOUBLE_EQ(number("tsrvh", {{"unq", unq}}, "netamt"), 31.5);
  // The charger came up with a rate of 0.00, so the save made a price row and the line points to
  // it. The typed 10.5 goes to pvr and pvatpaid, while pv stays 0.
  const std::string priceRow = field("tsrvl", "unq", unq, "f_mrate");
  EXPECT_DOUBLE_EQ(number("rate", {{"code", priceRow}}, "pvr"), 10.5);
  EXPECT_DOUBLE_EQ(number("rate", {{"code", priceRow}}, "pvatpaid"), 10.5);
  EXPECT_DOUBLE_EQ(number("rate", {{"code", priceRow}}, "pv"), 0.0);
  EXPECT_EQ(field("tsrvl", "unq", unq, "f_mbrnch"), st::kBranchA);
}

// ---- the line screen

struct PricingCase {
  const char* name;
  bool priced;
  int clickedRow;           // -1: none clicked
  const char* rateShown;    // after the pack list was left (or the click)
  const char* priceRow;     // the line's f_mrate ("new": a row made)
};
void PrintTo(const PricingCase& c, std::ostream* os) { *os << c.name; }

class MemoLinePricing : public MemoScreens, public ::testing::WithParamInterface<PricingCase> {};

TEST_P(MemoLinePricing, TheRateComesFromThePriceRowCurrentInTheList) {
  const PricingCase& c = GetParam();
  if (c.priced) {
    // Rows of any pack of the model, in stored order.
    add("rate", {{"code", "000000001"}, {"f_mprd", kCharger}, {"f_mpack", kPack}, {"netprice", 100}});
    // Belongs to another pack than the one chosen, yet it must be listed and can be picked.
    add("rate", {{"code", "000000002"}, {"f_mprd", kCharger}, {"f_mpack", "000009"}, {"netprice", 90}});
  }
  memo("000001", "WRR", 1, "20240610");
  srvinvshowprdadd screen(shell, context(DocumentKind::WRR), lineCall("000001"), false);
  choose(screen, kCharger);
  EXPECT_EQ(screen.lstprices->list1->rowCount(), c.priced ? 2 : 0);
  if (c.clickedRow >= 0) {
    // Makes the row current and then calls the handler, as a click would; the rate is taken from
    // the current row.
    screen.lstprices->list1->setCurrentRowIndex(c.clickedRow);
    screen.priceChosen();
  }
  EXPECT_EQ(shown(screen.txtrate), c.rateShown);
  put(screen.txtqty, 2);
  ASSERT_TRUE(screen.save()) << ::testing::PrintToString(messages());
  ASSERT_EQ(saved.size(), 1u);
  const std::string row = field("tsrvl", "eunq", saved[0], "f_mrate");
  // Compared as a string because priceRow is a pointer. In the new case one price row is made, and
  // it takes the code 000000001.
  if (std::string(c.priceRow) == "new") {
    EXPECT_EQ(count("rate", "f_mprd", kCharger), 1);
    EXPECT_EQ(row, "000000001");
  } else {
    EXPECT_EQ(row, c.priceRow);
    // Still the two seeded rows: using an existing price adds none.
    EXPECT_EQ(count("rate", "f_mprd", kCharger), 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Prices, MemoLinePricing,
                         ::testing::Values(PricingCase{"UnpricedModelMakesARow", false, -1, "0.00", "new"},
                                           PricingCase{"FirstRowShown", true, -1, "100.00", "000000001"},
                                           PricingCase{"ClickedRowOfAnotherPack", true, 1, "90.00", "000000002"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemoScreens, AnEditedLineStartsOnItsOwnPriceRowAndKeepsIt) {
  // Both rows fit the chosen pack, and the line belongs to the second. Its rate of 95 is neither
  // 100 nor 90, so the boxes must be filled from the stored line: 4 x 95 = 380. A screen that fell
  // back to the first row would give 000000001 or 100.00 and fail here.
  add("rate", {{"code", "000000001"}, {"f_mprd", kCharger}, {"f_mpack", kPack}, {"netprice", 100}});
  add("rate", {{"code", "000000002"}, {"f_mprd", kCharger}, {"f_mpack", kPack}, {"netprice", 90}});
  memo("000001", "WRR", 1, "20240610");
  memoLine("000000001", "000001", "WRR", "20240610", kCharger, kPcs, 4,
           {{"rate", 95}, {"amt", 380}, {"f_mrate", "000000002"}});
  srvinvshowprdadd screen(shell, context(DocumentKind::WRR), lineCall("000001", false, "000000001"), false);
  EXPECT_EQ(screen.chosenPrice(), "000000002");
  EXPECT_EQ(shown(screen.txtqty), "4");
  EXPECT_EQ(shown(screen.txtrate), "95.00");
  EXPECT_EQ(shown(screen.txtamt), "380.00");
  ASSERT_TRUE(screen.save());
  EXPECT_EQ(field("tsrvl", "eunq", "000000001", "f_mrate"), "000000002");
  EXPECT_DOUBLE_EQ(number("tsrvl", {{"eunq", "000000001"}}, "rate"), 95.0);
}

struct CaptureCase {
  const char* name;
  const char* product;
  bool capture;
};
void PrintTo(const CaptureCase& c, std::ostream* os) { *os << c.name; }

class MemoLineCapture : public MemoScreens, public ::testing::WithParamInterface<CaptureCase> {};

TEST_P(MemoLineCapture, OnlySerialKeptGoodsThatAreNoServiceOpenTheCapture) {
  const CaptureCase& c = GetParam();
  std::string total;
  // Copies the label while the capture exists; total stays blank when the capture is not opened.
  clerks["srvinvshowbchadd"] = [&](QDialog& d) { total = static_cast<srvinvshowbchadd&>(d).lbltotal->text().toStdString(); };
  memo("000001", "WCI", 1, "20240610");
  srvinvshowprdadd screen(shell, context(DocumentKind::WCI), lineCall("000001"), false);
  choose(screen, c.product);
  put(screen.txtqty, 2);
  ASSERT_TRUE(screen.save()) << ::testing::PrintToString(messages());
  // The clerk enters no serial, and save() has succeeded all the same.
  EXPECT_EQ(opened, c.capture ? std::vector<std::string>{"srvinvshowbchadd"} : std::vector<std::string>{});
  EXPECT_EQ(total, c.capture ? "2" : "");
}

// Q00001 is the deciding case: lotwise would open the capture, servprd rules it out, and servprd
// wins.
INSTANTIATE_TEST_SUITE_P(Products, MemoLineCapture,
                         ::testing::Values(CaptureCase{"SerialKeptPhone", kPhone, true},
                                           CaptureCase{"Charger", kCharger, false},
                                           CaptureCase{"ServiceProduct", kService, false},
                                           CaptureCase{"SerialKeptServiceProduct", "Q00001", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemoScreens, ThePartsVariantTakesTheMemosPartyOnWcrAndTheChosenOneElsewhere) {
  data::companyGlobals(session).BUSSTYPE = 5;
  // BUSSTYPE 5 takes the parts variant and 1 the plain one. The screens below are built directly,
  // with the last constructor argument making the same choice.
  EXPECT_EQ(memoLineScreen(5), "srvinvshowprdaddparts");
  EXPECT_EQ(memoLineScreen(1), "srvinvshowprdadd");
  memo("000001", "WCR", 1, "20240610", kCentre);
  memo("000002", "WRR", 1, "20240610", kRetailer);
  for (const auto& [unq, kind] : {std::pair{"000001", DocumentKind::WCR}, std::pair{"000002", DocumentKind::WRR}}) {
    // Both passes share this list, so it is emptied to make saved[0] the current pass's line.
    saved.clear();
    srvinvshowprdadd screen(shell, context(kind), lineCall(unq), true);
    EXPECT_EQ(screen.objectName().toStdString(), "srvinvshowprdaddparts");
    // The parts variant has no rate box, so code that serves both variants must check the pointer
    // before using it.
    EXPECT_EQ(screen.txtrate, nullptr);
    EXPECT_EQ(screen.cmbparty->isHidden(), kind == DocumentKind::WCR);
    EXPECT_EQ(engine::trimmed(screen.txtcalldate->value().asText()), Date::today().stored());
    choose(screen, kCharger);
    // The memo's party is the retailer, so kCentre in f_mas2 has to come from this box. On WCR the
    // box is hidden and the memo's own party, there kCentre, is taken.
    if (kind == DocumentKind::WRR) screen.cmbparty->setSeleval(kCentre);
    put(screen.txtqty, 1);
    screen.txtcallno->setText("CALL-77");
    ASSERT_TRUE(screen.save()) << ::testing::PrintToString(messages());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(field("tsrvl", "eunq", saved[0], "f_mas2"), kCentre) << unq;
    EXPECT_EQ(field("tsrvl", "eunq", saved[0], "callno"), "CALL-77");
    EXPECT_EQ(field("tsrvl", "eunq", saved[0], "calldate"), Date::today().stored());
    // The call number belongs to one line, so it is blank again for the next.
    EXPECT_EQ(shown(screen.txtcallno), "");
  }
}

TEST_F(MemoScreens, ARefusedLineWritesNothingAndClosesNothing) {
  memo("000001", "WRR", 1, "20240610");
  srvinvshowprdadd screen(shell, context(DocumentKind::WRR), lineCall("000001"), false);
  choose(screen, kCharger);
  // choose() sets no quantity, so the save meets a quantity of zero.
  EXPECT_FALSE(screen.save());
  EXPECT_EQ(lastMessage(), ps::kZeroQty);
  EXPECT_TRUE(saved.empty());
  EXPECT_EQ(count("tsrvl", "unq", "000001"), 0);
}

// ---- the serial capture

class MemoSerials : public MemoScreens {
 protected:
  // A WRR memo with a phone line of `qty`.
  MemoSerialCall phoneLine(int qty) {
    memo("000001", "WRR", 1, "20240610");
    memoLine("000000001", "000001", "WRR", "20240610", kPhone, kPcs, qty);
    // Repeats the facts of the stored line in the form the capture receives them. nos21 is the
    // number of serial rows it asks for, so it has to agree with the line's quantity.
    MemoSerialCall call;
    call.pick.unq21 = "000001";
    call.pick.eunq21 = "000000001";
    call.pick.prd21 = kPhone;
    call.pick.nos21 = qty;
    call.pack = kPack;
    return call;
  }
};

TEST_F(MemoSerials, ALineOfThreeIsRefusedShortAndAsksWhenTheThirdIsSaved) {
  const MemoSerialCall call = phoneLine(3);
  srvinvshowbchadd screen(shell, context(DocumentKind::WRR), call);
  EXPECT_EQ(screen.lbltotal->text().toStdString(), "3");
  EXPECT_FALSE(screen.cmdedit->isEnabled());
  std::vector<std::string> duplicate;
  // The clerk runs inside addRow() further down, so the first refusal to exit is checked while no
  // row has been entered.
  clerks["srvinvbchadd"] = [&](QDialog& d) {
    auto& row = static_cast<srvinvbchadd&>(d);
    EXPECT_EQ(row.cmbserial->cursor()->recordCount(), 3u);
    const std::size_t told = ui.callsOf(ScriptedUi::Kind::Message).size();
    for (const char* serial : {st::kSerial1, st::kSerial2}) {
      row.cmbserial->setSeleval(serial);
      ASSERT_TRUE(row.save());
    }
    // The first two of three rows save without a message; the completion question waits for the
    // third.
    EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Message).size(), told);
    // One serial twice on the line is refused.
    row.cmbserial->setSeleval(st::kSerial1);
    EXPECT_FALSE(row.save());
    duplicate.push_back(lastMessage());
    row.cmbserial->setSeleval("000000003");
    // Answers the completion question raised by the third save. Yes lets both the row screen and
    // the capture close.
    ui.messageAnswers = {MsgAnswer::Yes};
    ASSERT_TRUE(row.save());
    EXPECT_TRUE(row.exitList());
  };
  EXPECT_FALSE(screen.exitList());
  EXPECT_EQ(lastMessage(), kSerialsMissing);
  screen.addRow();
  EXPECT_EQ(duplicate, std::vector<std::string>{ps::duplicateSerialText(session)});
  EXPECT_EQ(lastMessage(), "Entry Completed Exit ");
  EXPECT_EQ(screen.rows(), 3);
  EXPECT_EQ(screen.lblentered->text().toStdString(), "3");
  // The capture has closed itself: the test makes no further exitList() call after the rows are
  // complete.
  EXPECT_EQ(screen.result(), QDialog::Accepted);
  // Each row carries the header's and the line's copies.
  EXPECT_EQ(count("tsrvd", "f_mas", kRetailer), 3);
  EXPECT_EQ(count("tsrvd", "f_mprd", kPhone), 3);
}

TEST_F(MemoSerials, ALineCutToTwoKeepsTheCaptureOpenUntilARowIsDeleted) {
  // Three rows stand against a line quantity of 2, as after an edit that lowered the quantity.
  const MemoSerialCall call = phoneLine(2);
  memoSerial("0000000001", "000000001", "000001", st::kSerial1);
  memoSerial("0000000002", "000000001", "000001", st::kSerial2);
  memoSerial("0000000003", "000000001", "000001", "000000003");
  srvinvshowbchadd screen(shell, context(DocumentKind::WRR), call);
  EXPECT_EQ(screen.lblentered->text().toStdString(), "3");
  EXPECT_FALSE(screen.exitList());
  EXPECT_EQ(lastMessage(), kSerialsExtra);
  ui.questionAnswers = {false};
  screen.deleteRow();
  EXPECT_EQ(screen.rows(), 3);
  ui.questionAnswers = {true};
  // With the answer yes one row goes, 3 - 1 = 2 matches the line, and the exit is allowed.
  screen.deleteRow();
  EXPECT_EQ(screen.rows(), 2);
  EXPECT_EQ(count("tsrvd", "eunq", "000000001"), 2);
  EXPECT_TRUE(screen.exitList());
}

TEST_F(MemoSerials, ARowOfQtyTwoCountsOnceAndTakesTheKeyAfterTheHighest) {
  const MemoSerialCall call = phoneLine(2);
  // The highest row key of the table belongs to another memo.
  memo("000009", "WCI", 4, "20240601");
  memoLine("000000009", "000009", "WCI", "20240601", kPhone, kPcs, 1);
  // New keys follow the highest in the whole table, so this row of another memo makes the next one
  // 0000000042.
  memoSerial("0000000041", "000000009", "000009", st::kSerial2);
  clerks["srvinvbchadd"] = [&](QDialog& d) {
    auto& row = static_cast<srvinvbchadd&>(d);
    EXPECT_EQ(shown(row.txtqty), "1");
    row.cmbserial->setSeleval(st::kSerial1);
    // The count goes by rows and not by their quantity: one row of quantity 2 still leaves a line
    // of 2 one row short, so neither screen may close.
    put(row.txtqty, 2);
    ASSERT_TRUE(row.save());
    // Still one row short: the screen stays for the next serial.
    EXPECT_FALSE(row.exitList());
    EXPECT_NE(row.result(), QDialog::Accepted);
  };
  srvinvshowbchadd screen(shell, context(DocumentKind::WRR), call);
  screen.addRow();
  EXPECT_EQ(field("tsrvd", "eunq", "000000001", "erunq"), "0000000042");
  EXPECT_DOUBLE_EQ(number("tsrvd", {{"erunq", "0000000042"}}, "qty"), 2.0);
  EXPECT_EQ(screen.lblentered->text().toStdString(), "1");
  EXPECT_FALSE(screen.exitList());
  EXPECT_EQ(lastMessage(), kSerialsMissing);
}

}  // namespace
}  // namespace orv::forms::inv
