#include "tvbase/core/pending_temporary.h"

#include "tvbase/core/files.h"

#include <atomic>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tvbase {

namespace {

// Whether remove_temporary_file_on_interrupt() has run: until then a save
// neither holds off nor tells anything.
std::atomic<bool> installed{false};

} // namespace

#ifdef _WIN32

namespace {

// The handler runs on a thread of its own, so a lock keeps it and the save
// apart.
SRWLOCK lock = SRWLOCK_INIT;
bool told = false;
std::wstring told_path;

// The temporary file was opened with FILE_SHARE_DELETE, so it can be removed
// while the save still writes to it; it goes when the process closes it.
// Returning FALSE hands the event on to the system's own handler, which ends
// the process as the event would have without this handler.
BOOL WINAPI remove_and_end(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
        AcquireSRWLockExclusive(&lock);
        if (told) DeleteFileW(told_path.c_str());
        told = false;
        ReleaseSRWLockExclusive(&lock);
    }
    return FALSE;
}

} // namespace

void remove_temporary_file_on_interrupt() {
    installed = true;
    SetConsoleCtrlHandler(remove_and_end, TRUE);
}

namespace pending_temporary {

Hold::Hold() : held_(installed) {
    if (held_) AcquireSRWLockExclusive(&lock);
}

Hold::~Hold() {
    if (held_) ReleaseSRWLockExclusive(&lock);
}

bool tell(const Hold& hold, const std::filesystem::path& temporary) {
    if (!hold.held() || told) return false;
    try {
        told_path = temporary.native();
    } catch (...) {
        return false; // without memory for the name the save goes on untold
    }
    told = true;
    return true;
}

void forget(const Hold& hold) {
    if (hold.held()) told = false;
}

} // namespace pending_temporary

#else

namespace {

constexpr int INTERRUPTS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What the handler may read, and when: only a lock-free atomic and plain
// data that the save writes before it marks the slot as told.
enum Slot : int { EMPTY, FILLING, TOLD };
std::atomic<int> slot{EMPTY};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slot");
int told_folder = -1;
char told_name[NAME_MAX + 1];

sigset_t interrupts() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : INTERRUPTS)
        sigaddset(&set, signal);
    return set;
}

// Async-signal-safe: unlinkat and raise only. SA_RESETHAND has put the
// default action back, and the signal raised again is blocked until the
// handler returns; then it ends the process, whose exit status therefore
// names the signal as it would have without this handler.
extern "C" void remove_and_end(int signal) {
    if (slot.load() == TOLD) ::unlinkat(told_folder, told_name, 0);
    ::raise(signal);
}

} // namespace

// A signal that is ignored (as SIGHUP under nohup, or SIGINT in a job that
// a shell started in the background) stays ignored.
void remove_temporary_file_on_interrupt() {
    installed = true;
    // Past a file-size limit (ulimit -f) a write then fails with EFBIG, which
    // the save reports and after which it removes its temporary file, instead
    // of the signal ending the process with the file left behind.
    ::signal(SIGXFSZ, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = remove_and_end;
    action.sa_mask = interrupts();
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    for (const int signal : INTERRUPTS) {
        struct sigaction before {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

namespace pending_temporary {

Hold::Hold() : held_(installed) {
    if (!held_) return;
    const sigset_t set = interrupts();
    ::pthread_sigmask(SIG_BLOCK, &set, &before_);
}

Hold::~Hold() {
    if (held_) ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

bool tell(const Hold& hold, int folder, const std::filesystem::path& name) {
    if (!hold.held() || name.native().size() >= sizeof told_name) return false;
    int expected = EMPTY;
    if (!slot.compare_exchange_strong(expected, FILLING)) return false;
    told_folder = folder;
    std::memcpy(told_name, name.c_str(), name.native().size() + 1);
    slot.store(TOLD);
    return true;
}

void forget(const Hold& hold) {
    if (hold.held()) slot.store(EMPTY);
}

} // namespace pending_temporary

#endif

} // namespace tvbase
