#include "core/SerialQueue.h"

SerialQueue::SerialQueue(const QString& name) : m_pool(new QThreadPool) {
    m_pool->setMaxThreadCount(1);
    m_pool->setObjectName(name);
}
