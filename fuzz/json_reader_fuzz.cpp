// Feeds arbitrary bytes to the JSON reader. Whatever it accepts must write
// and read back to the same text, so the writer is exercised on every
// document the reader can produce.

#include "tvbase/core/json.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tvbase::Document doc;
    try {
        doc = tvbase::read_json(text);
    } catch (const tvbase::JsonError&) {
        return 0;
    }
    const std::string written = tvbase::write_json(doc);
    if (tvbase::write_json(tvbase::read_json(written)) != written) std::abort();
    return 0;
}
