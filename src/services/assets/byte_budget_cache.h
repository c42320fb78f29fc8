#pragma once

#include <QHash>
#include <QtGlobal>

#include <algorithm>
#include <list>
#include <utility>

// A least-recently-used cache under a byte budget: a new entry pushes out the entries used
// longest ago until everything fits. The caller says what an entry costs.
template <typename Key, typename Value> class ByteBudgetCache {
public:
    explicit ByteBudgetCache(qsizetype budgetBytes) : m_budget(std::max<qsizetype>(0, budgetBytes)) {}

    // The entry for `key`, made the most recent; null when absent.
    const Value* find(const Key& key)
    {
        const auto it = m_index.constFind(key);
        if (it == m_index.cend())
            return nullptr;
        m_entries.splice(m_entries.begin(), m_entries, it.value());
        return &it.value()->value;
    }

    bool contains(const Key& key) const { return m_index.contains(key); }

    // Keeps `value` as the most recent entry (replacing one under the same key). An entry that
    // costs more than the whole budget is not kept.
    void insert(const Key& key, Value value, qsizetype bytes)
    {
        remove(key);
        if (bytes > m_budget)
            return;
        trimTo(m_budget - bytes);
        m_entries.push_front(Entry{key, std::move(value), bytes});
        m_index.insert(key, m_entries.begin());
        m_bytes += bytes;
    }

    void remove(const Key& key)
    {
        const auto it = m_index.constFind(key);
        if (it == m_index.cend())
            return;
        m_bytes -= it.value()->bytes;
        m_entries.erase(it.value());
        m_index.erase(it);
    }

    void clear()
    {
        m_index.clear();
        m_entries.clear();
        m_bytes = 0;
    }

    void setBudget(qsizetype budgetBytes)
    {
        m_budget = std::max<qsizetype>(0, budgetBytes);
        trimTo(m_budget);
    }

    qsizetype budget() const { return m_budget; }
    qsizetype bytes() const { return m_bytes; }
    int count() const { return int(m_index.size()); }

private:
    struct Entry {
        Key key;
        Value value;
        qsizetype bytes = 0;
    };

    void trimTo(qsizetype budget)
    {
        while (m_bytes > budget && !m_entries.empty()) {
            const Entry& last = m_entries.back();
            m_bytes -= last.bytes;
            m_index.remove(last.key);
            m_entries.pop_back();
        }
    }

    std::list<Entry> m_entries; // most recently used first
    QHash<Key, typename std::list<Entry>::iterator> m_index;
    qsizetype m_budget;
    qsizetype m_bytes = 0;
};
