#pragma once

// Caps the size of any file this process writes, so that a save fails
// part-way as on a full disk. POSIX only: Windows has no such cap.

#ifndef _WIN32

#include <csignal>
#include <sys/resource.h>

namespace shared_test {

class FileSizeCap {
  public:
    explicit FileSizeCap(rlim_t bytes) {
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit capped = old_;
        capped.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &capped);
    }
    ~FileSizeCap() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;

  private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
};

} // namespace shared_test

#endif
