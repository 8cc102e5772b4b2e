/*
 * Turns a menu id into an opened screen, a cleared utility or a refusal. A constant table pairs
 * ids with an action, a screen path, an optional setter for the shared menu globals, conditions
 * and an opening function. dispatch() looks the id up, checks the user's right, lets the row's
 * setter write to shell.menu and then calls the opener, so the globals are in place before the
 * screen is built. Utilities are not run here: the caller gets a result saying that the user may
 * run them. The outcome also carries the table row where one was found and the right was held.
 */
#include "forms/dispatch.h"

#include "data/rights.h"
#include "forms/acc/accbkslc.h"
#include "forms/acc/accintr.h"
#include "forms/acc/accexpenseadd.h"
#include "forms/accr/deprichart.h"
#include "forms/util/spcact.h"
#include "forms/util/balancetransfer.h"
#include "forms/util/util_cbkerrorlistdelete.h"
#include "forms/util/errlst.h"
#include "forms/util/dprateupdate.h"
#include "forms/util/exclimporthsnpricelist_new.h"
#include "forms/util/prdtrnsfer.h"
#include "forms/util/batchtrnasfer.h"
#include "forms/util/cattrnsfer.h"
#include "forms/util/cat_change.h"
#include "forms/util/old_data_import.h"
#include "forms/util/delacs.h"
#include "forms/util/delbch.h"
#include "forms/util/delbchtran.h"
#include "forms/util/delprdcmp.h"
#include "forms/acc/accopbal.h"
#include "forms/acc/jrnlshow.h"
#include "forms/accr/bpt_trial.h"
#include "forms/accr/annex.h"
#include "forms/accr/bpt.h"
#include "forms/accr/duelist.h"
#include "forms/accr/finbook.h"
#include "forms/accr/intcalc.h"
#include "forms/accr/installmentoptn.h"
#include "forms/accr/ledger.h"
#include "forms/accr/lgrsum.h"
#include "forms/accr/registers.h"
#include "engine/path.h"
#include "forms/inv/insurancenote.h"
#include "forms/employees/empatt.h"
#include "forms/employees/empexp.h"
#include "forms/inv/rto.h"
#include "forms/inv/rtorc.h"
#include "forms/inv/invbkslc.h"
#include "forms/inv/invshow.h"
#include "forms/inv/invgdwnslc.h"
#include "forms/inv/invshowgdwntr.h"
#include "forms/inv/invproductionshow.h"
#include "forms/inv/pdigen.h"
#include "forms/inv/scrinvshow.h"
#include "forms/inv/srvmanage.h"
#include "forms/inv/gdwnmanage.h"
#include "forms/inv/gdwninvshow.h"
#include "forms/inv/gdwninvshowadd.h"
#include "forms/masters/masacc.h"
#include "forms/masters/masagm.h"
#include "forms/masters/masagt.h"
#include "forms/masters/masbatch.h"
#include "forms/masters/masbook.h"
#include "forms/masters/masbranch.h"
#include "forms/masters/mascity.h"
#include "forms/masters/mascmp.h"
#include "forms/masters/masfom.h"
#include "forms/masters/masgdwn.h"
#include "forms/masters/mashyp.h"
#include "forms/masters/maslct.h"
#include "forms/masters/masnar.h"
#include "forms/masters/maspackadd.h"
#include "forms/masters/masprd.h"
#include "forms/masters/masprdunitadd.h"
#include "forms/masters/masrate.h"
#include "forms/masters/massch.h"
#include "forms/masters/mastaxadd.h"
#include "forms/masters/mastpt.h"
#include "forms/masters/masunitconvadd.h"
#include "lib/work_areas.h"
#include "forms/invr/stkrpts.h"
#include "forms/invr/vatcnt.h"
#include "forms/invr/cmana.h"
#include "forms/invr/rptpendingchallan.h"
#include "forms/shares/s_bkslc.h"
#include "forms/invr/rptjobcards.h"
#include "forms/invr/srvbchlog.h"
#include "forms/invr/srvstklgr.h"
#include "forms/shares/s_demat.h"
#include "forms/shares/s_stkadjrpt.h"
#include "forms/shares/s_stklgr.h"
#include "forms/shares/s_stkstmt.h"
#include "forms/insure/i_mas.h"
#include "forms/insure/i_trn.h"
#include "forms/insure/i_warn.h"
#include "forms/invr/anasales.h"
#include "forms/invr/anaprdsal.h"
#include "forms/invr/anaprdtaxsale.h"
#include "forms/invr/anaschsalsum.h"
#include "forms/invr/anaprdesn.h"
#include "forms/invr/cmpagmmassal.h"
#include "forms/invr/activationlog.h"
#include "forms/invr/inventoryexcelimport.h"

