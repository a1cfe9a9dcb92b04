#pragma once
// Receives the phantom events (type 5) of one subspace and passes them to the watchers of its
// phantom primitives: mission zones, building zones, the scoop zones of the dirt-carrying vehicles
// and the hopper. Created with its subspace, owned by the world's environment. Watchers run after
// the world step's last substep: watchers added meanwhile wait for the next event, watchers removed
// are not called again, and a body destroyed takes its watchers and the rest of its events with it.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/physics/Events.h"
#include "platform/physics/RigidBody.h"

class PhysicalObject;

// One zone's interest in what enters and leaves one phantom primitive.
struct PhantomWatcher
{
    // (direction +1 entering or -1 leaving, the other object's type, object of primitive 1, object
    // of primitive 2, primitive 1 is a phantom, primitive 2 is a phantom, primitive 1, primitive 2)
    using Callback =
        std::function<void(int direction, int32_t otherType, PhysicalObject* object1, PhysicalObject* object2,
                           bool phantom1, bool phantom2, kit::Primitive* primitive1, kit::Primitive* primitive2)>;

    Callback callback;
    int32_t extra = 0; // kept for the owner; dispatch does not read it
    kit::Primitive* primitive = nullptr;
    bool removed = false;
};

class PhantomHandler : public kit::EventCallback, private kit::BodyListener
{
public:
    static constexpr int kEventType = kit::Event::kPhantom;

    PhantomHandler();
    ~PhantomHandler() override;
    PhantomHandler(const PhantomHandler&) = delete;
    PhantomHandler& operator=(const PhantomHandler&) = delete;

    void AddWatcher(kit::Primitive* primitive, PhantomWatcher::Callback callback, int32_t extra = 0);
    // Removes every watcher of the primitive; its owner is going.
    void RemoveWatcher(kit::Primitive* primitive);
    // Deletes every watcher (level clear).
    void Clear();
    void HandleEvent(const kit::Event& event) override;

    size_t GetWatcherCount() const { return watchers_.size(); }

private:
    struct Dispatch
    {
        const kit::RigidBody* body1;
        const kit::RigidBody* body2;
        bool aborted = false;
        // Which participant went during the dispatch; a gone body is not touched again.
        bool gone1 = false;
        bool gone2 = false;
    };

    void OnBodyRemoved(kit::RigidBody& body) override;
    void Forget(kit::RigidBody& body);

    std::vector<std::shared_ptr<PhantomWatcher>> watchers_; // in registration order
    std::vector<Dispatch*> dispatches_;
    // The watchers each running dispatch calls, the innermost last: kept between events, so an
    // event allocates nothing.
    std::vector<std::shared_ptr<PhantomWatcher>> calls_;
};
