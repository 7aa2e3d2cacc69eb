// The rules every stored body keeps: what carries -WhatIf, what stands only in
// comments, where the values enter, and how CSV reports are written.

#include "tests/shared/catalogue_manifest.h"
#include "tvbase/psgen/psgen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace tvbase::psgen;

const Template& entry(std::string_view id) {
    return *BY_ID.find(id)->second;
}

std::vector<std::string> body_lines(const Template& t) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at = t.body.find('\n'); at != std::string::npos;
         at = t.body.find('\n', from)) {
        lines.push_back(t.body.substr(from, at - from));
        from = at + 1;
    }
    return lines;
}

bool is_comment(const std::string& line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first != std::string::npos && line[first] == '#';
}

struct BodyLine {
    std::string id;
    std::string text;
};

// Every body line of the catalogue that contains `part`.
std::vector<BodyLine> lines_containing(std::string_view part) {
    std::vector<BodyLine> found;
    for (const Template& t : TEMPLATES)
        for (const std::string& line : body_lines(t))
            if (line.find(part) != std::string::npos) found.push_back({t.id, line});
    return found;
}

std::set<std::string> ids_where(bool (*holds)(const Template&)) {
    std::set<std::string> ids;
    for (const Template& t : TEMPLATES)
        if (holds(t)) ids.insert(t.id);
    return ids;
}

std::size_t occurrences(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + part.size()))
        ++count;
    return count;
}

TEST(Catalogue, TheTemplatesThatChangeThingsAreTheManifests) {
    std::set<std::string> changing;
    for (const shared_test::ManifestEntry& entry : shared_test::manifest())
        if (entry.destructive) changing.insert(entry.id);
    EXPECT_EQ(ids_where([](const Template& t) { return t.destructive; }), changing);
}

TEST(Catalogue, TheCommandsThatActCarryWhatIf) {
    const struct {
        const char* id;
        const char* command;
    } uses[] = {
        {"disable-inactive-users", "Disable-ADAccount"},
        {"stale-computers", "Disable-ADAccount"},
        {"remove-from-all-groups", "Remove-ADGroupMember"},
        {"force-password-change", "Set-ADUser"},
        {"disable-inactive-users", "Set-ADUser"},
        {"stale-computers", "Remove-ADComputer"},
        {"empty-groups", "Remove-ADGroup "},
    };
    for (const auto& use : uses) {
        EXPECT_NE(entry(use.id).body.find(use.command), std::string::npos) << use.id;
        for (const BodyLine& line : lines_containing(use.command))
            EXPECT_NE(line.text.find(" -WhatIf"), std::string::npos)
                << line.id << ": " << line.text;
    }
}

TEST(Catalogue, DeletesAndFollowUpsStandOnlyInComments) {
    // Deletes, wherever they occur.
    for (const char* deletion : {"Remove-ADComputer", "Remove-ADGroup "}) {
        EXPECT_EQ(lines_containing(deletion).size(), 1u) << deletion;
        for (const BodyLine& line : lines_containing(deletion))
            EXPECT_TRUE(is_comment(line.text)) << line.id << ": " << line.text;
    }
    // The two optional follow-ups.
    const std::vector<BodyLine> notes = lines_containing("-Description \"Disabled");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].id, "disable-inactive-users");
    EXPECT_TRUE(is_comment(notes[0].text)) << notes[0].text;
    EXPECT_NE(notes[0].text.find("Set-ADUser"), std::string::npos);

    const std::vector<BodyLine> revocations = lines_containing("Revoke-MgUserSignInSession");
    ASSERT_EQ(revocations.size(), 1u);
    EXPECT_EQ(revocations[0].id, "force-password-change");
    EXPECT_TRUE(is_comment(revocations[0].text)) << revocations[0].text;
    EXPECT_EQ(revocations[0].text.find("-WhatIf"), std::string::npos);
    EXPECT_EQ(body_lines(entry("force-password-change")).back(), revocations[0].text);
}

TEST(Catalogue, ReadOnlyTemplatesChangeNothingOnALiveLine) {
    const std::regex changing_verb(
        R"(\b(Set|Disable|Enable|Remove|Revoke|Add|New|Clear|Move|Rename|Reset|Unlock|Grant)-[A-Z])");
    for (const Template& t : TEMPLATES) {
        if (t.destructive) continue;
        for (const std::string& line : body_lines(t)) {
            if (is_comment(line)) continue;
            EXPECT_FALSE(std::regex_search(line, changing_verb)) << t.id << ": " << line;
        }
    }
}

