#pragma once

// JSON documents: read, written, and kept in files that a failed write never
// leaves half-written.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tvbase {

using Document = nlohmann::ordered_json;

// A text that is not a JSON document, or a value that has no JSON form.
class JsonError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Objects and arrays nest at most this deep, in what is written and in what
// is read, so that every written document reads back and no input can
// exhaust the stack.
inline constexpr int MAX_JSON_DEPTH = 512;

// load_json reads no file longer than this; the kit's documents are small,
// and a file beyond it is taken as not a document.
inline constexpr std::size_t MAX_JSON_FILE_BYTES = std::size_t{64} << 20;

// The document in the regular file at `path`; on any failure (a directory,
// pipe or device, a file longer than MAX_JSON_FILE_BYTES, text that is not a
// document) `fallback`, or a new empty object.
Document load_json(const std::filesystem::path& path,
                   const std::optional<Document>& fallback = std::nullopt);

// Writes `data` to a new temporary file beside `path` (named by
// temporary_name_for) and renames it over `path` in one step; returns path.
// Throws JsonError for a value with no JSON form and
// std::filesystem::filesystem_error for a path or file failure; either way
// nothing at `path` has changed.
std::filesystem::path save_json(const std::filesystem::path& path, const Document& data);

// The document's file form: two-space indentation, CR LF line ends, every
// character outside printable ASCII escaped. Throws JsonError for a binary
// value, a string that is not UTF-8 or nesting beyond MAX_JSON_DEPTH.
std::string write_json(const Document& data);

// Parses one JSON document, also taking NaN, Infinity and -Infinity as
// numbers; a repeated key keeps its last value at its first position. A
// number beyond the range of a double reads as the nearest double (an
// infinity or zero), a whole number beyond 64 bits as the nearest double.
// Throws JsonError for anything else.
Document read_json(std::string_view text);

} // namespace tvbase
