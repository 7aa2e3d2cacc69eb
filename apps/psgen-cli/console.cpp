#include "apps/psgen-cli/console.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#endif

namespace psgen_cli {

#ifdef _WIN32

namespace {

std::string utf8_from_wide(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int wide_length = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, text.data(), length, nullptr,
                        nullptr);
    return text;
}

// Bytes that are not UTF-8 become U+FFFD.
std::wstring wide_from_utf8(std::string_view text) {
    if (text.empty()) return {};
    const int text_length = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), text_length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), text_length, wide.data(), length);
    return wide;
}

// The console `stream` writes to, or null when it goes to a pipe or a file.
HANDLE console_of(std::FILE* stream) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return nullptr;
    return handle;
}

bool write_console(HANDLE console, std::string_view text) {
    const std::wstring wide = wide_from_utf8(text);
    std::size_t done = 0;
    while (done < wide.size()) {
        // Small pieces: older consoles refuse very long writes.
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
        DWORD written = 0;
        if (!WriteConsoleW(console, wide.data() + done, piece, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

std::vector<std::string> arguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i)
        args.push_back(utf8_from_wide(wide[i]));
    LocalFree(wide);
    return args;
}

void prepare_streams() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

void write(std::FILE* stream, std::string_view text) {
    if (HANDLE console = console_of(stream)) {
        std::fflush(stream); // what went through the C library before comes first
        if (write_console(console, text)) return;
        // A console that refuses UTF-16 still gets the bytes, and a failure
        // there shows in ferror.
    }
    std::fwrite(text.data(), 1, text.size(), stream);
}

#else

std::vector<std::string> arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void prepare_streams() {}

void write(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

#endif

} // namespace psgen_cli
