// A recursive-descent JSON reader. It is written by hand because the file form
// holds the words NaN, Infinity and -Infinity, which strict JSON parsers
// refuse, and because the rules for a byte-order mark, repeated keys and
// nesting depth are this module's own.

#include "tvbase/core/json.h"
#include "tvbase/core/utf8.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>

namespace tvbase {

namespace {

using Members = Document::object_t;

// ordered_map's operator[] looks keys up, so positions go through iterators.
inline const Members::value_type& member_at(const Members& members, std::size_t i) {
    return *(members.begin() + static_cast<std::ptrdiff_t>(i));
}

// Finds a key among an object's members: a plain scan while the object is
// small, a hash index once it grows, so that wide objects read in linear time.
class MemberIndex {
  public:
    explicit MemberIndex(const Members& members) : members_(members) {}

    static constexpr std::size_t NONE = static_cast<std::size_t>(-1);

    // The position of `key` among the members, or NONE.
    std::size_t find(const std::string& key) const {
        if (index_.empty()) {
            for (std::size_t i = 0; i < members_.size(); ++i)
                if (member_at(members_, i).first == key) return i;
            return NONE;
        }
        const auto found = index_.find(key);
        return found == index_.end() ? NONE : found->second;
    }

    // Call after a new key has been appended to the members.
    void added() {
        if (!index_.empty()) {
            index_.emplace(members_.back().first, members_.size() - 1);
        } else if (members_.size() == SCAN_LIMIT) {
            for (std::size_t i = 0; i < members_.size(); ++i)
                index_.emplace(member_at(members_, i).first, i);
        }
    }

  private:
    static constexpr std::size_t SCAN_LIMIT = 16;
    const Members& members_;
    std::unordered_map<std::string, std::size_t> index_;
};

bool is_space(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}
bool is_digit(char byte) {
    return byte >= '0' && byte <= '9';
}

int hex_value(char byte) {
    if (byte >= '0' && byte <= '9') return byte - '0';
    if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
    if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
    return -1;
}

class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    Document document() {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") fail("a byte-order mark opens the text");
        Document result = value(0);
        skip_space();
        if (pos_ != text_.size()) fail("more follows the document");
        return result;
    }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;

    [[noreturn]] void fail(const std::string& what) const {
        throw JsonError(what + " at byte " + std::to_string(pos_));
    }

    bool at_end() const { return pos_ == text_.size(); }
    char peek() const { return at_end() ? '\0' : text_[pos_]; }

    void skip_space() {
        while (!at_end() && is_space(text_[pos_]))
            ++pos_;
    }

    void expect(char byte) {
        if (peek() != byte) fail(std::string("expected '") + byte + "'");
        ++pos_;
    }

    bool take_word(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    Document value(int depth) {
        skip_space();
        switch (peek()) {
        case '{':
            return object(depth + 1);
        case '[':
            return array(depth + 1);
        case '"':
            return string();
        default:
            break;
        }
        if (take_word("true")) return true;
        if (take_word("false")) return false;
        if (take_word("null")) return nullptr;
        if (take_word("NaN")) return std::numeric_limits<double>::quiet_NaN();
        if (take_word("Infinity")) return std::numeric_limits<double>::infinity();
        if (take_word("-Infinity")) return -std::numeric_limits<double>::infinity();
        return number();
    }

    void enter(int depth) {
        if (depth > MAX_JSON_DEPTH)
            fail("objects and arrays nest deeper than " + std::to_string(MAX_JSON_DEPTH) +
                 " levels");
        ++pos_; // the opening bracket
        skip_space();
    }

    // After a member: true when another follows, false at the closing bracket.
    bool next_member(char closing) {
        skip_space();
        if (peek() == ',') {
            ++pos_;
            return true;
        }
        expect(closing);
        return false;
    }

    Document object(int depth) {
        enter(depth);
        Document result = Document::object();
        if (peek() == '}') {
            ++pos_;
            return result;
        }
        auto& members = result.get_ref<Members&>();
        MemberIndex index(members);
        do {
            skip_space();
            if (peek() != '"') fail("expected a key");
            std::string key = string_text();
            skip_space();
            expect(':');
            Document member = value(depth);
            // A repeated key keeps its first place and takes the later value.
            if (const std::size_t earlier = index.find(key); earlier != MemberIndex::NONE) {
                (members.begin() + static_cast<std::ptrdiff_t>(earlier))->second =
                    std::move(member);
            } else {
                members.emplace_back(std::move(key), std::move(member));
                index.added();
            }
        } while (next_member('}'));
        return result;
    }

    Document array(int depth) {
        enter(depth);
        Document result = Document::array();
        if (peek() == ']') {
            ++pos_;
            return result;
        }
        auto& elements = result.get_ref<Document::array_t&>();
        do {
            elements.push_back(value(depth));
        } while (next_member(']'));
        return result;
    }

    Document string() { return string_text(); }

    std::string string_text() {
        ++pos_; // the opening quotation mark
        std::string text;
        while (true) {
            const std::size_t run_start = pos_;
            while (!at_end() && plain_byte(text_[pos_]))
                ++pos_;
            text.append(text_, run_start, pos_ - run_start);
            if (at_end()) fail("a string is not closed");
            const auto byte = static_cast<unsigned char>(text_[pos_]);
            if (byte == '"') {
                ++pos_;
                return text;
            }
            if (byte == '\\') {
                escape(text);
            } else if (byte < 0x20) {
                fail("a control character stands unescaped in a string");
            } else {
                multibyte(text);
            }
        }
    }

    static bool plain_byte(char byte) {
        const auto value = static_cast<unsigned char>(byte);
        return value >= 0x20 && value < 0x80 && byte != '"' && byte != '\\';
    }

    void multibyte(std::string& text) {
        char32_t code_point = 0;
        const std::size_t length = utf8::decode(text_, pos_, code_point);
        if (length == 0) fail("the text is not UTF-8");
        text.append(text_, pos_, length);
        pos_ += length;
    }

    void escape(std::string& text) {
        ++pos_; // the backslash
        if (at_end()) fail("a string is not closed");
        const char kind = text_[pos_++];
        switch (kind) {
        case '"':
            text += '"';
            return;
        case '\\':
            text += '\\';
            return;
        case '/':
            text += '/';
            return;
        case 'b':
            text += '\b';
            return;
        case 'f':
            text += '\f';
            return;
        case 'n':
            text += '\n';
            return;
        case 'r':
            text += '\r';
            return;
        case 't':
            text += '\t';
            return;
        case 'u':
            utf8::encode(text, escaped_code_point());
            return;
        default:
            --pos_;
            fail("unknown escape");
        }
    }

    // The character of a \u escape whose "\u" has been read; a character
    // beyond U+FFFF comes as a surrogate pair of two escapes.
    char32_t escaped_code_point() {
        const char32_t unit = hex_unit();
        if (unit >= 0xDC00 && unit <= 0xDFFF) fail("a low surrogate stands alone");
        if (unit < 0xD800 || unit > 0xDBFF) return unit;
        if (!take_word("\\u")) fail("a high surrogate stands alone");
        const char32_t low = hex_unit();
        if (low < 0xDC00 || low > 0xDFFF) fail("a high surrogate stands alone");
        return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }

    char32_t hex_unit() {
        char32_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hex_value(peek());
            if (digit < 0) fail("expected four hexadecimal digits");
            unit = unit * 16 + static_cast<char32_t>(digit);
            ++pos_;
        }
        return unit;
    }

