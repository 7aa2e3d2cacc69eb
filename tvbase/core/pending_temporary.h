#pragma once

// The temporary file of the save under way, told to the interrupt handler
// that remove_temporary_file_on_interrupt() installs, so that an interrupt
// removes it before the process ends. Until that handler is installed, none
// of this does anything.

#include <filesystem>

#ifndef _WIN32
#include <csignal>
#endif

namespace tvbase::pending_temporary {

// For its lifetime the handler waits (on POSIX the interrupting signals are
// blocked in this thread, on Windows the handler waits for a lock), so that
// creating the temporary file and telling the handler, or renaming it away
// and telling the handler, happen as one step for it.
class Hold {
  public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    // Whether the handler is installed, and so held off.
    bool held() const { return held_; }

  private:
    bool held_ = false;
#ifndef _WIN32
    sigset_t before_{};
#endif
};

// Under `hold`, once the temporary file exists: the handler is to remove it
// (on POSIX it is `name` in the folder open as `folder`, which stays open
// until forget()). One save at a time is told; for another one under way at
// the same moment this returns false and the handler leaves its file alone.
#ifdef _WIN32
bool tell(const Hold& hold, const std::filesystem::path& temporary);
#else
bool tell(const Hold& hold, int folder, const std::filesystem::path& name);
#endif

// Under `hold`, after a tell() that returned true: the file is renamed or
// removed, so the handler has nothing to remove.
void forget(const Hold& hold);

} // namespace tvbase::pending_temporary
