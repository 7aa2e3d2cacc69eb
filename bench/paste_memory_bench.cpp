// The memory a refused paste leaves behind: a 10 MB paste into the kit's
// input, which refuses it, beside the same paste into a bare QLineEdit whose
// validator refuses it (the floor: what Qt alone keeps). Resident memory is
// read before the paste and after it has been refused and the clipboard
// emptied. Linux only (it reads /proc/self/statm).

#include "tvbase/ui/widgets.h"
#include "verdict.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

#include <cstdio>
#include <fstream>
#include <limits>
#include <unistd.h>

namespace {

constexpr qsizetype PASTE = 10'000'000;

double resident_mb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

class Refuse : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& text, int& /*position*/) const override {
        return text.size() > tvbase::ui::ENTRY_LIMIT ? Invalid : Acceptable;
    }
};

// Resident megabytes that a refused paste into `input` leaves behind.
double kept_by_refused_paste(QLineEdit* input) {
    input->show();
    input->setFocus();
    QCoreApplication::processEvents();
    const double before = resident_mb();
    QGuiApplication::clipboard()->setText(QString(PASTE, QLatin1Char('p')));
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::sendEvent(input, &paste);
    QGuiApplication::clipboard()->clear();
    QCoreApplication::processEvents();
    if (input->text().size() > tvbase::ui::ENTRY_LIMIT) std::printf("the paste was not refused\n");
    return resident_mb() - before;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    auto* bare = new QLineEdit(&window);
    bare->setMaxLength(std::numeric_limits<int>::max());
    bare->setValidator(new Refuse(bare));
    // The kit's first: freeing the floor's large blocks makes glibc serve
    // later ones from its heap, which would count against whatever runs next.
    const double kit = kept_by_refused_paste(tvbase::ui::entry(&window));
    const double floor = kept_by_refused_paste(bare);
    std::printf("Memory kept after a refused 10 MB paste (resident, MB)\n");
    std::printf("  bare QLineEdit with a validator  %8.1f\n", floor);
    std::printf("  the kit's input                  %8.1f\n", kit);
    bench::verdict("memory kept after a refused 10 MB paste, the kit's input / bare QLineEdit",
                   floor > 0 ? 100.0 * kit / floor : 100.0, {}, "", 5.0, " %");
    return 0;
}
