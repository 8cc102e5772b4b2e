/*
 * Builds fixed-width row keys by joining a book code or a three-letter prefix to a document's
 * `unq`, each part padded or cut to its width.
 */
#include "programs/posting/posting_keys.h"

#include "engine/text.h"

namespace orv::programs::posting {
namespace {

// `text` trimmed, then blank padded or cut to `width`.
std::string fixed(std::string_view text, std::size_t width) {
  // resize pads or cuts on the right: at width 3, "C1" becomes "C1 " and "C123" becomes "C12".
  std::string out(engine::trim(text));
  out.resize(width, ' ');
  return out;
}

}  // namespace

std::string documentKey(std::string_view bookCode, std::string_view unq) {
  return fixed(bookCode, 3) + fixed(unq, 6);
}

std::string challanKey(std::string_view unq) { return "SCH" + fixed(unq, 6); }
std::string registrationChargeKey(std::string_view documentUnq) { return "RTO" + fixed(documentUnq, 6); }
std::string challanChargeKey(std::string_view challanUnq) { return "CHP" + fixed(challanUnq, 6); }
std::string vehicleRegistrationKey(std::string_view registrationUnq) {
  return "RTR" + fixed(registrationUnq, 6);
}

std::string coverNoteKey(std::string_view coverNoteUnq) { return "INS" + fixed(coverNoteUnq, 6); }

std::string automaticCashKey(std::string_view documentUnq) {
  const std::string unq = fixed(documentUnq, 6);
  // "000123" becomes " 00123": still six characters.
  return " " + unq.substr(1);
}

std::string cashMirrorKey(std::string_view cashBook, std::string_view cashKey) {
  // The cash key is not trimmed, because its leading blank belongs to it: "C01" and " 00123" give
  // "C01 00123".
  return fixed(cashBook, 3) + std::string(cashKey).substr(0, 6);
}

}  // namespace orv::programs::posting
