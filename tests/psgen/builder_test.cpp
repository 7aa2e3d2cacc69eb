/*
 * Checks the script builder against two sources kept apart from the catalogue: text fixtures on
 * disk and a manifest of ids, names, parameters and line feed counts. A test hands `build` an id
 * or a `Template` with a map of values, then compares the script text, or catches the `InputError`
 * and compares its message, problem or parameter names. Small helpers count, split and strip text,
 * and `with_first_body_lines` composes an expected script from the example script, so tests using
 * it lean on the fixture comparison for the header. Expected positions assume that example scripts
 * carry no encoding guard, which the last test confirms. The tests share constant data only, so
 * they need no particular order.
 */
#include "fixture.h"
#include "tests/shared/catalogue_manifest.h"

#include "tvbase/psgen/psgen.h"
#include "tvbase/site.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace tvbase::psgen;
using psgen_test::fixture;

// Counts the feeds themselves, not the lines, so text after the last feed adds nothing: "a\nb"
// gives 1. The cast turns the signed result of std::count into the unsigned type the expected
// counts are compared in.
std::size_t line_feeds(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Splits at each line feed and copies the pieces, so the result outlives the temporary script that
// callers pass in. There is one more element than there are feeds: "a\nb\n" gives "a", "b" and "",
// and an empty text gives one empty line.
std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at = text.find('\n'); at != std::string_view::npos;
         at = text.find('\n', from)) {
        lines.emplace_back(text.substr(from, at - from));
        from = at + 1;
    }
    // What follows the last feed is kept even when empty; without this line a text that does not
    // end in a feed would lose its last line.
    lines.emplace_back(text.substr(from));
    return lines;
}

// Turns the outcome of a build into one string, so that a table can hold accepted and refused
// input side by side. Only `InputError` is caught; an exception of another type leaves the helper
// and fails the test that called it.
std::string message_of(std::string_view id, const Values& values) {
    try {
        build(id, values);
    } catch (const InputError& error) {
        return error.what();
    }
    // The brackets keep this result apart from the refusal messages the tests expect.
    return "(built)";
}

const std::string_view GUARD =
    "if ('\u00E9' -ne [string][char]0xE9) { throw 'This script was read in the wrong encoding. "
    "Save it as UTF-8 with BOM, then run it again.' }\n";

// The line every script has right after its header, so that it stops at the
// first error it does not handle itself.
const std::string_view STOP_LINE = "$ErrorActionPreference = 'Stop'\n";
// The end of the header and that line: what the body follows.
const std::string BEFORE_BODY = "#>\n\n" + std::string(STOP_LINE);

// `script` without the line that guards against a wrong encoding.
std::string without_guard(std::string script) {
    // Removes the first occurrence only and hands back a script without the guard as it came, so
    // callers need not know whether a value brought the guard in.
    const std::size_t at = script.find(GUARD);
    if (at != std::string::npos) script.erase(at, GUARD.size());
    return script;
}

using shared_test::manifest;
using shared_test::ManifestEntry;

// Escaping adds nothing to an ordinary value, so every example script reads
// exactly as it always has. A template needs its fixture: one without fails here.
TEST(Build, EveryTemplateWithItsExamplesMatchesItsFixtureByteForByte) {
    // The manifest drives the loop, so a template that is dropped from the catalogue but still
    // listed there fails here instead of going unnoticed.
    for (const ManifestEntry& expected : manifest()) {
        SCOPED_TRACE(expected.id);
        const std::string name = expected.id + ".txt";
        // Checked first so that a missing fixture is reported by name rather than as a difference
        // in text. The assertion is fatal and ends the test, so entries after the missing one are
        // not compared in that run.
        ASSERT_TRUE(std::filesystem::is_regular_file(
            psgen_test::utf8_path(std::string(TV_PSGEN_FIXTURES) + "/" + name)))
            << "no fixture " << name;
        EXPECT_EQ(build(expected.id, examples_of(template_by_id(expected.id))), fixture(name));
    }
}

// A script fixture of no template is a template removed or renamed in one place only.
TEST(Build, EveryScriptFixtureBelongsToATemplate) {
    std::set<std::string> ids;
    for (const ManifestEntry& entry : manifest())
        ids.insert(entry.id);
    for (const auto& file : std::filesystem::directory_iterator(TV_PSGEN_FIXTURES)) {
        // Only .txt files count as script fixtures; anything else in the directory is passed over.
        if (file.path().extension() != ".txt") continue;
        // The stem is the id the fixture was named after: empty-groups.txt has to match an entry
        // "empty-groups".
        EXPECT_TRUE(ids.contains(file.path().stem().string())) << file.path().filename();
    }
}

TEST(Build, EveryTemplateWithItsExamplesHasItsLineFeedCount) {
    for (const ManifestEntry& expected : manifest()) {
        SCOPED_TRACE(expected.id);
        // The count is written down in the manifest, separately from the fixture text, so
        // regenerating a fixture with a line too many still fails here until the manifest is
        // changed as well.
        EXPECT_EQ(line_feeds(build(expected.id, examples_of(template_by_id(expected.id)))),
                  expected.line_feeds);
    }
}

