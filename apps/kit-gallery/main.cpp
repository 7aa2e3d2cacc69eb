// The kit gallery: one window with every element of the desktop kit.

#include "apps/kit-gallery/gallery.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    tvbase::ui::App app(
        QStringLiteral("Kit Gallery"),
        QStringLiteral("Every element of the desktop kit, as the family's tools show it."));
    fill_gallery(app);
    return app.run();
}
