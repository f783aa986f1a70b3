#include "core/Background.h"

QThreadPool* Background::pool() {
    // Most work here waits on child processes rather than on the processor, so the pool is
    // wider than the core count. Never destroyed: a run still going at exit must not hold it.
    static QThreadPool* const shared = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(qMax(32, QThread::idealThreadCount() * 4));
        return p;
    }();
    return shared;
}

Background::Sender Background::sender(QObject* context) {
    // No thread owns the relay, so whichever thread drops the last sender may delete it.
    std::shared_ptr<BackgroundRelay> relay(new BackgroundRelay);
    relay->moveToThread(nullptr);
    QObject::connect(
        relay.get(), &BackgroundRelay::piece, context, [](const std::function<void()>& step) { step(); },
        Qt::QueuedConnection);
    return [relay](const std::function<void()>& step) { emit relay->piece(step); };
}
