/*
 * Ties thirteen master screens to the registry that opens them by key. A template builds the same
 * kind of callable for each screen class: it puts the caller's hand-over values where the screen
 * will read them, runs the screen modally and passes the resulting code back. The registration
 * function only stores these callables, so no screen is built until one of them is run.
 */
#include "forms/masters/account_side_masters.h"

#include "controls/masters.h"
#include "forms/masters/masaccadd.h"
#include "forms/masters/masagmadd.h"
#include "forms/masters/masagtadd.h"
#include "forms/masters/masbookadd.h"
#include "forms/masters/mascityadd.h"
#include "forms/masters/mascmpadd.h"
#include "forms/masters/masfomadd.h"
#include "forms/masters/mashypadd.h"
#include "forms/masters/maslctadd.h"
#include "forms/masters/masnaradd.h"
#include "forms/masters/masschadd.h"
#include "forms/masters/mastptadd.h"
#include "forms/masters/master_list.h"
#include "forms/shares/s_demat.h"

namespace orv::forms::masters {

namespace {

// Runs `Screen` with the caller's hand-over values as the screens read them.
template <class Screen>
controls::MasterScreenRun screenRun() {
  return [](controls::MasterCall& call) {
    controls::MasterHandover& seat = controls::masterHandover(call.session);
    // The call may already carry the session's own hand-over; then there is nothing to copy in or
    // out. Otherwise the values must be in the session before the screen is built.
    if (&seat != &call.handover) seat = call.handover;
    Shell shell{call.session, call.company, menuGlobals(call.session)};
    {
      Screen screen(shell);
      runModal(call.session, screen);
    }
    // Only `code21` travels back; the caller's other hand-over values stay as they were passed.
    if (&seat != &call.handover) call.handover.code21 = seat.code21;
  };
}

}  // namespace

void registerAccountSideMasters() {
  controls::registerMasterScreen("acc", "amas", screenRun<masaccadd>());
  controls::registerMasterScreen("agm", "partygrp", screenRun<masagmadd>());
  controls::registerMasterScreen("agt", "agtmas", screenRun<masagtadd>());
  controls::registerMasterScreen("grp", "pgrpmas", screenRun<masfomadd>());
  controls::registerMasterScreen("nar", "narmas", screenRun<masnaradd>());
  controls::registerMasterScreen("tpt", "tptmas", screenRun<mastptadd>());
  controls::registerMasterScreen("hyp", "mashyp", screenRun<mashypadd>());
  controls::registerMasterScreen("sch", "schmas", screenRun<masschadd>());
  controls::registerMasterScreen("lct", "lctmas", screenRun<maslctadd>());
  controls::registerMasterScreen("cmp", "cmpmas", screenRun<mascmpadd>());
  controls::registerMasterScreen("city", "citymas", screenRun<mascityadd>());
  controls::registerMasterScreen("book", "bkmas", screenRun<masbookadd>());
  controls::registerMasterScreen("smas", "shrmas", screenRun<shares::s_sharemasadd>());
}

}  // namespace orv::forms::masters
