#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "tvbase/theme/theme.h"

// The colours the kit paints with: the family's fixed palette, or, while the
// system's high-contrast mode is on, the system's own colours in their
// place. Which is which depends on nothing but the high-contrast flag and
// the system's colour values, so it is the same on every platform.
namespace tvbase::theme {

// The colours a high-contrast theme sets for every program, as "#RRGGBB".
struct SystemColours {
    std::string window;         // backgrounds
    std::string window_text;    // text and lines on them
    std::string button_face;    // push buttons
    std::string button_text;    // text on them
    std::string highlight;      // what is pressed, selected or has the focus
    std::string highlight_text; // text on the highlight
    std::string grey_text;      // text of what is disabled
    std::string hot_light;      // links
    bool operator==(const SystemColours&) const = default;
};

// Every colour the kit paints with.
struct Palette {
    bool high_contrast = false;

    // The family's colours by their names, as tools give them for text and
    // for surfaces (see for_text() and for_surface()).
    std::string ground, surface, card, card_2, line, ink, ink_2, ink_3, blue, cyan, amber, navy,
        good, warn, bad, high;

    // What the kit's own widgets are drawn in.
    std::string button_face, button_text;
    std::string button_border; // empty: buttons have no border
    std::string primary_face, primary_text, danger_face, danger_text;
    std::string pressed_face, pressed_text, primary_pressed_face;
    std::string disabled_text;
    std::string entry_focus_border, focus_ring;
    std::string scroll_trough, scroll_thumb, scroll_arrow;
    std::string selection, selection_text; // empty: the system's own selection colours
    std::string link;

    // The colour shown for the named colour `named` used for text, or for a
    // surface: the palette's colour of that name (LINK names the link
    // colour). A colour the family has no name for is shown as given,
    // except in high contrast, where text takes the text colour and a
    // surface the background colour.
    std::string_view for_text(std::string_view named) const;
    std::string_view for_surface(std::string_view named) const;

    bool operator==(const Palette&) const = default;

  private:
    const std::string* named_colour(std::string_view named) const;
};

// The name of the link colour, for text that opens a web site.
inline constexpr std::string_view LINK = "link";

// The family's colour names and the palette's colour of each.
inline const std::array<std::pair<std::string_view, std::string Palette::*>, 16>& colour_names() {
    static const std::array<std::pair<std::string_view, std::string Palette::*>, 16> names{{
        {GROUND, &Palette::ground},
        {SURFACE, &Palette::surface},
        {CARD, &Palette::card},
        {CARD_2, &Palette::card_2},
        {LINE, &Palette::line},
        {INK, &Palette::ink},
        {INK_2, &Palette::ink_2},
        {INK_3, &Palette::ink_3},
        {BLUE, &Palette::blue},
        {CYAN, &Palette::cyan},
        {AMBER, &Palette::amber},
        {NAVY, &Palette::navy},
        {GOOD, &Palette::good},
        {WARN, &Palette::warn},
        {BAD, &Palette::bad},
        {HIGH, &Palette::high},
    }};
    return names;
}

inline const std::string* Palette::named_colour(std::string_view named) const {
    if (named == LINK) return &link;
    for (const auto& [name, member] : colour_names())
        if (name == named) return &(this->*member);
    return nullptr;
}

inline std::string_view Palette::for_text(std::string_view named) const {
    if (const std::string* found = named_colour(named)) return *found;
    return high_contrast ? std::string_view(ink) : named;
}

inline std::string_view Palette::for_surface(std::string_view named) const {
    if (const std::string* found = named_colour(named)) return *found;
    return high_contrast ? std::string_view(ground) : named;
}

// Written where the kit uses them: the danger button's red, and the white
// text of primary, danger and pressed buttons.
inline constexpr std::string_view DANGER_RED = "#7A2020";
inline constexpr std::string_view WHITE = "#FFFFFF";

// The family's fixed palette.
inline Palette default_palette() {
    Palette p;
    for (const auto& [name, member] : colour_names())
        p.*member = std::string(name);
    p.button_face = CARD;
    p.button_text = INK;
    p.primary_face = BLUE;
    p.primary_text = WHITE;
    p.danger_face = DANGER_RED;
    p.danger_text = WHITE;
    p.pressed_face = LINE;
    p.pressed_text = WHITE;
    p.primary_pressed_face = CYAN;
    p.disabled_text = INK_3;
    p.entry_focus_border = BLUE;
    p.focus_ring = INK; // at least 3:1 against everything it touches
    p.scroll_trough = GROUND;
    p.scroll_thumb = CARD;
    p.scroll_arrow = INK_2;
    p.link = CYAN;
    return p;
}

// Every colour from the system's: backgrounds from the window colour; text,
// lines and the scroll bars' sliders from the window text colour (CYAN
// too, which the family uses for links and evidence alike); buttons,
// whatever their kind, from the button colours, with a border in their text
// colour; what is pressed or has the focus from the highlight; disabled
// text grey; links in the hot-light colour. States that the fixed palette
// tells apart by colour (good, caution, bad) are told apart by their words.
inline Palette high_contrast_palette(const SystemColours& system) {
    Palette p;
    p.high_contrast = true;
    for (std::string* surface : {&p.ground, &p.surface, &p.card, &p.card_2, &p.navy})
        *surface = system.window;
    for (std::string* text :
         {&p.line, &p.ink, &p.ink_2, &p.ink_3, &p.amber, &p.good, &p.warn, &p.bad, &p.high})
        *text = system.window_text;
    p.blue = system.highlight;
    p.cyan = system.window_text;
    for (std::string* face : {&p.button_face, &p.primary_face, &p.danger_face})
        *face = system.button_face;
    for (std::string* text : {&p.button_text, &p.button_border, &p.primary_text, &p.danger_text})
        *text = system.button_text;
    p.pressed_face = system.highlight;
    p.primary_pressed_face = system.highlight;
    p.pressed_text = system.highlight_text;
    p.disabled_text = system.grey_text;
    p.entry_focus_border = system.highlight;
    p.focus_ring = system.highlight;
    p.scroll_trough = system.window;
    p.scroll_thumb = system.window_text;
    p.scroll_arrow = system.window;
    p.selection = system.highlight;
    p.selection_text = system.highlight_text;
    p.link = system.hot_light;
    return p;
}

// The palette to paint with: the system's colours while its high-contrast
// mode is on, else the family's.
inline Palette palette_for(bool high_contrast, const SystemColours& system) {
    return high_contrast ? high_contrast_palette(system) : default_palette();
}

} // namespace tvbase::theme
