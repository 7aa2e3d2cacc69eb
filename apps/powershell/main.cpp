#include "apps/powershell/generator.h"

int main() {
    return tarnvale::powershell::_entry_powershell();
}
