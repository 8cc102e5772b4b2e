#pragma once
// Exceptions thrown by the engine. Every message names the file, table, field
// or value concerned, so a log line alone tells what went wrong.
#include <stdexcept>
#include <string>

namespace orv::engine {

// Base of every engine failure.
class EngineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file that is missing, unreadable, truncated or not a table we understand.
class FileError : public EngineError {
 public:
  using EngineError::EngineError;
};

// A value that does not fit its field (a number too wide, a bad date) or a
// field that the caller named but the table does not have.
class ValueError : public EngineError {
 public:
  using EngineError::EngineError;
};

// The table is in use elsewhere in a way that forbids what was asked: an
// exclusive open while others have it open, a shared open while another holds
// it exclusively, pack or zap without exclusive use.
class InUseError : public EngineError {
 public:
  using EngineError::EngineError;
};

// The caller broke the engine's contract (no current order for a seek, a
// write on a read-only cursor, ...). Means the program is wrong.
class UsageError : public EngineError {
 public:
  using EngineError::EngineError;
};

}  // namespace orv::engine

#include <functional>

namespace orv::engine {

// Where the engine reports problems that do not stop it: a table opened
// read-only because its header disagrees with its file (reported when it
// is opened), and malformed values its reads met (reported when it is
// closed). Each line names the file and, for values, the field. The
// handler is process-wide, called on the thread that opened or closed the
// table; none is set at first (the lines stay in Table::warnings()).
using WarningHandler = std::function<void(const std::string& line)>;
void setWarningHandler(WarningHandler handler);
// Calls the handler, if any, with `line`; never throws.
void reportWarning(const std::string& line) noexcept;

}  // namespace orv::engine
