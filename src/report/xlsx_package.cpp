/*
 * Loads, builds and saves a spreadsheet package as a set of named parts, deflating those parts
 * itself rather than leaving that to libzip. A part sits either as text in parts_ or already
 * deflated in deflated_, and setting it one way removes the other. Saving first turns the text
 * parts into DeflatedPart values, then gives each to libzip through a callback source that reports
 * sizes and checksum and hands out the bytes. libzip takes those bytes when the archive is closed,
 * so the deflated data must stay alive until then. Loading produces text parts only.
 */
#include "report/xlsx_package.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "lib/in_parts.h"

namespace orv::report {
namespace {

// Each Override gives a part's full path, so it has to match the names empty() stores. A part
// added there that is not plain XML by type needs an Override of its own here.
constexpr const char* kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>
</Types>)";

constexpr const char* kRootRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>)";

// The sheet's r:id is looked up in kWorkbookRels, where rId1 leads to worksheets/sheet1.xml, so
// the two must change together. fullCalcOnLoad has the spreadsheet program calculate formulas on
// opening instead of relying on stored results.
constexpr const char* kWorkbook =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets>
<calcPr fullCalcOnLoad="1"/>
</workbook>)";

constexpr const char* kWorkbookRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
</Relationships>)";

constexpr const char* kSheet =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheetViews><sheetView workbookViewId="0"/></sheetViews>
<sheetFormatPr defaultRowHeight="12.75"/>
<sheetData/>
<pageMargins left="0.75" right="0.75" top="1" bottom="1" header="0.5" footer="0.5"/>
</worksheet>)";

// A cell that names no format gets entry 0 of cellXfs, here Arial 10 with no fill or border.
// Spreadsheet programs reserve the first two fills, none and gray125, so further fills must come
// after them.
constexpr const char* kStyles =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<fonts count="1"><font><sz val="10"/><name val="Arial"/></font></fonts>
<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>
<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>
<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>
<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>
<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>
</styleSheet>)";

using Deflated = DeflatedPart;

// Text of this size or more is deflated in pieces on threads of their
// own. Each piece is a raw deflate stream of its own, ended on a byte
// boundary by a sync flush (the last by the stream's end), so the pieces
// laid end to end are one valid stream; their checksums are combined.
constexpr std::size_t kPiece = std::size_t{1} << 20;

// Deflates one piece in a single call and sets `out` and `crc` afresh. Window bits of -15 give raw
// deflate without the zlib header and trailer, which is the form a zip entry stores.
void deflateInto(const char* text, std::size_t size, bool last, std::string& out, std::uint32_t& crc) {
  z_stream z{};
  // The fastest level: a sheet of a large report is tens of megabytes of
  // XML, and the default level spends seconds on it for a few per cent.
  if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("cannot deflate a workbook part");
  // deflateBound covers a single Z_FINISH call. A sync flush also appends an empty stored block of
  // a few bytes, and the extra 16 leave room for it.
  out.resize(deflateBound(&z, size) + 16);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text));
  z.avail_in = static_cast<uInt>(size);
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int done = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
  // The piece counts as done only if all the input was taken and the call ended as expected:
  // Z_STREAM_END for the last piece, Z_OK for a flushed one.
  const bool whole = (last ? done == Z_STREAM_END : done == Z_OK) && z.avail_in == 0;
  out.resize(out.size() - z.avail_out);
  // Ended before the check below throws, so a failure does not leak zlib's state.
  deflateEnd(&z);
  if (!whole) throw std::runtime_error("cannot deflate a workbook part");
  // The checksum is of the text before deflating, as a zip entry requires.
  crc = static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(text), static_cast<uInt>(size)));
}

