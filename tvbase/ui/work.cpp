#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>

#include <exception>
#include <memory>
#include <thread>

#include "tvbase/ui/app.h"
#include "tvbase/ui/internal/work_gate.h"

namespace tvbase::ui {
namespace {

// A button keeps the text it had before any work started on it, however many
// works overlap on it.
constexpr char IDLE_TEXT[] = "tv_idle_text";
constexpr char BUSY_COUNT[] = "tv_busy_count";

void mark_busy(QPushButton* button, const QString& busy_label) {
    const int busy = button->property(BUSY_COUNT).toInt();
    if (busy == 0) button->setProperty(IDLE_TEXT, button->text());
    button->setProperty(BUSY_COUNT, busy + 1);
    button->setEnabled(false);
    button->setText(busy_label);
}

void mark_idle(QPushButton* button) {
    const int busy = button->property(BUSY_COUNT).toInt() - 1;
    button->setText(button->property(IDLE_TEXT).toString());
    button->setEnabled(true);
    button->setProperty(BUSY_COUNT, busy > 0 ? QVariant(busy) : QVariant());
    if (busy <= 0) button->setProperty(IDLE_TEXT, QVariant());
}

// One run of work: built on the UI thread; the worker fills in the outcome.
struct Job {
    std::function<App::Outcome()> fn;
    App::Done done;
    QPointer<QPushButton> button;
    App::Outcome result;
    std::exception_ptr error;

    void run_fn() {
        try {
            result = fn();
        } catch (...) {
            error = std::current_exception();
        }
    }

    void complete() {
        if (button) mark_idle(button);
        done(std::move(result), error);
    }
};

} // namespace

void App::work(std::function<Outcome()> fn, Done done, QPushButton* button,
               const QString& busy_label) {
    auto job = std::make_shared<Job>(Job{std::move(fn), std::move(done), button, {}, {}});
    if (button)
        mark_busy(button, busy_label.isEmpty() ? QCoreApplication::translate("App", "Working\u2026")
                                               : busy_label);
    std::thread([gate = gate_, job] {
        job->run_fn();
        gate->post([job] { job->complete(); });
    }).detach();
}

} // namespace tvbase::ui
