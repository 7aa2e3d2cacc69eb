// The file form of a document, checked against text written by hand from the
// rules of the form.

#include "support.h"

#include <cfloat>
#include <cinttypes>
#include <cstdio>
#include <limits>
#include <random>
#include <regex>

namespace {

using core_test::same;
using tvbase::Document;
using tvbase::JsonError;
using tvbase::write_json;

// Checks the exact bytes write_json produces and the values it must refuse. One large document is
// compared with a fixture in both directions, a table covers single values, and a second table
// covers values that must throw JsonError. For fractional numbers, random doubles are judged
// against the C library, so the expected digits do not come from the writer itself.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// The document that fixtures/every_rule.json holds.
Document every_rule_document() {
    // The order of these assignments is the order of the members in the fixture, so a line moved,
    // added or changed here needs the same change there.
    Document doc = Document::object();
    doc["empty object"] = Document::object();
    doc["empty array"] = Document::array();
    doc["nested"] = {
        {"list", {1, {true, false, nullptr}, {{"deep", {Document::object()}}}, Document::array()}},
        {"after", -42}};
    doc["zebra"] = "keys keep document order";
    doc["apple"] = "so zebra stays first";
    doc["printable"] = " !#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^_`"
                       "abcdefghijklmnopqrstuvwxyz{|}~";
    doc["escapes"] = "quote \" backslash \\ slash / backspace \b form feed \f line feed \n "
                     "return \r tab \t";
    // The length is given because the text starts with a NUL, which would otherwise end it at
    // once.
    doc["controls"] = std::string("\0\x01\x1b\x1f\x7f", 5);
    // Covers two, three and four byte characters, up to FFFF and 10FFFF, the last code points of
    // the three and four byte forms.
    doc["non-ASCII"] = "caf\xC3\xA9 \xE2\x82\xAC \xEF\xBF\xBF \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF";
    doc["cl\xC3\xA9"] = "a non-ASCII key";
    doc[""] = "an empty key";
    doc["whole numbers"] = {0, -1, std::numeric_limits<std::int64_t>::max(),
                            std::numeric_limits<std::int64_t>::min(),
                            std::numeric_limits<std::uint64_t>::max()};
    // 0.1 + 0.2 needs all 17 digits, 0.30000000000000004. 9999999999999998.0 is the last double
    // below 1e16 and keeps the point form, while 1e16 itself takes an exponent.
    doc["fractional numbers"] = {0.0,
                                 -0.0,
                                 1.0,
                                 100.0,
                                 0.5,
                                 -0.1,
                                 123.456,
                                 0.1 + 0.2,
                                 0.0001,
                                 0.00012,
                                 1234567890123456.0,
                                 9999999999999998.0,
                                 9.9999e-05,
                                 1e-05,
                                 -2.5e-10,
                                 DBL_MIN,
                                 std::numeric_limits<double>::denorm_min(),
                                 1e16,
                                 1.2345e16,
                                 -1e100,
                                 DBL_MAX};
    doc["not numbers"] = {NaN, INF, -INF};
    doc["words"] = {true, false, nullptr};
    return doc;
}

std::string every_rule_text() {
    return core_test::read_bytes(std::filesystem::path(TV_CORE_FIXTURES) / "every_rule.json");
}

TEST(JsonWriter, WritesTheHandWrittenFixtureByteForByte) {
    const std::string expected = every_rule_text();
    // Ends the test with a plain message when there is no text, in place of a long comparison that
    // would blame the writer.
    ASSERT_FALSE(expected.empty()) << "fixture missing";
    EXPECT_EQ(write_json(every_rule_document()), expected);
}

// Ties the reader to the same text as the writer. A round trip alone would not notice a mistake
// that both share.
TEST(JsonReader, ReadsTheHandWrittenFixture) {
    EXPECT_TRUE(same(tvbase::read_json(every_rule_text()), every_rule_document()));
}

// A value and its whole expected text; the match is exact, so 3 for 3.0 or 1e16 for 1e+16 would
// fail.
struct Written {
    const char* name;
    Document value;
    std::string text;

