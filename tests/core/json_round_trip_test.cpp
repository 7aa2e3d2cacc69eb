// Many generated documents, written and read back: every one must return
// exactly, and every written text must keep the file form's line rules.

#include "support.h"

#include <cfloat>
#include <limits>
#include <random>

namespace {

using core_test::same;
using tvbase::Document;

// Draws from the raw engine only (its output is fixed by the standard), so
// that the documents are the same on every platform.
class DocumentGenerator {
  public:
    // The seed alone fixes the whole sequence of documents, so a failure comes back on the next
    // run. Adding, removing or reordering a draw anywhere below changes the documents that follow
    // it.
    explicit DocumentGenerator(std::uint64_t seed) : random_(seed) {}

    // Always a container at the top, as a saved document is.
    Document document() { return below(2) ? array(1) : object(1); }

  private:
    // The top container is level 1, and a container holds others only while its level is below
    // this, so no document nests deeper than six levels.
    static constexpr int MAX_DEPTH = 6;
    std::mt19937_64 random_;

    // Uses up one draw and gives 0 to bound - 1. The bound must not be zero, since the remainder
    // would then be undefined.
    std::uint64_t below(std::uint64_t bound) { return random_() % bound; }

    // The table's size is deduced, so a new entry is drawn without any other change. The reference
    // points into the table, which the callers keep static.
    template <typename T, std::size_t N> const T& pick(const T (&choices)[N]) {
        return choices[below(N)];
    }

    Document value(int depth) {
        // Below the depth limit all ten outcomes are open; at the limit only the first six are,
        // none of them a container. With three containers in ten and three items each on average,
        // a container leads to about 0.9 more, which keeps documents small.
        switch (below(depth < MAX_DEPTH ? 10 : 6)) {
        case 0:
            return text();
        case 1:
            return whole_number();
        case 2:
            return fractional_number();
        case 3:
            return below(2) == 0;
        case 4:
            return nullptr;
        case 5:
            return text();
        case 6:
        case 7:
        case 8:
            return below(2) ? array(depth + 1) : object(depth + 1);
        default:
            return Document::object();
        }
    }

    // The depth is this array's own level; value adds one when it nests further. The count runs
    // from 0 to 6, so empty arrays turn up too.
    Document array(int depth) {
        Document result = Document::array();
        for (auto n = below(7); n > 0; --n)
            result.push_back(value(depth));
        return result;
    }

    Document object(int depth) {
        Document result = Document::object();
        // The right side of an assignment is evaluated first, so the value is drawn before its key
        // on every compiler. Two equal keys, such as two empty strings, leave one member with the
        // later value, so the object may hold fewer than n.
        for (auto n = below(7); n > 0; --n)
            result[text()] = value(depth);
        return result;
    }

    Document whole_number() {
        // 9007199254740993 is 2 to the 53rd plus one, which a double cannot hold; a reader or
        // writer that passed through double would turn it into 9007199254740992.
        static constexpr std::int64_t EDGES[] = {0,
                                                 1,
                                                 -1,
                                                 std::numeric_limits<std::int64_t>::max(),
                                                 std::numeric_limits<std::int64_t>::min(),
                                                 9007199254740993};
        switch (below(4)) {
        case 0:
            return pick(EDGES);
        case 1:
            // At most 999 below the largest unsigned value, so it is always beyond the signed
            // range.
            return std::numeric_limits<std::uint64_t>::max() - below(1000);
        case 2:
            return static_cast<std::int64_t>(random_());
        default:
            return static_cast<std::int64_t>(below(2000)) - 1000;
        }
    }

    double fractional_number() {
        // Surrounds 1e-4 and 1e16, where the written form changes between point and exponent, with
        // the nearest doubles on either side.
        static const double EDGES[] = {
            1e-4,
            std::nextafter(1e-4, 0.0),
            std::nextafter(1e-4, 1.0),
            -1e-4,
            1e16,
            std::nextafter(1e16, 0.0),
            std::nextafter(1e16, INFINITY),
            -1e16,
            0.0,
            -0.0,
            std::numeric_limits<double>::denorm_min(),
            -std::numeric_limits<double>::denorm_min(),
            DBL_MIN,
            DBL_MAX,
            -DBL_MAX,
            0.1,
            1.0,
            std::numeric_limits<double>::quiet_NaN(),
            std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity(),
        };
        switch (below(3)) {
        case 0:
            return pick(EDGES);
        case 1:
            return std::bit_cast<double>(random_()); // any size, NaNs included
        default:
            // Gives thousandths from 0.0 to 999.999: a draw of 123456 becomes 123.456 and one of
            // 5000 becomes 5.0.
            return static_cast<double>(below(1000000)) / 1000.0;
        }
    }

