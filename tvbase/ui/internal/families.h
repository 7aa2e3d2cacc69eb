#pragma once

// Which font families a theme font asks Qt for. Internal to the kit.

#include <QStringList>

namespace tvbase::ui {

// The first of `candidates` (in order) that `installed` names, alone; all of
// `candidates` where `installed` names none of them. Names are matched
// without regard to case, and an installed name may carry its foundry in
// brackets, as Qt lists families that several foundries make.
QStringList families_to_ask(const QStringList& candidates, const QStringList& installed);

} // namespace tvbase::ui
