#pragma once
// The fake curl's list and a window onto the fakes' recorded calls, over tests/support/MacSim.h.

#include "support/MacSim.h"
#include "support/SimFiles.h"
#include "support/TestSupport.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace sim {

// The block list the fake curl serves.
inline void serveList(const QByteArray& list) {
    write(MacSim::stateDir() + QStringLiteral("/curl/list"), list);
}

// Calls recorded from the moment this object was made.
class Calls {
public:
    Calls() : m_start(MacSim::calls().size()) {}

    // Argument vectors of one tool, in the order the calls were made.
    QList<QStringList> of(const QString& tool) const {
        const std::vector<FakeCall> all = MacSim::calls();
        QList<QStringList> out;
        for (size_t i = m_start; i < all.size(); ++i)
            if (all[i].tool == tool) out.append(all[i].arguments);
        return out;
    }

private:
    size_t m_start;
};

} // namespace sim
