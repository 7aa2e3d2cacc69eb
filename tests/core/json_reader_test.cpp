// What the reader takes, what it turns away, and how it treats repeated keys.

#include "support.h"

#include <limits>

namespace {

using core_test::same;
using tvbase::Document;
using tvbase::JsonError;
using tvbase::read_json;

// Checks read_json from three sides: texts that must throw JsonError, texts paired with the
// document they must give, and separate tests for number kinds, repeated keys and nesting depth.
// The two tables feed parameterised suites, so a new case is one more row and becomes a test of
// its own. Expected documents are compared through same, because the rows for NaN could not pass
// with a floating-point ==.
constexpr double INF = std::numeric_limits<double>::infinity();

// One text that must be refused. The name becomes part of the test's name, so GoogleTest needs it
// unique within the table and made of ASCII letters, digits and underscores.
struct Rejected {
    const char* name;
    // A std::string, not a C string, so that a row can carry a NUL byte by giving its length.
    std::string text;

    // GoogleTest finds this by argument-dependent lookup and prints the name in place of the
    // fields. Some texts hold invalid UTF-8 and one is a million brackets long, which would swamp
    // the output.
    friend void PrintTo(const Rejected& item, std::ostream* out) { *out << item.name; }
};

class RejectsText : public ::testing::TestWithParam<Rejected> {};

TEST_P(RejectsText, WithJsonError) {
    // Another exception type fails the test just as no exception does.
    EXPECT_THROW(read_json(GetParam().text), JsonError);
}

// Joins copies of a piece: repeated("[", 3) gives "[[[", and a count of zero or less gives an
// empty string.
std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Each row aims at one fault. The UTF-8 rows hold well-shaped but forbidden sequences: C0 AF would
// decode to 2F, a slash in too many bytes, ED A0 80 to the surrogate D800, and F4 90 80 80 to
// 110000, one past the last code point. The first two depth rows close every bracket, so one level
// too many is all that is wrong with them. The last leaves a million open, which must end in
// JsonError and not in an exhausted stack.
INSTANTIATE_TEST_SUITE_P(
    NotADocument, RejectsText,
    ::testing::Values(
        Rejected{"empty", ""}, Rejected{"only_space", " \r\n\t"},
        Rejected{"byte_order_mark", "\xEF\xBB\xBF{}"},
        Rejected{"byte_order_mark_before_null", "\xEF\xBB\xBFnull"},
        Rejected{"raw_nul_in_string", std::string("\"a\0b\"", 5)},
        Rejected{"raw_tab_in_string", "\"a\tb\""}, Rejected{"raw_line_feed_in_string", "\"a\nb\""},
        Rejected{"raw_return_in_key", "{\"a\rb\": 1}"}, Rejected{"raw_unit_separator", "\"\x1f\""},
        Rejected{"stray_continuation_byte", "\"\x80\""}, Rejected{"lead_ff", "\"\xFF\""},
        Rejected{"overlong_slash", "\"\xC0\xAF\""},
        Rejected{"overlong_three_bytes", "\"\xE0\x80\xAF\""},
        Rejected{"encoded_surrogate", "\"\xED\xA0\x80\""},
        Rejected{"beyond_10ffff", "\"\xF4\x90\x80\x80\""},
        Rejected{"truncated_sequence", "\"\xE2\x82\""}, Rejected{"truncated_at_end", "\"\xE2\x82"},
        Rejected{"invalid_utf8_in_key", "{\"\xC3\": 1}"},
        Rejected{"invalid_utf8_outside_string", "[1, \xC3\xA9]"},
        Rejected{"text_after_document", "{} x"}, Rejected{"second_document", "{}{}"},
        Rejected{"two_numbers", "1 2"}, Rejected{"nul_after_document", std::string("1\0", 2)},
        Rejected{"unclosed_array", "[1,"}, Rejected{"unclosed_object", "{\"a\": 1"},
        Rejected{"unclosed_string", "\"abc"}, Rejected{"backslash_at_end", "\"abc\\"},
        Rejected{"trailing_comma_array", "[1,]"}, Rejected{"trailing_comma_object", "{\"a\": 1,}"},
        Rejected{"missing_comma", "[1 2]"}, Rejected{"missing_colon", "{\"a\" 1}"},
        Rejected{"unquoted_key", "{a: 1}"}, Rejected{"number_key", "{1: 1}"},
        Rejected{"single_quotes", "'a'"}, Rejected{"comment", "[1] // note"},
        Rejected{"leading_zero", "01"}, Rejected{"leading_plus", "+1"}, Rejected{"bare_minus", "-"},
        Rejected{"point_without_digits", "1."}, Rejected{"point_first", ".5"},
        Rejected{"exponent_without_digits", "1e"}, Rejected{"exponent_sign_only", "1e+"},
        Rejected{"hex_number", "0x10"}, Rejected{"lower_case_nan", "nan"},
        Rejected{"upper_case_nan", "NAN"}, Rejected{"minus_nan", "-NaN"},
        Rejected{"plus_infinity", "+Infinity"}, Rejected{"short_infinity", "Inf"},
        Rejected{"lower_case_infinity", "infinity"}, Rejected{"partial_true", "tru"},
        Rejected{"capital_true", "True"}, Rejected{"partial_null", "nul"},
        Rejected{"unknown_escape", "\"\\x41\""}, Rejected{"short_unicode_escape", "\"\\u12\""},
        Rejected{"bad_hex_digit", "\"\\u12g4\""}, Rejected{"lone_high_surrogate", "\"\\ud800\""},
        Rejected{"high_surrogate_then_text", "\"\\ud800x\""},
        Rejected{"high_surrogate_then_high", "\"\\ud800\\ud800\""},
        Rejected{"lone_low_surrogate", "\"\\udc00\""},
        Rejected{"arrays_too_deep", repeated("[", tvbase::MAX_JSON_DEPTH + 1) +
                                        repeated("]", tvbase::MAX_JSON_DEPTH + 1)},
        Rejected{"objects_too_deep", repeated("{\"a\":", tvbase::MAX_JSON_DEPTH + 1) + "1" +
                                         repeated("}", tvbase::MAX_JSON_DEPTH + 1)},
        Rejected{"far_too_deep", repeated("[", 1000000)}),
    [](const auto& test) { return std::string(test.param.name); });

// A text and the document it must give. In the expected column a braced list of pairs that each
// start with a string stands for an object, as in {{"a", {1}}}, and a list such as {1, 2} for an
// array.
struct Accepted {
    const char* name;
    std::string text;
    Document expected;

