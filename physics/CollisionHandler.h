#pragma once
// Receives the collision events (type 2) of one subspace and passes them to the callbacks the
// jobsite code registers for its primitives (building pieces, props, porta-potties, trees). Created
// with its subspace, owned by the world's environment. Callbacks run after the world step's last
// substep, so they may change the world: entries added meanwhile wait for the next event, entries
// removed are not called again, and a body destroyed takes its entries and the rest of its events
// with it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/physics/Events.h"
#include "platform/physics/RigidBody.h"
#include "render/math/qwVector3.h"

// One contact as the callbacks see it; filled once per event and copied to every callback.
struct CollisionEvent
{
    // |(velocity of B's body at the point - velocity of A's) . normal|, from before the solve; 0
    // when either primitive or body is missing.
    float impactSpeed = 0.0f;
    qwVector3 contactPoint;
    // Points from B's surface towards A.
    qwVector3 contactNormal;
    // Each body's velocity at the contact point as they met, before the solve pushed them apart
    // (zero for a body that cannot move): by the time the callbacks run, a machine that struck
    // something pinned has already been stopped by it.
    qwVector3 velocityA;
    qwVector3 velocityB;
    kit::Primitive* primitiveA = nullptr;
    kit::Primitive* primitiveB = nullptr;
    // The bodies' total masses; 0 for a fixed body.
    float massA = 0.0f;
    float massB = 0.0f;
    // True while primitive A's callbacks run, false while B's run.
    bool isA = false;
    bool filled = false;
};

class CollisionHandler : public kit::EventCallback, private kit::BodyListener
{
public:
    static constexpr int kEventType = kit::Event::kContact;
    using Callback = std::function<void(CollisionEvent event, int32_t userValue)>;

    CollisionHandler() = default;
    ~CollisionHandler() override;
    CollisionHandler(const CollisionHandler&) = delete;
    CollisionHandler& operator=(const CollisionHandler&) = delete;

    // Adds an entry for the primitive and registers its body for collision events.
    void AddCallback(kit::Primitive* primitive, Callback callback, int32_t userValue, int32_t eventParameter = 0);
    // Removes every entry of the primitive: whoever registered on it is done with it, however many
    // times it registered. The body stops raising events only when none of its primitives has an
    // entry left, so the entries of its other primitives keep firing.
    void RemoveCallbacks(kit::Primitive* primitive);
    // Unregisters every entry's body and empties the map (level clear).
    void Clear();
    void HandleEvent(const kit::Event& event) override;
    static CollisionEvent BuildEvent(const kit::Event& event);

    size_t GetEntryCount() const { return entries_.size(); }

private:
    struct Entry
    {
        Callback callback;
        int32_t userValue;
        bool removed = false;
    };
    struct Dispatch
    {
        const kit::RigidBody* bodyA;
        const kit::RigidBody* bodyB;
        bool aborted = false;
    };

    void OnBodyRemoved(kit::RigidBody& body) override;
    bool BodyHasEntries(const kit::RigidBody& body) const;
    void Unregister(kit::RigidBody& body);
    void Erase(std::multimap<kit::Primitive*, std::shared_ptr<Entry>>::iterator it);

    std::multimap<kit::Primitive*, std::shared_ptr<Entry>> entries_;
    std::vector<Dispatch*> dispatches_; // events being handed out, innermost last
    // The entries each event being handed out calls, one list a level of nesting, kept with their
    // room between events: resting props reported every step cost no list.
    using Calls = std::vector<std::pair<std::shared_ptr<Entry>, bool>>;
    std::vector<std::unique_ptr<Calls>> callLists_;
};
