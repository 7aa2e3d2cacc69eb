<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>App</name>
    <message>
        <source>Tarnvale %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opens %1 in your web browser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Working…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>selected</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Dialogs</name>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 file (*.%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All files (*.*)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Findings</name>
    <message>
        <source>Fix: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Generator</name>
    <message>
        <source>PowerShell Generator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ready-to-review scripts for Active Directory, Exchange and Microsoft 365. Nothing is ever executed here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Offline · generation only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pick a task, fill in the blanks, press Generate.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This one changes things. It is generated with -WhatIf on, so the first run only reports what it would do.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a task</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Generate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save as .ps1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Script</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CHANGES THINGS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>READS ONLY</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changes things</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reads only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Requires: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Generated %1 lines. Read it before you run it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Generate it first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copied to the clipboard.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not save %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>That is too long for one field (at most 32,767 characters).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No such template: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not valid UTF-8 text: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fill in: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter a whole number from 1 to 99999: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the line breaks and hidden characters from: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Too long for one field (at most 32,767 characters): %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These values cannot be used: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is not enough memory to build this script.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The script could not be built: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The script could not be built.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PowerShell</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
