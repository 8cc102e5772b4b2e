// Moving through a table: the current row, top and bottom, skipping in
// record or tag order past deleted and filtered rows, counting.
#include "engine/table_impl.h"

namespace orv::engine {

// A filter must be set before this is called, as an empty std::function throws
// std::bad_function_call.
bool Table::Impl::filterPasses(std::uint32_t n, const char* r, const Table& owner) const {
  return filter(Table::recordAt(owner, r, n));
}

// ---------------------------------------------------------------- position

std::uint32_t Table::recordCount() const {
  d_->sync();
  return d_->count();
}

std::uint32_t Table::recno() const {
  d_->sync();
  return d_->recno;
}

bool Table::eof() const {
  d_->sync();
  return d_->atEof;
}

bool Table::bof() const { return d_->atBof; }

// Row 0 stands for "no row" and becomes the end position: with 5 rows, recno 6 and eof. The bof
// flag is left alone, so each mover here settles it itself.
void detail::place(Table::Impl& d, std::uint32_t n) {
  if (n == 0) {
    d.recno = d.count() + 1;
    d.atEof = true;
  } else {
    d.recno = n;
    d.atEof = false;
  }
}

void Table::goTop() {
  Impl& d = *d_;
  d.sync();
  d.atBof = false;
  std::uint32_t n = 0;
  if (d.ordered()) {
    n = d.orderFirst(*this);
    while (n && !d.visible(n, *this)) n = d.orderNext(n);
  } else {
    for (std::uint32_t r = 1; r <= d.count(); ++r)
      if (d.visible(r, *this)) {
        n = r;
        break;
      }
  }
  detail::place(d, n);
  // With no visible row, bof and eof are both set.
  if (n == 0) d.atBof = true;
}

void Table::goBottom() {
  Impl& d = *d_;
  d.sync();
  d.atBof = false;
  std::uint32_t n = 0;
  if (d.ordered()) {
    n = d.orderLast(*this);
    while (n && !d.visible(n, *this)) n = d.orderPrev(n);
  } else {
    // The unsigned r stops at 0, and an empty table never enters the loop.
    for (std::uint32_t r = d.count(); r >= 1; --r)
      if (d.visible(r, *this)) {
        n = r;
        break;
      }
  }
  detail::place(d, n);
  if (n == 0) d.atBof = true;
}

// One past the last row is accepted as the end: with 5 rows, go(6) gives eof and go(7) throws.
// Neither the filter nor the deletion flag is consulted, so a hidden row can become current.
void Table::go(std::uint32_t recno) {
  Impl& d = *d_;
  d.sync();
  if (recno == 0 || recno > d.count() + 1)
    throw UsageError(d.name + ": record " + std::to_string(recno) + " is out of range (1 to " +
                     std::to_string(d.count()) + ")");
  d.atBof = false;
  detail::place(d, recno > d.count() ? 0 : recno);
}

void Table::skip(long count) {
  Impl& d = *d_;
  d.sync();
  d.atBof = false;
  if (count == 1 && !d.ordered() && !d.filter) {
    // The common scan, one row on in record order without a filter: step
    // over the deleted rows on the record bytes themselves.
    if (d.atEof) return;
    const std::uint32_t total = d.count();
    const std::size_t length = d.header.recordLength;
    std::uint32_t n = d.recno;
    const char* r = d.recordBytes(n);
    while (n < total) {
      ++n;
      r += length;
      if (r[0] == ' ' || d.showDeleted || !d.flaggedDeleted(r[0])) {
        detail::place(d, n);
        return;
      }
    }
    detail::place(d, 0);
    return;
  }
  if (count >= 0) {
    for (long k = 0; k < count && !d.atEof; ++k) {
      std::uint32_t n = d.recno;
      // Steps before testing, so the current row is always left behind; 0 ends the search and
      // becomes eof.
      do {
        n = d.ordered() ? d.orderNext(n) : (n >= d.count() ? 0 : n + 1);
      } while (n && !d.visible(n, *this));
      detail::place(d, n);
    }
    return;
  }
  for (long k = 0; k < -count; ++k) {
    std::uint32_t n;
    // From the end, the first step back tries the last row itself, so skip(-1) at eof lands on the
    // last visible row.
    if (d.atEof) {
      n = d.ordered() ? d.orderLast(*this) : d.count();
    } else {
      n = d.ordered() ? d.orderPrev(d.recno) : d.recno - 1;
    }
    while (n && !d.visible(n, *this)) n = d.ordered() ? d.orderPrev(n) : n - 1;
    if (n == 0) {
      // Before the first row: on the first visible one, with bof.
      goTop();
      // Set after goTop, which clears the flag when it finds a row.
      d.atBof = true;
      return;
    }
    detail::place(d, n);
  }
}

// The eof test comes first because recno is then one past the last row, where there is no flag
// byte to read.
bool Table::deleted() const {
  d_->sync();
  return !d_->atEof && d_->flaggedDeleted(d_->recordBytes(d_->recno)[0]);
}

// Tests every row in record order and leaves the position alone; recordCount also includes the
// hidden rows.
std::size_t Table::count() {
  Impl& d = *d_;
  d.sync();
  std::size_t total = 0;
  for (std::uint32_t r = 1; r <= d.count(); ++r)
    if (d.visible(r, *this)) ++total;
  return total;
}

// The current row stays put even if this hides it; only later moves and counts heed the change.
void Table::setShowDeleted(bool show) { d_->showDeleted = show; }
bool Table::showDeleted() const { return d_->showDeleted; }
void Table::setFilter(std::function<bool(const Record&)> filter) { d_->filter = std::move(filter); }

// At the end this yields the blank row, numbered count() + 1, so callers can read fields without
// testing eof.
Record Table::record() const {
  Impl& d = *d_;
  d.sync();
  if (d.atEof || d.recno == 0 || d.recno > d.count()) return recordAt(*this, d.blank.data(), d.count() + 1);
  return recordAt(*this, d.recordBytes(d.recno), d.recno);
}
}  // namespace orv::engine