    // JSON's number grammar; whole numbers become 64-bit integers when they
    // fit, everything else (whole numbers beyond 64 bits too) a double.
    Document number() {
        const std::size_t start = pos_;
        if (peek() == '-') ++pos_;
        if (peek() == '0') {
            ++pos_;
        } else if (is_digit(peek())) {
            skip_digits();
        } else {
            fail("expected a value");
        }
        bool whole = true;
        if (peek() == '.') {
            ++pos_;
            if (!is_digit(peek())) fail("expected a digit after the decimal point");
            skip_digits();
            whole = false;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++pos_;
            if (peek() == '+' || peek() == '-') ++pos_;
            if (!is_digit(peek())) fail("expected a digit in the exponent");
            skip_digits();
            whole = false;
        }
        const std::string_view token = text_.substr(start, pos_ - start);
        if (whole) {
            if (std::int64_t value = 0; parses(token, value)) return value;
            if (std::uint64_t value = 0; parses(token, value)) return value;
        }
        double value = 0;
        if (!parses(token, value)) value = nearest_beyond_range(token);
        return value;
    }

    // A number of valid form that from_chars cannot hold lies beyond the range
    // of a double: too large, it reads as an infinity, too small as a zero,
    // with the number's sign, as the nearest double.
    static double nearest_beyond_range(std::string_view token) {
        const bool negative = token.front() == '-';
        const double size =
            leading_power_of_ten(token) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -size : size;
    }

    // The power of ten of the first significant digit of a number in JSON's
    // form; 0 for a number that is all zeros. Huge exponents saturate.
    static long long leading_power_of_ten(std::string_view token) {
        constexpr long long LIMIT = 1'000'000'000'000LL;
        std::size_t i = token.front() == '-' ? 1 : 0;
        long long power = 0;
        bool significant = false;
        for (; i < token.size() && is_digit(token[i]); ++i) {
            if (significant) ++power;
            significant = significant || token[i] != '0';
        }
        if (i < token.size() && token[i] == '.') {
            for (++i; i < token.size() && is_digit(token[i]); ++i) {
                if (!significant) --power;
                significant = significant || token[i] != '0';
            }
        }
        if (!significant) return 0;
        if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
            ++i;
            const bool below = token[i] == '-';
            if (token[i] == '+' || token[i] == '-') ++i;
            long long exponent = 0;
            for (; i < token.size(); ++i)
                exponent = std::min(LIMIT, exponent * 10 + (token[i] - '0'));
            power += below ? -exponent : exponent;
        }
        return power;
    }

    void skip_digits() {
        while (is_digit(peek()))
            ++pos_;
    }

    template <typename Number> static bool parses(std::string_view token, Number& value) {
        const char* end = token.data() + token.size();
        const auto result = std::from_chars(token.data(), end, value);
        return result.ec == std::errc() && result.ptr == end;
    }
};

} // namespace

Document read_json(std::string_view text) {
    return Reader(text).document();
}

} // namespace tvbase