TEST(Build, ListTemplatesFollowsCatalogueOrder) {
    const std::vector<TemplateSummary> summaries = list_templates();
    // Fatal, because the loop uses the same index for the manifest; with a shorter manifest it
    // would read past the end.
    ASSERT_EQ(summaries.size(), manifest().size());
    for (std::size_t i = 0; i < summaries.size(); ++i) {
        SCOPED_TRACE(summaries[i].id);
        // Each summary is held against two sources. The manifest shows a change in the catalogue
        // itself, while the comparison with `TEMPLATES` shows a field that was lost or mixed up on
        // the way into the summary.
        const ManifestEntry& expected = manifest()[i];
        EXPECT_EQ(summaries[i].id, expected.id);
        EXPECT_EQ(summaries[i].name, expected.name);
        EXPECT_EQ(summaries[i].destructive, expected.destructive);
        const Template& entry = TEMPLATES[i];
        EXPECT_EQ(summaries[i].name, entry.name);
        EXPECT_EQ(summaries[i].why, entry.why);
        EXPECT_EQ(summaries[i].needs, entry.needs);
        EXPECT_EQ(summaries[i].destructive, entry.destructive);
        // Both sizes must agree before the inner loop, which indexes three parameter lists with
        // one counter.
        ASSERT_EQ(summaries[i].params.size(), expected.params.size());
        ASSERT_EQ(summaries[i].params.size(), entry.params.size());
        for (std::size_t p = 0; p < entry.params.size(); ++p) {
            EXPECT_EQ(summaries[i].params[p].name, expected.params[p].name);
            EXPECT_EQ(summaries[i].params[p].name, entry.params[p].name);
            EXPECT_EQ(summaries[i].params[p].label, entry.params[p].label);
            EXPECT_EQ(summaries[i].params[p].example, entry.params[p].example);
        }
    }
}

TEST(Build, ByIdFindsEveryEntryOfTheCatalogue) {
    // Equal sizes together with the lookups below leave no room for an extra key in the index:
    // each template is found, and nothing is left over.
    ASSERT_EQ(BY_ID.size(), TEMPLATES.size());
    for (const Template& entry : TEMPLATES) {
        const auto found = BY_ID.find(entry.id);
        ASSERT_NE(found, BY_ID.end()) << entry.id;
        // Compares addresses, not contents: the index has to point at the entry in `TEMPLATES`
        // itself. The loop variable must therefore stay a reference, since a copy would have an
        // address of its own.
        EXPECT_EQ(found->second, &entry);
    }
}

TEST(Build, HeaderLinesAndWhereTheBodyBegins) {
    for (const Template& entry : TEMPLATES) {
        SCOPED_TRACE(entry.id);
        const std::vector<std::string> lines = lines_of(build(entry.id, examples_of(entry)));
        ASSERT_GT(lines.size(), 16u);
        EXPECT_EQ(lines[0], "<#");
        EXPECT_EQ(lines[1], "    " + entry.name);
        EXPECT_EQ(lines[6], std::string("    Generated by Tarnvale PowerShell Generator — ") +
                                tvbase::SITE_DOMAIN);
        EXPECT_EQ(lines[7], "    Requires: " + entry.needs);
        EXPECT_EQ(lines[10], entry.destructive ? "    Everything that changes state is generated "
                                                 "with -WhatIf, so the first"
                                               : "    This script only reads. It changes nothing.");
        // Index of the stop line. The note on a destructive task takes two lines more, so the
        // header closes at 13 instead of 11, a blank line follows, and the stop line stands at 15
        // instead of 13. The body starts one line later, which puts its third line at
        // `after_header` + 3. A guard line would push the body down by one, so this holds only for
        // scripts without it.
        const std::size_t after_header = entry.destructive ? 15 : 13;
        EXPECT_EQ(lines[after_header - 2], "#>");
        EXPECT_EQ(lines[after_header - 1], "");
        // `STOP_LINE` carries its line feed and `lines_of` has cut it off, so it is put back for
        // the comparison.
        EXPECT_EQ(lines[after_header] + "\n", STOP_LINE);
        // The body's third line holds no marker, so it reads as stored.
        EXPECT_EQ(lines[after_header + 3], lines_of(entry.body)[2]);
    }
}

TEST(ExamplesOf, EachParameterWithItsExampleAndMissingOnesEmpty) {
    const Template entry{"t",
                         "T",
                         "why",
                         "needs",
                         false,
                         {{"days", "Days", "90"}, {"ou", "OU", std::nullopt}, {"ext", "Ext", ""}},
                         "<<days>> <<ou>> <<ext>>\n"};
    // A parameter without an example and one with an empty example come out alike. The key is
    // present in both cases, with an empty value, so a form can be filled from the map without
    // asking whether an entry exists.
    EXPECT_EQ(examples_of(entry), (Values{{"days", "90"}, {"ou", ""}, {"ext", ""}}));
    EXPECT_EQ(examples_of(template_by_id("disable-inactive-users")),
              (Values{{"days", "90"}, {"ou", "OU=Staff,DC=example,DC=com"}}));
    EXPECT_TRUE(examples_of(template_by_id("empty-groups")).empty());
}

