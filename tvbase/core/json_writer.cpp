// The document's file form. nlohmann's own dump differs from it (NaN, the
// float forms, line ends), so the text is built here.

#include "tvbase/core/json.h"
#include "tvbase/core/utf8.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace tvbase {

namespace {

constexpr std::string_view LINE_END = "\r\n";
constexpr char HEX_DIGITS[] = "0123456789abcdef";

// A double as its shortest round-trip digits and the decimal exponent of the
// first digit: value = [-]d.ddd x 10^exponent.
struct Decimal {
    bool negative = false;
    std::string_view digits;
    int exponent = 0;
};

Decimal shortest_decimal(double value, char (&buffer)[32]) {
    // Scientific form "[-]d[.ddd]e[+-]dd" holds the digits and exponent apart.
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    (void)error; // 32 bytes hold any double in this form
    Decimal decimal;
    char* cursor = buffer;
    if (*cursor == '-') {
        decimal.negative = true;
        ++cursor;
    }
    char* const digits = cursor;
    char* write = cursor + 1;
    cursor += 1;
    if (*cursor == '.') {
        // Close the gap left by the point so that the digits are contiguous.
        for (++cursor; *cursor != 'e'; ++cursor)
            *write++ = *cursor;
    }
    decimal.digits = std::string_view(digits, static_cast<std::size_t>(write - digits));
    std::from_chars(cursor + 1 + (cursor[1] == '+'), end, decimal.exponent);
    return decimal;
}

void append_exponent_form(std::string& out, const Decimal& decimal) {
    out += decimal.digits.front();
    if (decimal.digits.size() > 1) {
        out += '.';
        out += decimal.digits.substr(1);
    }
    out += 'e';
    out += decimal.exponent < 0 ? '-' : '+';
    const int size = std::abs(decimal.exponent);
    if (size < 10) out += '0';
    out += std::to_string(size);
}

void append_point_form(std::string& out, const Decimal& decimal) {
    const std::string_view digits = decimal.digits;
    if (decimal.exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-decimal.exponent - 1), '0');
        out += digits;
        return;
    }
    const auto whole = static_cast<std::size_t>(decimal.exponent) + 1;
    if (digits.size() <= whole) {
        out += digits;
        out.append(whole - digits.size(), '0');
        out += ".0";
    } else {
        out += digits.substr(0, whole);
        out += '.';
        out += digits.substr(whole);
    }
}

void append_float(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-Infinity" : "Infinity";
        return;
    }
    char buffer[32];
    const Decimal decimal = shortest_decimal(value, buffer);
    if (decimal.negative) out += '-';
    // Very small and very large sizes read better with an exponent.
    const bool exponent_form = value != 0 && (decimal.exponent < -4 || decimal.exponent >= 16);
    if (exponent_form)
        append_exponent_form(out, decimal);
    else
        append_point_form(out, decimal);
}

template <typename Integer> void append_integer(std::string& out, Integer value) {
    char buffer[24];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error; // 24 bytes hold any 64-bit integer
    out.append(buffer, end);
}

void append_unicode_escape(std::string& out, char32_t unit) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += HEX_DIGITS[(unit >> shift) & 0xF];
}

void append_escape(std::string& out, char32_t code_point) {
    switch (code_point) {
    case '"':
        out += "\\\"";
        return;
    case '\\':
        out += "\\\\";
        return;
    case '\b':
        out += "\\b";
        return;
    case '\f':
        out += "\\f";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    default:
        break;
    }
    if (code_point > 0xFFFF) {
        const char32_t offset = code_point - 0x10000;
        append_unicode_escape(out, 0xD800 + (offset >> 10));
        append_unicode_escape(out, 0xDC00 + (offset & 0x3FF));
    } else {
        append_unicode_escape(out, code_point);
    }
}

bool is_plain(char byte) {
    return byte >= ' ' && byte <= '~' && byte != '"' && byte != '\\';
}

void append_string(std::string& out, std::string_view text) {
    out += '"';
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t run_start = pos;
        while (pos < text.size() && is_plain(text[pos]))
            ++pos;
        out.append(text, run_start, pos - run_start);
        if (pos == text.size()) break;
        char32_t code_point = 0;
        const std::size_t length = utf8::decode(text, pos, code_point);
        if (length == 0)
            throw JsonError("a string that is not UTF-8 has no JSON form (byte " +
                            std::to_string(pos) + ")");
        append_escape(out, code_point);
        pos += length;
    }
    out += '"';
}

class Writer {
  public:
    std::string take() { return std::move(out_); }

    void value(const Document& data, int depth) {
        using Type = Document::value_t;
        switch (data.type()) {
        case Type::object:
            object(data, depth + 1);
            return;
        case Type::array:
            array(data, depth + 1);
            return;
        case Type::string:
            append_string(out_, data.get_ref<const std::string&>());
            return;
        case Type::boolean:
            out_ += data.get<bool>() ? "true" : "false";
            return;
        case Type::null:
            out_ += "null";
            return;
        case Type::number_integer:
            append_integer(out_, data.get<std::int64_t>());
            return;
        case Type::number_unsigned:
            append_integer(out_, data.get<std::uint64_t>());
            return;
        case Type::number_float:
            append_float(out_, data.get<double>());
            return;
        case Type::binary:
            throw JsonError("a binary value has no JSON form");
        case Type::discarded:
            break;
        }
        throw JsonError("a discarded value has no JSON form");
    }

  private:
    std::string out_;

    // A container at `depth` puts its members at `depth` and its closing
    // bracket at the opening line's indentation, one level less.
    void enter(int depth) {
        if (depth > MAX_JSON_DEPTH)
            throw JsonError("objects and arrays nest deeper than " +
                            std::to_string(MAX_JSON_DEPTH) + " levels");
    }

    void new_line(int depth) {
        out_ += LINE_END;
        out_.append(2 * static_cast<std::size_t>(depth), ' ');
    }

    void object(const Document& data, int depth) {
        enter(depth);
        if (data.empty()) {
            out_ += "{}";
            return;
        }
        out_ += '{';
        bool first = true;
        for (const auto& [key, member] : data.get_ref<const Document::object_t&>()) {
            if (!first) out_ += ',';
            first = false;
            new_line(depth);
            append_string(out_, key);
            out_ += ": ";
            value(member, depth);
        }
        new_line(depth - 1);
        out_ += '}';
    }

    void array(const Document& data, int depth) {
        enter(depth);
        if (data.empty()) {
            out_ += "[]";
            return;
        }
        out_ += '[';
        bool first = true;
        for (const Document& element : data) {
            if (!first) out_ += ',';
            first = false;
            new_line(depth);
            value(element, depth);
        }
        new_line(depth - 1);
        out_ += ']';
    }
};

} // namespace

std::string write_json(const Document& data) {
    Writer writer;
    writer.value(data, 0);
    return writer.take();
}

} // namespace tvbase