    // Text drawn from every class of character the form treats apart.
    std::string text() {
        // Holds both sides of each step in UTF-8 length (7F and 80, 7FF and 800, FFFF and 10000)
        // and the neighbours of the surrogate range, D7FF and E000.
        static constexpr char32_t EDGES[] = {'"',    '\\',   '/',     '\b',    '\f',     '\n',
                                             '\r',   '\t',   0,       0x1F,    ' ',      '~',
                                             0x7F,   0x80,   0x7FF,   0x800,   0xD7FF,   0xE000,
                                             0xFEFF, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF, 0xE9};
        std::string result;
        for (auto n = below(10); n > 0; --n) {
            char32_t code_point = 0;
            switch (below(5)) {
            case 0:
                code_point = pick(EDGES);
                break;
            case 1:
                code_point = static_cast<char32_t>(' ' + below(95));
                break;
            case 2:
                code_point = static_cast<char32_t>(below(0x20));
                break;
            case 3:
                // Ends at D7FF, and the next case starts at E000. Surrogates must never be drawn,
                // since their UTF-8 form is invalid and write_json has to refuse it.
                code_point = static_cast<char32_t>(0x80 + below(0xD800 - 0x80));
                break;
            default:
                code_point = static_cast<char32_t>(0xE000 + below(0x110000 - 0xE000));
                break;
            }
            append_utf8(result, code_point);
        }
        return result;
    }

    // Appends one code point in one to four bytes. It checks nothing, so the caller must pass no
    // surrogate and nothing above 10FFFF. For E9 the lead byte is C0 | 3 = C3 and the next 80 | 29
    // = A9.
    static void append_utf8(std::string& out, char32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
};

// The line rules of the file form, checked on the text alone.
::testing::AssertionResult keeps_line_rules(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\r') {
            // The size is tested first, so a CR at the very end is reported and no byte past it is
            // read.
            if (i + 1 == text.size() || text[i + 1] != '\n')
                return ::testing::AssertionFailure() << "a CR without LF at " << i;
            if (i > 0 && text[i - 1] == ' ')
                return ::testing::AssertionFailure() << "a line ends in a space at " << i;
        } else if (byte == '\n') {
            if (i == 0 || text[i - 1] != '\r')
                return ::testing::AssertionFailure() << "an LF without CR at " << i;
        } else if (byte < 0x20 || byte > 0x7E) {
            // Non-ASCII characters and 7F must therefore be written as escapes. The cast makes the
            // message show a number, not a raw character.
            return ::testing::AssertionFailure() << "byte " << int(byte) << " at " << i;
        }
    }
    // The loop accepts a CR LF pair anywhere, so one at the very end has to be caught here.
    if (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        return ::testing::AssertionFailure() << "the text ends in a line break or space";
    return ::testing::AssertionSuccess();
}

// Dropping every CR changes line breaks only: read_json refuses a raw CR inside a string, so a
// text it has read has none there.
std::string with_line_feeds(const std::string& text) {
    std::string result;
    for (char c : text)
        if (c != '\r') result += c;
    return result;
}

TEST(JsonRoundTrip, GeneratedDocumentsReadBackExactly) {
    DocumentGenerator generator(5);
    for (int i = 0; i < 2000; ++i) {
        const Document doc = generator.document();
        const std::string text = tvbase::write_json(doc);
        // Prints the written text with a failure; the ASSERT checks then stop at the first bad
        // document and do not go through all 2000.
        SCOPED_TRACE(text);
        ASSERT_TRUE(keeps_line_rules(text));
        // Random bit patterns include NaNs whose payload the word NaN cannot carry, so same has to
        // treat any two NaNs as equal.
        ASSERT_TRUE(same(tvbase::read_json(text), doc));
        ASSERT_TRUE(same(tvbase::read_json(with_line_feeds(text)), doc));
    }
}

} // namespace
