// The deletion flag of a row: delete and recall.
#include <string>

#include "engine/table_impl.h"
#include "engine/unit_hooks.h"

namespace orv::engine {
namespace {

void setDeletionFlag(Table::Impl& d, char flag) {
  d.requireWritable();
  if (d.atEof) throw UsageError(d.name + ": no current record");
  std::uint32_t n = d.recno;
  if (d.memory) {
    d.rows[static_cast<size_t>(n - 1) * d.header.recordLength] = flag;
    d.tagsChanged(n);
    return;
  }
  // Tags hold only rows not deleted, so the flag is a change every seat
  // takes into its tags: logged first, as a replace is.
  detail::writeRowUnderHeaderLock(d, n, [&] {
    if (detail::activeUnit) {
      std::string rec(d.recordBytes(n), d.header.recordLength);
      rec[0] = flag;
      detail::unitBeforeWrite(d, n, rec.data());
    }
    d.tagsLogChange(n);
    d.writeAt(d.header.headerLength + static_cast<std::uint64_t>(n - 1) * d.header.recordLength, &flag, 1);
    d.writeFixedHeader();
  });
}

}  // namespace

void Table::deleteRecord() {
  d_->sync();
  setDeletionFlag(*d_, '*');
}

void Table::recall() {
  d_->sync();
  setDeletionFlag(*d_, ' ');
}
}  // namespace orv::engine
