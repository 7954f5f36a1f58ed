// The guarded engine slot shared by a running job and the thread that may cancel it.
#include "engineSlot.h"

#include "polygonNesting.h"


// Hands a running engine's address to whichever thread wants to cancel it, with each access under
// one mutex. EnginePublication publishes on construction and clears on destruction, which ties the
// slot's content to a scope.
void EngineSlot::publish(PolygonNesting *engine)
{
    std::lock_guard lock(m_mutex);
    m_engine = engine;
}

void EngineSlot::clear(PolygonNesting *engine)
{
    std::lock_guard lock(m_mutex);
    // Clears only its own engine, so a late clear cannot remove one published since.
    if (m_engine == engine)
        m_engine = nullptr;
}

void EngineSlot::reset()
{
    std::lock_guard lock(m_mutex);
    m_engine = nullptr;
}

bool EngineSlot::cancelEngine()
{
    std::lock_guard lock(m_mutex);
    if (!m_engine)
        return false;
    // Set under the lock, so clear() cannot return and let the engine die in between.
    m_engine->cancelFlag.exchange(true);
    return true;
}

bool EngineSlot::isEmpty() const
{
    std::lock_guard lock(m_mutex);
    return m_engine == nullptr;
}

EnginePublication::EnginePublication(EngineSlot *slot, PolygonNesting &engine)
    : m_slot(slot)
    , m_engine(&engine)
{
    if (m_slot)
        m_slot->publish(m_engine);
}

EnginePublication::~EnginePublication()
{
    if (m_slot)
        m_slot->clear(m_engine);
}
