#pragma once

// The kit's root module: its version, the per-user data directory and JSON
// documents that a failed write never leaves half-written.

#include <filesystem>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tvbase {

inline constexpr std::string_view VERSION = "1.0.0";

using Document = nlohmann::ordered_json;

// The product's data directory (APPDATA, else home; then "Tarnvale"/product),
// created with its parents. Throws std::filesystem::filesystem_error.
std::filesystem::path store(std::string_view product);

// The document at `path`; on any failure `fallback`, or a new empty object.
Document load_json(const std::filesystem::path& path,
                   const std::optional<Document>& fallback = std::nullopt);

// Writes `data` through path + ".tmp" and one atomic rename; returns path.
std::filesystem::path save_json(const std::filesystem::path& path, const Document& data);

} // namespace tvbase
