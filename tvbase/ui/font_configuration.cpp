#include "tvbase/ui/app.h"

#ifdef TVBASE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace tvbase::ui {

std::jthread read_font_configuration() {
#ifdef TVBASE_FONTCONFIG
    return std::jthread([] { FcInit(); });
#else
    return {};
#endif
}

} // namespace tvbase::ui
