#include "fixture.h"

#include "tvbase/psgen/psgen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tvbase::psgen;

const std::string BOM = "\xEF\xBB\xBF";

// General category Zs and bidirectional classes WS, B and S.
const char* const TRIMMED[] = {
    "\t",     "\n",     "\v",     "\f",     "\r",     "\x1C",   "\x1D",   "\x1E",
    "\x1F",   " ",      "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002",
    "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A",
    "\u2028", "\u2029", "\u202F", "\u205F", "\u3000",
};

// Look like space or are invisible, but are kept.
const char* const KEPT[] = {
    "\u200B", "\u180E", "\u2060", "\uFEFF", "\u00AD", "\x1B", "\x7F", "x",
};

// Malformed UTF-8, including the overlong and truncated forms of spaces.
const char* const MALFORMED[] = {
    "\xC2",         // the first byte of U+00A0 alone
    "\xA0",         // a continuation byte alone
    "\xC0\xA0",     // overlong space
    "\xE0\x80\xA0", // overlong space
    "\xE3\x80",     // U+3000 cut short
    "\xED\xA0\x80", // a surrogate
    "\xF4\x90\x80\x80",
    "\xFF",
    "\x80\x80\x80\x80\xA0",
};

TEST(TrimSpace, RemovesEachWhiteSpaceCharacterFromBothEnds) {
    for (const char* space : TRIMMED) {
        SCOPED_TRACE(testing::PrintToString(space));
        const std::string s = space;
        EXPECT_EQ(trim_space(s + "90" + s), "90");
        EXPECT_EQ(trim_space(s + s + "a" + s + "b" + s + s), "a" + s + "b");
        EXPECT_EQ(trim_space(s), "");
    }
    EXPECT_EQ(trim_space("\u3000 \t90\u00A0\r\n"), "90");
    EXPECT_EQ(trim_space(""), "");
}

TEST(TrimSpace, KeepsOtherCharacters) {
    for (const char* kept : KEPT) {
        SCOPED_TRACE(testing::PrintToString(kept));
        const std::string k = kept;
        EXPECT_EQ(trim_space(" " + k + " "), k);
        EXPECT_EQ(trim_space(k + "\u00A0" + k), k + "\u00A0" + k);
    }
}

TEST(TrimSpace, NeverTrimsIntoMalformedText) {
    for (const char* malformed : MALFORMED) {
        SCOPED_TRACE(testing::PrintToString(malformed));
        const std::string m = malformed;
        EXPECT_EQ(trim_space(m), m);
        EXPECT_EQ(trim_space(" \u3000" + m + "\u3000 "), m);
        EXPECT_EQ(trim_space("x" + m), "x" + m);
        EXPECT_EQ(trim_space(m + "x"), m + "x");
    }
}

TEST(WhyAsOneLine, JoinsTheSecondLine) {
    EXPECT_EQ(why_as_one_line("Finds accounts.\n    Disables them."),
              "Finds accounts. Disables them.");
    EXPECT_EQ(why_as_one_line("one line"), "one line");
}

TEST(Ps1FileBytes, ByteOrderMarkTrimmedTextAndCrLf) {
    const struct {
        const char* script;
        std::string bytes;
    } cases[] = {
        {"<#\nx\n", BOM + "<#\r\nx"},
        {"\n\n<#\n\ny\n\n\t", BOM + "<#\r\n\r\ny"},
        {"\u00A0<#\u3000", BOM + "<#"},
        {"", BOM},
        {" \n ", BOM},
        {"a\r\nb\n", BOM + "a\r\nb"}, // already CR LF: no doubled CR
        {"a\rb", BOM + "a\rb"},
        {"Ünï — 😀\n", BOM + "Ünï — 😀"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.script));
        EXPECT_EQ(ps1_file_bytes(c.script), c.bytes);
    }
}

TEST(Ps1FileBytes, SavedScriptMatchesItsFixture) {
    const std::string bytes = ps1_file_bytes(build("large-mailboxes", {{"top", "50"}}));
    EXPECT_EQ(bytes, psgen_test::fixture("large-mailboxes.ps1"));
    EXPECT_EQ(bytes.substr(0, 5), BOM + "<#");
    EXPECT_EQ(bytes.back(), 'e'); // "Format-Table -AutoSize", no line break after it
}

TEST(WithPs1Suffix, AppendsUnlessTheNameEndsSoInAnyCase) {
    const struct {
        const char* given;
        const char* written;
    } cases[] = {
        {"report", "report.ps1"},         {"report.ps1", "report.ps1"},
        {"REPORT.PS1", "REPORT.PS1"},     {"report.Ps1", "report.Ps1"},
        {"report.txt", "report.txt.ps1"}, {"report.ps1.bak", "report.ps1.bak.ps1"},
        {"reportps1", "reportps1.ps1"},   {"out.ps1/report", "out.ps1/report.ps1"},
        {"Grüße.PS1", "Grüße.PS1"},       {"", ".ps1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(with_ps1_suffix(c.given), c.written) << c.given;
}

} // namespace
