// Where a vehicle stands at the end of a date: its PDI godown, then its
// chassis transfers up to that date in date order (entry order within a
// date), the last deciding.
#include "programs/stock/vehicle_place.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace orv::programs::stock {
namespace {

// Feeds hand-written PDI records and transfers straight to the place rules, with no company or
// tables open. The case table asks pdigdwnstk about one model, one godown and one date, and each
// row carries the vehicles expected there. The closing test calls vehiclePlaces instead, which
// answers for both models at once and also reports whether a transfer decided the place.
constexpr const char* kBike = "V00001";
constexpr const char* kScooter = "V00002";

struct PlaceCase {
  const char* name;
  std::vector<PdiPlace> serials;
  std::vector<VehicleMove> moves;  // in entry order
  const char* godown;
  const char* date;
  std::vector<std::string> standing;  // the bike's vehicles in `godown` at `date`
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class VehiclePlaceRule : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(VehiclePlaceRule, TheModelsVehiclesStandingInTheGodown) {
  const PlaceCase& c = GetParam();
  std::vector<std::string> got;
  // The answer is filtered by godown again, so a vehicle reported as standing elsewhere does not
  // count as standing here.
  for (const VehiclePlace& p : pdigdwnstk(c.serials, c.moves, kBike, c.godown, c.date))
    if (p.godown == c.godown) got.push_back(p.vehicle);
  EXPECT_EQ(got, c.standing);
}

const PdiPlace inA{"000000001", kBike, "A", "20240401"};

// The last two fields change places between the types: a PdiPlace gives godown then date, a
// VehicleMove gives date then godown. In "an earlier date entered later counts first", B on the
// 10th is entered before C on the 5th; by date C comes first and B last, so the vehicle stands in
// B.
INSTANTIATE_TEST_SUITE_P(
    Cases, VehiclePlaceRule,
    ::testing::Values(
        PlaceCase{"moved A to B and back to A stands in A", {inA},
                  {{"000000001", kBike, "20240405", "B"}, {"000000001", kBike, "20240410", "A"}}, "A", "20240415",
                  {"000000001"}},
        PlaceCase{"moved A to B stands in B, not A", {inA}, {{"000000001", kBike, "20240405", "B"}}, "A", "20240415", {}},
        PlaceCase{"a transfer after the date does not count", {inA}, {{"000000001", kBike, "20240420", "B"}}, "A",
                  "20240415", {"000000001"}},
        PlaceCase{"a transfer on the date counts", {inA}, {{"000000001", kBike, "20240415", "B"}}, "B", "20240415",
                  {"000000001"}},
        PlaceCase{"no PDI date stands in its PDI godown at any date", {{"000000002", kBike, "A", ""}}, {}, "A",
                  "20240401", {"000000002"}},
        PlaceCase{"a PDI after the date is not there yet", {{"000000003", kBike, "A", "20240420"}}, {}, "A", "20240415",
                  {}},
        PlaceCase{"two transfers of one date count as entered (A-B, B-C)", {inA},
                  {{"000000001", kBike, "20240410", "B"}, {"000000001", kBike, "20240410", "C"}}, "C", "20240410",
                  {"000000001"}},
        PlaceCase{"two transfers of one date count as entered (B-C, A-B)", {inA},
                  {{"000000001", kBike, "20240410", "C"}, {"000000001", kBike, "20240410", "B"}}, "B", "20240410",
                  {"000000001"}},
        PlaceCase{"an earlier date entered later counts first", {inA},
                  {{"000000001", kBike, "20240410", "B"}, {"000000001", kBike, "20240405", "C"}}, "B", "20240415",
                  {"000000001"}},
        PlaceCase{"another model's vehicles and transfers are not the bike's",
                  {inA, {"000000009", kScooter, "A", "20240401"}},
                  {{"000000009", kScooter, "20240402", "A"}}, "A", "20240415", {"000000001"}},
        PlaceCase{"a vehicle moved in from another godown stands there", {{"000000004", kBike, "B", "20240401"}},
                  {{"000000004", kBike, "20240403", "A"}}, "A", "20240415", {"000000004"}}));

// At 15 April, 000000001 is still in A because its move is dated the 20th, and 000000002 has been
// in C since the 10th. 000000003 has neither godown nor transfer and gets no entry, while
// 000000005 is known from its transfer alone. The vectors are compared in order, so the result
// must come by vehicle number.
TEST(VehiclePlaces, EveryVehiclesPlaceSaysWhetherATransferDecidedIt) {
  const std::vector<PdiPlace> serials = {inA, {"000000002", kScooter, "B", ""}, {"000000003", kBike, "", ""}};
  const std::vector<VehicleMove> moves = {{"000000002", kScooter, "20240410", "C"},
                                          {"000000001", kBike, "20240420", "B"},
                                          {"000000005", kBike, "20240405", "A"}};  // no PDI godown, moved in
  EXPECT_EQ(vehiclePlaces(serials, moves, "20240415"),
            (std::vector<VehiclePlace>{{"000000001", "A", false}, {"000000002", "C", true}, {"000000005", "A", true}}));
  EXPECT_EQ(vehiclePlaces(serials, moves, "20240331"),
            (std::vector<VehiclePlace>{{"000000002", "B", false}})) << "before the bike's PDI, before any transfer";
}

}  // namespace
}  // namespace orv::programs::stock