TEST(Catalogue, CsvReportsUseOneExportForm) {
    EXPECT_EQ(
        ids_where([](const Template& t) { return t.body.find("Export-Csv") != std::string::npos; }),
        (std::set<std::string>{"export-group-membership", "mailbox-permissions", "local-admins",
                               "remove-from-all-groups", "export-users", "m365-licences"}));
    // Export-Csv reports a file it cannot open (a missing folder, a locked file) as an
    // error that ends only its own statement, -ErrorAction Stop or not; rethrown from
    // a catch block it ends the script, so no "Wrote" line and no removal follows.
    // -LiteralPath takes the path as typed: -Path reads [ ] and * in it as
    // wildcards, which fail to match or match, and overwrite, another file.
    const std::string export_form =
        "Export-Csv -LiteralPath $Out -NoTypeInformation -Encoding $Utf8Bom -ErrorAction Stop\n"
        "} catch { throw }\n";
    // Excel reads a CSV file as UTF-8 only after a byte-order mark. Windows PowerShell
    // 5.1 writes one for UTF8; PowerShell 7 writes none for UTF8, and one for utf8BOM,
    // a name 5.1 refuses. The line right before the try block picks the name.
    const std::string encoding_line =
        "$Utf8Bom = if ($PSVersionTable.PSVersion.Major -ge 6) { 'utf8BOM' } else { 'UTF8' }\n";
    for (const Template& t : TEMPLATES) {
        SCOPED_TRACE(t.id);
        EXPECT_EQ(occurrences(t.body, "Export-Csv"), occurrences(t.body, export_form));
        EXPECT_EQ(occurrences(t.body, "Export-Csv"),
                  occurrences(t.body, encoding_line + "try {\n"));
        for (std::size_t at = t.body.find(export_form); at != std::string::npos;
             at = t.body.find(export_form, at + 1)) {
            const std::size_t opened = t.body.rfind("\ntry {\n", at);
            ASSERT_NE(opened, std::string::npos);
            // Nothing between the try and the export ends a block at the left margin.
            EXPECT_EQ(t.body.substr(opened + 1, at - opened).find("\n}"), std::string::npos);
            EXPECT_TRUE(t.body.substr(0, opened + 1).ends_with(encoding_line));
        }
    }
}

// The directory module's objects answer every property name, Count included, so a
// single object found gives no count at all; Windows PowerShell 5.1 gives none for
// one [pscustomobject] either. Counts in messages are therefore taken of arrays.
TEST(Catalogue, CountsInMessagesAreTakenOfArrays) {
    const std::regex counted(R"re(\$\((@\()?\$([A-Za-z]+)\)?\.Count\))re");
    std::size_t messages = 0;
    for (const Template& t : TEMPLATES) {
        for (const std::string& line : body_lines(t)) {
            if (is_comment(line)) continue;
            const auto found = static_cast<std::size_t>(std::distance(
                std::sregex_iterator(line.begin(), line.end(), counted), std::sregex_iterator()));
            EXPECT_EQ(found, occurrences(line, ".Count)"))
                << t.id << ": a count in this line is not in a form the rule reads: " << line;
            for (std::sregex_iterator it(line.begin(), line.end(), counted), end; it != end; ++it) {
                ++messages;
                const std::string name = (*it)[2];
                const bool wrapped = (*it)[1].matched;
                const bool assigned_an_array =
                    t.body.find("$" + name + " = @(") != std::string::npos;
                EXPECT_TRUE(wrapped || assigned_an_array) << t.id << ": " << line;
            }
        }
    }
    EXPECT_GT(messages, 0u) << "the rule found no count in any message";
}

TEST(Catalogue, ValuesEnterOnlyThroughTheFirstTwoLines) {
    const std::regex any_marker(R"(<<[a-z]+>>)");
    const std::regex one_lower_case_word("[a-z]+");
    for (const Template& t : TEMPLATES) {
        SCOPED_TRACE(t.id);
        const std::vector<std::string> lines = body_lines(t);
        std::size_t markers_on_first_two = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const auto found = static_cast<std::size_t>(
                std::distance(std::sregex_iterator(lines[i].begin(), lines[i].end(), any_marker),
                              std::sregex_iterator()));
            if (i < 2)
                markers_on_first_two += found;
            else
                EXPECT_EQ(found, 0u) << lines[i];
        }
        EXPECT_EQ(markers_on_first_two, t.params.size());
        for (const TemplateParam& param : t.params) {
            const std::string marker = "<<" + param.name + ">>";
            EXPECT_EQ(occurrences(t.body, marker), 1u) << param.name;
            ASSERT_TRUE(std::regex_match(param.name, one_lower_case_word))
                << param.name << " is not one lower-case word";
            const std::string assigned =
                param.slot == Slot::whole_number ? " = " + marker + "\n" : " = \"" + marker + "\"";
            EXPECT_EQ(occurrences(t.body, assigned), 1u) << param.name;
        }
    }
}

