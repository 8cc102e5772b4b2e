#pragma once
// The depreciation chart of the fixed assets by the half-year rule, and its
// posting as the year's one depreciation journal voucher.
//
// An asset's opening value and its additions of April to September are
// depreciated at its twelve-month rate, its additions of October to March at
// its six-month rate; a disposal (a credit whose narration says "sale" or
// "return") reduces the additions of its half-year, never below zero. The
// two partial figures stay exact; the asset's depreciation is their sum
// taken to the whole rupee, halves away from zero.
#include <optional>
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "report/xmlobj.h"

namespace orv::programs::accounts {

struct DepreciationAsset {
  std::string code, name;
  Amount opening;         // `opbal`, signed, credit positive
  Decimal fullRate;       // `deprt`, per cent for twelve months
  Decimal halfRate;       // `deprt1`, per cent for six months
};

// One ledger row of an asset.
struct AssetMovement {
  std::string account;
  std::string date;       // yyyymmdd
  Amount amt;             // signed, negative debit
  std::string narration;  // the four lines joined
};

struct DepreciationLine {
  std::string code, name;
  Amount opening;                  // |opbal|
  Amount firstAdditions;           // net of the first half's disposals, never below 0
  Amount secondAdditions;          // the same for October to March
  Decimal fullRate, halfRate;
  Decimal fullDepreciation;        // (opening + first additions) x rate / 100, exact
  Decimal halfDepreciation;        // second additions x six-month rate / 100, exact
  Amount depreciation;             // their sum to the whole rupee
  Amount before;                   // opening + both additions
  Amount net;                      // before - depreciation
};

struct DepreciationChart {
  std::vector<DepreciationLine> lines;  // in the assets' order
  Amount openingTotal;                  // signed sum of `opbal`
  Amount beforeTotal, depreciationTotal, netTotal;
};

// The chart of `assets` over their ledger rows (any order).
DepreciationChart chartDepreciation(const std::vector<DepreciationAsset>& assets,
                                    const std::vector<AssetMovement>& movements);

// What the company holds for the chart: the depreciation account (the
// first of type 14 in code order) and the fixed assets (accounts of a
// schedule of type 4) by name. `refusal` is the message that stops the
// chart: "No Depriciation A/c defined in Master" or "No Fixed Assets to
// Calculate Depriciation".
struct DepreciationSetup {
  std::string account, accountName;
  std::vector<DepreciationAsset> assets;
  std::string refusal;
};
DepreciationSetup readDepreciationSetup(Session& session);

// Stores the rates of the rate window in the account master.
void saveDepreciationRates(Session& session, const std::vector<DepreciationAsset>& assets);

// The chart over the ledger's rows of the assets (every row of the year,
// every branch), with each asset's depreciation stored in `depamount`
// (every fixed asset's set to 0 first).
DepreciationChart depreciationChart(Session& session, const std::vector<DepreciationAsset>& assets);

// The workbook: "DEPRECIATION CHART ", eleven columns under two heading
// rows, one line an asset and the total row.
void writeDepreciationChart(const DepreciationChart& chart, report::xmlobj& x);

// The last posting date and account (`mpara` records 13 and 18).
std::string lastDepreciationDate(Session& session);

struct DepreciationPosting {
  std::string key;       // the journal voucher written, empty when none
  std::string refusal;   // the message, empty when posted or nothing to post
};

// Posts `chart` as one journal voucher of "J01" dated `date` in the working
// branch, `copy` "1" on every line: the depreciation account debited with
// the total, each asset with a depreciation credited with its own, in code
// order. The voucher takes the place of every earlier depreciation voucher
// (whatever its date or branch) in one unit under the journal's locks, its
// key and daily number drawn there; the date and the account go to `mpara`
// records 13 and 18. Refused, with nothing written, when the date is empty
// or outside the year, or it or an earlier depreciation voucher's date is on
// or before ACCTLOCKDT ("Cant Edit          "). A total of 0 writes the
// `mpara` records only and leaves any earlier voucher.
DepreciationPosting postDepreciation(Session& session, const DepreciationSetup& setup,
                                     const DepreciationChart& chart, const std::string& date);

}  // namespace orv::programs::accounts