    friend void PrintTo(const Written& item, std::ostream* out) { *out << item.name; }
};

class WritesValue : public ::testing::TestWithParam<Written> {};

TEST_P(WritesValue, AsTheFormSays) {
    EXPECT_EQ(write_json(GetParam().value), GetParam().text);
}

// The number rows sit on both sides of 1e-4 and 1e16, and show that an exponent has a sign and at
// least two digits, as in 9e-05. For the surrogate pair, F0 90 80 80 is the code point 10000; less
// 10000 that leaves 0, so both halves are the lowest of their range, d800 and dc00. Empty
// containers stay on one line, while others put each item on its own line, two spaces further in.
INSTANTIATE_TEST_SUITE_P(
    Scalars, WritesValue,
    ::testing::Values(
        Written{"null", nullptr, "null"}, Written{"true", true, "true"},
        Written{"false", false, "false"}, Written{"zero", 0, "0"}, Written{"negative", -17, "-17"},
        Written{"unsigned", std::uint64_t{18446744073709551615u}, "18446744073709551615"},
        Written{"whole_float", 3.0, "3.0"}, Written{"negative_zero", -0.0, "-0.0"},
        Written{"large_point_form", 1e15, "1000000000000000.0"},
        Written{"just_below_1e16", 9999999999999998.0, "9999999999999998.0"},
        Written{"at_1e16", 1e16, "1e+16"}, Written{"negative_1e16", -1e16, "-1e+16"},
        Written{"at_1e_minus_4", 0.0001, "0.0001"},
        Written{"negative_1e_minus_4", -0.0001, "-0.0001"},
        Written{"below_1e_minus_4", 0.00009, "9e-05"},
        Written{"three_exponent_digits", 1.5e-300, "1.5e-300"},
        Written{"smallest", 5e-324, "5e-324"},
        Written{"largest", 1.7976931348623157e308, "1.7976931348623157e+308"},
        Written{"shortest", 0.1, "0.1"}, Written{"nan", NaN, "NaN"},
        Written{"infinity", INF, "Infinity"}, Written{"minus_infinity", -INF, "-Infinity"},
        Written{"empty_string", "", "\"\""}, Written{"slash_unescaped", "a/b", "\"a/b\""},
        Written{"tilde_and_space_plain", " ~", "\" ~\""}, Written{"delete", "\x7f", "\"\\u007f\""},
        Written{"escape_char", "\x1b", "\"\\u001b\""},
        Written{"nul", std::string(1, '\0'), "\"\\u0000\""},
        Written{"two_byte", "\xC2\x80", "\"\\u0080\""},
        Written{"lower_case_hex", "\xEF\xBB\xBF", "\"\\ufeff\""},
        Written{"surrogate_pair", "\xF0\x90\x80\x80", "\"\\ud800\\udc00\""},
        Written{"empty_object", Document::object(), "{}"},
        Written{"empty_array", Document::array(), "[]"},
        Written{"one_member", {{"k", {1}}}, "{\r\n  \"k\": [\r\n    1\r\n  ]\r\n}"},
        Written{"array_of_empties",
                {Document::object(), Document::array()},
                "[\r\n  {},\r\n  []\r\n]"}),
    [](const auto& test) { return std::string(test.param.name); });

// A document with no text form. There is no expected text, since the call must throw and return
// nothing.
struct Unwritable {
    const char* name;
    Document value;

