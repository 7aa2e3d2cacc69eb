#include "apps/powershell/generator.h"

// The window takes no command line. On Windows, Qt's entry point calls this
// main with the arguments, so it must have this signature.
int main(int /*argc*/, char** /*argv*/) {
    return tarnvale::powershell::_entry_powershell();
}