Deflated deflated(const std::string& content) {
  // Rounds up, so 2.5 MiB gives three pieces and exactly 2 MiB gives two. Empty content still gets
  // one piece, because even an empty deflate stream needs its end marker.
  const std::size_t pieces = std::max<std::size_t>(1, (content.size() + kPiece - 1) / kPiece);
  std::vector<std::string> out(pieces);
  std::vector<std::uint32_t> crcs(pieces);
  // At most eight threads and never more than there are pieces. hardware_concurrency() may return
  // 0 when the count is unknown, which the max turns into one.
  const unsigned threads = static_cast<unsigned>(
      std::min<std::size_t>(pieces, std::max(1u, std::min(8u, std::thread::hardware_concurrency()))));
  runInParts(threads, [&](unsigned t) {
    // Pieces are dealt out in turn: with two threads and five pieces, one takes 0, 2 and 4, the
    // other 1 and 3. Each piece has its own slot in `out` and `crcs`, so no lock is needed.
    for (std::size_t i = t; i < pieces; i += threads) {
      const std::size_t from = i * kPiece;
      const std::size_t size = std::min(kPiece, content.size() - std::min(from, content.size()));
      deflateInto(content.data() + from, size, i + 1 == pieces, out[i], crcs[i]);
    }
  });
  Deflated d;
  d.size = content.size();
  std::size_t total = 0;
  for (const std::string& o : out) total += o.size();
  d.data.reserve(total);
  for (std::size_t i = 0; i < pieces; ++i) {
    d.data += out[i];
    const std::size_t from = i * kPiece;
    const std::size_t size = std::min(kPiece, content.size() - std::min(from, content.size()));
    // crc32_combine needs the length of the text behind the second checksum, not its deflated
    // length, and the pieces must be combined in their order in the text.
    d.crc = i == 0 ? crcs[0]
                   : static_cast<std::uint32_t>(crc32_combine(d.crc, crcs[i], static_cast<z_off_t>(size)));
  }
  return d;
}

// A zip source handing libzip a part already deflated: the writer copies
// its bytes as they are, with the sizes and checksum it reports.
struct Reading {
  // Borrowed, not owned: the DeflatedPart must outlive the libzip source that reads it.
  const Deflated* part;
  std::size_t at;
};

zip_int64_t deflatedSource(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* r = static_cast<Reading*>(state);
  switch (cmd) {
    case ZIP_SOURCE_OPEN:
      // Starting over on each open lets libzip read the source more than once.
      r->at = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      // Never copies past the end of the data. Once `at` reaches it, n is 0, which tells libzip
      // the part is finished.
      const std::size_t n = std::min<std::size_t>(len, r->part->data.size() - r->at);
      std::memcpy(data, r->part->data.data() + r->at, n);
      r->at += n;
      return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      // Only fields flagged here are taken as known. Reporting the deflate method together with
      // both sizes and the checksum is what lets the bytes go through without being deflated
      // again.
      st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD |
                  ZIP_STAT_ENCRYPTION_METHOD;
      st->size = r->part->size;
      st->comp_size = r->part->data.size();
      st->crc = r->part->crc;
      st->comp_method = ZIP_CM_DEFLATE;
      st->encryption_method = ZIP_EM_NONE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return 2 * sizeof(int);
    case ZIP_SOURCE_FREE:
      delete r;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                             ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      return -1;
  }
}

// Discards rather than closes, so an archive abandoned by an exception is not written out. For an
// archive opened to read it simply releases it.
struct ZipCloser {
  void operator()(zip_t* z) const {
    if (z) zip_discard(z);
  }
};

}  // namespace

// Gives callers that produce a part bit by bit the same deflating as deflated(). Exactly one
// piece, the final one, may have `last` set: without it the joined stream has no end, and set too
// early it ends before the remaining pieces.
DeflatedPart deflatePiece(std::string_view text, bool last) {
  DeflatedPart piece;
  deflateInto(text.data(), text.size(), last, piece.data, piece.crc);
  piece.size = text.size();
  return piece;
}

void appendPiece(DeflatedPart& part, const DeflatedPart& piece) {
  // Both fields are tested because a first piece of empty text leaves size at 0 but still adds
  // deflate bytes. The test has to come before size and data grow below.
  part.crc = part.size == 0 && part.data.empty()
                 ? piece.crc
                 : static_cast<std::uint32_t>(crc32_combine(part.crc, piece.crc, static_cast<z_off_t>(piece.size)));
  part.size += piece.size;
  part.data += piece.data;
}

void XlsxPackage::setDeflated(const std::string& name, DeflatedPart part) {
  // Keeps a name in one map at a time, as set() does from the other side; otherwise write() would
  // add the part twice. has() and part() look in parts_ alone, so they no longer find this name.
  parts_.erase(name);
  deflated_[name] = std::move(part);
}

XlsxPackage XlsxPackage::empty() {
  XlsxPackage p;
  p.set("[Content_Types].xml", kContentTypes);
  p.set("_rels/.rels", kRootRels);
  p.set("xl/workbook.xml", kWorkbook);
  p.set("xl/_rels/workbook.xml.rels", kWorkbookRels);
  p.set("xl/worksheets/sheet1.xml", kSheet);
  p.set("xl/styles.xml", kStyles);
  return p;
}

