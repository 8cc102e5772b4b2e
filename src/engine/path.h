#pragma once
// File names as the tables and settings store them: matched without regard
// to case, with backslashes as folder separators and an optional drive
// letter ("C:\ORV\DATA\XYMAS.DBF").
#include <optional>
#include <string>
#include <string_view>

namespace orv::engine {

// Backslashes become slashes and a leading drive letter ("C:") is dropped.
std::string normalizePath(std::string_view stored);

// The existing file or folder that `path` names when each segment is
// matched ignoring case (an exact match is preferred). std::nullopt when
// some segment has no match.
std::optional<std::string> resolvePath(std::string_view path);

// The path to create a new file under: the folder resolved ignoring case,
// the last segment resolved when such a file exists, kept as given otherwise.
std::string resolveForCreate(std::string_view path);

// `path` with its extension replaced (".fpt", ".cdx"), matched ignoring case
// when such a file exists; with the extension in the case of `path`'s own
// extension otherwise.
std::string companionPath(const std::string& path, std::string_view extension);

}  // namespace orv::engine
