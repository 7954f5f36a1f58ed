// A cache of immutable values that every thread of the process shares, by byte key.
#pragma once

#include <QByteArray>
#include <QHash>

#include <cstdint>
#include <memory>
#include <mutex>

// At most `entryLimit` entries and `byteLimit` bytes as the callers count them; a full cache is
// emptied before the next entry goes in, so that later jobs are not turned away. Values are
// built outside the lock: two threads that miss together both build, and the first one stored
// is the one both get.
template<typename Value>
class SharedCache
{
public:
    using Pointer = std::shared_ptr<const Value>;

    SharedCache(qsizetype entryLimit, std::uint64_t byteLimit)
        : m_entryLimit(entryLimit), m_byteLimit(byteLimit)
    {
    }

    Pointer find(const QByteArray &key)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries.value(key);
    }

    // Stores `value`, counted as `bytes`, unless another thread stored one first; returns the
    // stored one. A value larger than the whole cache is returned but not stored.
    Pointer keep(const QByteArray &key, Pointer value, std::uint64_t bytes)
    {
        if (bytes > m_byteLimit)
            return value;
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto known = m_entries.constFind(key);
        if (known != m_entries.constEnd())
            return known.value();
        if (m_entries.size() >= m_entryLimit || m_bytes + bytes > m_byteLimit) {
            m_entries.clear();
            m_bytes = 0;
        }
        m_entries.insert(key, value);
        m_bytes += bytes;
        return value;
    }

    qsizetype entries()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries.size();
    }

    std::uint64_t bytes()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_bytes;
    }

    void clear()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.clear();
        m_bytes = 0;
    }

private:
    const qsizetype m_entryLimit;
    const std::uint64_t m_byteLimit;
    std::mutex m_mutex;
    QHash<QByteArray, Pointer> m_entries;
    std::uint64_t m_bytes = 0;
};
