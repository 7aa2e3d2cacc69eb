#pragma once

// The catalogue as the tests expect it, read from tests/psgen/fixtures/catalogue.tsv:
// each template's id, name, whether it changes things, the line feeds of its
// script built with its examples, and its parameters with their slots. The file
// is written by hand from the templates' texts, never from the catalogue's code,
// so that a template added, moved or edited shows up in every test that reads it.
// The path of the file comes from TV_CATALOGUE_MANIFEST.

#include <cstddef>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace shared_test {

struct ManifestParam {
    std::string name;
    bool count; // a count stands bare in the script; a text stands in double quotes
};

struct ManifestEntry {
    std::string id;
    std::string name;
    bool destructive;
    std::size_t line_feeds;
    std::vector<ManifestParam> params;
};

inline std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(line);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

inline ManifestParam manifest_param(const std::string& field) {
    const std::size_t colon = field.find(':');
    const std::string slot = colon == std::string::npos ? "" : field.substr(colon + 1);
    if (slot != "text" && slot != "count")
        throw std::runtime_error("catalogue.tsv: a parameter without a slot: " + field);
    return {field.substr(0, colon), slot == "count"};
}

inline ManifestEntry manifest_entry(const std::string& line) {
    const std::vector<std::string> fields = split(line, '\t');
    if (fields.size() != 5 || (fields[2] != "true" && fields[2] != "false"))
        throw std::runtime_error("catalogue.tsv: a line not of five fields: " + line);
    ManifestEntry entry{fields[0],
                        fields[1],
                        fields[2] == "true",
                        static_cast<std::size_t>(std::stoul(fields[3])),
                        {}};
    if (fields[4] != "-")
        for (const std::string& field : split(fields[4], ' '))
            entry.params.push_back(manifest_param(field));
    return entry;
}

// Every entry in catalogue order; a missing or malformed file throws, which
// fails the test that reads it.
inline std::vector<ManifestEntry> read_manifest(const std::string& path = TV_CATALOGUE_MANIFEST) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::vector<ManifestEntry> entries;
    for (std::string line; std::getline(file, line);)
        if (!line.empty() && line[0] != '#') entries.push_back(manifest_entry(line));
    return entries;
}

inline const std::vector<ManifestEntry>& manifest() {
    static const std::vector<ManifestEntry> entries = read_manifest();
    return entries;
}

} // namespace shared_test
