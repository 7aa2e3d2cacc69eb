#include "apps/powershell/texts.h"

#include <QCoreApplication>
#include <QDir>

namespace tarnvale::powershell::texts {

QString title() {
    return QCoreApplication::translate("Generator", "PowerShell Generator");
}

QString tagline() {
    return QCoreApplication::translate("Generator",
                                       "Ready-to-review scripts for Active Directory, Exchange and "
                                       "Microsoft 365. Nothing is ever executed here.");
}

QString badge() {
    return QCoreApplication::translate("Generator", "Offline \u00B7 generation only");
}

QString opening() {
    return QCoreApplication::translate("Generator",
                                       "Pick a task, fill in the blanks, press Generate.");
}

QString warning() {
    return QCoreApplication::translate("Generator",
                                       "This one changes things. It is generated with -WhatIf on, "
                                       "so the first run only reports what it would do.");
}

QString choose_a_task() {
    return QCoreApplication::translate("Generator", "Choose a task");
}

QString generate() {
    return QCoreApplication::translate("Generator", "Generate");
}

QString copy() {
    return QCoreApplication::translate("Generator", "Copy");
}

QString save() {
    return QCoreApplication::translate("Generator", "Save as .ps1");
}

QString script() {
    return QCoreApplication::translate("Generator", "Script");
}

QString changes_things() {
    return QCoreApplication::translate("Generator", "CHANGES THINGS");
}

QString reads_only() {
    return QCoreApplication::translate("Generator", "READS ONLY");
}

QString changes_things_spoken() {
    return QCoreApplication::translate("Generator", "Changes things");
}

QString reads_only_spoken() {
    return QCoreApplication::translate("Generator", "Reads only");
}

QString requirement(const QString& needs) {
    return QCoreApplication::translate("Generator", "Requires: %1").arg(needs);
}

QString generated(qsizetype lines) {
    return QCoreApplication::translate("Generator",
                                       "Generated %1 lines. Read it before you run it.")
        .arg(lines);
}

QString generate_first() {
    return QCoreApplication::translate("Generator", "Generate it first.");
}

QString copied() {
    return QCoreApplication::translate("Generator", "Copied to the clipboard.");
}

// Paths are shown as the system writes them: C:\Scripts\report.ps1 on Windows.
QString saved(const QString& path) {
    return QCoreApplication::translate("Generator", "Saved %1").arg(QDir::toNativeSeparators(path));
}

QString could_not_save(const QString& path, const QString& reason) {
    return QCoreApplication::translate("Generator", "Could not save %1: %2")
        .arg(QDir::toNativeSeparators(path), reason);
}

// The limits are written out in the texts below, as a translator sees them.
static_assert(tvbase::psgen::MAX_VALUE_LENGTH == 32767);
static_assert(tvbase::psgen::MAX_COUNT == 99999);

QString too_long_for_a_field() {
    return QCoreApplication::translate(
        "Generator", "That is too long for one field (at most 32,767 characters).");
}

namespace {

const char* problem_text(tvbase::psgen::InputProblem problem) {
    using tvbase::psgen::InputProblem;
    switch (problem) {
    case InputProblem::no_such_template:
        return QT_TRANSLATE_NOOP("Generator", "No such template: %1");
    case InputProblem::not_utf8:
        return QT_TRANSLATE_NOOP("Generator", "Not valid UTF-8 text: %1");
    case InputProblem::blank:
        return QT_TRANSLATE_NOOP("Generator", "Fill in: %1");
    case InputProblem::not_whole_number:
        return QT_TRANSLATE_NOOP("Generator", "Enter a whole number from 1 to 99999: %1");
    case InputProblem::hidden_characters:
        return QT_TRANSLATE_NOOP("Generator",
                                 "Remove the line breaks and hidden characters from: %1");
    case InputProblem::too_long:
        return QT_TRANSLATE_NOOP("Generator",
                                 "Too long for one field (at most 32,767 characters): %1");
    }
    return QT_TRANSLATE_NOOP("Generator", "These values cannot be used: %1");
}

} // namespace

QString input_problem(tvbase::psgen::InputProblem problem, const QStringList& labels) {
    return QCoreApplication::translate("Generator", problem_text(problem))
        .arg(labels.join(QStringLiteral(", ")));
}

QString out_of_memory() {
    return QCoreApplication::translate("Generator",
                                       "There is not enough memory to build this script.");
}

QString could_not_build(const QString& reason) {
    return QCoreApplication::translate("Generator", "The script could not be built: %1")
        .arg(reason);
}

QString could_not_build() {
    return QCoreApplication::translate("Generator", "The script could not be built.");
}

QString powershell_files() {
    return QCoreApplication::translate("Generator", "PowerShell");
}

} // namespace tarnvale::powershell::texts
