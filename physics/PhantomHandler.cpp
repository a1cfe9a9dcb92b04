#include "physics/PhantomHandler.h"

#include <algorithm>
#include "physics/GuardedCall.h"
#include "physics/Physics.h"
#include "physics/PhysicalObject.h"

PhantomHandler::PhantomHandler()
{
    // A zone's first events in play grow neither list: a few nested dispatches of a few watchers.
    dispatches_.reserve(8);
    calls_.reserve(16);
}

PhantomHandler::~PhantomHandler()
{
    std::vector<kit::RigidBody*> bodies;
    for (const auto& w : watchers_)
        bodies.push_back(w->primitive->GetRigidBody());
    std::sort(bodies.begin(), bodies.end());
    bodies.erase(std::unique(bodies.begin(), bodies.end()), bodies.end());
    for (kit::RigidBody* body : bodies)
        body->RemoveListener(this);
}

void PhantomHandler::AddWatcher(kit::Primitive* primitive, PhantomWatcher::Callback callback, int32_t extra)
{
    if (!primitive || !callback)
        return;
    auto watcher = std::make_shared<PhantomWatcher>();
    watcher->callback = std::move(callback);
    watcher->extra = extra;
    watcher->primitive = primitive;
    watchers_.push_back(std::move(watcher));
    primitive->GetRigidBody()->AddListener(this);
}

// Stops listening on a body none of whose primitives is watched any more.
void PhantomHandler::Forget(kit::RigidBody& body)
{
    const bool watched = std::any_of(watchers_.begin(), watchers_.end(),
                                     [&](const auto& w) { return w->primitive->GetRigidBody() == &body; });
    if (!watched)
        body.RemoveListener(this);
}

void PhantomHandler::RemoveWatcher(kit::Primitive* primitive)
{
    if (!primitive)
        return;
    const auto gone = [&](const std::shared_ptr<PhantomWatcher>& w) {
        if (w->primitive != primitive)
            return false;
        w->removed = true;
        return true;
    };
    watchers_.erase(std::remove_if(watchers_.begin(), watchers_.end(), gone), watchers_.end());
    Forget(*primitive->GetRigidBody());
}

void PhantomHandler::Clear()
{
    std::vector<std::shared_ptr<PhantomWatcher>> watchers = std::move(watchers_);
    watchers_.clear();
    for (const auto& w : watchers) {
        w->removed = true;
        w->primitive->GetRigidBody()->RemoveListener(this);
    }
}

void PhantomHandler::OnBodyRemoved(kit::RigidBody& body)
{
    const auto gone = [&](const std::shared_ptr<PhantomWatcher>& w) {
        if (w->primitive->GetRigidBody() != &body)
            return false;
        w->removed = true;
        return true;
    };
    watchers_.erase(std::remove_if(watchers_.begin(), watchers_.end(), gone), watchers_.end());
    for (Dispatch* d : dispatches_) {
        if (d->body1 == &body)
            d->gone1 = d->aborted = true;
        if (d->body2 == &body)
            d->gone2 = d->aborted = true;
    }
}

void PhantomHandler::HandleEvent(const kit::Event& event)
{
    if (event.type != kEventType)
        return;
    kit::Primitive* p1 = event.primitive1;
    kit::Primitive* p2 = event.primitive2;
    // A watcher whose primitive is both participants is called twice.
    const std::size_t first = calls_.size();
    for (const auto& w : watchers_) {
        if (w->primitive == p1)
            calls_.push_back(w);
        if (w->primitive == p2)
            calls_.push_back(w);
    }
    if (calls_.size() == first)
        return;
    const std::size_t end = calls_.size();
    struct Pop
    {
        std::vector<std::shared_ptr<PhantomWatcher>>& calls;
        std::size_t first;
        ~Pop() { calls.resize(first); }
    } pop{calls_, first};
    const int direction = event.leaving ? -1 : +1;
    kit::RigidBody* body1 = p1 ? p1->GetRigidBody() : nullptr;
    kit::RigidBody* body2 = p2 ? p2->GetRigidBody() : nullptr;
    PhysicalObject* object1 = Physics::FindObject(body1);
    PhysicalObject* object2 = Physics::FindObject(body2);
    const bool phantom1 = p1 && p1->IsPhantom();
    const bool phantom2 = p2 && p2->IsPhantom();
    // The type of whatever is not the zone.
    PhysicalObject* other = phantom1 ? object2 : object1;
    const int32_t otherType = other ? other->GetType() : 0;

    // Both participants are listened to while their callbacks run, so a watcher that destroys the
    // other body (not only its own zone) ends the dispatch before anyone is handed a dead primitive.
    if (body1)
        body1->AddListener(this);
    if (body2)
        body2->AddListener(this);
    Dispatch dispatch{body1, body2};
    dispatches_.push_back(&dispatch);
    for (std::size_t i = first; i < end; ++i) {
        // A copy: a nested event's watchers may move the list.
        const std::shared_ptr<PhantomWatcher> watcher = calls_[i];
        if (dispatch.aborted)
            break;
        if (watcher->removed)
            continue;
        GuardedCall("PhantomHandler::HandleEvent",
                    [&] { watcher->callback(direction, otherType, object1, object2, phantom1, phantom2, p1, p2); });
    }
    dispatches_.pop_back();
    if (body1 && !dispatch.gone1)
        Forget(*body1);
    if (body2 && !dispatch.gone2 && body2 != body1)
        Forget(*body2);
}
