// A cache of immutable values that every thread of the process shares, by byte key.
#pragma once

#include <QByteArray>
#include <QHash>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

// At most `entryLimit` entries and `byteLimit` bytes as the callers count them; a full cache is
// emptied before the next entry goes in, so that later jobs are not turned away. Values are
// built outside the lock. Through find and keep, two threads that miss together both build, and
// the first one stored is the one both get; through findOrMake, the second waits for the
// first's value instead.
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
        store(key, value, bytes);
        return value;
    }

    // The stored value of `key`, or else the one `make()` returns, stored with the byte count
    // `bytesOf(value)`. While one thread makes a key, the others that ask for it wait and take
    // its value (even one too large to store). `make` returns null for a value that is neither
    // to be stored nor handed on (it saw its caller's stop); then each waiter makes its own,
    // and findOrMake returns null to the thread whose `make` it was.
    template<typename Make, typename BytesOf>
    Pointer findOrMake(const QByteArray &key, Make &&make, BytesOf &&bytesOf)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            if (Pointer known = m_entries.value(key))
                return known;
            const std::shared_ptr<Making> other = m_making.value(key);
            if (!other)
                break;
            m_made.wait(lock, [&other] { return other->finished; });
            if (other->value)
                return other->value;
        }
        const auto mine = std::make_shared<Making>();
        m_making.insert(key, mine);
        lock.unlock();
        Pointer value;
        try {
            value = make();
        } catch (...) {
            lock.lock();
            finishMaking(key, mine, nullptr);
            throw;
        }
        const std::uint64_t bytes = value ? std::uint64_t(bytesOf(*value)) : 0;
        lock.lock();
        if (value && bytes <= m_byteLimit)
            store(key, value, bytes);
        finishMaking(key, mine, value);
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
    struct Making {
        Pointer value;
        bool finished = false;
    };

    // With the lock held.
    void store(const QByteArray &key, const Pointer &value, std::uint64_t bytes)
    {
        if (m_entries.size() >= m_entryLimit || m_bytes + bytes > m_byteLimit) {
            m_entries.clear();
            m_bytes = 0;
        }
        m_entries.insert(key, value);
        m_bytes += bytes;
    }

    // With the lock held.
    void finishMaking(const QByteArray &key, const std::shared_ptr<Making> &mine, Pointer value)
    {
        mine->value = std::move(value);
        mine->finished = true;
        m_making.remove(key);
        m_made.notify_all();
    }

    const qsizetype m_entryLimit;
    const std::uint64_t m_byteLimit;
    std::mutex m_mutex;
    QHash<QByteArray, Pointer> m_entries;
    QHash<QByteArray, std::shared_ptr<Making>> m_making;
    std::condition_variable m_made;
    std::uint64_t m_bytes = 0;
};
