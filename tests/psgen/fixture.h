#pragma once

// Whole-script fixtures. They were assembled from the header's twelve-line
// layout and the stored bodies with the example values typed in, never by
// running the builder, and they carry the default site domain.

#include "tvbase/psgen/psgen.h"
#include "tvbase/site.h"

#include <fstream>
#include <sstream>
#include <string>

namespace psgen_test {

inline std::string read_bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The fixture `name` with the domain this build was configured with.
inline std::string fixture(const std::string& name) {
    std::string text = read_bytes(std::string(TV_PSGEN_FIXTURES) + "/" + name);
    const std::string fixed_domain = "Generator — tarnvale.example";
    const auto at = text.find(fixed_domain);
    if (at != std::string::npos)
        text.replace(at, fixed_domain.size(), std::string("Generator — ") + tvbase::SITE_DOMAIN);
    return text;
}

} // namespace psgen_test
