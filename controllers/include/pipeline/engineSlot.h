// The guarded slot in which a run publishes the nesting engine it is running, so that another
// thread can cancel that engine without ever touching one that is already destroyed.
#pragma once

#include <mutex>

class PolygonNesting;

// Publishing, clearing and cancelling all take the one mutex, and the publisher clears the slot
// before it destroys the engine; a cancel therefore either reaches a live engine or finds the
// slot empty. Every member may be called from any thread.
class EngineSlot
{
public:
    EngineSlot() = default;
    EngineSlot(const EngineSlot &) = delete;
    EngineSlot &operator=(const EngineSlot &) = delete;

    // Makes `engine` the published engine, replacing any other.
    void publish(PolygonNesting *engine);

    // Empties the slot when it still holds `engine`; a slot holding another engine is left alone.
    void clear(PolygonNesting *engine);

    // Empties the slot whatever it holds; for the owner once the publishing thread has ended.
    void reset();

    // Sets the published engine's cancel flag (atomic exchange). False when the slot is empty.
    bool cancelEngine();

    bool isEmpty() const;

private:
    mutable std::mutex m_mutex;
    PolygonNesting *m_engine = nullptr;
};

// Publishes an engine for the lifetime of this object. Declare it after the engine so that it is
// destroyed, and the slot cleared, before the engine is. A null slot makes it a no-op.
class EnginePublication
{
public:
    EnginePublication(EngineSlot *slot, PolygonNesting &engine);
    ~EnginePublication();
    EnginePublication(const EnginePublication &) = delete;
    EnginePublication &operator=(const EnginePublication &) = delete;

private:
    EngineSlot *m_slot;
    PolygonNesting *m_engine;
};