    friend void PrintTo(const Accepted& item, std::ostream* out) { *out << item.name; }
};

class ReadsText : public ::testing::TestWithParam<Accepted> {};

TEST_P(ReadsText, AsTheDocumentItHolds) {
    EXPECT_TRUE(same(read_json(GetParam().text), GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Documents, ReadsText,
    ::testing::Values(
        Accepted{"null", "null", nullptr},
        Accepted{"words", "[true,false,null]", {true, false, nullptr}},
        Accepted{"space_around", " \r\n\t[ 1 , 2 ]\r\n ", {1, 2}},
        Accepted{"line_feeds", "{\n  \"a\": [\n    1\n  ]\n}", {{"a", {1}}}},
        Accepted{"return_line_feeds", "{\r\n  \"a\": [\r\n    1\r\n  ]\r\n}", {{"a", {1}}}},
        Accepted{"escaped_slash", "\"\\/\"", "/"},
        Accepted{"short_escapes", "\"\\\"\\\\\\b\\f\\n\\r\\t\"", "\"\\\b\f\n\r\t"},
        Accepted{"upper_case_hex", "\"\\u00E9\"", "\xC3\xA9"},
        Accepted{"escaped_nul", "\"\\u0000\"", std::string(1, '\0')},
        Accepted{"surrogate_pair", "\"\\ud83d\\ude00\"", "\xF0\x9F\x98\x80"},
        Accepted{"raw_utf8", "\"caf\xC3\xA9 \xF0\x9F\x98\x80\"", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
        Accepted{"raw_delete", "\"\x7f\"", "\x7f"},
        Accepted{"nan", "NaN", std::numeric_limits<double>::quiet_NaN()},
        Accepted{"infinities", "[Infinity, -Infinity]", {INF, -INF}},
        Accepted{"minus_zero_whole", "-0", 0}, Accepted{"minus_zero_fraction", "-0.0", -0.0},
        Accepted{"exponent_is_fractional", "1E5", 100000.0},
        Accepted{"exponent_with_sign", "25e-1", 2.5},
        Accepted{"largest_signed", "9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        Accepted{"smallest_signed", "-9223372036854775808",
                 std::numeric_limits<std::int64_t>::min()},
        Accepted{"largest_unsigned", "18446744073709551615",
                 std::numeric_limits<std::uint64_t>::max()},
        Accepted{"beyond_unsigned", "18446744073709551616", 18446744073709551616.0},
        Accepted{"below_signed", "-9223372036854775809", -9223372036854775808.0},
        Accepted{"subnormal", "5e-324", 5e-324},
        Accepted{"largest_double", "1.7976931348623157e308", 1.7976931348623157e308},
        // Beyond the range of a double: the nearest double, sign kept.
        Accepted{"overflowing_number", "1e400", INF},
        Accepted{"overflowing_negative", "-1e400", -INF},
        Accepted{"overflowing_fraction", "17976.931348623159e304", INF},
        Accepted{"overflowing_whole_number", "1" + std::string(400, '0'), INF},
        Accepted{"overflowing_in_an_array", "[1e400, -1E+400, 2]", {INF, -INF, 2}},
        Accepted{"huge_exponent", "1e99999999999999999999999", INF},
        Accepted{"underflowing_number", "1e-400", 0.0},
        Accepted{"underflowing_negative", "-1e-400", -0.0},
        Accepted{"underflowing_fraction", "0." + std::string(400, '0') + "1", 0.0},
        Accepted{"underflowing_big_mantissa", "1000e-999", 0.0},
        Accepted{"huge_negative_exponent", "-1.5e-99999999999999999999999", -0.0},
        Accepted{"zero_with_huge_exponent", "0e99999999999999999999999", 0.0},
        Accepted{"whole_number_beyond_64_bits", "123456789012345678901234567890",
                 1.2345678901234568e29}),
    [](const auto& test) { return std::string(test.param.name); });

// Looks at the stored kind, not the value: 42 and 42.0 are equal as numbers, and 4e1 is whole, yet
// a point or an exponent makes the result a float.
TEST(JsonReader, ReadsWholeNumbersAsIntegersAndTheRestAsFloats) {
    EXPECT_TRUE(read_json("42").is_number_integer());
    EXPECT_TRUE(read_json("18446744073709551615").is_number_unsigned());
    EXPECT_TRUE(read_json("42.0").is_number_float());
    EXPECT_TRUE(read_json("4e1").is_number_float());
}

// The key a stands first, third and fifth. It must come out ahead of b, holding the object from
// its fifth place; removing and adding it again would put it after c.
TEST(JsonReader, ARepeatedKeyKeepsItsFirstPlaceAndItsLastValue) {
    const Document doc = read_json(R"({"a": 1, "b": 2, "a": 3, "c": 4, "a": {"x": 5}})");
    EXPECT_TRUE(same(doc, {{"a", {{"x", 5}}}, {"b", 2}, {"c", 4}}));
}

TEST(JsonReader, ARepeatedKeyInAWideObjectKeepsItsFirstPlaceAndItsLastValue) {
    // Wide enough that lookups no longer scan the members one by one.
    std::string text = "{";
    Document expected = Document::object();
    // Text and expected document grow together. Each member ends in a comma and a space, so the
    // closing piece can follow without a separator of its own.
    for (int i = 0; i < 100; ++i) {
        text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
        expected["k" + std::to_string(i)] = i;
    }
    // Repeats a key from the start, the middle and the end of the hundred, then adds one new key
    // to show that plain members still go last.
    text += R"("k0": "first again", "k57": "middle again", "k99": "last again", "new": 1})";
    expected["k0"] = "first again";
    expected["k57"] = "middle again";
    expected["k99"] = "last again";
    expected["new"] = 1;
    EXPECT_TRUE(same(read_json(text), expected));
}

// Counts nested arrays by following the first element of each, so it suits only documents nested
// along that path. [[]] gives 2, and a document that is not an array gives 0.
int array_depth(const Document& doc) {
    int levels = 0;
    for (const Document* level = &doc; level->is_array(); level = &level->front()) {
        ++levels;
        // The empty array is already counted, but it has no front element for the loop's next step
        // to visit.
        if (level->empty()) break;
    }
    return levels;
}

// Exactly the limit must be read; with the rows one level deeper in the refused table this pins
// the boundary from both sides.
TEST(JsonReader, ReadsNestingUpToTheLimit) {
    const int depth = tvbase::MAX_JSON_DEPTH;
    EXPECT_EQ(array_depth(read_json(repeated("[", depth) + repeated("]", depth))), depth);
}

} // namespace
