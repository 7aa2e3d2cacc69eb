#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "tvbase/ui/app.h"

namespace tvbase::ui {

namespace {

QString canonical(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

bool is_inside(const QString& path, const QString& folder) {
#ifdef Q_OS_WIN
    constexpr auto sensitivity = Qt::CaseInsensitive;
#else
    constexpr auto sensitivity = Qt::CaseSensitive;
#endif
    const QString inner = canonical(path);
    const QString outer = canonical(folder);
    if (inner.isEmpty() || outer.isEmpty()) return false;
    return inner.compare(outer, sensitivity) == 0 ||
           inner.startsWith(outer + QLatin1Char('/'), sensitivity);
}

} // namespace

QString resource(const QString& name) {
    const QString program_folder = QCoreApplication::applicationDirPath();
    const bool from_build_tree = is_inside(program_folder, QStringLiteral(TV_BINARY_DIR));
    return QDir(from_build_tree ? QStringLiteral(TV_SOURCE_DIR) : program_folder).filePath(name);
}

} // namespace tvbase::ui