    friend void PrintTo(const Unwritable& item, std::ostream* out) { *out << item.name; }
};

class RefusesValue : public ::testing::TestWithParam<Unwritable> {};

TEST_P(RefusesValue, WithJsonError) {
    EXPECT_THROW(write_json(GetParam().value), JsonError);
}

// Builds arrays nested to the given depth, each the only item of the next: 1 gives [], 3 gives
// [[[]]]. A depth below 1 also gives [].
Document nested_arrays(int depth) {
    Document doc = Document::array();
    // Starts at 1 because the empty array already is one level. Document::array states outright
    // that the one-item list is a new array around doc.
    for (int i = 1; i < depth; ++i)
        doc = Document::array({std::move(doc)});
    return doc;
}

// Besides the bare values, some rows hide the fault inside an array or in a key after a good
// member, so checking only the top value would not be enough. The last row is one level past the
// limit that the next test allows.
INSTANTIATE_TEST_SUITE_P(
    NoJsonForm, RefusesValue,
    ::testing::Values(
        Unwritable{"binary", Document::binary({1, 2, 3})},
        Unwritable{"binary_deep_inside", {{"a", 1}, {"b", {1, 2, Document::binary({})}}}},
        Unwritable{"stray_continuation_byte", "a\x80"}, Unwritable{"overlong_slash", "\xC0\xAF"},
        Unwritable{"overlong_three", "\xE0\x80\xAF"},
        Unwritable{"encoded_surrogate", "\xED\xA0\x80"},
        Unwritable{"beyond_10ffff", "\xF4\x90\x80\x80"}, Unwritable{"truncated", "\xE2\x82"},
        Unwritable{"lead_ff", "\xFF"}, Unwritable{"invalid_key", {{"ok", 1}, {"bad\xFE", 2}}},
        Unwritable{"invalid_string_in_array", {"fine", "\xC3"}},
        Unwritable{"too_deep", nested_arrays(tvbase::MAX_JSON_DEPTH + 1)}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(JsonWriter, WritesNestingUpToTheLimit) {
    const std::string text = write_json(nested_arrays(tvbase::MAX_JSON_DEPTH));
    // The five characters are the bracket, CR, LF and two spaces, which shows the nest is really
    // broken into indented lines.
    EXPECT_EQ(text.substr(0, 5), "[\r\n  ");
    EXPECT_TRUE(same(tvbase::read_json(text), nested_arrays(tvbase::MAX_JSON_DEPTH)));
}

// The significant digits of a number's text: no sign, point, exponent or
// leading and trailing zeros.
std::string significant_digits(const std::string& text) {
    // Used to compare digits whatever the notation: 0.00012 and 1.2e-04 both give 12, and 100.0
    // gives 1.
    std::string digits;
    for (char c : text) {
        // The digits of the exponent say nothing about precision, so reading stops before them.
        if (c == 'e') break;
        if (c >= '0' && c <= '9') digits += c;
    }
    const auto first = digits.find_first_not_of('0');
    // Zero has no digit other than 0, so it gets one fixed answer. Past this point a non-zero
    // digit exists, and the search from the end always finds one.
    if (first == std::string::npos) return "0";
    digits.erase(0, first);
    digits.erase(digits.find_last_not_of('0') + 1);
    return digits;
}

// The fewest significant digits that read back as `value`, found by the C
// library's correctly rounded formatting.
std::string shortest_digits(double value) {
    // Takes finite values only, as a NaN equals nothing and would never end the search. The
    // longest text, a sign, 17 digits, a point and an exponent, is well within the buffer.
    char buffer[64];
    // Seventeen digits are enough for any finite double, so the buffer holds a text that reads
    // back even when the loop runs to its end.
    for (int precision = 1; precision <= 17; ++precision) {
        // The precision of %e counts digits after the point, hence one less than the number
        // wanted: for 0.5 the first try prints 5e-01 and already succeeds.
        std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, value);
        if (std::strtod(buffer, nullptr) == value) break;
    }
    return significant_digits(buffer);
}

TEST(JsonWriter, FractionalNumbersTakeTheShortestFormThatReadsBack) {
    std::mt19937_64 random(20240611);
    // One digit stands before the point, the sign of the exponent is required, and regex_match
    // must cover the whole text, so neither 1e16 nor 10e+15 would pass.
    const std::regex exponent_form(R"(-?\d(\.\d+)?e[+-]\d{2,})");
    const std::regex point_form(R"(-?\d+\.\d+)");
    for (int i = 0; i < 20000; ++i) {
        // Random bit patterns cover every size from subnormal to the largest.
        const double value = std::bit_cast<double>(random());
        // Infinities and NaNs are written as words, which neither pattern matches; the table above
        // covers them.
        if (!std::isfinite(value)) continue;
        const std::string text = write_json(value);
        SCOPED_TRACE(text);
        const double size = std::fabs(value);
        // Zero is smaller than 1e-4 but is written 0.0, so it is taken out first. The lower bound
        // itself keeps the point form, the upper one does not.
        const bool wants_exponent = value != 0 && (size < 1e-4 || size >= 1e16);
        EXPECT_TRUE(std::regex_match(text, wants_exponent ? exponent_form : point_form));
        // Compares bits, because == would let -0.0 come back as 0.0.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(std::strtod(text.c_str(), nullptr)),
                  std::bit_cast<std::uint64_t>(value));
        // Reading back is not enough: 0.10000000000000001 also returns 0.1, but has more digits
        // than needed.
        EXPECT_EQ(significant_digits(text), shortest_digits(value));
    }
}

} // namespace
