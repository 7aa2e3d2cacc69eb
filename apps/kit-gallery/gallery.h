#pragma once

// The kit gallery's page: every factory of the desktop kit, a scrolling list
// of findings of every severity and a button that runs slow work, so that
// tool authors can see the kit as their users will.

#include "tvbase/ui/ui.h"

// Fills the shell `app` with the gallery.
void fill_gallery(tvbase::ui::App& app);
