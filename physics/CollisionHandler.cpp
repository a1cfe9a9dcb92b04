/*
 * Keeps each registered callback as a shared Entry in a multimap keyed by primitive, and registers
 * the entry's body as a listener and for contact events. HandleEvent first copies the entries of
 * both primitives into a list for its nesting level, and only then calls them, so callbacks may
 * add or remove entries while they run. Removal sets the entry's removed flag before erasing it.
 * The shared pointer in the copied list keeps the Entry alive until the skip check sees that flag.
 * OnBodyRemoved drops a dying body's entries and aborts any dispatch that involves it.
 */
#include "physics/CollisionHandler.h"

#include <algorithm>
#include <cmath>
#include "physics/GuardedCall.h"
#include "physics/Physics.h"

CollisionHandler::~CollisionHandler()
{
    // Only the listeners: the event monitor goes with the subspace and drops its own registrations.
    std::vector<kit::RigidBody*> bodies;
    for (const auto& [primitive, entry] : entries_)
        bodies.push_back(primitive->GetRigidBody());
    // Several primitives or entries can share one body; sorting and std::unique leave each body
    // once, so RemoveListener runs once per body.
    std::sort(bodies.begin(), bodies.end());
    bodies.erase(std::unique(bodies.begin(), bodies.end()), bodies.end());
    for (kit::RigidBody* body : bodies)
        body->RemoveListener(this);
}

void CollisionHandler::AddCallback(kit::Primitive* primitive, Callback callback, int32_t userValue,
                                   int32_t eventParameter)
{
    // A null primitive or an empty callback is ignored.
    if (!primitive || !callback)
        return;
    // The map is a multimap: a second call for the same primitive adds a second entry, and both
    // are called.
    entries_.emplace(primitive, std::make_shared<Entry>(Entry{std::move(callback), userValue}));
    kit::RigidBody* body = primitive->GetRigidBody();
    body->AddListener(this);
    if (Physics* physics = Physics::GetInstance())
        physics->RegisterBodyEvents(body, kEventType, 0.0f, 1.0f, eventParameter);
}

void CollisionHandler::Erase(std::multimap<kit::Primitive*, std::shared_ptr<Entry>>::iterator it)
{
    // The flag is set first because an event in progress may still hold this Entry through its
    // shared pointer; it will then skip the entry.
    it->second->removed = true;
    entries_.erase(it);
}

bool CollisionHandler::BodyHasEntries(const kit::RigidBody& body) const
{
    const auto& primitives = body.GetPrimitives();
    return std::any_of(primitives.begin(), primitives.end(), [&](const auto& p) { return entries_.count(p.get()); });
}

void CollisionHandler::Unregister(kit::RigidBody& body)
{
    body.RemoveListener(this);
    if (Physics* physics = Physics::GetInstance())
        physics->UnregisterBodyEvents(&body, kEventType);
}

void CollisionHandler::RemoveCallbacks(kit::Primitive* primitive)
{
    if (!primitive)
        return;
    auto [first, last] = entries_.equal_range(primitive);
    // The post-increment moves past the node before Erase invalidates it.
    while (first != last)
        Erase(first++);
    kit::RigidBody& body = *primitive->GetRigidBody();
    // Events stay on while any other primitive of the same body still has an entry.
    if (!BodyHasEntries(body))
        Unregister(body);
}

void CollisionHandler::Clear()
{
    std::vector<kit::RigidBody*> bodies;
    for (auto& [primitive, entry] : entries_) {
        // Same flag as in Erase, so a dispatch in progress skips entries cleared by a callback.
        entry->removed = true;
        bodies.push_back(primitive->GetRigidBody());
    }
    entries_.clear();
    std::sort(bodies.begin(), bodies.end());
    bodies.erase(std::unique(bodies.begin(), bodies.end()), bodies.end());
    for (kit::RigidBody* body : bodies)
        Unregister(*body);
}

void CollisionHandler::OnBodyRemoved(kit::RigidBody& body)
{
    // The primitives go next: their entries must not outlive them, nor reach a later primitive at
    // the same address.
    for (const auto& p : body.GetPrimitives()) {
        auto [first, last] = entries_.equal_range(p.get());
        for (auto it = first; it != last; ++it)
            it->second->removed = true;
        // Nothing is unregistered here; only the entries and the dispatch state change.
        entries_.erase(first, last);
    }
    // Every dispatch touching the body, at any nesting depth, stops before its next callback.
    for (Dispatch* d : dispatches_)
        if (d->bodyA == &body || d->bodyB == &body)
            d->aborted = true;
}

CollisionEvent CollisionHandler::BuildEvent(const kit::Event& event)
{
    CollisionEvent record;
    kit::Primitive* a = event.primitive1;
    kit::Primitive* b = event.primitive2;
    const kit::RigidBody* bodyA = a ? a->GetRigidBody() : nullptr;
    const kit::RigidBody* bodyB = b ? b->GetRigidBody() : nullptr;
    if (bodyA && bodyB)
        record.impactSpeed = std::fabs(Dot(event.velocity2 - event.velocity1, event.normal));
    record.contactPoint = event.point;
    record.contactNormal = event.normal;
    // Without both bodies the velocities stay at their defaults.
    if (bodyA && bodyB) {
        record.velocityA = event.velocity1;
        record.velocityB = event.velocity2;
    }
    record.primitiveA = a;
    record.primitiveB = b;
    record.massA = bodyA ? bodyA->GetMass() : 0.0f;
    record.massB = bodyB ? bodyB->GetMass() : 0.0f;
    record.filled = true;
    return record;
}

void CollisionHandler::HandleEvent(const kit::Event& event)
{
    if (event.type != kEventType)
        return;
    // Who is called is fixed before the first call.
    const size_t depth = dispatches_.size();
    if (callLists_.size() <= depth)
        callLists_.push_back(std::make_unique<Calls>());
    Calls& calls = *callLists_[depth];
    struct Done
    {
        Calls& calls;
        // Clears the list on every exit, including the early return, and keeps the vector's
        // capacity.
        ~Done() { calls.clear(); }
    } done{calls};
    // Primitive1's entries come first and are marked as A, then primitive2's entries.
    for (auto [primitive, isA] : {std::pair{event.primitive1, true}, std::pair{event.primitive2, false}}) {
        auto [first, last] = entries_.equal_range(primitive);
        for (auto it = first; it != last; ++it)
            calls.emplace_back(it->second, isA);
    }
    if (calls.empty())
        return;
    // The Dispatch lives on this stack frame; its pointer is popped at the end, before the frame
    // goes.
    Dispatch dispatch{event.primitive1 ? event.primitive1->GetRigidBody() : nullptr,
                      event.primitive2 ? event.primitive2->GetRigidBody() : nullptr};
    dispatches_.push_back(&dispatch);
    CollisionEvent record;
    for (const auto& call : calls) {
        const Entry& entry = *call.first;
        if (dispatch.aborted)
            break;
        if (entry.removed)
            continue;
        // The record is built once, on the first live entry, and then reused; only isA changes
        // between calls, and each callback gets its own copy by value.
        if (!record.filled)
            record = BuildEvent(event);
        record.isA = call.second;
        GuardedCall("CollisionHandler::HandleEvent", [&] { entry.callback(record, entry.userValue); });
    }
    dispatches_.pop_back();
}
