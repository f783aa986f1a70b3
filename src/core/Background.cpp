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
