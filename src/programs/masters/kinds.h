#pragma once
// The kinds the masters store as numbers, named: a schedule's type
// (`msch.schtype`) and the company's business type (setting `BUSSTYPE`),
// with one predicate per rule that depends on them.
#include <string_view>

#include "lib/session.h"

namespace orv::programs::masters {

// `msch.schtype`; 0 when a schedule has no (known) type.
enum class ScheduleType { None = 0, Debtors = 1, Creditors = 2, Capital = 3, FixedAssets = 4, Others = 5 };

ScheduleType scheduleTypeOf(double stored);
// Trade debtors and creditors: the parties with GSTIN, state, credit terms.
constexpr bool isParty(ScheduleType t) { return t == ScheduleType::Debtors || t == ScheduleType::Creditors; }
// Debtors choose their city from the city list; creditors and capital type it.
constexpr bool choosesCity(ScheduleType t) { return t == ScheduleType::Debtors; }
constexpr bool typesCity(ScheduleType t) { return t == ScheduleType::Creditors || t == ScheduleType::Capital; }
// Address, phones, e-mail, station and interest rate.
constexpr bool hasAddress(ScheduleType t) { return isParty(t) || t == ScheduleType::Capital; }
// Agent, transporter, financier, credit limit: a debtor's.
constexpr bool sellsOnCredit(ScheduleType t) { return t == ScheduleType::Debtors; }

// The setting `BUSSTYPE`.
enum class BusinessType { None = 0, Mobile = 1, Fmcg = 2, Medical = 3, Automobile = 4, ServiceCenter = 5, Grocery = 6 };

BusinessType businessTypeOf(double stored);
// The company's business type from its settings.
BusinessType businessType(Session& session);
// Debtors of mobile and automobile dealers are financed: their accounts
// name a financier (`mas.f_mhyp`) and the account list shows "Hyp Mas".
constexpr bool carriesFinanciers(BusinessType b) { return b == BusinessType::Mobile || b == BusinessType::Automobile; }

}  // namespace orv::programs::masters
