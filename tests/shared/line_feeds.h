#pragma once

// The number of line feeds in each template's script built with its examples,
// in catalogue order, shared by the builder's and the window's tests. Counted
// from the fixtures and the stored bodies, never read from the catalogue, so
// that a changed template text shows here until its count is updated too.

#include <cstddef>

namespace shared_test {

struct LineFeeds {
    const char* id;
    std::size_t line_feeds;
};

inline constexpr LineFeeds LINE_FEEDS[] = {
    {"disable-inactive-users", 35}, {"export-group-membership", 33},
    {"mailbox-permissions", 34},    {"stale-computers", 30},
    {"large-mailboxes", 27},        {"password-never-expires", 20},
    {"local-admins", 58},           {"remove-from-all-groups", 32},
    {"export-users", 24},           {"m365-licences", 35},
    {"failed-logons", 33},          {"find-files", 22},
    {"force-password-change", 40},  {"empty-groups", 30},
};

} // namespace shared_test
