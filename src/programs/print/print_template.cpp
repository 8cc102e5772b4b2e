/*
 * Chooses a template's path and shapes the texts that go into its cells, from the arguments alone.
 * invoiceTemplate walks its rules from the most particular to the most general and returns at the
 * first match. It does not look at the disk, so the path may name no file. The text functions pad
 * on the left, so that values line up in a column.
 */
#include "programs/print/print_template.h"

#include "engine/text.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace orv::programs::print {
namespace {

// Blanks off both ends, as a text of its own.
std::string trim(std::string_view t) { return std::string(engine::trim(t)); }

std::string inFormats(const TemplateRequest& r, const std::string& name) {
  return (std::filesystem::path(r.formatsFolder) / name).string();
}

bool headOffice(const TemplateRequest& r) { return r.branchcode == "000000"; }

// A text longer than the width is kept whole.
std::string rightAligned(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

}  // namespace

std::string invoiceTemplate(const TemplateRequest& r) {
  const std::string ext(kTemplateExtension);
  const std::string company = r.compcode;
  if (r.kind == "SLI") {
    if (r.layoutVariant == 1) {
      return inFormats(r, company + (headOffice(r) ? "INV" : "INV2") + ext);
    }
    const std::string own = trim(r.bookFile);
    // Returned as it was typed, without the formats folder; templateRefusal later takes a relative
    // path from there.
    if (!own.empty()) return own;
    const bool vehicle = r.bookType == BookType::Vehicle;
    std::string name;
    // The order decides: the challan option wins over a GST book, and INV3 is reached only by a
    // vehicle book that is not a GST book.
    if (r.challanOption) name = "INVCH";
    else if (r.gstBook && vehicle) name = "INV2G";
    else if (r.gstBook) name = "INVG";
    else if (vehicle && r.layoutVariant == 3 && r.multiLine) name = "INV3";
    else if (vehicle) name = "INV2";
    else name = "INV";
    return inFormats(r, company + name + ext);
  }
  if (r.kind == "SIP") return inFormats(r, company + "CHALLAN" + ext);
  if (r.layoutVariant == 1 && !headOffice(r)) return inFormats(r, "inv2" + ext);
  return inFormats(r, "inv" + ext);
}

bool isMultiLine(std::string_view bookCode, BookType type, std::size_t lines) {
  const bool series = bookCode.size() >= 2 && bookCode[0] == 'S' && bookCode[1] >= '0' &&
                      bookCode[1] <= '4';
  return series && type == BookType::Vehicle && lines > 1;
}

std::string dateText(std::string_view stored) {
  std::string s(stored.substr(0, std::min<std::size_t>(stored.size(), 8)));
  if (trim(s).empty()) return "  -  -    ";
  // Padding keeps the cuts below within the text: "202403" gives "  -03-2024".
  s.resize(8, ' ');
  return s.substr(6, 2) + "-" + s.substr(4, 2) + "-" + s.substr(0, 4);
}

std::string quantityText(double q, const QuantityStyle& style, std::string_view unit) {
  const bool whole = std::floor(q) == q;
  char buf[64];
  if (whole) std::snprintf(buf, sizeof buf, "%.0f", q);
  else std::snprintf(buf, sizeof buf, style.threeDecimals && !style.withUnit ? "%.3f" : "%.2f", q);
  if (style.withUnit) {
    return rightAligned(buf, whole ? 4 : 7) + " " + std::string(unit);
  }
  return rightAligned(buf, whole ? 5 : 8);
}

std::string pieceWeight(double w) {
  char buf[64];
  std::snprintf(buf, sizeof buf, std::floor(w) == w ? "%.0f" : "%.3f", w);
  return buf;
}

}  // namespace orv::programs::print
