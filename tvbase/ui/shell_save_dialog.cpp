#include "tvbase/ui/internal/shell_save_dialog.h"

// Built for Windows only; elsewhere (the analysis on Linux) it is empty.
#ifdef _WIN32

#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <string>
#include <vector>

#include <windows.h>

#include <shobjidl.h>

namespace tvbase::ui {
namespace {

// Releases a COM interface when it goes out of scope.
template <typename Interface> class Held {
  public:
    Held() = default;
    ~Held() {
        if (pointer) pointer->Release();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    Interface* pointer = nullptr;
};

// "PowerShell file (*.ps1)" as the shell takes it: a name and a pattern.
struct FileType {
    std::wstring name;
    std::wstring pattern;
};

std::vector<FileType> file_types(const QStringList& filters) {
    std::vector<FileType> types;
    for (const QString& filter : filters) {
        const qsizetype open = filter.lastIndexOf(QLatin1String(" ("));
        if (open < 0 || !filter.endsWith(QLatin1Char(')'))) continue;
        types.push_back({filter.left(open).toStdWString(),
                         filter.mid(open + 2, filter.size() - open - 3).toStdWString()});
    }
    return types;
}

// A whole path (a name chosen before) opens in its own folder; otherwise the
// first folder is only the default, which counts until Windows remembers one.
void set_folder(IFileSaveDialog* dialog, const QFileInfo& start, const QString& first_folder) {
    const bool whole_path = start.isAbsolute();
    const QString path = QDir::toNativeSeparators(whole_path ? start.absolutePath() : first_folder);
    Held<IShellItem> folder;
    if (FAILED(SHCreateItemFromParsingName(path.toStdWString().c_str(), nullptr,
                                           IID_PPV_ARGS(&folder.pointer))))
        return;
    if (whole_path)
        dialog->SetFolder(folder.pointer);
    else
        dialog->SetDefaultFolder(folder.pointer);
}

bool set_up(IFileSaveDialog* dialog, const ShellSaveRequest& request,
            const std::vector<FileType>& types) {
    std::vector<COMDLG_FILTERSPEC> specs;
    for (const FileType& type : types)
        specs.push_back({type.name.c_str(), type.pattern.c_str()});
    // Whether to replace a file is the caller's question: the file it writes
    // need not be the one typed.
    FILEOPENDIALOGOPTIONS options = 0;
    if (FAILED(dialog->GetOptions(&options))) return false;
    options |= FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR;
    options &= ~static_cast<FILEOPENDIALOGOPTIONS>(FOS_OVERWRITEPROMPT);
    if (FAILED(dialog->SetOptions(options))) return false;
    if (!specs.empty() &&
        FAILED(dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.data())))
        return false;
    const QFileInfo start(request.default_name);
    set_folder(dialog, start, request.first_folder);
    return SUCCEEDED(dialog->SetDefaultExtension(request.default_suffix.toStdWString().c_str())) &&
           SUCCEEDED(dialog->SetFileName(start.fileName().toStdWString().c_str()));
}

std::optional<QString> chosen_path(IFileSaveDialog* dialog) {
    Held<IShellItem> item;
    PWSTR path = nullptr;
    if (FAILED(dialog->GetResult(&item.pointer)) ||
        FAILED(item.pointer->GetDisplayName(SIGDN_FILESYSPATH, &path)))
        return std::nullopt;
    const QString chosen = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    CoTaskMemFree(path);
    return chosen;
}

} // namespace

std::optional<QString> shell_save_dialog(QWidget* parent, const ShellSaveRequest& request) {
    // Qt has COM set up on its GUI thread already; this only counts one more use.
    const HRESULT initialised = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::optional<QString> answer;
    {
        Held<IFileSaveDialog> dialog;
        const std::vector<FileType> types = file_types(request.filters);
        if (SUCCEEDED(CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_PPV_ARGS(&dialog.pointer))) &&
            set_up(dialog.pointer, request, types)) {
            const HWND owner = parent ? reinterpret_cast<HWND>(parent->window()->winId()) : nullptr;
            const HRESULT shown = dialog.pointer->Show(owner);
            if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED))
                answer = QString();
            else if (SUCCEEDED(shown))
                answer = chosen_path(dialog.pointer);
        }
    }
    if (SUCCEEDED(initialised)) CoUninitialize();
    return answer;
}

} // namespace tvbase::ui

#endif // _WIN32
