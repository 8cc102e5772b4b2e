// Posting one GST sales invoice of 50 lines (5 tax categories, cash received
// with it, a bill-wise party) in a company whose ledger already holds 20,000
// rows of 2,000 other documents and whose account master has 2,000 parties.
// Each iteration posts the invoice again: the earlier rows are found by key
// and removed, the new rows appended, under the locks a seat takes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "data/installation.h"
#include "engine/number.h"
#include "engine/table.h"
#include "engine/workspace.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "lib/values.h"
#include "programs/inv/document_context.h"
#include "programs/inv/document_totals.h"
#include "engine/unit.h"
#include "programs/posting/farepl.h"
#include "programs/vouchers/bill_settlement.h"
#include "programs/vouchers/voucher_save.h"
#include "programs/accounts/demo_documents.h"

namespace fs = std::filesystem;
using orv::engine::Table;
using orv::engine::Value;

namespace {

struct Company {
  orv::ScriptedUi ui;
  orv::Session session{ui};
  fs::path dir;

  Company() {
    dir = fs::temp_directory_path() / ("orv_bench_posting_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    orv::data::initInstallation(dir.string());
    orv::data::CompanyYear year;
    year.compname = "BENCH TRADERS";
    year.firmcd = "BT";
    year.datestrt = "20240401";
    year.dateend = "20250331";
    year.datapath = "data/BT2024";
    year.ucode = "ADMIN";
    orv::data::addCompanyYear(dir.string(), year);
    orv::data::setUser((dir / year.datapath).string(), year.firmcd, "ADMIN", "ADMINISTRATOR", std::nullopt);
    orv::data::grantRights((dir / year.datapath).string(), year.firmcd, "ADMIN", "all", 1);
    auto& g = orv::programs::accounts::openDemoCompany(session, dir.string());
    fill(g);
  }
  ~Company() {
    session.workspace().closeAll();
    fs::remove_all(dir);
  }

  Table& t(const char* alias) { return *session.workspace().byAlias(alias); }

  void fill(orv::data::CompanyGlobals& g) {
    Table& mas = t("mas");
    for (int i = 1; i <= 2000; ++i)
      mas.appendRecord({{"code", "R" + orv::ZeroCode(i, 5).text()}, {"name", "PARTY " + std::to_string(i)},
                        {"outvw", true}});
    const char* special[][3] = {{"D00001", "DISCOUNT", "3"}, {"L00001", "LABOUR", "7"},
                                {"C00001", "CASH SALES", "11"}, {"A00001", "ADDITIONAL", "16"},
                                {"Z00001", "ROUND OFF", "19"}};
    for (auto& s : special) mas.appendRecord({{"code", s[0]}, {"name", s[1]}, {"atype", std::stoi(s[2])}});
    mas.appendRecord({{"code", "G00005"}, {"name", "CESS"}, {"gstaxac", 5}});
    g.cddisc = "D00001";
    g.cdlbr = "L00001";
    g.cshsls = "C00001";
    g.cdadd = "A00001";
    g.cdroff = "Z00001";
    g.GSTAPPLY = true;
    g.GSTDATE = "20170701";
    g.ROFFSEPPST = true;

    const double rates[] = {0, 5, 12, 18, 28};
    for (int c = 0; c < 5; ++c) {
      const std::string code = "T" + orv::ZeroCode(c, 2).text();
      auto a = [&](char k) { return std::string(1, k) + code + "00"; };
      t("stc").appendRecord({{"code", code}, {"strate", rates[c]}, {"f_mass", a('S')}, {"f_massgst", a('1')},
                             {"f_mascgst", a('2')}, {"f_masigst", a('3')}});
    }
    t("bk").appendRecord({{"code", "C01"}, {"name", "CASH"}, {"f_mbrnch", "000000"}});
    t("bk").appendRecord({{"code", "S01"}, {"name", "SALES"}, {"series", "A"}});

    // Other documents' ledger rows.
    Table& lgr = t("lgr");
    for (int d = 1; d <= 2000; ++d) {
      const std::string key = "S01" + orv::ZeroCode(d + 1, 6).text();
      for (int r = 0; r < 10; ++r)
        lgr.appendRecord({{"unq", key}, {"date", "20240501"}, {"f_mas", "R" + orv::ZeroCode(d, 5).text()},
                          {"amt", r % 2 ? 100.0 : -100.0}, {"f_mbrnch", "000000"}});
    }

    // The invoice: 50 lines over 5 categories, each line 1000 plus its tax.
    double taxable = 0, sgst = 0, cgst = 0;
    double value[5] = {}, tax[5] = {};
    for (int l = 0; l < 50; ++l) {
      const int c = l % 5;
      const double amt = 1000;
      const double gst = orv::engine::roundHalfAway(amt * rates[c] / 200, 2);
      value[c] += amt;
      tax[c] += 2 * gst;
      t("twsll").appendRecord({{"unq", "000001"}, {"eunq", orv::ZeroCode(l + 1, 9).text()},
                               {"f_mstcat", "T" + orv::ZeroCode(c, 2).text()}, {"qty", 1}, {"rate", amt},
                               {"amt", amt}, {"sgstamt", gst}, {"cgstamt", gst}, {"lstamt", 2 * gst}});
    }
    for (int c = 0; c < 5; ++c) {
      taxable += value[c];
      sgst += tax[c] / 2;
      cgst += tax[c] / 2;
      t("twslh2").appendRecord({{"unq", "000001"}, {"f_mbook", "S01"}, {"f_mstcat", "T" + orv::ZeroCode(c, 2).text()},
                                {"tsale", value[c]}, {"lstamt", tax[c]}, {"sgstamt", tax[c] / 2},
                                {"cgstamt", tax[c] / 2}});
    }
    const double net = taxable + sgst + cgst - 100 + 0.4;
    t("twslh").appendRecord({{"unq", "000001"}, {"f_mbook", "S01"}, {"date", "20240610"}, {"f_mbrnch", "000000"},
                             {"f_mas", "R01000"}, {"bn", "        12"}, {"cscr", 1}, {"less", 100},
                             {"roamt", 0.4}, {"netamt", net}, {"lstamt", sgst + cgst}, {"cashrec", 5000},
                             {"recno", 3}});
  }
};

// The argument is how often the invoice was posted before: each posting
// leaves its earlier rows marked deleted (until the ledger is packed); they
// leave the tags too, so the seek on the document's key should not pass
// over them and 10,000 earlier postings should cost what one does. An
// invoice entered line by line is posted once a line, so 50 is the ordinary
// case.
void BM_PostGstInvoiceOf50Lines(benchmark::State& state) {
  Company company;
  const orv::programs::inv::DocumentContext context =
      orv::programs::inv::routeDocument(company.session, orv::programs::inv::DocumentKind::SLI, "S01");
  for (long i = 0; i < state.range(0); ++i)
    if (!orv::programs::posting::farepl(company.session, context, "000001", "SLI").posted())
      state.SkipWithError("the invoice was not posted");
  std::uint64_t syncs = 0;
  for (auto _ : state) {
    // The posting's own unit of work joins this one, which reads its syncs.
    orv::engine::Unit unit(company.t("twslh"));
    auto result = orv::programs::posting::farepl(company.session, context, "000001", "SLI");
    unit.commit();
    syncs += unit.syncs();
    benchmark::DoNotOptimize(result);
  }
  state.counters["syncs"] = benchmark::Counter(static_cast<double>(syncs) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PostGstInvoiceOf50Lines)->Arg(1)->Arg(50)->Arg(1000)->Arg(10000)->Iterations(50)->Unit(benchmark::kMillisecond);

// The totals of the same kind of invoice, computed in memory as the entry
// screen does after every line: 50 lines over five GST categories (one with
// a cess), quantities to three decimals, trade discounts, a footer less and
// additional amount spread over the lines, round-off to the rupee.
void BM_TotalsOfGstInvoiceOf50Lines(benchmark::State& state) {
  namespace inv = orv::programs::inv;
  inv::BookRow book;
  book.found = true;
  book.code = "S01";
  book.rof = true;
  inv::TotalsInput in;
  in.context = inv::routeDocument(inv::DocumentKind::SLI, "S01", book, 0, 0);
  in.settings.GSTAPPLY = true;
  in.settings.GSTDATE = "20170701";
  const auto w = [](int n) { return orv::Decimal::whole(n); };
  in.categories = {{"T05", "5 %", w(5), w(0)},    {"T12", "12 %", w(12), w(0)}, {"T18", "18 %", w(18), w(0)},
                   {"T28", "28 %", w(28), w(12)}, {"F00", "EXEMPT", w(0), w(0)}};
  in.document.exists = true;
  in.document.header = {"000001", "20240610", "        12", "S01", "R01000", "", 0, orv::Amount(), false};
  const char* categories[] = {"T05", "T12", "T18", "T28", "F00"};
  for (int n = 0; n < 50; ++n) {
    inv::DocumentLine l;
    l.recno = static_cast<std::uint32_t>(n + 1);
    l.f_mstcat = categories[n % 5];
    l.qty = orv::Decimal(1125 + 1000 * n, 3);
    l.amt = orv::Amount::product(l.qty, orv::Decimal(12345 + 37 * n, 2));
    l.tdiscamt = l.amt.percent(orv::Decimal(25, 1));
    in.document.lines.push_back(l);
  }
  in.document.footer.less = 60.91;
  in.document.footer.addamt = 25.5;
  for (auto _ : state) {
    inv::DocumentFigures x = inv::computeDocument(in);
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_TotalsOfGstInvoiceOf50Lines)->Unit(benchmark::kMillisecond);

// Saving a bank receipt of a bill-wise party with a discount, settled
// against two bills, in the same company with 5,000 earlier vouchers in the
// cash and bank book: each iteration saves the voucher again (edit), so its
// book, ledger and outstanding rows are found by key, removed and written
// anew in one unit, and both bills are checked again under the lock.
void BM_SaveBankVoucherAgainstTwoBills(benchmark::State& state) {
  namespace v = orv::programs::vouchers;
  Company company;
  company.t("bk").appendRecord({{"code", "B01"}, {"name", "BANK"}, {"f_mbrnch", "000000"}});
  company.t("mas").appendRecord({{"code", "B01BBB"}, {"name", "BANK"}});
  Table& tcbl = company.t("tcbl");
  for (int i = 1; i <= 5000; ++i)
    tcbl.appendRecord({{"unq", orv::ZeroCode(i, 6).text()}, {"f_mbook", i % 2 ? "C01" : "B01"},
                       {"f_mas", "R" + orv::ZeroCode(1 + i % 2000, 5).text()}, {"date", "20240501"},
                       {"amt", 100.0}, {"cd", "C"}, {"f_mbrnch", "000000"}});
  for (const char* bn : {"        31", "        32"})
    company.t("olgr").appendRecord({{"unq", "S01000031"}, {"f_mas", "R00007"}, {"bndt", "20240601"}, {"bn", bn},
                                    {"date", "20240601"}, {"amt", -1000.0}, {"cd", "D"}, {"f_mbrnch", "000000"}});
  v::BillWorkRequest request;
  request.amount = orv::Amount::rupees(1900);
  request.account = "R00007";
  request.branch = "000000";
  v::BillWork work = v::BillWork::read(company.session, request);
  for (std::size_t i = 0; i < work.rows().size(); ++i)
    if (!work.rows()[i].onAccount()) work.adjust(i, orv::Amount::rupees(950), 'C', orv::Amount::rupees(50), {}, {});
  v::VoucherInput in;
  in.book = "B01";
  in.receipt = true;
  in.date = "20240615";
  in.branch = "000000";
  in.account.code = "R00007";
  in.amount = orv::Amount::rupees(1900);
  in.discount = orv::Amount::rupees(100);
  in.number = 123456;
  in.narration[0] = "Chq.123456 ";
  in.adjustedAmount = in.amount;
  in.settlements = work.settlements();
  const v::VoucherSave first = v::saveVoucher(company.session, in, v::voucherMenuId(in.book));
  if (!first.saved()) {
    state.SkipWithError(("the voucher was not saved: " + first.refusal).c_str());
    return;
  }
  in.voucherKey = first.key.substr(3);
  std::uint64_t syncs = 0;
  for (auto _ : state) {
    orv::engine::Unit unit(company.t("tcbl"));
    const v::VoucherSave s = v::saveVoucher(company.session, in, v::voucherMenuId(in.book));
    unit.commit();
    syncs += unit.syncs();
    if (!s.saved()) state.SkipWithError(("the voucher was not saved: " + s.refusal).c_str());
    benchmark::DoNotOptimize(s);
  }
  state.counters["syncs"] = benchmark::Counter(static_cast<double>(syncs) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SaveBankVoucherAgainstTwoBills)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
