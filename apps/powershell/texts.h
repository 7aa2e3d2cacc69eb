#pragma once

// Every text the generator window shows or gives to screen readers, in one
// place. Each is looked up through QCoreApplication::translate in the
// "Generator" context, so that a translation can be installed without a
// change to the window's code; with none installed they read as written here.

#include <QString>
#include <QStringList>

#include "tvbase/psgen/psgen.h"

namespace tarnvale::powershell::texts {

QString title();
QString tagline();
QString badge();
QString opening();
// Shown with a task that changes things.
QString warning();

QString choose_a_task();
QString generate();
QString copy();
QString save();
// The accessible name of the output box.
QString script();

// A card's tag, and the same as a screen reader reads it.
QString changes_things();
QString reads_only();
QString changes_things_spoken();
QString reads_only_spoken();

// "Requires: " and what the task needs.
QString requirement(const QString& needs);

// Status messages.
QString generated(qsizetype lines);
QString generate_first();
QString copied();
QString saved(const QString& path);
QString could_not_save(const QString& path, const QString& reason);

// A paste or a typed character that would make a field too long.
QString too_long_for_a_field();
// Generate refused the values: what is wrong, and the captions of the
// fields at fault (for no_such_template, the id asked for). The English
// texts are the builder's own messages.
QString input_problem(tvbase::psgen::InputProblem problem, const QStringList& labels);
// Generate failed in another way.
QString out_of_memory();
QString could_not_build(const QString& reason);
QString could_not_build();

// The kind of file the save dialog offers.
QString powershell_files();

} // namespace tarnvale::powershell::texts
