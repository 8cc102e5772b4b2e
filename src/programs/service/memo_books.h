#pragma once
// The memo books as data: the four service books (WRR, WCI, WCR, WRI)
// with their menu captions and browser headings, and what the one memo
// browser shows differently from family to family. The godown books join
// with rows of their own.
#include <string>
#include <vector>

#include "programs/inv/document_context.h"

namespace orv::programs::service {

// One service book of the service centre menu.
struct ServiceBook {
  inv::DocumentKind kind;
  const char* button;   // the menu's caption
  const char* name;     // the menu button's object name
  const char* heading;  // the browser's book heading
};

// The four books in menu order.
const std::vector<ServiceBook>& serviceBooks();
// The book of a service kind; throws std::invalid_argument for another kind.
const ServiceBook& serviceBook(inv::DocumentKind kind);

// What the memo browser shows of a memo book: the headings, the number
// caption, whether the challan boxes show, and which list columns the
// business type gives.
struct MemoBrowserLayout {
  std::string heading1;  // the family's heading above the pages
  std::string heading2;  // the book's heading
  std::string numberCaption;
  bool challan = false;  // "Challan No." and "Challan Dt" shown
  bool serials = true;   // the family keeps serial rows
};
MemoBrowserLayout memoBrowserLayout(inv::DocumentKind kind);

// The memo entry's heading: "(ADDITION)" or "(MODIFICATION)" followed
// directly by the book's movement ("RECEIVED FROM RETAILER" ...).
std::string memoEntryHeading(inv::DocumentKind kind, bool adding);

// Whether the line list names the party of the goods (business types 4
// and 5: make, part number, part, pack, unit, party, quantity, call).
bool listsPartyOfGoods(int busstype);

}  // namespace orv::programs::service
