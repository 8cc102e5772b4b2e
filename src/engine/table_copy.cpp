// Copies between tables: the structure, the rows into a new table, and the
// rows of another table appended by field name.
#include <sys/stat.h>

#include <cstring>

#include "engine/table_impl.h"

namespace orv::engine {

void Table::copyStructure(const std::string& path) const {
  auto t = Table::create(path, d_->fieldList, d_->header.layout == TableLayout::DBase3 ? TableLayout::DBase3
                                              : d_->header.layout);
  (void)t;
}

// Walks the source with its own cursor and appends what it visits to a new table, so rows left out
// as deleted close up and later rows get lower record numbers. Cursor and showDeleted are put back
// at the end.
void Table::copyTo(const std::string& path, bool withDeleted) {
  Impl& d = *d_;
  auto target = Table::create(path, d.fieldList, d.header.layout);
  Impl& t = *target->d_;
  // The copy keeps the source's code page, so its bytes copy as they are.
  t.header.codePageMark = d.header.codePageMark;
  t.codePage = d.codePage;
  // The mark is kept twice in memory, in the parsed header and in the raw header bytes, and both
  // must agree.
  t.fixed[29] = d.header.codePageMark;
  if (t.codePage != CodePage::Utf8) {
    t.writeAt(29, &t.fixed[29], 1);  // on disk even when no row follows
    struct stat st {};
    ::fstat(t.fd, &st);
    // The mask keeps only the read and write bits of the new table's own mode: 0100640 gives 0640.
    detail::writeCodePageFile(t.path, t.codePage, st.st_mode & 0666);
  }
  bool shown = d.showDeleted;
  d.showDeleted = withDeleted;
  std::uint32_t keep = d.recno;
  bool keepEof = d.atEof;
  std::string batch;
  std::uint32_t n = 0;
  std::vector<int> memoFields;
  for (size_t i = 0; i < d.fieldList.size(); ++i)
    if (detail::isMemoType(d.fieldList[i].type, d.header)) memoFields.push_back(static_cast<int>(i));
  try {
    for (goTop(); !eof(); skip()) {
      const char* src = d.recordBytes(d.recno);
      std::string rec = t.blank;
      for (size_t i = 0; i < d.fieldList.size(); ++i) {
        const FieldLayout& a = d.layoutOf(static_cast<int>(i));
        const FieldLayout& b = t.layoutOf(static_cast<int>(i));
        std::memcpy(rec.data() + b.offset, src + a.offset, static_cast<size_t>(a.field.width));
      }
      // Byte 0 is the deletion flag and belongs to no field, so the loop above does not carry it
      // over.
      rec[0] = src[0];
      // The pointers just copied are block numbers in the source's memo file. Each text is written
      // anew to the target and its pointer overwritten, so this must follow the plain field copy.
      for (int i : memoFields) {
        const FieldLayout& a = d.layoutOf(i);
        const FieldLayout& b = t.layoutOf(i);
        std::uint32_t block = 0;
        if (a.field.width == 4) std::memcpy(&block, src + a.offset, 4);
        else block = detail::readMemoPointer(std::string_view(src + a.offset, 10)).value_or(0);
        std::uint32_t nb = t.writeMemo(d.readMemo(block));
        if (b.field.width == 4) {
          std::memcpy(rec.data() + b.offset, &nb, 4);
        } else {
          std::string ptr = nb ? std::to_string(nb) : std::string();
          ptr.insert(0, 10 - ptr.size(), ' ');
          std::memcpy(rec.data() + b.offset, ptr.data(), 10);
        }
      }
      batch += rec;
      // Batching bounds the memory held: 10000 rows go out as 4096, 4096 and, after the loop,
      // 1808. With nothing left over, appendRows returns at once on n = 0.
      if (++n == 4096) {
        detail::appendRows(t, batch, n);
        batch.clear();
        n = 0;
      }
    }
    detail::appendRows(t, batch, n);
  } catch (...) {
    d.showDeleted = shown;
    throw;
  }
  d.showDeleted = shown;
  if (keepEof) detail::place(d, 0);
  else detail::place(d, keep);
  target->flush();
}

// Source fields with no namesake here are dropped, and our fields with no namesake there stay as
// in the blank record. Bad values are collected as issues and do not stop the run.
std::vector<AppendIssue> Table::appendFrom(Table& source) {
  Impl& d = *d_;
  Impl& s = *source.d_;
  d.requireWritable();
  std::vector<std::pair<int, int>> pairs;  // source field -> our field
  for (size_t i = 0; i < s.fieldList.size(); ++i) {
    int j = d.findField(s.fieldList[i].name);
    if (j >= 0) pairs.emplace_back(static_cast<int>(i), j);
  }
  std::vector<AppendIssue> issues;
  std::uint32_t keep = s.recno;
  bool keepEof = s.atEof;
  std::string batch;
  std::uint32_t n = 0;
  d.lockHeader();
  try {
    // Taken under the lock, because appendRows works out the first new record number from the
    // current count.
    d.syncNow();
    for (source.goTop(); !source.eof(); source.skip()) {
      Record r = source.record();
      std::string rec = d.blank;
      std::vector<detail::Encoded> enc;
      for (auto [si, di] : pairs) {
        Value v = r.value(si);
        detail::Encoded e;
        std::string problem;
        // A cut text gives an issue and is still stored; a refused value gives an issue and leaves
        // its field blank.
        bool ok = detail::encodeField(d, di, v, e, &problem);
        if (!problem.empty()) issues.push_back({r.recno(), d.fieldList[di].name, v.asText(), problem});
        if (ok) enc.push_back(std::move(e));
      }
      detail::patch(d, rec, enc);
      if (r.deleted()) rec[0] = '*';
      batch += rec;
      if (++n == 4096) {
        detail::appendRows(d, batch, n);
        batch.clear();
        n = 0;
      }
    }
    detail::appendRows(d, batch, n);
  } catch (...) {
    d.unlockHeader();
    throw;
  }
  d.unlockHeader();
  if (keepEof) detail::place(s, 0);
  else detail::place(s, keep);
  goBottom();
  return issues;
}
}  // namespace orv::engine
