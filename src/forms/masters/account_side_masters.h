#pragma once
// Registers the add and edit screens of the account-side masters (accounts,
// account groups, agents, product groups, narrations, transporters,
// financiers, schedules, locations, makes, cities and books, and the
// shares of the share portfolio) with the
// controls' `masters`, so that F2 and F3 in a drop-down list open them.
// Called once at start-up.
namespace orv::forms::masters {

void registerAccountSideMasters();

}  // namespace orv::forms::masters
