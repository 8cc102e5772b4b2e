/*
 * Fills one folder with a demo company by running a long, fixed chain of steps, each of which
 * writes its own kind of record into the same folder. The chain starts by building the base data,
 * and later steps work on what earlier ones left, so the order matters. Some results are kept to
 * the end because a later step needs them: the vehicle sales book and the share portfolio are
 * handed on this way. Each step's outcome becomes a progress line on the stream, and the first
 * step checked here that reports a refusal, a message or an unexpected count ends the run with a
 * text. Options add the medical, parts and vehicle steps in the middle of the chain.
 */
#include "programs/demo_year.h"

#include <sstream>

#include "data/installation.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/demo_openings.h"
#include "programs/employees/employee_demo.h"
#include "programs/journal/demo_journal.h"
#include "programs/lines/chassis_followup_demo.h"
#include "programs/lines/medical_return_demo.h"
#include "programs/lines/parts_demo.h"
#include "programs/lines/pdi_demo.h"
#include "programs/lines/return_demo.h"
#include "programs/lines/trade_demo.h"
#include "programs/lines/vehicle_demo.h"
#include "programs/lines/vehicle_return_demo.h"
#include "programs/posting/cover_note_demo.h"
#include "programs/production/production_demo.h"
#include "programs/registers/analysis_demo.h"
#include "programs/registers/analysis_product_demo.h"
#include "programs/registers/register_demo.h"
#include "programs/service/service_demo.h"
#include "programs/service/job_card_demo.h"
#include "programs/shares/share_demo.h"
#include "programs/insurance/insurance_demo.h"
#include "programs/registers/activation_demo.h"
#include "programs/stock/agent_demo.h"
#include "programs/stock/demo_additions.h"
#include "programs/stock/godown_demo.h"
#include "programs/stock/godown_storage.h"
#include "programs/vouchers/demo_vouchers.h"
#include "programs/vouchers/instalment_demo.h"
#include "programs/util/cess_demo.h"
#include "programs/util/hsn_demo.h"
#include "programs/util/merge_demo.h"
#include "programs/util/old_import_demo.h"
#include "programs/util/unused_demo.h"

