#pragma once
// The key forms of the rows that postings write into the general ledger
// (`zlgr.unq`, `zlgr.pstunq`), the bill-wise outstanding (`olgr.unq`) and the
// cash book (`tcbl.unq`, `tcbl.pstunq`). Posting, the document delete and the
// ledger rebuild build their keys here and nowhere else, so that the rows of
// one source are always found again by the same key.
#include <string>
#include <string_view>

namespace orv::programs::posting {

// A document's ledger key: its book code (three characters, blank padded)
// followed by its six-character `unq`.
std::string documentKey(std::string_view bookCode, std::string_view unq);

// A sales challan posted to the ledger (setting PSTCHALLAN): "SCH" + the
// challan's `unq`. Challans number their `unq` in a sequence of their own,
// so the invoices' form (book code + `unq`) would let a challan and an
// invoice of the same book share a key and remove each other's rows.
std::string challanKey(std::string_view unq);

// Registration charges billed on a sales document: "RTO" + its `unq`.
std::string registrationChargeKey(std::string_view documentUnq);
// Registration charges of a pending challan: "CHP" + the challan's `unq`.
std::string challanChargeKey(std::string_view challanUnq);
// A vehicle registration entry: "RTR" + its `unq`. Registrations and the
// charges of sales documents draw their `unq` from different tables, so
// they must not share the "RTO" form.
std::string vehicleRegistrationKey(std::string_view registrationUnq);

// An insurance cover note of a vehicle: "INS" + its `unq`.
std::string coverNoteKey(std::string_view coverNoteUnq);

// The key of an automatic cash-book row made from a document: one blank and
// the last five characters of the document's `unq`. Such keys never collide
// with voucher keys (six digits) and never become the highest key.
std::string automaticCashKey(std::string_view documentUnq);
// The ledger key of the row that mirrors an automatic cash-book row: the
// cash book's code + the cash-book row's key.
std::string cashMirrorKey(std::string_view cashBook, std::string_view cashKey);

}  // namespace orv::programs::posting
