/*
 * Adds to the demo company an account, a make with one product, and a serial that no document
 * refers to. Each is saved through the same master functions the program uses, and the codes they
 * return are collected in the result. The order matters in one place: the make is saved first
 * because the product carries its code. The first save that fails ends the run through a private
 * exception, which becomes the refusal text.
 */
#include "programs/util/unused_demo.h"

#include "data/company_globals.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/masters/accounts.h"
#include "programs/masters/code_masters.h"
#include "programs/masters/products.h"
#include "programs/masters/serials.h"

namespace orv::programs::util {
namespace {

using engine::Value;

// Thrown and caught within this file only; `what` names the item that could not be saved or read
// and becomes the start of the refusal.
struct UnusedDemoRefused {
  std::string what;
};

template <class T>
T unusedDemoNeed(const std::optional<T>& saved, const std::string& what) {
  // Turns an empty optional into the exception, so the saves below can be written in a row without
  // a test after each.
  if (!saved) throw UnusedDemoRefused{what};
  return *saved;
}

// A field of the row of `alias` whose code is `code`.
std::string unusedDemoField(Session& session, const char* alias, const std::string& code, const char* field) {
  engine::Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw UnusedDemoRefused{std::string("the table ") + alias};
  engine::TablePlace keep(*t);
  // Walks the table without an index order, comparing trimmed codes until the first match; a code
  // that is not found throws instead of returning a blank.
  t->setOrder("");
  for (t->goTop(); !t->eof(); t->skip())
    if (t->trimmed("code") == code) return t->trimmed(field);
  throw UnusedDemoRefused{std::string("the row ") + code + " of " + alias};
}

}  // namespace

DemoUnused postDemoUnused(const std::string& dir) {
  DemoUnused made;
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  namespace pm = masters;
  try {
    // A party entered once and never dealt with.
    made.accountName = kDemoUnusedAccount;
    pm::AccountEntry account;
    account.fields = {{"name", Value(made.accountName)}, {"f_msch", Value("B02")},
                      {"add1", Value("12 STATION ROAD")}, {"city", Value("AGRA")}};
    const pm::AccountSave saved = pm::saveAccount(session, account);
    if (!saved.ok()) throw UnusedDemoRefused{"the unused account"};
    made.account = saved.code;

    // A make taken on and dropped before its one model was ever stocked.
    made.makeName = kDemoUnusedMake;
    made.make = unusedDemoNeed(pm::saveCodeMasterRow(session, pm::kMakes, "", {{"name", Value(made.makeName)}}),
                               "the unused make");
    const std::string known = "M00001";
    pm::ProductEntry product;
    made.productName = kDemoUnusedProduct;
    product.name = made.productName;
    // The category and `f_ucmas` are copied from a product the demo already has, so the new one
    // uses codes that exist in this company.
    product.fields = {{"f_mstcat", Value(unusedDemoField(session, "prd", known, "f_mstcat"))},
                      {"f_ucmas", Value(unusedDemoField(session, "prd", known, "f_ucmas"))},
                      {"f_mcmpny", Value(made.make)}};
    product.packs = {"000000"};  // the demo's standard pack
    made.product = unusedDemoNeed(pm::saveProduct(session, product, static_cast<int>(g.BUSSTYPE)), "the unused product");

    // A serial typed against a known product and never bought or sold.
    pm::Serial serial;
    serial.product = known;
    serial.pack = "000000";
    made.serialText = kDemoUnusedSerial;
    serial.batch = made.serialText;
    made.serial = unusedDemoNeed(pm::saveSerial(session, serial, {}), "the unused serial");
  } catch (const UnusedDemoRefused& r) {
    // What was saved before the failure stays saved and keeps its code in the result. The last
    // message shown by the scripted screen, if there was one, is added after a colon to give the
    // cause.
    made.refusal = r.what;
    if (!ui.callsOf(ScriptedUi::Kind::Message).empty())
      made.refusal += ": " + ui.callsOf(ScriptedUi::Kind::Message).back().text;
  }
  // Reached after success and after a refusal alike, so the tables are closed in both cases.
  session.workspace().closeAll();
  return made;
}

}  // namespace orv::programs::util