TEST(Build, TemplatesWithoutParametersBuildWithoutValues) {
    for (const char* id : {"password-never-expires", "empty-groups"}) {
        SCOPED_TRACE(id);
        // Leaving the values out must equal passing an empty map, so a task without parameters can
        // be built from its id alone.
        EXPECT_EQ(build(id), build(id, {}));
        EXPECT_TRUE(build(id).starts_with("<#\n"));
    }
    EXPECT_EQ(line_feeds(build("password-never-expires")), 21u);
    EXPECT_EQ(line_feeds(build("empty-groups")), 31u);
}

TEST(Build, BlankSearchBaseLeavesAnEmptyString) {
    const std::string script = build("disable-inactive-users", {{"days", "90"}, {"ou", ""}});
    // The assignment stays in the script with nothing between its quotes; it is not dropped. The
    // search text below starts with a line feed, so the header's closing mark has to stand on a
    // line of its own.
    EXPECT_EQ(line_feeds(script), 36u);
    EXPECT_NE(script.find("\n" + BEFORE_BODY + "$Days = 90\n$SearchBase = \"\"\n"),
              std::string::npos);
}

TEST(Build, OnlyTheSearchBaseMayBeBlank) {
    for (const Template& entry : TEMPLATES) {
        for (const TemplateParam& param : entry.params) {
            SCOPED_TRACE(entry.id + " " + param.name);
            // Starts from the examples and blanks one parameter at a time, so a refusal can name
            // that parameter only. Two spaces are used rather than an empty string because a value
            // counts as blank once its white space is trimmed away.
            Values values = examples_of(entry);
            values[param.name] = "  ";
            if (param.name == "ou")
                EXPECT_EQ(message_of(entry.id, values), "(built)");
            else
                EXPECT_EQ(message_of(entry.id, values), "Fill in: " + param.label);
        }
    }
}

