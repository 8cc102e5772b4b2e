/*
 * Builds the fixed table of cell styles and looks them up by id or position. On first use
 * styleCatalogue runs build, which takes the records that definitions assembles with the chained
 * Style steps and puts them in the sequence of kOrder, throwing if the two lists disagree.
 * styleIndex searches a name index derived from that finished table, and findStyle turns the
 * position into a pointer. The table and the index are function-local statics, made once and then
 * only read, so positions and pointers stay valid while the program runs.
 */
#include "report/style_catalogue.h"

#include <map>
#include <stdexcept>
#include <unordered_map>

namespace orv::report {
namespace {

constexpr std::string_view kArial = "Arial";
// fontScale in column_fit.cpp compares font names with these exact spellings: Arial Narrow is
// measured at 0.82 and Times New Roman at 0.92 of Arial's width, and a name it does not know at
// 1.0.
constexpr std::string_view kNarrow = "Arial Narrow";
constexpr std::string_view kTimes = "Times New Roman";
constexpr std::string_view kText = "@";

// Builds one style record; every border is a continuous line of weight 1
// and every font black unless a step says otherwise.
class Style {
 public:
  explicit Style(std::string_view id) { s_.id = id; }

  // Replaces both alignments and the wrap flag together, so a later call overrides a helper's
  // choice completely, as No_Cell9 does to turn wrapping off.
  Style& align(std::string_view h, std::string_view v, bool wrap) {
    s_.alH = h;
    s_.alV = v;
    s_.WT = wrap ? "1" : "";
    return *this;
  }
  Style& rotate(std::string_view degrees) {
    s_.rotate = degrees;
    return *this;
  }
  // Sets the whole font, not only the arguments given: a second call resets bold, italic and
  // underline to its defaults and the colour to black. noColour therefore has to come after font
  // in a chain.
  Style& font(std::string_view name, std::string_view size, bool bold = false,
              bool italic = false, std::string_view underline = "") {
    s_.fontnm = name;
    s_.size = size;
    // Flags are kept as the text 1 or empty; fitColumnWidths picks the bold metrics only when this
    // equals 1.
    s_.bold = bold ? "1" : "";
    s_.italic = italic ? "1" : "";
    s_.UND = underline;
    s_.ftclr = "#000000";
    return *this;
  }
  Style& noColour() {
    s_.ftclr.clear();
    return *this;
  }
  // shownText knows Fixed, 0.000, 0.0000 and 0.00000 by exact text. A number in a style with
  // another format is measured as written, so a new number format has to be added there too for
  // columns to fit.
  Style& format(std::string_view f) {
    s_.nfrmt = f;
    return *this;
  }
  // sides: any of the letters L, T, R, B.
  Style& borders(std::string_view sides, std::string_view weight = "1") {
    // Sides that are not named keep what they had, and a side named again takes the new weight. A
    // letter outside L, T, R and B, lower case included, throws.
    for (char side : sides) {
      switch (side) {
        case 'L': set(s_.bl, s_.bls, s_.blw, "Left", weight); break;
        case 'T': set(s_.bt, s_.bts, s_.btw, "Top", weight); break;
        case 'R': set(s_.br, s_.brs, s_.brw, "Right", weight); break;
        case 'B': set(s_.bb, s_.bbs, s_.bbw, "Bottom", weight); break;
        default: throw std::logic_error("style border side " + std::string(1, side));
      }
    }
    return *this;
  }
  // Changes only the weight, not the side or its line, so it has to follow a borders call that
  // includes R; called before it, the value would be overwritten.
  Style& rightWeight(std::string_view weight) {
    s_.brw = weight;
    return *this;
  }
  Style& interior(std::string_view colour, std::string_view pattern,
                  std::string_view patternColour) {
    s_.inclr = colour;
    s_.inpat = pattern;
    s_.inpatclr = patternColour;
    return *this;
  }
  const CellStyle& get() const { return s_; }

