#pragma once

#include <QFuture>
#include <QString>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <utility>

// One worker thread, first in first out: work runs one piece at a time in the order it was
// queued. Keep each queue in a function-local static; its thread is never torn down, so work
// queued late at exit still has a home.
class SerialQueue {
public:
    explicit SerialQueue(const QString& name);
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // Queues `work`; the future finishes (with work's result) once it has run.
    template <typename Work> auto run(Work work) { return QtConcurrent::run(m_pool, std::move(work)); }

private:
    QThreadPool* m_pool; // deliberately never deleted
};