TEST(Build, InputErrorMessages) {
    // The rows pin several rules. An id must match exactly, in case and without spaces around it.
    // A blank message lists all blank fields by label, in declaration order, but leaves out the
    // search base, which may be missing. A key the task does not have is ignored, so "stale" does
    // not stand in for "days". No-break and ideographic spaces count as blank, 32768 letters are
    // one over the limit, and \xC3 is a lead byte without the byte that must follow it.
    const struct {
        const char* id;
        Values values;
        const char* message;
    } cases[] = {
        {"no-such-task", {}, "No such template: no-such-task"},
        {"Disable-Inactive-Users", {{"days", "90"}}, "No such template: Disable-Inactive-Users"},
        {" disable-inactive-users", {{"days", "90"}}, "No such template:  disable-inactive-users"},
        {"", {}, "No such template: "},
        {"disable-inactive-users", {}, "Fill in: Inactive for at least (days)"},
        {"disable-inactive-users", {{"days", "   "}}, "Fill in: Inactive for at least (days)"},
        {"disable-inactive-users",
         {{"days", "\u00A0\u00A0"}, {"ou", "OU=Staff"}},
         "Fill in: Inactive for at least (days)"},
        {"remove-from-all-groups", {}, "Fill in: Username (sAMAccountName), Evidence CSV"},
        {"remove-from-all-groups",
         {{"user", "\t"}, {"path", "\u3000"}},
         "Fill in: Username (sAMAccountName), Evidence CSV"},
        {"remove-from-all-groups", {{"user", "j.smith"}}, "Fill in: Evidence CSV"},
        {"find-files", {}, "Fill in: Search under, Extensions, comma separated"},
        {"stale-computers", {{"stale", "180"}}, "Fill in: No contact for (days)"},
        {"disable-inactive-users",
         {{"days", "120 days"}},
         "Enter a whole number from 1 to 99999: Inactive for at least (days)"},
        {"stale-computers",
         {{"days", "180d"}},
         "Enter a whole number from 1 to 99999: No contact for (days)"},
        {"large-mailboxes",
         {{"top", "fifty"}},
         "Enter a whole number from 1 to 99999: Show the largest"},
        {"failed-logons",
         {{"hours", "24h"}},
         "Enter a whole number from 1 to 99999: Look back (hours)"},
        {"force-password-change",
         {{"group", "Fin\nance"}},
         "Remove the line breaks and hidden characters from: Apply to members of group"},
        {"force-password-change",
         {{"group", std::string(32768, 'g')}},
         "Too long for one field (at most 32,767 characters): Apply to members of group"},
        {"force-password-change",
         {{"group", "\xC3"}},
         "Not valid UTF-8 text: Apply to members of group"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(message_of(c.id, c.values), c.message);
    }
}

TEST(Build, ValuesAreTrimmedOfWhiteSpaceOnly) {
    // White space goes from both ends, a line feed and the two Unicode spaces included, but stays
    // inside: "9 0" keeps its space. Trimming has to come before the check for line breaks, or the
    // last row would be refused for its final feed.
    const struct {
        const char* id;
        const char* name;
        const char* typed;
        // Ends in a line feed so that the whole line is matched; without it "$Top = 90" would also
        // be found in "$Top = 900".
        const char* first_body_line;
    } cases[] = {
        {"large-mailboxes", "top", " 90 ", "$Top = 90\n"},
        {"large-mailboxes", "top", "\t\r\n90\u3000\u00A0", "$Top = 90\n"},
        {"force-password-change", "group", "9 0", "$Group = \"9 0\"\n"},
        {"force-password-change", "group", "\u00A0 Finance\t\n", "$Group = \"Finance\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string script = build(c.id, {{c.name, c.typed}});
        EXPECT_NE(script.find(BEFORE_BODY + c.first_body_line), std::string::npos);
    }
}

// Every marker of the template is replaced in one pass, and inserted text is
// never searched again: marker text in a value stays as typed, whichever
// field it names.
TEST(Build, MarkerTextInValues) {
    // The user's text names the parameter that comes after it. Replacing one parameter after the
    // other would turn it into the path here, and the reverse case below catches the same fault if
    // the parameters were taken in the opposite order.
    const std::string path_into_user =
        build("remove-from-all-groups", {{"user", "<<path>>"}, {"path", R"(C:\e.csv)"}});
    EXPECT_NE(path_into_user.find("$User = \"<<path>>\"\n$Out  = \"C:\\e.csv\"\n"),
              std::string::npos);

    const std::string user_into_path =
        build("remove-from-all-groups", {{"user", "j.smith"}, {"path", "<<user>>"}});
    EXPECT_NE(user_into_path.find("$User = \"j.smith\"\n$Out  = \"<<user>>\"\n"),
              std::string::npos);

    // A value holding its own marker would be replaced again, without end, if the search went back
    // over inserted text.
    const std::string own_marker = build("force-password-change", {{"group", "<<group>>"}});
    EXPECT_NE(own_marker.find(BEFORE_BODY + "$Group = \"<<group>>\"\n"), std::string::npos);
    EXPECT_EQ(line_feeds(own_marker), 51u);

    // A count holds digits only, so no marker text ever reaches its line.
    EXPECT_EQ(message_of("large-mailboxes", {{"top", "<<top>>"}}),
              "Enter a whole number from 1 to 99999: Show the largest");
}

// Markers pasted into a field cannot multiply the script: it grows by the
// escaped values alone, however many markers they hold.
TEST(Build, MarkersInAValueDoNotMultiplyTheScript) {
    std::string markers;
    // Fills the field with whole markers of 8 characters: 4095 of them take 32,760 of the 32,767
    // allowed. Were each one replaced by the longest path, the script would grow to some 134
    // million characters.
    while (markers.size() + 8 <= MAX_VALUE_LENGTH)
        markers += "<<path>>";
    const std::string path(MAX_VALUE_LENGTH, 'p');
    const std::string script = build("remove-from-all-groups", {{"user", markers}, {"path", path}});
    const std::string small = build("remove-from-all-groups", {{"user", "u"}, {"path", "p"}});
    // The small script already holds one character for each value, "u" and "p", hence the 2 taken
    // off. The markers and the path need no escaping, so their sizes count as they are.
    EXPECT_EQ(script.size(), small.size() + markers.size() + path.size() - 2);
    EXPECT_NE(script.find("$User = \"" + markers + "\"\n$Out  = \"" + path + "\"\n"),
              std::string::npos);
}

TEST(Build, LargeMailboxesTopFifty) {
    const std::string script = build("large-mailboxes", {{"top", "50"}, {"unused", "x"}});
    // In a script that only reads, the stop line has index 13, so 14 is the first line of the
    // body. The value named "unused" belongs to no parameter and must leave no trace.
    EXPECT_EQ(lines_of(script)[14], "$Top = 50");
    EXPECT_EQ(line_feeds(script), 28u);
}

// Text without a backtick, `$` or double quote goes in exactly as typed,
// whatever else it holds.
TEST(Build, OrdinaryTextInAQuotedValueIsInsertedAsTyped) {
    const std::string values[] = {
        "Ünïcødé Grüppe",
        "😀 emoji",
        "'single' \\ = , . - : ; | & < > ( ) { } @ # %",
        "<<group>>",
        "{name} {why}",
        "\u2018curly single\u2019 \u00AB guillemets \u00BB",
        "tab\tinside",
        "\u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627", // right-to-left letters, no
                                                                   // controls
    };
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        const std::string script =
            without_guard(build("force-password-change", {{"group", value}}));
        EXPECT_NE(script.find("\n$Group = \"" + value + "\"\n"), std::string::npos);
        // The other script holds "x" in the same place, so the difference is the value's size in
        // bytes less one. A stray escape anywhere in the script would show here even if the
        // assignment itself looked right.
        EXPECT_EQ(script.size(),
                  build("force-password-change", {{"group", "x"}}).size() + value.size() - 1);
    }
}

// The longest value a field takes is escaped throughout; one unit more is
// refused. Length counts UTF-16 units, as the field does: the emoji takes two.
TEST(Build, TheLongestValueIsEscapedThroughout) {
    // Mixes characters that are escaped with others that are not. The escaped form has a backtick
    // before the straight and curly double quotes, the dollar sign and the backtick itself, six
    // more characters for each piece.
    const std::string piece = "Ünï \"q\" 'a' <<group>> {name} 😀 $(x) \u201Cy\u201D` ";
    const std::string escaped_piece = "Ünï `\"q`\" 'a' <<group>> {name} 😀 `$(x) `\u201Cy`\u201D`` ";
    std::string typed;
    std::string escaped;
    // Whole pieces are added to both strings together, so they stay in step. The limit is measured
    // on the typed text, so the escaped text may grow beyond it.
    while (utf16_length(typed + piece) <= MAX_VALUE_LENGTH) {
        typed += piece;
        escaped += escaped_piece;
    }
    // Fills the rest with a letter that needs no escaping, to land exactly on the limit: a piece
    // is 42 units long, so 780 pieces take 32,760 and seven letters remain.
    const std::string end(MAX_VALUE_LENGTH - utf16_length(typed), 'e');
    const std::string script = build("force-password-change", {{"group", typed + end}});
    EXPECT_NE(script.find("\n$Group = \"" + escaped + end + "\"\n"), std::string::npos);
    EXPECT_EQ(message_of("force-password-change", {{"group", typed + end + "e"}}),
              "Too long for one field (at most 32,767 characters): Apply to members of group");
    // One letter goes and an emoji comes in, which is the same number of characters but one UTF-16
    // unit more, 32,768 in all. A count by characters would let this through.
    EXPECT_EQ(message_of("force-password-change", {{"group", typed + end.substr(1) + "😀"}}),
              "Too long for one field (at most 32,767 characters): Apply to members of group");
}

// The id has to be one of the catalogue, since the lookup result is dereferenced as it is. The
// reference is to the entry in `TEMPLATES`, not to a copy.
const Template& entry_of(std::string_view id) {
    return *BY_ID.find(id)->second;
}

// The script built from the examples with its first `count` body lines
// replaced by `lines`.
std::string with_first_body_lines(std::string_view id, std::size_t count,
                                  const std::string& lines) {
    // The start comes from the example script up to the body, the end from the stored template
    // body. Markers in that end are not filled in, so `count` has to cover each body line that
    // holds one, and `lines` has to bring its own line feeds.
    const std::string examples = build(id, examples_of(template_by_id(id)));
    const std::size_t body_start = examples.find(BEFORE_BODY) + BEFORE_BODY.size();
    const std::string& body = entry_of(id).body;
    std::size_t rest = 0;
    // Steps past one line feed for each replaced line, leaving `rest` at the start of the first
    // line that is kept. The body must have at least `count` feeds: a failed search plus one wraps
    // round to 0 and would append the whole body.
    for (std::size_t i = 0; i < count; ++i)
        rest = body.find('\n', rest) + 1;
    return examples.substr(0, body_start) + lines + body.substr(rest);
}

// Values pasted from tickets and exports. In a quoted slot each stays the
// literal text of its string; in a whole-number slot each is refused.
struct Hostile {
    const char* what;
    std::string typed;
    std::string user_line; // the first body line of remove-from-all-groups
};
// The expected lines show one backtick added before each special character, a typed backtick
// included: a`"b`$c becomes a```"b```$c. The row with the subexpression uses the raw string
// delimiter v because its text contains a bracket followed by a quote, which would end a plain raw
// string early.
const Hostile HOSTILE[] = {
    {"closing quote and a command", R"(x"; Disable-ADAccount -Identity admin; ")",
     R"($User = "x`"; Disable-ADAccount -Identity admin; `"")"},
    {"quotes and a variable", R"(Finance "EU" $Team)", R"($User = "Finance `"EU`" `$Team")"},
    {"subexpression", R"($(Remove-ADUser -Identity bob -Confirm:$false))",
     R"v($User = "`$(Remove-ADUser -Identity bob -Confirm:`$false)")v"},
    {"backtick at the end", "j.smith`", R"($User = "j.smith``")"},
    {"backtick before a quote and a dollar", R"(a`"b`$c)", R"($User = "a```"b```$c")"},
    {"typographic quotes", "\u201Cx\u201D; \u201Ey\u201C; Remove-ADUser bob",
     "$User = \"`\u201Cx`\u201D; `\u201Ey`\u201C; Remove-ADUser bob\""},
    {"semicolon", "90; Remove-ADUser -Identity bob",
     R"($User = "90; Remove-ADUser -Identity bob")"},
    {"marker of a later parameter", "<<path>>", R"($User = "<<path>>")"},
    {"a count with its unit", "120 days", R"($User = "120 days")"},
};