namespace orv::forms {
namespace {

using G = MenuGlobals;
using Id = std::string_view;

// Book selection: the letter of the book codes and the document kind.
template <char Letter>
void bookLetter(G& g, const char* kind, Id id) {
  // The letter is a template argument, so a table row fixes it at compile time; bookLetter<'S'>
  // stores the one-character string "S". The ids salinv, challan, jobcard and chtoinv all use "S"
  // and the same opener, so the letter alone does not tell them apart.
  g.bk1 = std::string(1, Letter);
  // The kind separates most ids that share a letter: "SLI" for salinv and "SJC" for jobcard. It is
  // not enough for challan and chtoinv, which both pass "SIP".
  g.bksub = kind;
  // Keeps the id itself, the one value that differs between challan and chtoinv. It is copied into
  // a string of its own, because the view passed in may refer to text that does not outlive the
  // call.
  g.menuid1 = std::string(id);
}
// A fixed book: its code is the document kind.
void fixedBook(G& g, const char* kind, Id id, bool locate) {
  // No selection by letter is needed here, so the full code is stored at once. For stkin both
  // bkcode21 and bksub become "PTR"; bk1 is left as it was, since this path does not use a letter.
  // A new fixed-book row has to pass a code that is also right as the document kind.
  g.bkcode21 = kind;
  g.bksub = kind;
  g.menuid1 = std::string(id);
  // This is the same value dispatch() writes before it runs a setter. The line makes the setter
  // complete by itself for code that takes a row from dispatchTable() and runs its setter without
  // dispatch().
  if (locate) g.locateunq21 = "..";
}
void heads(G& g, const char* left, const char* right) {
  // Three ids share the opener openbpt and differ in these two values: trd sets "C" and "C", pl
  // sets "D" and "D", and bs sets "A" and "B". The setters do not store the menu id, so a further
  // statement on the same opener needs a pair of its own.
  g.lsch1 = left;
  g.rsch1 = right;
}
void shares(G& g, const char* kind, int factor) {
  // The kind and the factor have to be read together. shrpur passes "T" with 1, shrstkin "I" with
  // 1 and shrstkout "O" with -1, so the factor alone cannot tell the first two apart. All three
  // open the same screen, and their setters do not store the menu id.
  g.bktyp = kind;
  g.stockfactor21 = factor;
}

// Fields run in this order: id, action, path, globals setter, godown check, PDI condition, opener,
// and the id whose right applies. Trailing fields may be left out: gstcnt stops after its path and
// so has no opener, which ends in the "not available" message. The first matching row wins, so an
// id may appear twice only if the PDI conditions exclude each other, as the two gdwnin rows do. A
// row with action None opens nothing, but its id can still be found and its right checked.
const std::vector<DispatchEntry> kTable = {
    // ---- master lists
    {"amas", MenuAction::Master, "masters/masacc", nullptr, false, PdiCondition::Any, &masters::openmasacc},
    {"schmas", MenuAction::Master, "masters/massch", nullptr, false, PdiCondition::Any, &masters::openmassch},
    {"citymas", MenuAction::Master, "masters/mascity", nullptr, false, PdiCondition::Any, &masters::openmascity},
    {"partygrp", MenuAction::Master, "masters/masagm", nullptr, false, PdiCondition::Any, &masters::openmasagm},
    {"agtmas", MenuAction::Master, "masters/masagt", nullptr, false, PdiCondition::Any, &masters::openmasagt},
    {"taxmas", MenuAction::Master, "masters/mastax", nullptr, false, PdiCondition::Any, &masters::openmastax},
    {"pgrpmas", MenuAction::Master, "masters/masfom", nullptr, false, PdiCondition::Any, &masters::openmasfom},
    {"lctmas", MenuAction::Master, "masters/maslct", nullptr, false, PdiCondition::Any, &masters::openmaslct},
    {"cmpmas", MenuAction::Master, "masters/mascmp", nullptr, false, PdiCondition::Any, &masters::openmascmp},
    {"narmas", MenuAction::Master, "masters/masnar", nullptr, false, PdiCondition::Any, &masters::openmasnar},
    {"tptmas", MenuAction::Master, "masters/mastpt", nullptr, false, PdiCondition::Any, &masters::openmastpt},
    {"bkmas", MenuAction::Master, "masters/masbook", nullptr, false, PdiCondition::Any, &masters::openmasbook},
    {"prdmas", MenuAction::Master, "masters/masprd", nullptr, false, PdiCondition::Any, &masters::openmasprd},
    {"batchmas", MenuAction::Master, "masters/masbatch", nullptr, false, PdiCondition::Any, &masters::openmasbatch},
    {"pricemas", MenuAction::Master, "masters/masrate", nullptr, false, PdiCondition::Any, &masters::openmasrate},
    {"brnchmas", MenuAction::Master, "masters/masbranch", nullptr, false, PdiCondition::Any, &masters::openmasbranch},
    {"unitconmas", MenuAction::Master, "masters/masunitconv", nullptr, false, PdiCondition::Any, &masters::openmasunitconv},
    {"packmas", MenuAction::Master, "masters/maspack", nullptr, false, PdiCondition::Any, &masters::openmaspack},
    {"prdpackuni", MenuAction::Master, "masters/masprdpackunit", nullptr, false, PdiCondition::Any, &masters::openmasprdpackunit},
    {"mashyp", MenuAction::Master, "masters/mashyp", nullptr, false, PdiCondition::Any, &masters::openmashyp},
    {"gdwnmas", MenuAction::Master, "masters/masgdwn", nullptr, false, PdiCondition::Any, &masters::openmasgdwn},

    // ---- the other screens
    {"salinv", MenuAction::Screen, "inv/invbkslc", [](G& g, Id id) { bookLetter<'S'>(g, "SLI", id); },
     false, PdiCondition::Any, &inv::openinvbkslc},
    {"crdrdealer", MenuAction::Screen, "inv/scrinvshow", [](G& g, Id id) { fixedBook(g, "SCR", id, false); },
     false, PdiCondition::Any, &inv::openscrinvshowFromMenu},
    {"partycrdr", MenuAction::Screen, "inv/pcrinvshow", [](G& g, Id id) { fixedBook(g, "PCR", id, false); },
     false, PdiCondition::Any, &inv::openscrinvshowFromMenu},
    {"challan", MenuAction::Screen, "inv/invbkslc", [](G& g, Id id) { bookLetter<'S'>(g, "SIP", id); },
     false, PdiCondition::Any, &inv::openinvbkslc},
    {"jobcard", MenuAction::Screen, "inv/invbkslc", [](G& g, Id id) { bookLetter<'S'>(g, "SJC", id); },
     false, PdiCondition::Any, &inv::openinvbkslc},
    {"incombill", MenuAction::Screen, "inv/invbkslc", [](G& g, Id id) { bookLetter<'P'>(g, "PUR", id); },
     false, PdiCondition::Any, &inv::openinvbkslc},
    {"stkin", MenuAction::Screen, "inv/invshow", [](G& g, Id id) { fixedBook(g, "PTR", id, false); },
     false, PdiCondition::Any, &inv::openinvshowFromMenu},
    {"stkout", MenuAction::Screen, "inv/invshow", [](G& g, Id id) { fixedBook(g, "STI", id, true); },
     false, PdiCondition::Any, &inv::openinvshowFromMenu},
    {"rentissue", MenuAction::Screen, "inv/invshow", [](G& g, Id id) { fixedBook(g, "SRI", id, true); },
     false, PdiCondition::Any, &inv::openinvshowFromMenu},
    {"opstk", MenuAction::Screen, "inv/invshow", [](G& g, Id id) { fixedBook(g, "POB", id, true); },
     false, PdiCondition::Any, &inv::openinvshowFromMenu},
    {"pdigen", MenuAction::Screen, "inv/invbatchmode", [](G& g, Id id) { fixedBook(g, "PDI", id, true); },
     false, PdiCondition::Any, &inv::openinvbatchmode},
    {"srvmanage", MenuAction::Screen, "inv/srvmanage", [](G& g, Id id) { g.menuid1 = std::string(id); },
     false, PdiCondition::Any, &inv::opensrvmanage},
    {"gwdnstk", MenuAction::Screen, "inv/gdwnmanage", [](G& g, Id id) { g.menuid1 = std::string(id); },
     false, PdiCondition::Any, &inv::opengdwnmanage},
    {"recprod", MenuAction::Screen, "inv/invproductionshow", [](G& g, Id id) { fixedBook(g, "PRP", id, false); },
     false, PdiCondition::Any, &inv::openinvproductionshow},
    {"chtoinv", MenuAction::Screen, "inv/invbkslc", [](G& g, Id id) { bookLetter<'S'>(g, "SIP", id); },
     false, PdiCondition::Any, &inv::openinvbkslc},
    {"empatt", MenuAction::Screen, "inv/empatt", nullptr, false, PdiCondition::Any, &employees::openempatt},
    {"empexp", MenuAction::Screen, "inv/empexp", nullptr, false, PdiCondition::Any, &employees::openempexp},
    {"gdwnin", MenuAction::Screen, "inv/invshowgdwntr", nullptr, true, PdiCondition::Enabled,
     &inv::openinvshowgdwntr},
    {"gdwnin", MenuAction::Screen, "inv/invgdwnslc",
     [](G& g, Id id) {
       // This gdwnin row applies when PDIENABLE is off. The row above it, for PDIENABLE on, opens
       // a different screen and has no setter, so bksub and menuid1 are then left as they were.
       g.bksub = "GIN";
       g.menuid1 = std::string(id);
     },
     true, PdiCondition::Disabled, &inv::openinvgdwnslc},
    {"gdwnout", MenuAction::Screen, "inv/invgdwnslc",
     [](G& g, Id id) {
       // Shares its opener with the gdwnin row above; "GOUT" against "GIN" and the stored id are
       // what differ. One row serves both PDI settings, because its condition is Any.
       g.bksub = "GOUT";
       g.menuid1 = std::string(id);
     },
     true, PdiCondition::Any, &inv::openinvgdwnslc},
    {"vinsunote", MenuAction::Screen, "inv/insurancenote", nullptr, false, PdiCondition::Any, &inv::openinsurancenote},
    {"vrtoreg", MenuAction::Screen, "inv/rto", nullptr, false, PdiCondition::Any, &inv::openrto},
    {"vrtorec", MenuAction::Screen, "inv/rtorc", nullptr, false, PdiCondition::Any, &inv::openrtorc},
    {"cashbk", MenuAction::Screen, "acc/accbkslc", [](G& g, Id) { g.bk1 = "C", g.bksub = "CBK"; }, false,
     PdiCondition::Any, &acc::openaccbkslc},
    {"bankbk", MenuAction::Screen, "acc/accbkslc", [](G& g, Id) { g.bk1 = "B", g.bksub = "BBK"; }, false,
     PdiCondition::Any, &acc::openaccbkslc},
    {"jrnbvc", MenuAction::Screen, "acc/jrnlshow", nullptr, false, PdiCondition::Any, &acc::openjrnlshow},
    {"cbkrpt", MenuAction::Screen, "accr/finbkslc", [](G& g, Id) { g.bk1 = "C", g.bksub = "CBK"; },
     false, PdiCondition::Any, &accr::openfinbkslc},
    {"bnkrpt", MenuAction::Screen, "accr/finbkslc", [](G& g, Id) { g.bk1 = "B", g.bksub = "BBK"; },
     false, PdiCondition::Any, &accr::openfinbkslc},
    {"acopb", MenuAction::Screen, "acc/accopbal", nullptr, false, PdiCondition::Any, &acc::openaccopbal},
    {"lfno", MenuAction::Screen, "acc/accintr", nullptr, false, PdiCondition::Any, &acc::openaccintr},
    {"blkentry", MenuAction::Screen, "acc/accexpenseadd", nullptr, false, PdiCondition::Any,
     &acc::openaccexpenseadd},
    {"lgr", MenuAction::Screen, "accr/ledger", nullptr, false, PdiCondition::Any, &accr::openledger},
    {"lgrsum", MenuAction::Screen, "accr/lgrsum", nullptr, false, PdiCondition::Any, &accr::openlgrsum},
    {"rdue", MenuAction::Screen, "accr/duelist", [](G& g, Id) { g.rcvbl21 = true; }, false, PdiCondition::Any,
     &accr::openduelist},
    {"pdue", MenuAction::Screen, "accr/duelist", [](G& g, Id) { g.rcvbl21 = false; }, false, PdiCondition::Any,
     &accr::openduelist},
    {"tbal", MenuAction::Screen, "accr/bpt_trial", nullptr, false, PdiCondition::Any, &accr::openbpt_trial},
    {"anx", MenuAction::Screen, "accr/annex", [](G& g, Id) { g.asch21.clear(), g.grp21.clear(); },
     false, PdiCondition::Any, &accr::openannex},
    {"trd", MenuAction::Screen, "accr/bpt", [](G& g, Id) { heads(g, "C", "C"); },
     false, PdiCondition::Any, &accr::openbpt},
    {"pl", MenuAction::Screen, "accr/bpt", [](G& g, Id) { heads(g, "D", "D"); },
     false, PdiCondition::Any, &accr::openbpt},
    {"bs", MenuAction::Screen, "accr/bpt", [](G& g, Id) { heads(g, "A", "B"); },
     false, PdiCondition::Any, &accr::openbpt},
    {"jcbbuk", MenuAction::Screen, "accr/jcbbuk", nullptr, false, PdiCondition::Any, &accr::openjcbbuk},
    {"jrnrpt", MenuAction::Screen, "accr/jrprpt", nullptr, false, PdiCondition::Any, &accr::openjrprpt},
    {"payrec", MenuAction::Screen, "accr/billrecdtl", nullptr, false, PdiCondition::Any, &accr::openbillrecdtl},
    {"intcalc", MenuAction::Screen, "accr/intcalc", nullptr, false, PdiCondition::Any, &accr::openintcalc},
    {"instopt", MenuAction::Screen, "accr/installmentoptn", nullptr, false, PdiCondition::Any, &accr::openinstallmentoptn},
    {"depcht", MenuAction::Screen, "accr/deprichart", nullptr, false, PdiCondition::Any, &accr::opendeprichart},
    {"stkrpt", MenuAction::Screen, "invr/stkrpts", nullptr, false, PdiCondition::Any, &invr::openstkrpts},
    {"salana", MenuAction::Screen, "invr/cmana", nullptr, false, PdiCondition::Any, &invr::opencmana},
    {"purana", MenuAction::Screen, "invr/cmpurana", nullptr, false, PdiCondition::Any, &invr::opencmpurana},
    {"vatcnt", MenuAction::Screen, "invr/vatcnt", nullptr, false, PdiCondition::Any, &invr::openvatcnt},
    {"gstcnt", MenuAction::Screen, "gst/gstrpts"},
    {"actilog", MenuAction::Screen, "invr/activationlog", nullptr, false, PdiCondition::Any,
     &invr::openactivationlog},
    {"invchklst", MenuAction::Screen, "invr/rptinvcheck", nullptr, false, PdiCondition::Any,
     &invr::openrptinvcheck},
    {"aregs", MenuAction::Screen, "invr/acregister", nullptr, false, PdiCondition::Any, &invr::openacregister},
    {"errlst", MenuAction::Screen, "util/errlst", nullptr, false, PdiCondition::Any, &util::openerrlst},
    {"dprateupd", MenuAction::Screen, "util/dprateupdate", nullptr, false, PdiCondition::Any, &util::opendprateupdate},
    {"spcact", MenuAction::Screen, "util/spcact", nullptr, false, PdiCondition::Any, &util::openspcact},
    {"exclimporthsnpricelist_new", MenuAction::Screen, "util/exclimporthsnpricelist_new", nullptr, false,
     PdiCondition::Any, &util::openexclimporthsnpricelist_new, "spcact"},
    // product rewrites of the special activity screen
    {"prdtrnsfer", MenuAction::Screen, "util/prdtrnsfer", nullptr, false, PdiCondition::Any, &util::openprdtrnsfer, "spcact"},
    {"batchtrnasfer", MenuAction::Screen, "util/batchtrnasfer", nullptr, false, PdiCondition::Any,
     &util::openbatchtrnasfer, "spcact"},
    {"cattrnsfer", MenuAction::Screen, "util/cattrnsfer", nullptr, false, PdiCondition::Any, &util::opencattrnsfer, "spcact"},
    {"cat_change", MenuAction::Screen, "util/cat_change", nullptr, false, PdiCondition::Any, &util::opencat_change, "spcact"},
    {"lastbal", MenuAction::Screen, "util/balancetransfer", nullptr, false, PdiCondition::Any,
     &util::openbalancetransfer},
    {"util_cbkerrorlistdelete", MenuAction::Screen, "util/util_cbkerrorlistdelete", nullptr, false, PdiCondition::Any,
     &util::openutil_cbkerrorlistdelete, "spcact"},
    {"old_data_import", MenuAction::Screen, "util/old_data_import", nullptr, false, PdiCondition::Any,
     &util::openold_data_import, "spcact"},
    {"dematmas", MenuAction::Screen, "shares/s_demat", nullptr, false, PdiCondition::Any, &shares::opens_demat},
    {"shrtax", MenuAction::Screen, "shares/s_taxmas", nullptr, false, PdiCondition::Any, &shares::opens_taxmas},
    {"shrmas", MenuAction::Screen, "shares/s_sharemas", nullptr, false, PdiCondition::Any, &shares::opens_sharemas},
    {"shrpur", MenuAction::Screen, "shares/s_bkslc", [](G& g, Id) { shares(g, "T", 1); }, false, PdiCondition::Any,
     &shares::opens_bkslc},
    {"shrstkin", MenuAction::Screen, "shares/s_bkslc", [](G& g, Id) { shares(g, "I", 1); }, false, PdiCondition::Any,
     &shares::opens_bkslc},
    {"shrstkout", MenuAction::Screen, "shares/s_bkslc", [](G& g, Id) { shares(g, "O", -1); }, false, PdiCondition::Any,
     &shares::opens_bkslc},
    {"shrstklgr", MenuAction::Screen, "shares/s_stklgr", nullptr, false, PdiCondition::Any, &shares::opens_stklgr},
    {"shrstkrpt", MenuAction::Screen, "shares/s_stkadjrpt", nullptr, false, PdiCondition::Any, &shares::opens_stkadjrpt},
    {"shrstkstmt", MenuAction::Screen, "shares/s_stkstmt", nullptr, false, PdiCondition::Any, &shares::opens_stkstmt},
    {"insmas", MenuAction::Screen, "insure/i_mas", nullptr, false, PdiCondition::Any, &insure::openi_mas},
    {"instrn", MenuAction::Screen, "insure/i_trn", nullptr, false, PdiCondition::Any, &insure::openi_trn},
    {"insdue", MenuAction::Screen, "insure/i_warn", nullptr, false, PdiCondition::Any, &insure::openi_warn},
    // the sales analysis centre's "Party Wise Pending Challan " (all branches)
    {"rptpendingchallan", MenuAction::Screen, "invr/rptpendingchallan", nullptr, false, PdiCondition::Any,
     &invr::openrptpendingchallan, "salana"},
    // service reports: the sales analysis centre's job-card reports (all
    // branches when opened by name) and the service centre's serial log and
    // service stock ledger
    {"rptpendingjobcards", MenuAction::Screen, "invr/rptpendingjobcards", nullptr, false, PdiCondition::Any,
     &invr::openrptpendingjobcards, "salana"},
    {"rpttotaljobcards", MenuAction::Screen, "invr/rpttotaljobcards", nullptr, false, PdiCondition::Any,
     &invr::openrpttotaljobcards, "salana"},
    {"rptwarrentyitems", MenuAction::Screen, "invr/rptwarrentyitems", nullptr, false, PdiCondition::Any,
     &invr::openrptwarrentyitems, "salana"},
    {"srvbchlog", MenuAction::Screen, "invr/srvbchlog", nullptr, false, PdiCondition::Any, &invr::opensrvbchlog,
     "srvmanage"},
    {"srvstklgr", MenuAction::Screen, "invr/srvstklgr", nullptr, false, PdiCondition::Any, &invr::opensrvstklgr,
     "srvmanage"},
    // the sales analysis centre's analyses by group, party, make, area and salesman
    {"anagrpsal", MenuAction::Screen, "invr/anagrpsal", nullptr, false, PdiCondition::Any, &invr::openanagrpsal, "salana"},
    {"anaagmsal", MenuAction::Screen, "invr/anaagmsal", nullptr, false, PdiCondition::Any, &invr::openanaagmsal, "salana"},
    {"anacmpmassal", MenuAction::Screen, "invr/anacmpmassal", nullptr, false, PdiCondition::Any,
     &invr::openanacmpmassal, "salana"},
    {"anamascmpsal", MenuAction::Screen, "invr/anamascmpsal", nullptr, false, PdiCondition::Any,
     &invr::openanamascmpsal, "salana"},
    {"anamascmpesn", MenuAction::Screen, "invr/anamascmpesn", nullptr, false, PdiCondition::Any,
     &invr::openanamascmpesn, "salana"},
    {"rptareacmpsales", MenuAction::Screen, "invr/rptareacmpsales", nullptr, false, PdiCondition::Any,
     &invr::openrptareacmpsales, "salana"},
    {"anaagtsal", MenuAction::Screen, "invr/anaagtsal", nullptr, false, PdiCondition::Any, &invr::openanaagtsal, "salana"},
    {"anaagtcoll", MenuAction::Screen, "invr/anaagtcoll", nullptr, false, PdiCondition::Any, &invr::openanaagtcoll,
     "salana"},
    // analyses: product cases, tax category, scheme discount
    {"anaprdsal", MenuAction::Screen, "invr/anaprdsal", nullptr, false, PdiCondition::Any, &invr::openanaprdsal, "salana"},
    {"anaprdsal2", MenuAction::Screen, "invr/anaprdsal2", nullptr, false, PdiCondition::Any, &invr::openanaprdsal2,
     "salana"},
    {"anaprdtaxsale", MenuAction::Screen, "invr/anaprdtaxsale", nullptr, false, PdiCondition::Any,
     &invr::openanaprdtaxsale, "salana"},
    {"anaprdgrpsale", MenuAction::Screen, "invr/anaprdgrpsale", nullptr, false, PdiCondition::Any,
     &invr::openanaprdgrpsale, "salana"},
    {"anaschsalsum", MenuAction::Screen, "invr/anaschsalsum", nullptr, false, PdiCondition::Any,
     &invr::openanaschsalsum, "salana"},
    // analyses: serial, multiple, cross-table
    {"anaprdesn", MenuAction::Screen, "invr/anaprdesn", nullptr, false, PdiCondition::Any, &invr::openanaprdesn, "salana"},
    {"anamulti", MenuAction::Screen, "invr/anamulti", nullptr, false, PdiCondition::Any, &invr::openanamulti, "salana"},
    {"cmpagmmassal", MenuAction::Screen, "invr/cmpagmmassal", nullptr, false, PdiCondition::Any,
     &invr::opencmpagmmassal, "salana"},
    {"anaagmcmpsal", MenuAction::Screen, "invr/anaagmcmpsal", nullptr, false, PdiCondition::Any,
     &invr::openanaagmcmpsal, "salana"},

    // the activation screen's "Reports"
    {"activationreport", MenuAction::Screen, "invr/activationreport", nullptr, false, PdiCondition::Any,
     &invr::openactivationreport, "actilog"},
    // the sales analysis centre's "Inventroy Compare" (service centres)
    {"inventoryexcelimport", MenuAction::Screen, "invr/inventoryexcelimport", nullptr, false, PdiCondition::Any,
     &invr::openinventoryexcelimport, "salana"},
    // godown screens: the management menu's browser, the memo entry and its line screens
    {"gdwninvshow", MenuAction::Screen, "inv/gdwninvshow", nullptr, false, PdiCondition::Any,
     &inv::opengdwninvshowissues, "gwdnstk"},
    {"gdwninvshowadd", MenuAction::Screen, "inv/gdwninvshowadd", nullptr, false, PdiCondition::Any,
     &inv::opengdwninvshowaddissue, "gwdnstk"},
    {"gdwnprdaddissue", MenuAction::Screen, "inv/gdwnprdaddissue", nullptr, false, PdiCondition::Any,
     &inv::opengdwnprdaddissuenewest, "gwdnstk"},
    {"gdwnprdaddreceive", MenuAction::Screen, "inv/gdwnprdaddreceive", nullptr, false, PdiCondition::Any,
     &inv::opengdwnprdaddreceivenewest, "gwdnstk"},
    // the special activity screen's deletions of unused masters
    {"delacs", MenuAction::Screen, "util/delacs", nullptr, false, PdiCondition::Any, &util::opendelacs, "spcact"},
    {"delprdcmp", MenuAction::Screen, "util/delprdcmp", nullptr, false, PdiCondition::Any, &util::opendelprdcmp,
     "spcact"},
    {"delbch", MenuAction::Screen, "util/delbch", nullptr, false, PdiCondition::Any, &util::opendelbch, "spcact"},
    {"delbchtran", MenuAction::Screen, "util/delbchtran", nullptr, false, PdiCondition::Any, &util::opendelbchtran,
     "spcact"},

    // ---- utility ids: the main menu runs them and then leaves
    {"reindex", MenuAction::Utility, ""},
    {"vfiles", MenuAction::Utility, "util/utilvrfdbf"},
    {"reclgr", MenuAction::Utility, ""},
    {"yend", MenuAction::Utility, "util/yearend"},

    // ---- ids that open nothing
    {"reminder", MenuAction::None, ""},
    {"lfolio", MenuAction::None, ""},
    {"tdsstat", MenuAction::None, ""},
    {"daybuk", MenuAction::None, ""},
    {"schsum", MenuAction::None, ""},
    {"abalconf", MenuAction::None, ""},
    {"discrec", MenuAction::None, ""},
    {"masrpt", MenuAction::None, ""},
    {"tsch", MenuAction::None, ""},
    {"tbchk", MenuAction::None, ""},
    {"fyrs", MenuAction::None, ""},
    // a right only: the setup popups' choices that change every user's screens
    {"lookset", MenuAction::None, ""},
};

// The opener dispatch() falls back on when its caller passes none. A row without an opening
// function gives false, which dispatch() turns into the message and NotAvailable. True says that
// the function was called and came back, not that the user did or saved anything in the screen.
bool openWithEntry(const DispatchEntry& entry, Shell& shell) {
  if (!entry.open) return false;
  entry.open(shell);
  return true;
}

// Two things must hold: the company's table list has an "mgdwn" entry, and that entry's path
// resolves. The end() test has to stand first, since the iterator may not be read when the key is
// missing.
bool godownMasterPresent(const data::CompanyGlobals& company) {
  auto it = company.tables.find("mgdwn");
  return it != company.tables.end() && engine::resolvePath(it->second).has_value();
}

}  // namespace

// Returns the table itself, not a copy. The table is constant and never resized, so pointers to
// its rows, such as those in a DispatchOutcome, stay valid while the program runs. It is filled
// during static initialisation, so static objects in other source files must not rely on it in
// their constructors.
const std::vector<DispatchEntry>& dispatchTable() { return kTable; }

// Walks the table from the top and returns the first row whose id is equal, letter case included,
// and whose PDI condition fits the company. With PDIENABLE off, gdwnin skips its Enabled row and
// gives the Disabled one. The result points into the table and must not be deleted.
const DispatchEntry* findDispatch(std::string_view menuid, const data::CompanyGlobals& company) {
  const PdiCondition pdi = company.PDIENABLE ? PdiCondition::Enabled : PdiCondition::Disabled;
  for (const DispatchEntry& e : kTable)
    if (menuid == e.menuid && (e.pdi == PdiCondition::Any || e.pdi == pdi)) return &e;
  // An unknown id is not an error here. dispatch() goes on with a null entry, checks the right
  // under the id as given and ends with NoAction.
  return nullptr;
}

// The levels that change existing data (1 all, 4 edit, 6 add and edit).
constexpr const char* kUtilityLevels = "146";

// The order of steps matters. The right is checked before any global is written or any screen
// opened, so a refused user leaves shell.menu unchanged. After that the branches for Master,
// Screen and Utility exclude each other, since a row has one action. An id with action None, or
// one not in the table, passes through all three and returns NoAction.
DispatchOutcome dispatch(Shell& shell, std::string_view menuid, const ScreenOpener& opener) {
  Session& session = shell.session;
  // May be null, which is why the branches below test entry before reading its action.
  const DispatchEntry* entry = findDispatch(menuid, shell.company);
  // Screens reached from inside another screen borrow that screen's right: rptpendingchallan is
  // checked as "salana", while lgrsum, which names no other id, is checked as itself. The null
  // test is needed because a string_view must not be made from a null pointer. A new inner screen
  // without this field would need a right under its own id.
  const std::string_view rightsId = entry && entry->rightsOf ? std::string_view(entry->rightsOf) : menuid;
  // This list is wider than kUtilityLevels: 3 and 5 are enough to open a screen but not to run a
  // utility. The refusal carries no entry, unlike the one in the utility branch further down.
  if (!data::getrights(session, shell.company.usercd, rightsId, "13456"))
    return {DispatchResult::Refused};

  // NoAction stands unless openScreen changes it. The entry tells the two cases behind it apart:
  // null for an id not in the table, set for a row with action None.
  DispatchOutcome outcome{DispatchResult::NoAction, entry};
  // The conditional makes a temporary ScreenOpener, and binding it to a const reference keeps it
  // alive to the end of the function. A caller's opener replaces the opening step alone; rights,
  // globals, messages and the outcome work as before.
  const ScreenOpener& open = opener ? opener : ScreenOpener(openWithEntry);
  // Reads *entry without a test, so it may be called only where entry is known to be set, as in
  // the two branches below. It captures by reference and writes its result into outcome.
  auto openScreen = [&] {
    if (open(*entry, shell)) {
      outcome.result = DispatchResult::Opened;
    } else {
      session.ui().message(kNotAvailable, "ORV", MsgIcon::Information, MsgButtons::Ok);
      outcome.result = DispatchResult::NotAvailable;
    }
  };

  // Masters open before locateunq21 is reset on the next line, so such a screen still finds the
  // value left by earlier work. Their rows have no setter, and none would be run for them here.
  if (entry && entry->action == MenuAction::Master) openScreen();
  // Runs for each id that passed the rights check, utilities and ids without action included. It
  // has to stay above the Screen branch, so that a row's setter has the last word before its
  // screen opens.
  shell.menu.locateunq21 = "..";
  if (entry && entry->action == MenuAction::Screen) {
    // The check is asked for by both gdwnin rows and by gdwnout. It comes before the setter, so a
    // missing table leaves bksub and menuid1 unchanged; locateunq21 has been reset by then. The
    // early return also passes over the FLUSH at the end.
    if (entry->godownCheck && !godownMasterPresent(shell.company)) {
      session.ui().message("Run Verify File from Utility, then Run this Option", "ORV",
                           MsgIcon::Stop, MsgButtons::Ok);
      return {DispatchResult::GodownMissing, entry};
    }
    // The opener receives nothing but the shell, so the globals are how a row tells a shared
    // screen what to show. cashbk and bankbk, for example, both call openaccbkslc after setting
    // "C" with "CBK" or "B" with "BBK". Calling the setter after openScreen would leave the screen
    // with the previous choice.
    if (entry->setGlobals) entry->setGlobals(shell.menu, menuid);
    openScreen();
  }
  if (entry && entry->action == MenuAction::Utility) {
    // Reindexing, verification and the other utilities change data: the
    // right to open the menu item is not enough.
    // Recreating the ledger rewrites every posting of the year: level "1" only.
    // So does the year end, which closes the year.
    const char* levels = menuid == "reclgr" || menuid == "yend" ? "1" : kUtilityLevels;
    // A second, narrower check after the general one. Level 4 on vfiles passes both, as 4 is in
    // "146". Level 4 on yend passes the first check but not this one, where "1" alone counts, and
    // is refused. Level 3 on reindex fails here too. The check uses menuid itself, which is the
    // same id as before because the utility rows name no other right.
    if (!data::getrights(session, shell.company.usercd, menuid, levels))
      return {DispatchResult::Refused, entry};
    // Nothing has been run yet; the result tells the caller that it may start the utility.
    return {DispatchResult::Utility, entry};
  }

  // Reached after a master or a screen, whether it opened or was not available, and also when
  // there was nothing to do. The screens of registers.cpp run modal, so for them this comes after
  // the user has closed the screen. Refusals, the missing godown table and utilities return
  // earlier and do not flush here.
  FLUSH(session);
  return outcome;
}

}  // namespace orv::forms
