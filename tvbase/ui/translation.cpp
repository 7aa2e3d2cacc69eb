#include "tvbase/ui/translation.h"

#include <QCoreApplication>
#include <QTranslator>

namespace tvbase::ui {

bool install_translation(const QString& language) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("tarnvale_") + language, QStringLiteral(":/i18n")) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

} // namespace tvbase::ui
