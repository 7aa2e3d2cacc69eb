#pragma once

// The command line and the standard streams of tarnvale-psgen as UTF-8 text on
// every system. On Windows the arguments are read as UTF-16 and a console is
// written as UTF-16, so no character depends on a code page.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace psgen_cli {

// The program's arguments after its name, as UTF-8. On Windows they come from
// the process's UTF-16 command line, whatever the code page (`argv` is ignored
// there unless that command line cannot be read); elsewhere they are `argv`.
std::vector<std::string> arguments(int argc, char** argv);

// Makes standard output and standard error ready for write(): on Windows they
// are switched to binary mode, so that every LF stays a bare LF in a file.
void prepare_streams();

// Writes UTF-8 `text` to `stream` (standard output or standard error). A
// Windows console gets the text through WriteConsoleW, so that it shows
// every character whatever the console's code page; a pipe or a file gets the
// UTF-8 bytes as they are. A failed write shows in std::ferror(stream).
void write(std::FILE* stream, std::string_view text);

} // namespace psgen_cli
