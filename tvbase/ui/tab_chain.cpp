#include "tvbase/ui/tab_chain.h"

#include <QWidget>

namespace tvbase::ui {

void tab_chain(const std::vector<QWidget*>& widgets) {
    for (std::size_t i = 1; i < widgets.size(); ++i)
        QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}

} // namespace tvbase::ui
