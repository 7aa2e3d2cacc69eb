#include "tvbase/psgen/psgen.h"

#include "tvbase/core/utf8.h"
#include "tvbase/psgen/hidden_characters.h"

#include <algorithm>
#include <iterator>
#include <optional>

// What the builder asks of a value's UTF-8 text: its white space trimmed,
// whether it holds a hidden character, and its length as a field counts it
// (UTF-16 units).

namespace tvbase::psgen {

namespace {

struct CodePoint {
    char32_t value;
    std::size_t length; // in bytes
};

bool is_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The code point that starts at `at`, or nothing when the bytes there are not
// well-formed UTF-8, so that malformed text is never mistaken for white space.
std::optional<CodePoint> decode_at(std::string_view text, std::size_t at) {
    CodePoint decoded{};
    decoded.length = utf8::decode(text, at, decoded.value);
    if (decoded.length == 0) return std::nullopt;
    return decoded;
}

// The code point that ends at the end of `text`, if the text ends in one.
std::optional<CodePoint> decode_last(std::string_view text) {
    std::size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 &&
           is_continuation(static_cast<unsigned char>(text[start])))
        --start;
    const auto decoded = decode_at(text, start);
    if (!decoded || start + decoded->length != text.size()) return std::nullopt;
    return decoded;
}

// General category Zs and bidirectional classes WS, B and S; not U+200B.
bool is_trimmed_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_hidden(char32_t c) {
    const auto* const after = std::upper_bound(
        std::begin(HIDDEN_CHARACTERS), std::end(HIDDEN_CHARACTERS), c,
        [](char32_t point, const CodePointRange& range) { return point < range.first; });
    return after != std::begin(HIDDEN_CHARACTERS) && c <= std::prev(after)->last;
}

} // namespace

std::string_view trim_space(std::string_view text) {
    while (!text.empty()) {
        const auto first = decode_at(text, 0);
        if (!first || !is_trimmed_space(first->value)) break;
        text.remove_prefix(first->length);
    }
    while (!text.empty()) {
        const auto last = decode_last(text);
        if (!last || !is_trimmed_space(last->value)) break;
        text.remove_suffix(last->length);
    }
    return text;
}

bool holds_hidden_characters(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto decoded = decode_at(text, at);
        if (!decoded || is_hidden(decoded->value)) return true;
        at += decoded->length;
    }
    return false;
}

std::size_t utf16_length(std::string_view text) {
    std::size_t units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (!is_continuation(byte)) ++units;
        if (byte >= 0xF0) ++units; // a code point beyond U+FFFF takes two units
    }
    return units;
}

} // namespace tvbase::psgen
