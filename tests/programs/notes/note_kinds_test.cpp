// The note books as document kinds: their family, fixed book, posting kind,
// menu ids and line layout, and the captions of the five note types.
#include "programs/notes/note_kinds.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "programs/inv/document_totals.h"

namespace orv::programs::notes {
namespace {

using inv::DocumentKind;

TEST(NoteKinds, NotesRouteToTheirFamilyAndFixedBook) {
  const struct {
    DocumentKind kind;
    const char* book;  // as handed over (blank: the kind's own)
    inv::DocumentFamily family;
    const char* header;
    const char* summary;
    const char* lines;
    const char* details;
    const char* menu;
  } cases[] = {
      {DocumentKind::SCR, "", inv::DocumentFamily::Sales, "twslh", "twslh2", "twsll", "twsld", "crdrdealer"},
      {DocumentKind::SCR, "SCR", inv::DocumentFamily::Sales, "twslh", "twslh2", "twsll", "twsld", "crdrdealer"},
      {DocumentKind::PCR, "", inv::DocumentFamily::Purchase, "tpurh", "tpurh2", "tpurl", "tpurld", "partycrdr"},
      {DocumentKind::PCR, "PCR", inv::DocumentFamily::Purchase, "tpurh", "tpurh2", "tpurl", "tpurld", "partycrdr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(inv::kindCode(c.kind)) + " book '" + c.book + "'");
    // Business type 4 with division 0 gives the stock kinds 5; a note keeps
    // the business type itself.
    const inv::DocumentContext ctx = inv::routeDocument(c.kind, c.book, inv::BookRow{}, 4, 0);
    EXPECT_EQ(ctx.family, c.family);
    EXPECT_EQ(ctx.invflh, c.header);
    EXPECT_EQ(ctx.invflh2, c.summary);
    EXPECT_EQ(ctx.invfll, c.lines);
    EXPECT_EQ(ctx.invflld, c.details);
    EXPECT_EQ(ctx.bkcode21, inv::kindCode(c.kind));
    EXPECT_EQ(ctx.bk1, inv::kindCode(c.kind));
    EXPECT_EQ(ctx.bksub, inv::kindCode(c.kind));
    EXPECT_EQ(ctx.menuid1, c.menu);
    EXPECT_EQ(ctx.bkType, 4);
    EXPECT_FALSE(ctx.revbook);
    EXPECT_EQ(inv::postingKindFor(ctx), inv::kindCode(c.kind));
    EXPECT_EQ(noteBookOfMenu(c.menu), c.kind);
    EXPECT_EQ(noteMenuId(c.kind), c.menu);
    EXPECT_TRUE(inv::isNoteKind(ctx.kind));
    EXPECT_EQ(inv::kindFromCode(inv::kindCode(c.kind)), c.kind);
  }
  // A menu id given is kept; a note of another book cannot be routed.
  EXPECT_EQ(inv::routeDocument(DocumentKind::PCR, "", inv::BookRow{}, 1, 0, "ledger").menuid1, "ledger");
  EXPECT_THROW(inv::routeDocument(DocumentKind::SCR, "S01", inv::BookRow{}, 1, 0), std::invalid_argument);
  EXPECT_THROW(inv::routeDocument(DocumentKind::PCR, "P01", inv::BookRow{}, 1, 0), std::invalid_argument);
  EXPECT_FALSE(inv::isNoteKind(DocumentKind::SLI));
  EXPECT_FALSE(inv::isNoteKind(DocumentKind::PUR));
  EXPECT_EQ(noteBookOfMenu("salinv"), std::nullopt);
  // The invoice totals take no note: notes have totals of their own.
  EXPECT_THROW(inv::totalsBranch(inv::routeDocument(DocumentKind::SCR, "", inv::BookRow{}, 1, 0)),
               std::invalid_argument);
}

TEST(NoteKinds, TheFiveTypesOnEachBook) {
  const struct {
    int crdtype;
    const char* party;
    const char* supplier;
    bool stock;
    bool contraOnParty;
  } types[] = {
      {1, "Sales Return", "Purchase Ret.", true, false}, {2, "Discount", "Discount", false, true},
      {3, "Rate Diff", "Rate Diff", false, true},        {4, "Other", "Other", false, true},
      {5, "Debit Note", "Debit Note", false, true},
  };
  for (const auto& t : types) {
    SCOPED_TRACE(t.crdtype);
    const auto type = noteType(t.crdtype);
    ASSERT_TRUE(type.has_value());
    EXPECT_EQ(noteTypeCaption(DocumentKind::SCR, *type), t.party);
    EXPECT_EQ(noteTypeCaption(DocumentKind::PCR, *type), t.supplier);
    EXPECT_EQ(movesStock(*type), t.stock);
    EXPECT_EQ(lineType(*type), t.stock ? "R" : "O");
    EXPECT_EQ(needsContra(DocumentKind::SCR, *type), t.contraOnParty);
    EXPECT_FALSE(needsContra(DocumentKind::PCR, *type));
  }
  for (int other : {0, 6, -1}) EXPECT_FALSE(noteType(other).has_value()) << other;
  EXPECT_THROW(noteTypeCaption(DocumentKind::SLI, NoteType::Return), std::invalid_argument);
  EXPECT_EQ(noteLedgerKey(DocumentKind::SCR, "000123"), "SCR000123");
  EXPECT_EQ(noteLedgerKey(DocumentKind::PCR, " 000007 "), "PCR000007");
}

}  // namespace
}  // namespace orv::programs::notes