 private:
  static void set(std::string& side, std::string& line, std::string& weight,
                  std::string_view name, std::string_view w) {
    side = name;
    line = "Continuous";
    weight = w;
  }
  CellStyle s_;
};

// Border sides of a heading style by its suffix.
std::string_view sidesFor(std::string_view suffix) {
  // The empty suffix gives rules above and below only, so neighbouring heading cells have no line
  // between them; -L and -R close the two ends of such a row and -B boxes a single cell. An
  // unknown suffix throws.
  if (suffix.empty()) return "TB";
  if (suffix == "-L") return "LTB";
  if (suffix == "-R") return "TRB";
  if (suffix == "-B") return "LTRB";
  if (suffix == "-LR") return "LR";
  throw std::logic_error("style suffix " + std::string(suffix));
}

void add(std::map<std::string, CellStyle, std::less<>>& all, const Style& s) {
  // emplace keeps the first record of an id, so a second definition under the same id is dropped
  // without an error.
  all.emplace(s.get().id, s.get());
}

// The transparent std::less<> lets build search by string_view without making a std::string for
// each id. The map sorts by id, so the sequence of the add calls has no effect on the catalogue.
std::map<std::string, CellStyle, std::less<>> definitions() {
  std::map<std::string, CellStyle, std::less<>> all;

  // Titles and company name.
  add(all, Style("Str_Comp").align("Center", "Center", true)
               .font(kTimes, "18", true, true, "Single").format(kText));
  add(all, Style("Str_Comp1").align("Right", "Center", false)
               .font(kArial, "14", true).format(kText));
  add(all, Style("Str_Head1").align("Center", "Center", true)
               .font(kArial, "11", true).format(kText));
  add(all, Style("Str_Head2").align("Left", "Center", true)
               .font(kArial, "11", true).format(kText));

  // Text body cells.
  auto strCell = [&](std::string_view id, std::string_view name, std::string_view size,
                     bool bold = false, std::string_view und = "") {
    // The steps return a reference to the temporary Style, but the lambda's deduced return type is
    // Style by value, so the record is copied out before the temporary ends. Declaring the return
    // type as a reference would leave it dangling.
    return Style(id).align("Left", "Top", true).font(name, size, bold, false, und)
        .format(kText);
  };
  add(all, strCell("Str_Cell1", kArial, "10"));
  add(all, strCell("Str_Cell2", kArial, "8"));
  add(all, strCell("Str_Cell3", kArial, "8", true));
  add(all, strCell("Str_Cell4", kNarrow, "8", true));
  add(all, strCell("Str_Cell5", kNarrow, "8", true, "Single"));
  add(all, strCell("Str_Cell6", kArial, "8", true, "Single"));
  // The helper has already set black and the text format, so both are taken back here; align also
  // replaces the helper's left and top placement.
  add(all, strCell("Str_Cell7", kArial, "9").align("Right", "Center", true)
               .noColour().format(""));
  add(all, strCell("Str_Cell8", kArial, "9").noColour().format(""));

  // Number body cells.
  auto noCell = [&](std::string_view id, std::string_view name, std::string_view size,
                    std::string_view fmt) {
    return Style(id).align("Right", "Top", true).font(name, size).format(fmt);
  };
  add(all, noCell("No_Cell1", kArial, "10", "Fixed"));
  add(all, noCell("No_Cell2", kArial, "10", "Fixed"));
  add(all, noCell("No_Cell3", kNarrow, "8", "0.000"));
  add(all, noCell("No_Cell4", kArial, "8", "0.000"));
  add(all, noCell("No_Cell5", kNarrow, "8", "0.0000"));
  add(all, noCell("No_Cell6", kArial, "8", "0.0000"));
  add(all, noCell("No_Cell6A", kArial, "9", "0.0000"));
  add(all, noCell("No_Cell7", kNarrow, "8", ""));
  add(all, noCell("No_Cell8", kArial, "9", ""));
  add(all, noCell("No_Cell9", kArial, "10", "").align("Right", "Top", false));
  // The helper has no bold parameter, so font is called again with the same face and size just to
  // make it bold.
  add(all, noCell("No_Cell10", kArial, "10", "Fixed").align("Right", "Center", false)
               .font(kArial, "10", true));
  add(all, noCell("No_Cell11", kArial, "10", "0.000"));
  add(all, noCell("No_Cell12", kNarrow, "9", "Fixed"));
  add(all, noCell("No_Cell13", kArial, "9", "0.00000"));

  // Text heading cells.
  for (int base = 1; base <= 3; ++base) {
    for (std::string_view suffix : {"", "-L", "-R", "-B", "-LR"}) {
      // Only base 2 has the -LR form. kOrder lists just Str_Colh2-LR, so letting the other bases
      // through would make build throw on the leftover ids.
      if (suffix == "-LR" && base != 2) continue;
      std::string id = "Str_Colh" + std::to_string(base) + std::string(suffix);
      Style s(id);
      // Base 1 sits at the top of its cell, while 2 and 3 are centred vertically; base 3 is also
      // turned by 90 degrees below.
      s.align("Center", base == 1 ? "Top" : "Center", true).font(kArial, "8", true)
          .format(kText).borders(sidesFor(suffix));
      if (base == 3) s.rotate("90");
      add(all, s);
    }
  }
  add(all, Style("Str_Colh4-B").align("Left", "Center", false)
               .font(kNarrow, "10", true).format(kText).borders("LTRB"));
  add(all, Style("Str_Colh5-B").align("Left", "Center", false)
               .font(kArial, "10", true).format(kText).borders("LTRB"));
  add(all, Style("Str_Colh6-B").align("Left", "Center", true).rotate("0")
               .font(kArial, "13", true).format(kText).borders("LTRB"));

  // Number heading and total cells: font by base and suffix group.
  struct NoColh {
    int base;
    // The plain pair serves the id without suffix, the side pair -L and -R, and the box pair -B.
    // For base 1 that makes No_Colh1 Arial 9, No_Colh1-L and No_Colh1-R Arial 8, and No_Colh1-B
    // Arial 10, all bold and Fixed.
    std::string_view plainFont, plainSize, sideFont, sideSize, boxFont, boxSize, format;
  };
  const NoColh noColh[] = {
      {1, kArial, "9", kArial, "8", kArial, "10", "Fixed"},
      {2, kArial, "8", kArial, "8", kArial, "10", "0.000"},
      {3, kNarrow, "8", kNarrow, "8", kNarrow, "8", "Fixed"},
      {4, kNarrow, "8", kNarrow, "8", kNarrow, "8", "0.000"},
      {5, kArial, "8", kArial, "8", kArial, "8", ""},
      {6, kNarrow, "8", kNarrow, "8", kNarrow, "8", ""},
      {7, kArial, "9", kArial, "9", kArial, "9", "0.0000"},
      {8, kArial, "8", kArial, "8", kArial, "8", "0.00000"},
  };
  for (const NoColh& h : noColh) {
    for (std::string_view suffix : {"", "-L", "-R", "-B"}) {
      std::string id = "No_Colh" + std::to_string(h.base) + std::string(suffix);
      Style s(id);
      s.align("Right", "Top", true).format(h.format).borders(sidesFor(suffix));
      if (suffix.empty()) s.font(h.plainFont, h.plainSize, true);
      else if (suffix == "-B") s.font(h.boxFont, h.boxSize, true);
      else s.font(h.sideFont, h.sideSize, true);
      if (h.base == 4) s.interior("#000000", "Gray125", "#000000");
      // Has to come after borders above, which gave all four sides weight 1; only the right side
      // of No_Colh6-B becomes 2.
      if (h.base == 6 && suffix == "-B") s.rightWeight("2");
      add(all, s);
    }
  }
  add(all, Style("No_Colh9-B").align("Right", "Top", true).font(kArial, "13", true)
               .format("0.00000").borders("LTRB"));
  // The large-print stock list: every line bold 13-point over a bottom rule.
  add(all, Style("Big_Colh-B").align("Left", "Center", true).font(kArial, "13", true)
               .format("0.00000").borders("B"));

  // Free-form text styles.
  auto free = [&](std::string_view id, std::string_view h, std::string_view name,
                  std::string_view size, bool bold, bool italic = false) {
    // Starts from black text in the text format; entries that want neither add format("") and
    // noColour() to the result.
    return Style(id).align(h, "Center", false).font(name, size, bold, italic).format(kText);
  };
  add(all, free("Str_Ar-B-10", "Left", kArial, "10", true));
  add(all, free("Str_Ar-N-B-10", "Left", kNarrow, "10", true));
  add(all, free("Str_Ar-B-12", "Left", kArial, "12", true));
  add(all, free("Str_Ar-N-10", "Left", kArial, "10", false));
  add(all, free("Str_Arn-10", "Left", kNarrow, "10", false));
  add(all, free("Str_Arn-8", "Left", kNarrow, "8", false).format("").noColour());
  add(all, free("Str_Arn-9", "Left", kNarrow, "9", false).format("").noColour());
  add(all, free("Str_Ar-R-10", "Right", kArial, "10", true));
  add(all, free("Str_Ar-R-I-10", "Right", kArial, "10", true, true));
  add(all, free("Str_Ar-R-N-10", "Right", kArial, "10", false));
  add(all, free("Str_Ar-B-C-10", "Center", kArial, "10", true).format("").noColour());
  add(all, free("Str-Ar-B-C-12", "Center", kArial, "12", true).format("").noColour());
  add(all, free("Str_Ar-B-10-Box", "Left", kArial, "10", true).borders("LTRB", "0"));

  // Ledger styles: hairline boxes have weight 0, thin boxes weight 1.
  auto lgr = [&](std::string_view id, std::string_view h, std::string_view v,
                 std::string_view name, std::string_view size, bool bold,
                 std::string_view fmt, std::string_view boxWeight) {
    Style s(id);
    s.align(h, v, true).font(name, size, bold).format(fmt);
    // An empty boxWeight means no borders at all, as for Lgr-No_Cell3, whereas "0" still draws a
    // box on all four sides.
    if (!boxWeight.empty()) s.borders("LTRB", boxWeight);
    return s;
  };
  add(all, lgr("Lgr-Str_Head1", "Center", "Center", kArial, "11", true, kText, "0"));
  add(all, lgr("Lgr-Str_Cell2", "Left", "Top", kNarrow, "9", false, kText, "0"));
  add(all, lgr("Lgr-Str_Cell3", "Left", "Top", kNarrow, "8", true, kText, "0"));
  add(all, lgr("Lgr-No_Cell2", "Right", "Top", kArial, "10", false, "Fixed", "0"));
  add(all, lgr("Lgr-No_Cell3", "Right", "Top", kNarrow, "9", false, "Fixed", ""));
  add(all, lgr("Lgr-No_Cell4", "Right", "Top", kArial, "10", true, "Fixed", "0"));
  add(all, lgr("Lgr-No_Colh1-B", "Right", "Top", kArial, "10", true, "Fixed", "1"));
  add(all, lgr("Lgr-No_Colh2-B", "Right", "Top", kArial, "10", true, "0.000", "0"));
  add(all, lgr("Lgr-No_Colh3-B", "Right", "Top", kNarrow, "9", true, "Fixed", "1"));

  add(all, Style("PTO").align("Right", "Center", true).font(kArial, "10", true)
               .format(kText).borders("B"));
  return all;
}

// The catalogue order, which is also the order of styles in a workbook.
constexpr std::string_view kOrder[] = {
    "Str_Cell1", "Str_Head1", "Str_Colh1", "Str_Colh2", "Str_Colh3", "Str_Head2",
    "Str_Comp", "Str_Cell2", "Str_Cell3", "Str_Cell4", "Str_Cell5", "Str_Cell6",
    "No_Cell1", "No_Cell2", "No_Cell3", "No_Cell4", "No_Cell5", "No_Cell6",
    "No_Colh1", "No_Colh2", "No_Colh3", "No_Colh4", "No_Cell7", "No_Cell8",
    "No_Colh5", "No_Colh6", "No_Colh1-L", "No_Colh1-R", "No_Colh2-L", "No_Colh2-R",
    "No_Colh3-L", "No_Colh3-R", "No_Colh4-L", "No_Colh4-R", "No_Colh5-L", "No_Colh5-R",
    "No_Colh6-L", "No_Colh6-R", "Str_Colh1-L", "Str_Colh1-R", "Str_Colh2-L",
    "Str_Colh2-R", "Str_Colh3-L", "Str_Colh3-R", "Str_Cell7", "Str_Colh1-B",
    "Str_Colh2-B", "Str_Colh3-B", "No_Colh1-B", "No_Colh2-B", "No_Colh3-B",
    "No_Colh4-B", "No_Colh5-B", "No_Colh6-B", "Str_Cell8", "Str_Ar-B-10",
    "Str_Ar-N-B-10", "Str_Ar-B-12", "Str_Ar-N-10", "Str_Comp1", "Str_Ar-R-10",
    "No_Cell9", "Str_Ar-B-C-10", "Str_Colh4-B", "Str_Colh5-B", "Str_Arn-10",
    "No_Cell10", "Str_Arn-8", "Str-Ar-B-C-12", "Str_Ar-R-I-10", "Str_Arn-9",
    "Str_Ar-R-N-10", "Lgr-No_Colh2-B", "Lgr-No_Cell2", "Lgr-Str_Cell2",
    "Lgr-No_Colh1-B", "Lgr-Str_Head1", "Str_Colh2-LR", "Str_Ar-B-10-Box", "PTO",
    "Lgr-No_Cell3", "Lgr-No_Colh3-B", "Lgr-No_Cell4", "Lgr-Str_Cell3", "No_Cell11",
    "No_Cell12", "No_Cell13", "No_Cell6A", "No_Colh7", "No_Colh7-B", "No_Colh7-L",
    "No_Colh7-R", "No_Colh8", "No_Colh8-B", "No_Colh8-L", "No_Colh8-R", "Str_Colh6-B",
    "No_Colh9-B", "Big_Colh-B",
};

// Checks the two lists against each other in both directions, so a new style needs a definition
// and a place in kOrder. Placing it anywhere but at the end shifts the positions styleIndex
// returns for the styles after it.
std::vector<CellStyle> build() {
  auto all = definitions();
  std::vector<CellStyle> ordered;
  ordered.reserve(std::size(kOrder));
  for (std::string_view id : kOrder) {
    auto it = all.find(id);
    if (it == all.end()) throw std::logic_error("style catalogue lacks " + std::string(id));
    ordered.push_back(it->second);
    // Erasing what has been placed leaves only unlisted styles for the check below, and makes an
    // id that stands twice in kOrder fail the lookup the second time.
    all.erase(it);
  }
  if (!all.empty()) {
    // Names just the first leftover in id order, so several forgotten styles show up one run at a
    // time.
    throw std::logic_error("style catalogue order lacks " + all.begin()->first);
  }
  return ordered;
}

const std::unordered_map<std::string_view, int>& indexByName() {
  static const std::unordered_map<std::string_view, int> index = [] {
    // The keys are views into the id strings of the catalogue, not copies. They hold because that
    // vector is never changed after it is built; filling the map from a temporary copy would leave
    // them dangling.
    std::unordered_map<std::string_view, int> m;
    const auto& styles = styleCatalogue();
    for (int i = 0; i < static_cast<int>(styles.size()); ++i) m.emplace(styles[i].id, i);
    return m;
  }();
  return index;
}

}  // namespace

const std::vector<CellStyle>& styleCatalogue() {
  // If build throws, the static stays uninitialised and the next call tries again, so a mismatch
  // is reported on each use and no partial catalogue is ever returned.
  static const std::vector<CellStyle> catalogue = build();
  return catalogue;
}

// Positions count from 0, so Str_Cell1 is 0 and Str_Head1 is 1; an unknown id gives -1. The match
// is exact: Str-Ar-B-C-12 is found with its hyphen after Str, not with an underscore.
int styleIndex(std::string_view id) {
  const auto& index = indexByName();
  auto it = index.find(id);
  return it == index.end() ? -1 : it->second;
}

// The pointer refers to the shared table, so callers neither free nor copy it. Callers must allow
// for nullptr on an unknown id; fitColumnWidths then measures in regular Arial 10.
const CellStyle* findStyle(std::string_view id) {
  int i = styleIndex(id);
  return i < 0 ? nullptr : &styleCatalogue()[static_cast<std::size_t>(i)];
}

}  // namespace orv::report