namespace orv::programs {

// Returns an empty string when the whole chain ran, otherwise one sentence saying which step
// stopped and why. On a stop nothing is rolled back here: the folder keeps what the earlier steps
// wrote, and the progress lines already sent to `out` stay there. Exceptions are not caught, so
// one thrown by a step goes straight to the caller.
std::string buildDemoYear(const std::string& dir, const DemoYearOptions& options, std::ostream& out) {
  // Holds one message at most, since every write to it is followed by a return of its text. Keep
  // that pairing when adding a step, or two failures would run together in one sentence.
  std::ostringstream err;
    // Must stay first: the steps below get only the folder name and work on what this call put
    // there.
    data::buildDemo(dir);
    const auto documents = accounts::postDemoDocuments(dir);
    // Printed before the checks below, so the counts appear even for a run that then stops. The
    // wording follows the message count: with 0 messages the documents are "posted", with 3 they
    // are "totalled" and the run ends further down.
    out << documents.invoices << " sales invoices and " << documents.bills << " purchase bills saved and "
              << (documents.messages == 0 ? "posted" : "totalled") << ", " << documents.challans
              << " challans saved (challans are not posted to the ledger), " << documents.conversions
              << " of them billed into an invoice\n";
    // Three checks read the one `documents` result, and the first that fails decides the returned
    // text. With 2 refused lines and 3 posting messages the caller hears only of the 2 lines.
    if (documents.refusedLines != 0) {
      err << "the line save refused " << documents.refusedLines << " line(s) or serial row(s)";
      return err.str();
    }
    out << documents.notes << " credit and debit notes saved and posted\n";
    if (!documents.noteRefusal.empty()) {
      err << "a note was not saved or posted: " << documents.noteRefusal;
      return err.str();
    }
    // Reached only when no line and no note was refused. The text gives the number of messages but
    // quotes just the first.
    if (documents.messages != 0) {
      err << "the posting said " << documents.messages
                << " message(s); the first: " << documents.firstMessage;
      return err.str();
    }
    const auto openings = accounts::postDemoOpenings(dir);
    out << openings.accounts << " account openings and " << openings.bills << " opening bills entered\n";
    if (openings.messages != 0) {
      err << "the openings said " << openings.messages
                << " message(s); the first: " << openings.firstMessage;
      return err.str();
    }
    // The local takes the same name as its namespace, here and in several steps below. This
    // compiles because C++ ignores variables when it looks up a name before `::`, so
    // `vouchers::postDemoInstalments` further down still finds the namespace.
    const auto vouchers = vouchers::postDemoVouchers(dir);
    out << vouchers.vouchers << " cash and bank vouchers saved\n";
    // An empty refusal means success, the convention of most steps below. The count was printed
    // just before, so a refused run still shows how many vouchers the step reported.
    if (!vouchers.refusal.empty()) {
      err << "a demo voucher was refused: " << vouchers.refusal;
      return err.str();
    }
    const auto journal = journal::postDemoJournal(dir);
    out << journal.vouchers << " journal vouchers saved\n";
    if (!journal.refusal.empty()) {
      err << "a demo journal voucher was refused: " << journal.refusal;
      return err.str();
    }
    // The counts are the only part of this result that is looked at: no outcome here ends the run.
    const auto godowns = stock::postDemoGodowns(dir);
    out << godowns.received << " units received into " << godowns.godowns << " godowns, " << godowns.issued
              << " taken out again\n";
    const auto additions = stock::postDemoAdditions(dir);
    // Just the document and price row counts come from the result. The make, the groups and the
    // boxed product are fixed words, so they have to be edited by hand when the step changes what
    // it enters.
    out << additions.priceRows << " price rows, a second make, two product groups, a product kept in "
                 "boxes with a piece pack, and "
              << additions.documents << " documents of it and of a second branch saved\n";
    if (!additions.refusal.empty()) {
      err << "the demo's stock additions stopped at " << additions.refusal;
      return err.str();
    }
    const auto agent = stock::postDemoAgent(dir);
    // From here on the refusal is mostly tested before the progress line is written, so a step
    // that fails leaves no line of its own on `out`. The parts step below still prints first.
    if (!agent.refusal.empty()) {
      err << "the demo's agent stopped at " << agent.refusal;
      return err.str();
    }
    out << "An agent with " << agent.challans.size() << " challans, two of them billed on one invoice, and a "
                 "receipt\n";
    // This result is needed twice more: its sales book goes to the vehicle register step next and
    // to the chassis follow-up much later. Both must therefore stay after it.
    const auto vehicles = lines::postDemoVehicles(dir);
    if (!vehicles.refusal.empty()) {
      err << "the demo's vehicles stopped at " << vehicles.refusal;
      return err.str();
    }
    out << "a vehicle book " << vehicles.salesBook << " and " << vehicles.purchaseBook << ", "
              << vehicles.vehicles.size() << " bikes bought by chassis and one sold ("
              << vehicles.offeredAfterSale << " left to offer)\n";
    const auto pdi = lines::postDemoPdi(dir, vehicles.salesBook);
    if (!pdi.refusal.empty()) {
      err << "the demo's vehicle register stopped at " << pdi.refusal;
      return err.str();
    }
    out << pdi.vehicles.size() << " bikes inspected and booked as opening stock, one sold, one moved to the "
                 "showroom\n";
    // Comes before the service round, whose progress line speaks of this same returned handset.
    const auto handset = lines::postDemoHandsetReturn(dir);
    if (!handset.refusal.empty()) {
      err << "the demo's handset return stopped at " << handset.refusal;
      return err.str();
    }
    out << "a sold handset returned on a party note, linked to bill " << handset.bill << " (its stock "
              << handset.stockAfter << " again)\n";
    const auto service = service::postDemoServiceRound(dir);
    if (!service.refusal.empty()) {
      err << "the demo's service round stopped at " << service.refusal;
      return err.str();
    }
    out << "the returned handset through the service centre: " << service.memos.size()
              << " service memos (received, issued, received back, issued back)\n";
    // The medical returns below concern batches of the tablet entered here, so this step has to
    // come before them.
    const auto trades = lines::postDemoTrades(dir);
    if (!trades.refusal.empty()) {
      err << "the demo's medical and weight books stopped at " << trades.refusal;
      return err.str();
    }
    out << "a medical book with two batches of " << lines::kDemoTablet
              << " (a sale with free goods, a challan to a salesman billed in part) and a weight book of "
              << lines::kDemoWire << " weighed coil by coil\n";
    const auto registers = registers::postDemoRegisters(dir);
    if (!registers.refusal.empty()) {
      err << "the demo's series book stopped at " << registers.refusal;
      return err.str();
    }
    out << "a sales book " << registers.book << " of series AB with " << registers.invoices
              << " invoices, two with a Reg.No., bill " << registers.deletedNumber << " deleted again\n";
    // A medical trader: the tablet's batches returned on notes.
    if (options.medicalTrade) {
      const auto med = lines::postDemoMedicalReturns(dir);
      if (!med.refusal.empty()) {
        err << "the demo's medical returns stopped at " << med.refusal;
        return err.str();
      }
      out << "a medical trader (business type 3): batch " << med.soldBatch << " of "
                << lines::kDemoTablet << " back from its buyer (stock " << med.soldBefore.text()
                << " to " << med.soldAfter.text() << "), batch " << med.boughtBatch << " back to its supplier (stock "
                << med.boughtBefore.text() << " to " << med.boughtAfter.text() << ")\n";
    }
    // A `busstype` of 0 leaves the parts step out; any other value is handed on as it is, with no
    // range check here. The three options are tested separately, so one run may take several of
    // them.
    if (options.busstype != 0) {
      const auto parts = lines::addPartsDemo(dir, options.busstype);
      out << parts.bills << " parts purchase bill and " << parts.invoices << " parts invoices saved and posted ("
                << parts.lines << " parts lines), " << parts.rateLogRows << " rate change(s) logged\n";
      // Either count alone ends the run. With 0 refused lines and 2 messages the text reads "0
      // parts line(s) refused, 2 message(s)", followed by the first message if there is one; an
      // empty first message drops that ending.
      if (parts.refusedLines != 0 || parts.messages != 0) {
        err << "" << parts.refusedLines << " parts line(s) refused, " << parts.messages
                  << " message(s)" << (parts.firstMessage.empty() ? "" : "; the first: " + parts.firstMessage);
        return err.str();
      }
    }
    if (options.vehicleTrade) {
      const auto covers = posting::postDemoCoverNotes(dir);
      if (!covers.refusal.empty()) {
        err << "the demo's cover notes stopped at " << covers.refusal;
        return err.str();
      }
      out << covers.notes.size() << " insurance cover notes of sold bikes from "
                << posting::kDemoInsurer << ", posted to the ledger\n";
      // Runs only after the cover notes went through, so a stop here leaves those posted and their
      // progress line printed.
      const auto registrations = posting::postDemoRegistrations(dir);
      if (!registrations.refusal.empty()) {
        err << "the demo's registrations stopped at " << registrations.refusal;
        return err.str();
      }
      out << registrations.receipts.size() << " registration receipts and " << registrations.registrations.size()
                << " registrations with " << posting::kDemoTransportOffice
                << " (one posted with its receipt, one not posted)\n";
    }
    if (options.vehicleTrade) {
      const auto back = lines::postDemoVehicleReturn(dir);
      if (!back.refusal.empty()) {
        err << "the demo's vehicle return stopped at " << back.refusal;
        return err.str();
      }
      out << "a vehicle dealer: a bike sold on bill " << back.bill
                << " taken back by its chassis on a party note (its stock " << back.stockAfter << " again)\n";
    }
    const auto production = production::postDemoProduction(dir);
    if (!production.refusal.empty()) {
      err << "the demo's production stopped at " << production.refusal;
      return err.str();
    }
    out << "a receipt of goods from production: " << production.rawRows
              << " raw materials issued for its finished goods\n";
    const auto instalments = vouchers::postDemoInstalments(dir);
    if (!instalments.refusal.empty()) {
      err << "the demo's instalment sales stopped at " << instalments.refusal;
      return err.str();
    }
    // A check on the saves themselves: rebuilding the instalment account should find its rows
    // already as the saves wrote them. One changed row is enough to stop the demo, even though no
    // sale was refused.
    if (instalments.rebuildWrites != 0) {
      err << "the rebuild of the instalment account changed " << instalments.rebuildWrites
                << " row(s) the saves had written";
      return err.str();
    }
    out << "two instalment invoices with " << instalments.instalments << " instalments and a receipt paying "
              << instalments.allocations << " of them\n";
    // Last, once every opening stock is entered: its value opens the accounts.
    const auto stock = accounts::postDemoOpeningStockBalance(dir);
    if (stock.messages != 0) {
      err << "the opening stock's opening said " << stock.firstMessage;
      return err.str();
    }
    out << "the opening stock of " << stock.openingStock.text() << " opens the opening stock account\n";
    // The result is passed on to the broker bill and the share transfers further down, which is
    // why it stays in scope to the end.
    const auto portfolio = shares::postDemoShares(dir);
    if (!portfolio.refusal.empty()) {
      err << "the demo's share portfolio stopped at " << portfolio.refusal;
      return err.str();
    }
    out << "a demat account " << portfolio.demat << ", a share broker posting to " << shares::kDemoInvestment
        << " and " << portfolio.shares.size() << " shares\n";
    const auto analyses = registers::postDemoAnalyses(dir);
    if (!analyses.refusal.empty()) {
      err << "the demo's analyses stopped at " << analyses.refusal;
      return err.str();
    }
    out << analyses.areas << " areas for the customers' cities, commission rates on " << analyses.rates
        << " products and a receipt collected by the salesman\n";
    const auto activations = programs::registers::postDemoActivations(dir);
    if (!activations.refusal.empty()) {
      err << "the demo's activation log stopped at " << activations.refusal;
      return err.str();
    }
    // A right that was not granted is no failure: without a refusal the run goes on and merely
    // leaves this line out.
    if (activations.granted) out << "the administrator may work the SIM activation log\n";
    // Uses the sales book named by the vehicle step. It follows up chassis already sold, so it
    // belongs after the sales, and its line also tells how many bills were posted again.
    const auto followUp = lines::postDemoChassisFollowUp(dir, vehicles.salesBook);
    if (!followUp.refusal.empty()) {
      err << "the demo's chassis follow-up stopped at " << followUp.refusal;
      return err.str();
    }
    out << "the follow-up of " << followUp.rows << " sold chassis: R.T.O. and insurance amounts and a cover note, "
        << followUp.billsPosted << " bill(s) posted again\n";
    // ---- share broker bills
    const auto shareBill = shares::postDemoShareBill(dir, portfolio);
    if (!shareBill.refusal.empty()) {
      err << "the demo's broker bill stopped at " << shareBill.refusal;
      return err.str();
    }
    out << "a broker bill of " << shareBill.lines << " lines (two purchases and a sale spread over one) for "
        << shareBill.netamt << "\n";
    // The one step given the current date, so the due date printed below can differ between demos
    // built on different days.
    const auto insurance = insurance::postDemoInsurance(dir, Date::today());
    if (!insurance.refusal.empty()) {
      err << "the demo's insurance policies stopped at " << insurance.refusal;
      return err.str();
    }
    out << "a monthly life policy due on " << c8toc(insurance.lifeDue) << ", a general policy and a premium paid\n";
    const auto jobCards = service::postDemoJobCards(dir);
    if (!jobCards.refusal.empty()) {
      err << "the demo's job cards stopped at " << jobCards.refusal;
      return err.str();
    }
    out << jobCards.cards.size() << " job cards, two pending and one with a warranty replacement billed\n";
    const auto cess = util::postDemoCess(dir);
    if (!cess.refusal.empty()) {
      err << "the demo's cess stopped at " << cess.refusal;
      return err.str();
    }
    out << "a tax category " << cess.category << " with cess and two invoices with cess lines\n";
    // godown storage
    const auto storage = stock::postDemoGodownStorage(dir);
    if (!storage.refusal.empty()) {
      err << "the demo's godown storage stopped at " << storage.refusal;
      return err.str();
    }
    out << "goods of " << storage.issued.text() << " stored at an outside godown, " << storage.received.text()
        << " taken back\n";
    const auto staff = employees::postDemoEmployees(dir);
    if (!staff.refusal.empty()) {
      err << "the demo's employees stopped at " << staff.refusal;
      return err.str();
    }
    out << staff.employees.size() << " employees on " << staff.sheets.size() << " work-chart sheets, advances of "
        << staff.advances.text() << " paid from the cash book, and an expense voucher against them\n";
    // hsn import: item codes, a price row for every pack, a sample list
    const auto hsn = util::postDemoHsn(dir);
    if (!hsn.refusal.empty()) {
      err << "the demo's item codes and price list stopped at " << hsn.refusal;
      return err.str();
    }
    out << hsn.itemCodes << " item codes, " << hsn.priceRows << " price rows for packs without one, and "
        << hsn.listed.size() << " items listed in " << util::kDemoHsnList << "\n";
    // product rewrites: entries made twice, left for the merges
    const auto twice = util::postDemoMergeCandidates(dir);
    if (!twice.refusal.empty()) {
      err << "the demo's twice-entered products stopped at " << twice.refusal;
      return err.str();
    }
    out << "earphones entered twice under two names and a phone whose IMEI was entered twice, each bought and sold\n";
    // analyses: scheme and trade discount on a purchase and an invoice
    const auto discounts = registers::postDemoDiscounts(dir);
    if (!discounts.refusal.empty()) {
      err << "the demo's scheme and trade discounts stopped at " << discounts.refusal;
      return err.str();
    }
    // An empty `sale` without a refusal is accepted: the run goes on and just prints nothing about
    // discounts.
    if (!discounts.sale.empty())
      out << "a purchase and an invoice of chargers with scheme and trade discount on their lines\n";
    // old data import
    const auto oldData = util::writeDemoOldData(dir);
    if (!oldData.refusal.empty()) {
      err << "the demo's old data folder stopped at " << oldData.refusal;
      return err.str();
    }
    out << "an old data folder " << oldData.folder << " of the company, named in DATAPATH.TXT, with "
        << oldData.accounts.size() << " accounts and a book the company lacks\n";
    // unused masters
    const auto unused = util::postDemoUnused(dir);
    if (!unused.refusal.empty()) {
      err << "the demo's unused masters stopped at " << unused.refusal;
      return err.str();
    }
    out << "an unused account " << unused.accountName << ", a make " << unused.makeName << " with one unused product"
        << " and an unused serial " << unused.serialText << "\n";
    // ---- share transfers
    const auto shareTransfers = shares::postDemoShareTransfers(dir, portfolio);
    if (!shareTransfers.refusal.empty()) {
      err << "the demo's share transfers stopped at " << shareTransfers.refusal;
      return err.str();
    }
    out << "an opening-stock inward transfer of HDFC BANK shares on the year's first day and an outward transfer of "
           "TATA STEEL shares\n";
  // The empty braces build an empty string, the sign of success. It cannot be mistaken for a
  // failure, because every early return carries fixed words even when the step's own message is
  // blank.
  return {};
}

}  // namespace orv::programs
