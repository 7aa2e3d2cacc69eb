#include "tvbase/core/store.h"
#include "tvbase/ui/app.h"

namespace tvbase::ui {

std::filesystem::path appdata(const QString& product) {
    return store(product.toStdString());
}

} // namespace tvbase::ui
