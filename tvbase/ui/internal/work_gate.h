#pragma once

// What a worker thread shares with its App. Internal to the kit.

#include <QMetaObject>
#include <QObject>

#include <mutex>
#include <utility>

namespace tvbase::ui::detail {

// What a worker shares with its App: the receiver of completion steps, which
// the App's destructor takes away under the lock. A worker that finishes
// after that posts nothing.
struct WorkGate {
    std::mutex mutex;
    QObject* receiver = new QObject;

    template <typename Step> void post(Step step) {
        const std::lock_guard lock(mutex);
        if (receiver) QMetaObject::invokeMethod(receiver, std::move(step), Qt::QueuedConnection);
    }

    void close() {
        QObject* closed = nullptr;
        {
            const std::lock_guard lock(mutex);
            std::swap(closed, receiver);
        }
        delete closed; // drops completion steps already posted to it
    }
};

} // namespace tvbase::ui::detail
