#pragma once

#include <QHash>
#include <QSet>

// A set whose members are held by a count: a key inserted twice stays until it has been
// removed twice, so overlapping operations on one key keep its mark until the last ends.
template <typename T> class CountedSet {
public:
    void insert(const T& key) {
        if (++m_counts[key] == 1) m_values.insert(key);
    }
    // Takes back one insertion; a key that is not held is left alone.
    void remove(const T& key) {
        const auto it = m_counts.find(key);
        if (it == m_counts.end()) return;
        if (--it.value() == 0) {
            m_counts.erase(it);
            m_values.remove(key);
        }
    }
    bool contains(const T& key) const { return m_values.contains(key); }
    // The keys held at least once.
    const QSet<T>& values() const { return m_values; }

private:
    QHash<T, int> m_counts;
    QSet<T> m_values;
};