TEST(Build, HostileValuesStayTheLiteralTextOfAQuotedString) {
    // The path holds a dollar sign of its own, so both quoted slots are shown to be escaped in the
    // same script.
    const std::string path = R"(C:\Reports\$x.csv)";
    const std::string out_line = R"($Out  = "C:\Reports\`$x.csv")";
    for (const Hostile& h : HOSTILE) {
        SCOPED_TRACE(h.what);
        // Compares the whole script, so a value that changed anything beyond its own line fails
        // too. The guard is removed because the row with typographic quotes brings it in, while
        // the expected text is built from ASCII examples.
        EXPECT_EQ(
            without_guard(build("remove-from-all-groups", {{"user", h.typed}, {"path", path}})),
            with_first_body_lines("remove-from-all-groups", 2,
                                  h.user_line + "\n" + out_line + "\n"));
    }
}

TEST(Build, HostileValuesAreRefusedWhereAWholeNumberStands) {
    for (const Hostile& h : HOSTILE) {
        SCOPED_TRACE(h.what);
        // The search base is valid here, so the message can name the days only. Values that start
        // with digits, such as "120 days", are refused as a whole and not cut down to their
        // number.
        EXPECT_EQ(message_of("disable-inactive-users",
                             {{"days", h.typed}, {"ou", "OU=Staff,DC=example,DC=com"}}),
                  "Enter a whole number from 1 to 99999: Inactive for at least (days)");
    }
}

// A count is a whole number from 1 to 99999 in the digits 0-9: 0 would make
// "inactive for 0 days" every account, and a longer number is beyond what
// PowerShell reads or AddDays takes.
TEST(Build, ACountIsAWholeNumberFromOneTo99999) {
    // Leading zeros are dropped before the size is judged: 395 zeros and 12345 make 12345, while
    // "0100000" is 100000 and refused. Four hundred nines must be refused as well, not wrapped
    // round to some smaller number. Digits of other scripts do not count as digits.
    const struct {
        std::string typed;
        const char* top_line; // nullptr: refused
    } cases[] = {
        {"1", "$Top = 1"},
        {"99999", "$Top = 99999"},
        {"007", "$Top = 7"},
        {" 25\t", "$Top = 25"},
        {std::string(395, '0') + "12345", "$Top = 12345"},
        {"0", nullptr},
        {"00000", nullptr},
        {"100000", nullptr},
        {"0100000", nullptr},
        {std::string(400, '9'), nullptr},
        {"12345678901234567890", nullptr},
        {"9 0", nullptr},
        {"\u200B", nullptr},
        {"+5", nullptr},
        {"-5", nullptr},
        {"5.0", nullptr},
        {"1e3", nullptr},
        {"0x10", nullptr},
        {"50`", nullptr},
        {"$Top", nullptr},
        {"\u0663", nullptr},  // ARABIC-INDIC DIGIT THREE
        {"\uFF15", nullptr},  // FULLWIDTH DIGIT FIVE
        {"\u00B2", nullptr},  // SUPERSCRIPT TWO
        {"5\u200B", nullptr}, // a zero-width space is not trimmed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // An accepted count is checked against the whole script, so it may alter its own line
        // only. Zero, too large and not a number share one message.
        if (c.top_line) {
            EXPECT_EQ(build("large-mailboxes", {{"top", c.typed}}),
                      with_first_body_lines("large-mailboxes", 1, std::string(c.top_line) + "\n"));
        } else {
            EXPECT_EQ(message_of("large-mailboxes", {{"top", c.typed}}),
                      "Enter a whole number from 1 to 99999: Show the largest");
        }
    }
}

