#pragma once

// The per-user data directory of a product.

#include <filesystem>
#include <string_view>

namespace tvbase {

// The product's data directory (APPDATA, else home; then "Tarnvale"/product),
// created with its parents. Throws std::filesystem::filesystem_error.
std::filesystem::path store(std::string_view product);

} // namespace tvbase
