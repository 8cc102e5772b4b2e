/*
 * Holds the captions and headings of the four service books and finds them by document kind.
 * serviceBooks owns the table, serviceBook searches it, and memoBrowserLayout builds on the row
 * found, so a kind outside the table throws before a layout is returned.
 */
#include "programs/service/memo_books.h"

#include <stdexcept>

namespace orv::programs::service {

using inv::DocumentKind;

// Built on the first call and kept until the program ends, so references handed out by serviceBook
// stay valid.
const std::vector<ServiceBook>& serviceBooks() {
  // The first caption ends in a blank, as the menu has always shown it.
  static const std::vector<ServiceBook> books = {
      {DocumentKind::WRR, "Receive from Retialer ", "cmdwrr", "RECEIVED FROM RETAILER"},
      {DocumentKind::WCI, "Issue to Service Centre/Supplier", "cmdwci", "ISSUE TO SERVICE CENTRE/SUPPLIER"},
      {DocumentKind::WCR, "Receive from Service Centre/Supplier", "cmdwcr", "RECEIVED FROM SERVICE CENTRE/SUPPLIER"},
      {DocumentKind::WRI, "Issue to Retailer", "cmdwri", "ISSUE TO RETAILER"},
  };
  return books;
}

const ServiceBook& serviceBook(DocumentKind kind) {
  for (const ServiceBook& b : serviceBooks())
    if (b.kind == kind) return b;
  throw std::invalid_argument("not a service book: " + std::string(inv::kindCode(kind)));
}

MemoBrowserLayout memoBrowserLayout(DocumentKind kind) {
  MemoBrowserLayout l;
  const ServiceBook& b = serviceBook(kind);
  l.heading1 = "SERVICE/WARRANTY";
  l.heading2 = b.heading;
  l.numberCaption = "Memo No.";
  // Only this one of the four books shows the challan boxes.
  l.challan = kind == DocumentKind::WCR;
  l.serials = true;
  return l;
}

// Keeps wording of its own: WCI lacks the "/SUPPLIER" of the table's heading, so a change in one
// place does not reach the other.
std::string memoEntryHeading(DocumentKind kind, bool adding) {
  std::string movement;
  switch (kind) {
    case DocumentKind::WRR: movement = "RECEIVED FROM RETAILER"; break;
    case DocumentKind::WCI: movement = "ISSUE TO SERVICE CENTRE"; break;
    // Two blanks, as the entry has always shown it.
    case DocumentKind::WCR: movement = "RECEIVED FROM  SERVICE CENTRE"; break;
    case DocumentKind::WRI: movement = "ISSUED TO RETAILER"; break;
    default: throw std::invalid_argument("not a service book: " + std::string(inv::kindCode(kind)));
  }
  return std::string(adding ? "(ADDITION)" : "(MODIFICATION)") + movement;
}

bool listsPartyOfGoods(int busstype) { return busstype == 4 || busstype == 5; }

}  // namespace orv::programs::service
