#pragma once

// Helpers shared by the root module's tests: structural document comparison,
// scratch directories and environment variables that are put back.

#include "tvbase/core/json.h"

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace core_test {

// Whether the test runs under wine rather than on Windows itself.
inline bool running_under_wine() {
#ifdef _WIN32
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

using tvbase::Document;

// Equal in structure, key order and number kind: a fractional number only
// equals a fractional number with the same bits (so -0.0 differs from 0.0)
// and NaN equals NaN; whole numbers compare by value, signed or not.
inline bool same_document(const Document& a, const Document& b) {
    if (a.is_number_float() || b.is_number_float()) {
        if (!a.is_number_float() || !b.is_number_float()) return false;
        const double x = a.get<double>();
        const double y = b.get<double>();
        if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
        return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
    }
    if (a.is_number() && b.is_number()) return a == b;
    if (a.type() != b.type() || a.size() != b.size()) return false;
    if (a.is_object()) {
        auto left = a.items().begin();
        for (const auto& right : b.items()) {
            if (left.key() != right.key() || !same_document(left.value(), right.value()))
                return false;
            ++left;
        }
        return true;
    }
    if (a.is_array()) {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!same_document(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

inline ::testing::AssertionResult same(const Document& actual, const Document& expected) {
    if (same_document(actual, expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << actual.dump(-1, ' ', true) << "\nwant " << expected.dump(-1, ' ', true);
}

inline std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A fresh directory under the system's temporary folder, removed afterwards.
class TempDir {
  public:
    TempDir() {
        std::random_device entropy;
        path_ = std::filesystem::temp_directory_path() /
                ("tv-core-test-" + std::to_string(entropy()) + std::to_string(entropy()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The names in `dir`, so that a test can tell that nothing was left behind.
inline std::set<std::string> names_in(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::u8string name = entry.path().filename().u8string();
        names.insert(std::string(name.begin(), name.end()));
    }
    return names;
}

#ifndef _WIN32
// Runs `check` in a child process that a watchdog ends after `seconds`, so
// that a call that would block for ever fails the test instead of hanging
// it. Succeeds when `check` returned true in time.
inline ::testing::AssertionResult finishes_within(unsigned seconds,
                                                  const std::function<bool()>& check) {
    const pid_t child = fork();
    if (child < 0) return ::testing::AssertionFailure() << "cannot start a child process";
    if (child == 0) {
        alarm(seconds);
        bool passed = false;
        try {
            passed = check();
        } catch (...) {
        }
        _exit(passed ? 0 : 1);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        return ::testing::AssertionFailure() << "still running after " << seconds << " s";
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the check failed (wait status " << status << ")";
}
#endif

// Sets (or, with nullopt, removes) an environment variable for one scope. On
// Windows through the wide calls, so that a value outside the ANSI code page
// (a non-ASCII TEMP, say) reaches the code under test as it is.
class ScopedEnv {
  public:
    ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
        old_ = get();
        put(value);
    }
    ~ScopedEnv() { put(old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;

#ifdef _WIN32
    static std::wstring wide(const std::string& text) {
        return std::filesystem::path(std::u8string(text.begin(), text.end())).wstring();
    }

    std::optional<std::string> get() const {
        const std::wstring name = wide(name_);
        const DWORD size = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
        if (size == 0) return std::nullopt;
        std::wstring value(size, L'\0');
        value.resize(GetEnvironmentVariableW(name.c_str(), value.data(), size));
        const std::u8string text = std::filesystem::path(value).u8string();
        return std::string(text.begin(), text.end());
    }

    void put(const std::optional<std::string>& value) {
        SetEnvironmentVariableW(wide(name_).c_str(), value ? wide(*value).c_str() : nullptr);
    }
#else
    std::optional<std::string> get() const {
        const char* value = std::getenv(name_.c_str());
        return value ? std::optional<std::string>(value) : std::nullopt;
    }

    void put(const std::optional<std::string>& value) {
        if (value)
            setenv(name_.c_str(), value->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
#endif
};

} // namespace core_test
