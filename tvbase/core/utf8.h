#pragma once

// UTF-8 decoding and encoding shared by the JSON writer and reader, the
// script builder's trimming and the command-line tool's check of its values
// (header only, standard library only), so that all apply one rule for which
// byte sequences are text.

#include <cstddef>
#include <string>
#include <string_view>

namespace tvbase::utf8 {

// Decodes the well-formed sequence that starts at text[pos] (which must be in
// range) into `code_point` and returns its length in bytes, or 0 when the
// bytes there are not UTF-8: a stray continuation byte, a truncated or
// overlong sequence, an encoded surrogate or a value beyond U+10FFFF.
inline std::size_t decode(std::string_view text, std::size_t pos, char32_t& code_point) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        code_point = lead;
        return 1;
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, smallest = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - pos < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) return 0;
        value = (value << 6) | (next & 0x3F);
    }
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    if (value < smallest || surrogate || value > 0x10FFFF) return 0;
    code_point = value;
    return length;
}

// True when all of `text` is well-formed UTF-8.
inline bool is_valid(std::string_view text) {
    char32_t code_point = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = decode(text, pos, code_point);
        if (length == 0) return false;
        pos += length;
    }
    return true;
}

// Appends the UTF-8 form of a code point that is not a surrogate.
inline void encode(std::string& out, char32_t code_point) {
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code_point >> 18));
        out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

} // namespace tvbase::utf8