XlsxPackage XlsxPackage::read(const std::filesystem::path& file) {
  int error = 0;
  std::unique_ptr<zip_t, ZipCloser> z(zip_open(file.c_str(), ZIP_RDONLY, &error));
  if (!z) throw std::runtime_error("not a workbook package: " + file.string());
  XlsxPackage p;
  // A part's size is what the archive declares: a workbook made to unpack
  // into more than a template or a book ever holds is refused before its
  // memory is taken, and no part is read past what it declared.
  auto tooLarge = [&](const std::string& what) {
    return std::runtime_error("the workbook " + file.string() + " is refused: " + what + " unpacks to more than " +
                              std::to_string(kMaxUnpacked / (1024 * 1024)) + " MB");
  };
  std::uint64_t whole = 0;
  zip_int64_t n = zip_get_num_entries(z.get(), 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    // An entry libzip cannot describe is skipped, while one it describes but cannot read fails the
    // whole load.
    zip_stat_t st;
    if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
    std::string name = st.name;
    if (!name.empty() && name.back() == '/') continue;  // a folder entry
    if ((st.valid & ZIP_STAT_SIZE) == 0) throw std::runtime_error("cannot read " + name + " in " + file.string());
    if (st.size > kMaxUnpacked) throw tooLarge("its part " + name);
    // Cannot overflow, since both numbers are at most kMaxUnpacked here. Parts of 40 MB and 30 MB
    // each pass the check above, but the second brings the total to 70 MB and is refused.
    whole += st.size;
    if (whole > kMaxUnpacked) throw tooLarge("the whole");
    zip_file_t* f = zip_fopen_index(z.get(), static_cast<zip_uint64_t>(i), 0);
    if (!f) throw std::runtime_error("cannot read " + name + " in " + file.string());
    std::string content(static_cast<std::size_t>(st.size), '\0');
    // An empty part is complete without reading. Otherwise a short read or an error (-1) differs
    // from the declared size and throws below.
    zip_int64_t got = content.empty() ? 0 : zip_fread(f, content.data(), st.size);
    zip_fclose(f);
    if (got != static_cast<zip_int64_t>(st.size)) {
      throw std::runtime_error("cannot read " + name + " in " + file.string());
    }
    p.parts_[name] = std::move(content);
  }
  return p;
}

void XlsxPackage::write(const std::filesystem::path& file) const {
  // [Content_Types].xml goes first, as readers expect.
  std::vector<std::pair<const std::string*, const std::string*>> order;
  // The pointers lead into the map's nodes, which stay where they are, so no part's text is
  // copied.
  if (has("[Content_Types].xml")) order.emplace_back(&parts_.find("[Content_Types].xml")->first, &part("[Content_Types].xml"));
  for (const auto& [name, content] : parts_)
    if (name != "[Content_Types].xml") order.emplace_back(&name, &content);
  // Deflated before the archive is opened, the large sheet in pieces on
  // threads: libzip would deflate every part on this one.
  std::vector<Deflated> packed;
  packed.reserve(order.size() + deflated_.size());
  for (const auto& entry : order) packed.push_back(deflated(*entry.second));
  std::vector<const Deflated*> sources;
  // Taken only after `packed` is complete, since a vector that grows would move its elements.
  // `sources` runs parallel to `order`: entry i of both is the same part.
  for (const Deflated& d : packed) sources.push_back(&d);
  for (const auto& [name, part] : deflated_) {
    order.emplace_back(&name, nullptr);
    sources.push_back(&part);
  }

  int error = 0;
  zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!z) throw std::runtime_error("cannot write workbook " + file.string());
  std::unique_ptr<zip_t, ZipCloser> guard(z);
  for (std::size_t i = 0; i < order.size(); ++i) {
    const std::string& name = *order[i].first;
    auto reading = std::make_unique<Reading>(Reading{sources[i], 0});
    // Until the source exists, the unique_ptr still owns the Reading, so a failure here frees it.
    zip_source_t* src = zip_source_function(z, deflatedSource, reading.get());
    if (src) reading.release();  // the source frees it
    // On success the archive takes over the source. On failure it stays ours, and freeing it below
    // also deletes the Reading through ZIP_SOURCE_FREE.
    zip_int64_t index = src ? zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      if (src) zip_source_free(src);
      throw std::runtime_error("cannot write " + name + " into " + file.string());
    }
  }
  // The file is really written here. A failed close leaves the archive open for the guard to
  // discard; a successful one has freed it, so the guard must let go.
  if (zip_close(z) != 0) throw std::runtime_error("cannot write workbook " + file.string());
  guard.release();
}

// The reference leads into parts_: set() on this name changes the text behind it, and
// setDeflated() leaves it dangling.
const std::string& XlsxPackage::part(const std::string& name) const {
  auto it = parts_.find(name);
  if (it == parts_.end()) throw std::out_of_range("workbook part " + name + " missing");
  return it->second;
}

}  // namespace orv::report
