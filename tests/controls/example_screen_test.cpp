// The example screen of docs/controls.md, kept compiling and working.
#include <gtest/gtest.h>

#include <QDialog>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/lbl.h"
#include "controls/txt.h"
#include "controls_fixture.h"
#include "engine/query.h"

namespace orv::controls::testing {
namespace {

using engine::Value;

// A city entry: name, state, pin; Save hands the values to the caller.
class cityentry : public QDialog {
 public:
  struct Saved {
    std::string name, state, pin;
  };

  cityentry(Session& session, data::CompanyGlobals& company, engine::Table& states)
      : ctx_(session, company, "CITYENTRY.SCX") {
    setObjectName("cityentry");
    ctx_.attach(this);
    new lbl(this, "lblname", "City Name");
    name = new txt(this, "txtname");
    state = new dropdownlst(this, "cmbstate");
    // The lambda holds states by reference, so the table given to the constructor must outlive the
    // screen.
    state->source = [&states](Session&) {
      return engine::query::orderBy(states, [](const engine::Record& r) { return r.text("name"); });
    };
    state->ialias = "cstate";
    state->setSourcetype(3);
    pin = new txt(this, "txtpin");
    save = new btn(this, "cmdsave", "Save");
    connect(save, &QPushButton::clicked, this, [this] {
      // The controls are read at the moment of the click; until then saved is empty, and
      // afterwards it keeps that click's values whatever is typed later.
      saved = {name->value().asText(), state->seleval(), pin->value().asText()};
    });
  }

  void newEntry() { prepareNewEntry(this); }
  // Fills the controls first and refreshes last, so the refresh must leave the values just set
  // alone, even when pin has a stored default.
  void edit(const Saved& row) {
    name->setValue(Value(row.name));
    state->setSeleval(row.state);
    pin->setValue(Value(row.pin));
    refreshScreen(this);
  }

  txt* name;
  dropdownlst* state;
  txt* pin;
  btn* save;
  Saved saved;

 private:
  ScreenContext ctx_;
};

TEST_F(ControlsTest, the_example_screen_keeps_an_edited_rows_values_and_starts_new_ones) {
  engine::Cursor states({{"code", 'C', 2, 0}, {"name", 'C', 30, 0}});
  states.appendRecord({{"code", Value("09")}, {"name", Value("UTTAR PRADESH")}});
  // DELHI is appended second but sorts first by name, so the 07 expected at the end shows that the
  // list follows the order of source and not the order of the records.
  states.appendRecord({{"code", Value("07")}, {"name", Value("DELHI")}});

  cityentry screen(session, company, states);
  LookStore looks(session);
  // load makes the row when there is none yet; save by itself would find no row for this key and
  // write nothing.
  LookRow pinRow = looks.load(screen.pin->key());
  pinRow.defavload = true;
  pinRow.defavalc = "282001";
  looks.save(screen.pin->key(), pinRow);

  screen.edit({"AGRA", "99", "282002"});  // a state code no longer held
  screen.save->click();
  EXPECT_EQ(screen.saved.name, "AGRA");
  EXPECT_EQ(screen.saved.state, "99");
  EXPECT_EQ(screen.saved.pin, "282002");

  // The controls still hold AGRA, 99 and 282002 from the edit, so the default pin and the first
  // state have to replace them here.
  screen.newEntry();
  screen.save->click();
  EXPECT_EQ(std::string(engine::trim(screen.saved.pin)), "282001");
  EXPECT_EQ(std::string(engine::trim(screen.saved.state)), "07");  // the first row by name
}

}  // namespace
}  // namespace orv::controls::testing