// Every marker of the catalogue with the slot the manifest gives it, as the
// summaries hand it out. A template edited so that a marker moves out of its
// double quotes, or a parameter added, shows up here.
TEST(Catalogue, EveryMarkerKeepsItsSlot) {
    using Pinned = std::tuple<std::string, std::string, Slot>;
    std::vector<Pinned> pinned;
    for (const shared_test::ManifestEntry& entry : shared_test::manifest())
        for (const shared_test::ManifestParam& param : entry.params)
            pinned.emplace_back(entry.id, param.name,
                                param.count ? Slot::whole_number : Slot::quoted_text);
    std::vector<Pinned> found;
    for (const TemplateSummary& t : list_templates())
        for (const TemplateParam& param : t.params)
            found.emplace_back(t.id, param.name, param.slot);
    EXPECT_EQ(found, pinned);
    for (const Template& t : TEMPLATES)
        for (const TemplateParam& param : t.params)
            EXPECT_EQ(param.slot, slot_of(t, param)) << t.id << " " << param.name;
}

TEST(Catalogue, EvidenceIsExportedBeforeTheRemovalLoop) {
    const std::string& body = entry("remove-from-all-groups").body;
    const std::size_t exported = body.find("Export-Csv");
    const std::size_t loop = body.find("foreach");
    const std::size_t removal = body.find("Remove-ADGroupMember");
    ASSERT_NE(removal, std::string::npos);
    EXPECT_LT(exported, loop);
    EXPECT_LT(loop, removal);
}

TEST(Catalogue, TextShapes) {
    for (const Template& t : TEMPLATES) {
        SCOPED_TRACE(t.id);
        EXPECT_TRUE(std::regex_match(t.id, std::regex("[a-z0-9]+(-[a-z0-9]+)*")));
        EXPECT_EQ(t.name.find('\n'), std::string::npos);
        EXPECT_EQ(t.needs.find('\n'), std::string::npos);
        EXPECT_EQ(occurrences(t.why, "\n"), 1u);
        EXPECT_EQ(occurrences(t.why, "\n    "), 1u);
        EXPECT_EQ(t.why.find("\n     "), std::string::npos) << "second line starts with text";
        ASSERT_FALSE(t.body.empty());
        EXPECT_EQ(t.body.back(), '\n');
        EXPECT_EQ(t.body.find('\r'), std::string::npos);
        EXPECT_EQ(t.body.find("\n\n\n"), std::string::npos);
        for (const TemplateParam& param : t.params) {
            EXPECT_TRUE(std::regex_match(param.name, std::regex("[a-z]+")));
            ASSERT_TRUE(param.example.has_value()) << param.name;
            EXPECT_FALSE(param.example->empty()) << param.name;
        }
    }
}

// A script's string literals hold ASCII only: Windows PowerShell 5.1 reads a
// file without a byte-order mark in the ANSI code page, where the last byte of
// a character such as the em dash is a typographic quote that ends a string.
// Comments may hold any text.
TEST(Catalogue, OnlyCommentLinesHoldCharactersOutsideAscii) {
    for (const Template& t : TEMPLATES) {
        SCOPED_TRACE(t.id);
        std::istringstream lines(t.body);
        for (std::string line; std::getline(lines, line);) {
            const std::size_t first = line.find_first_not_of(' ');
            if (first != std::string::npos && line[first] == '#') continue;
            EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x80;
            })) << line;
        }
    }
    EXPECT_NE(entry("m365-licences").body.find("DISABLED accounts - these"), std::string::npos);
    EXPECT_NE(entry("empty-groups").body.find("genuinely unused \u2014\n"), std::string::npos);
    EXPECT_EQ(
        ids_where([](const Template& t) { return t.why.find("\u2014") != std::string::npos; }),
        (std::set<std::string>{"remove-from-all-groups", "force-password-change"}));
}

TEST(Catalogue, PathExamplesKeepTheirBackslashes) {
    EXPECT_EQ(*entry("find-files").params[0].example, "\\\\fileserver\\shared");
    for (const Template& t : TEMPLATES) {
        for (const TemplateParam& param : t.params) {
            if (param.name != "path" || t.id == "find-files") continue;
            EXPECT_TRUE(param.example->starts_with("C:\\Reports\\")) << t.id;
        }
    }
}

TEST(Catalogue, TheMailDomainIsAReservedPlaceholder) {
    const std::string& body = entry("force-password-change").body;
    std::smatch found;
    ASSERT_TRUE(std::regex_search(body, found, std::regex(R"re(\)@([^"]+)")re")));
    // ".example" is reserved for documentation and can never be a real domain.
    EXPECT_TRUE(found[1].str().ends_with(".example")) << found[1];
    EXPECT_EQ(body.find("MAILDOMAIN"), std::string::npos);
}

} // namespace
