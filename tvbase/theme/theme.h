#pragma once

#include <map>
#include <string>
#include <string_view>

#include "tvbase/site.h"

// The family's palette, fonts and colour maps. Every window of the kit takes
// its look from these names; nothing here depends on the widget toolkit.
namespace tvbase::theme {

// Colours: a number sign and six hexadecimal digits (red, green, blue).
inline constexpr std::string_view GROUND = "#041A34";
inline constexpr std::string_view SURFACE = "#082C55";
inline constexpr std::string_view CARD = "#0B3768";
inline constexpr std::string_view CARD_2 = "#02121F";
inline constexpr std::string_view LINE = "#134A86";
inline constexpr std::string_view INK = "#EAF3FD";
inline constexpr std::string_view INK_2 = "#A9C6E8";
inline constexpr std::string_view INK_3 = "#7093BC";
inline constexpr std::string_view BLUE = "#1A6FD4";
inline constexpr std::string_view CYAN = "#3B93E8";
inline constexpr std::string_view AMBER = "#FFB020";
inline constexpr std::string_view NAVY = "#06254A";
inline constexpr std::string_view GOOD = "#34D399";
inline constexpr std::string_view WARN = "#FFB020";
inline constexpr std::string_view BAD = "#FF6B6B";
inline constexpr std::string_view HIGH = "#FF9C6B";

enum class Weight { normal, bold };

struct Font {
    std::string_view family;
    int points = 0;
    Weight weight = Weight::normal;
    bool monospace() const { return family == "Consolas"; }
};

inline constexpr Font FONT{"Segoe UI", 9, Weight::normal};
inline constexpr Font FONT_B{"Segoe UI", 9, Weight::bold};
inline constexpr Font FONT_H{"Segoe UI", 15, Weight::bold};
inline constexpr Font FONT_SUB{"Segoe UI", 8, Weight::normal};
inline constexpr Font MONO{"Consolas", 8, Weight::normal};
inline constexpr Font MONO_B{"Consolas", 8, Weight::bold};
inline constexpr Font MONO_S{"Consolas", 7, Weight::normal};

// Colour of a finding's severity; keys are lower case and matched exactly.
// Callers fall back to INK_3 for any other key.
inline const std::map<std::string, std::string_view, std::less<>> SEVERITY{
    {"critical", BAD}, {"high", HIGH}, {"medium", AMBER},  {"low", INK_3},
    {"info", INK_3},   {"good", GOOD}, {"expired", BAD},   {"warning", AMBER},
    {"notice", CYAN},  {"ok", GOOD},   {"unknown", INK_3},
};

// Colour of a letter grade.
inline const std::map<std::string, std::string_view, std::less<>> GRADE_COLOUR{
    {"A", GOOD}, {"B", GOOD}, {"C", AMBER}, {"D", HIGH}, {"E", BAD}, {"F", BAD},
};

// The product web site opened by the footer link, and its bare domain name.
inline constexpr std::string_view SITE = SITE_ADDRESS;
inline constexpr std::string_view SITE_DOMAIN_NAME = SITE_DOMAIN;

} // namespace tvbase::theme
