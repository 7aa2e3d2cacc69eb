#pragma once

// The desktop kit: palette at the widget boundary, window shell, widget
// factories, scrolling area, Tab order and dialogs. Widgets are Qt Widgets; colours and
// fonts come from tvbase/theme by name.

#include "tvbase/ui/app.h"
#include "tvbase/ui/dialogs.h"
#include "tvbase/ui/fold.h"
#include "tvbase/ui/labels.h"
#include "tvbase/ui/list_selection.h"
#include "tvbase/ui/look.h"
#include "tvbase/ui/palette.h"
#include "tvbase/ui/scroller.h"
#include "tvbase/ui/tab_chain.h"
#include "tvbase/ui/translation.h"
#include "tvbase/ui/widgets.h"