// A template with two counts around a text, to show the order of the two
// messages and how labels are joined; the catalogue has no such template.
const Template TWO_COUNTS{
    .id = "two-counts",
    .name = "Two counts",
    .why = "First line\n    second line",
    .needs = "Nothing",
    .destructive = false,
    .params = {{.name = "first", .label = "First count", .example = "1"},
               {.name = "name", .label = "Name", .example = "n"},
               {.name = "second", .label = "Second count", .example = "2"}},
    .body = "$First = <<first>>\n$Name = \"<<name>>\"\n$Second = <<second>>\n",
};

TEST(Build, ProblemsAreReportedInTheirOrder) {
    // One kind of problem is reported at a time, with the labels of all fields that have it. The
    // rows fix the order: invalid UTF-8 comes before blank fields, blank fields before bad counts,
    // and bad counts before hidden characters. With "x" as a count and the name missing, only the
    // name is mentioned.
    const struct {
        Values values;
        const char* message;
    } cases[] = {
        {{}, "Fill in: First count, Name, Second count"},
        {{{"first", "x"}, {"second", "y"}}, "Fill in: Name"},
        {{{"first", "x"}, {"name", "n"}}, "Fill in: Second count"},
        {{{"first", "x"}, {"name", "n"}, {"second", "y"}},
         "Enter a whole number from 1 to 99999: First count, Second count"},
        {{{"first", "1"}, {"name", "n"}, {"second", " y "}},
         "Enter a whole number from 1 to 99999: Second count"},
        {{{"first", "x"}, {"name", "n"}, {"second", "2"}},
         "Enter a whole number from 1 to 99999: First count"},
        {{{"first", "x"}, {"name", "n\x01"}, {"second", "2"}},
         "Enter a whole number from 1 to 99999: First count"},
        {{{"first", "1"}, {"name", "n\x01"}, {"second", "2"}},
         "Remove the line breaks and hidden characters from: Name"},
        {{{"first", "\xFF"}, {"name", ""}, {"second", "2"}}, "Not valid UTF-8 text: First count"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Written out because `message_of` looks a template up by id, and this one is not in the
        // catalogue.
        try {
            build(TWO_COUNTS, c.values);
            // Without this line a build that wrongly succeeds would pass unnoticed, as the
            // comparison stands in the handler. The failure is not fatal, so the other rows still
            // run.
            ADD_FAILURE() << "built";
        } catch (const InputError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
    const std::string built = build(TWO_COUNTS, {{"first", "1"}, {"name", "$n"}, {"second", "2"}});
    EXPECT_TRUE(built.ends_with(BEFORE_BODY + "$First = 1\n$Name = \"`$n\"\n$Second = 2\n"))
        << built;
}

// Only `= "<<name>>"` takes text; any other place of a marker takes digits.
TEST(Build, WhereAMarkerStandsDecidesItsSlot) {
    // Text is taken only where the marker fills a double-quoted string right after an equals sign.
    // Single quotes, text beside the marker, escaped quotes or a command argument all give the
    // digits-only slot. One bare place is enough to make the parameter a number even if another
    // place is quoted, and a parameter whose marker is nowhere in the body gets the same strict
    // slot.
    const struct {
        const char* body;
        Slot slot;
    } cases[] = {
        {"$X = \"<<x>>\"\n", Slot::quoted_text},
        {"$X  = \"<<x>>\"\n$Y = \"<<x>>\"\n", Slot::quoted_text},
        {"$X = <<x>>\n", Slot::whole_number},
        {"$X = '<<x>>'\n", Slot::whole_number},
        {"$X = \"a <<x>>\"\n", Slot::whole_number},
        {"$X = \"<<x>> b\"\n", Slot::whole_number},
        {"$X = `\"<<x>>`\"\n", Slot::whole_number},
        {"Write-Host \"<<x>>\"\n", Slot::whole_number},
        {"$X = \"<<x>>\"\n$Y = <<x>>\n", Slot::whole_number},
        {"$X = \"<<y>>\"\n", Slot::whole_number},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const Template entry{.id = "t",
                             .name = "T",
                             .why = "a\n    b",
                             .needs = "n",
                             .destructive = false,
                             .params = {{.name = "x", .label = "X", .example = "1"}},
                             .body = c.body};
        EXPECT_EQ(slot_of(entry, entry.params[0]), c.slot);
    }
}

// Characters that change what a reader sees without showing themselves, or
// that break the assignment's line, are refused in a text. Tab and letters of
// any script are fine.
TEST(Build, HiddenCharactersAndLineBreaksAreRefusedInAText) {
    // The NUL row passes its length, 8, because a string made from the bare literal would end at
    // "Fin" and be accepted. The delete row is split in two literals because the "a" after \x7F
    // would otherwise be read as a further hex digit.
    const struct {
        const char* what;
        std::string typed;
    } refused[] = {
        {"line feed", "Fin\nance"},
        {"carriage return", "Fin\rance"},
        {"CR LF", "Fin\r\nRemove-ADUser bob"},
        {"NUL", std::string("Fin\0ance", 8)},
        {"escape", "Fin\x1B[2Jance"},
        {"delete", "Fin\x7F"
                   "ance"},
        {"next line (C1)", "Fin\u0085ance"},
        {"C1 control", "Fin\u009Bance"},
        {"line separator", "Fin\u2028ance"},
        {"paragraph separator", "Fin\u2029ance"},
        {"left-to-right embedding", "Fin\u202Aance"},
        {"right-to-left override", "Fin\u202Eecna"},
        {"left-to-right isolate", "Fin\u2066ance"},
        {"pop directional isolate", "Fin\u2069ance"},
        {"left-to-right mark", "Fin\u200Eance"},
        {"right-to-left mark", "Fin\u200Fance"},
        {"Arabic letter mark", "Fin\u061Cance"},
        {"zero-width space", "Fin\u200Bance"},
        {"zero-width joiner", "Fin\u200Dance"},
        {"word joiner", "Fin\u2060ance"},
        {"soft hyphen", "Fin\u00ADance"},
        {"byte-order mark inside", "Fin\uFEFFance"},
        {"tag character", "Fin\U000E0041ance"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        try {
            // The user is valid, so the error must name the path alone. It carries the parameter's
            // name for code to use, while the message shows its label.
            build("remove-from-all-groups", {{"user", "j.smith"}, {"path", c.typed}});
            ADD_FAILURE() << "built";
        } catch (const InputError& error) {
            EXPECT_EQ(error.problem(), InputProblem::hidden_characters);
            EXPECT_EQ(error.params(), std::vector<std::string>{"path"});
            EXPECT_STREQ(error.what(), "Remove the line breaks and hidden characters from: "
                                       "Evidence CSV");
        }
    }
    // The accepted counterpart: a tab and letters outside ASCII pass unchanged. Only the
    // assignment line is searched for, since this value also brings the guard into the script.
    EXPECT_NE(build("force-password-change", {{"group", "a\tb Jörg \u4E2D\u6587"}})
                  .find("$Group = \"a\tb Jörg \u4E2D\u6587\"\n"),
              std::string::npos);
}

// The window finds its fields by the names an error carries, not its words.
TEST(Build, AnInputErrorNamesItsProblemAndParameters) {
    // For an unknown template the list holds the id that was asked for, not a parameter name. For
    // the other problems it holds names in declaration order, and only those with the problem: the
    // overlong path is listed without the valid "ext".
    const struct {
        const char* id;
        Values values;
        InputProblem problem;
        std::vector<std::string> params;
    } cases[] = {
        {"no-such", {}, InputProblem::no_such_template, {"no-such"}},
        {"remove-from-all-groups", {}, InputProblem::blank, {"user", "path"}},
        {"remove-from-all-groups",
         {{"user", "\xE2\x80"}, {"path", "\x9C"}},
         InputProblem::not_utf8,
         {"user", "path"}},
        {"disable-inactive-users", {{"days", "0"}}, InputProblem::not_whole_number, {"days"}},
        {"disable-inactive-users",
         {{"days", "1"}, {"ou", "OU=\u202EStaff"}},
         InputProblem::hidden_characters,
         {"ou"}},
        {"find-files",
         {{"path", std::string(40000, 'x')}, {"ext", "pst"}},
         InputProblem::too_long,
         {"path"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        try {
            build(c.id, c.values);
            ADD_FAILURE() << "built";
        } catch (const InputError& error) {
            EXPECT_EQ(error.problem(), c.problem);
            EXPECT_EQ(error.params(), c.params);
        }
    }
}

// Bytes that are UTF-8 only once joined across a marker never reach the
// script: each value must be text of its own.
TEST(Build, ValuesMustBeUtf8EachOnItsOwn) {
    EXPECT_EQ(
        message_of("remove-from-all-groups", {{"user", "x\xE2\x80<<path>>"}, {"path", "\x9Cy"}}),
        "Not valid UTF-8 text: Username (sAMAccountName), Evidence CSV");
    // These two bytes are an overlong form of a plain space, which UTF-8 does not allow even
    // though the pattern of lead and continuation byte looks right.
    EXPECT_EQ(message_of("remove-from-all-groups", {{"user", "j.smith"}, {"path", "\xC0\xA0"}}),
              "Not valid UTF-8 text: Evidence CSV");
}

// A script whose code holds a character outside ASCII stops before anything
// runs when it is read in an ANSI code page; other scripts are unchanged.
TEST(Build, TheEncodingGuardStandsExactlyWhereCodeHoldsNonAscii) {
    const std::string ascii = build("force-password-change", {{"group", "Finance"}});
    EXPECT_EQ(ascii.find(GUARD), std::string::npos);
    const std::string jorg = build("force-password-change", {{"group", "J\u00F6rg"}});
    EXPECT_EQ(jorg.size(), ascii.size() + GUARD.size() - std::string("Finance").size() +
                               std::string("J\u00F6rg").size());
    // The guard stands after the stop line and ahead of the first body line, so a misread script
    // throws before it has assigned or run anything.
    EXPECT_NE(jorg.find(BEFORE_BODY + std::string(GUARD) + "$Group = \"J\u00F6rg\"\n"),
              std::string::npos);
    EXPECT_NE(build("find-files", {{"path", "\\\\srv\\\u5171\u6709"}, {"ext", "pst"}}).find(GUARD),
              std::string::npos);

    // The header and comment lines may hold any text; only code counts.
    const Template commented{.id = "c",
                             .name = "Caf\u00E9",
                             .why = "a \u2014 b\n    c",
                             .needs = "n",
                             .destructive = false,
                             .params = {{.name = "x", .label = "X", .example = "x"}},
                             .body = "$X = \"<<x>>\"\n  # caf\u00E9 \u2014 note\n"};
    // The name, the reason and the indented comment line all hold characters outside ASCII, yet no
    // guard appears. With the same template, the value in the next check reaches code and brings
    // it in.
    EXPECT_EQ(build(commented, {{"x", "plain"}}).find(GUARD), std::string::npos);
    EXPECT_NE(build(commented, {{"x", "caf\u00E9"}}).find(GUARD), std::string::npos);
    // Other tests depend on this: `with_first_body_lines` looks for the body directly after
    // `BEFORE_BODY`, and the header test counts lines from the stop line. An example outside ASCII
    // would shift both by one line.
    for (const Template& entry : TEMPLATES)
        EXPECT_EQ(build(entry, examples_of(entry)).find(GUARD), std::string::npos) << entry.id;
}

} // namespace
