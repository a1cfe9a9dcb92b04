#include "platform/physics/Events.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include "platform/physics/Internal.h"
#include "platform/physics/Subspace.h"

namespace kit {

EventCallback::~EventCallback() = default;

namespace {

// The kit body behind a library object, or null for anything else.
RigidBody* BodyOf(const btCollisionObject& object)
{
    const int role = object.getUserIndex();
    return role == RoleBody || role == RolePhantom ? static_cast<RigidBody*>(object.getUserPointer()) : nullptr;
}

// A phantom object of a mixed body, or the body of a phantom body.
bool IsPhantomObject(const btCollisionObject& object)
{
    if (object.hasContactResponse())
        return false;
    if (object.getUserIndex() == RolePhantom)
        return true;
    const RigidBody* body = BodyOf(object);
    return body && body->GetImpl().phantomBody;
}

// A resting contact hovers within micrometres either side of zero while the solver holds the
// bodies apart: solids this close touch. Phantoms must overlap.
constexpr btScalar kSolidTouch = 0.001f;
constexpr btScalar kPhantomTouch = 0.0f;

// A shape made of convex pieces only: its overlaps with a phantom are tested piece by piece.
bool ConvexPieces(const btCollisionShape& shape)
{
    if (shape.isConvex())
        return true;
    if (!shape.isCompound())
        return false;
    const auto& compound = static_cast<const btCompoundShape&>(shape);
    for (int i = 0; i < compound.getNumChildShapes(); ++i)
        if (!compound.getChildShape(i)->isConvex())
            return false;
    return compound.getNumChildShapes() > 0;
}

// Calls f(child index or -1, convex piece, its world transform) for every piece of the object.
template <class F> void ForEachPiece(const btCollisionObject& object, F&& f)
{
    const btCollisionShape& shape = *object.getCollisionShape();
    const btTransform& t = object.getWorldTransform();
    if (!shape.isCompound()) {
        f(-1, static_cast<const btConvexShape&>(shape), t);
        return;
    }
    const auto& compound = static_cast<const btCompoundShape&>(shape);
    for (int i = 0; i < compound.getNumChildShapes(); ++i)
        f(i, *static_cast<const btConvexShape*>(compound.getChildShape(i)), t * compound.getChildTransform(i));
}

// Whether two convex pieces overlap, their margins included.
bool PiecesOverlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb)
{
    btGjkEpaSolver2::sResults r;
    if (btGjkEpaSolver2::Distance(&a, ta, &b, tb, tb.getOrigin() - ta.getOrigin(), r))
        return r.distance <= a.getMargin() + b.getMargin();
    return r.status == btGjkEpaSolver2::sResults::Penetrating;
}

} // namespace

// A phantom pair of convex pieces needs no contact points: its overlap is tested once per world
// step instead, by the event monitor. Every other pair goes the library's way.
void PhantomAwareNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
{
    const auto& o0 = *static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto& o1 = *static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // Two objects asleep: the library's own callback would find nothing to do.
    if (!o0.isActive() && !o1.isActive())
        return;
    if ((IsPhantomObject(o0) || IsPhantomObject(o1)) && ConvexPieces(*o0.getCollisionShape()) &&
        ConvexPieces(*o1.getCollisionShape()))
        return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

namespace {

// The body's count of contact listeners, copied onto its library object, where the walk over a
// step's pairs reads it without going to the body: a resting pair nobody hears costs a look at
// its two objects only.
void CountContactListener(RigidBody& body, int change)
{
    BodyImpl& b = body.GetImpl();
    b.contactRegistrations += change;
    b.body->setUserIndex2(b.contactRegistrations);
}

bool HeardForContacts(const btCollisionObject& object)
{
    return object.getUserIndex() == RoleBody && object.getUserIndex2() > 0;
}

// The manifold's deepest point no farther apart than the reach, or null.
const btManifoldPoint* DeepestTouching(const btPersistentManifold& manifold, btScalar reach)
{
    const btManifoldPoint* deepest = nullptr;
    for (int i = 0; i < manifold.getNumContacts(); ++i) {
        const btManifoldPoint& p = manifold.getContactPoint(i);
        if (p.getDistance() <= reach && (!deepest || p.getDistance() < deepest->getDistance()))
            deepest = &p;
    }
    return deepest;
}

// The two primitives of a touching point, in the manifold's order; null when either is unknown.
PrimitivePair PrimitivesOf(const btPersistentManifold& manifold, const btManifoldPoint& point)
{
    const btCollisionObject& o0 = *manifold.getBody0();
    const btCollisionObject& o1 = *manifold.getBody1();
    const RigidBody* b0 = BodyOf(o0);
    const RigidBody* b1 = BodyOf(o1);
    if (!b0 || !b1)
        return {nullptr, nullptr};
    return {b0->GetImpl().PrimitiveOf(o0, point.m_index0, point.m_localPointA),
            b1->GetImpl().PrimitiveOf(o1, point.m_index1, point.m_localPointB)};
}

// A body's velocity at a world point as it was before the running substep's solve.
btVector3 PreSolveVelocity(const RigidBody& body, const btVector3& point)
{
    const BodyImpl& b = body.GetImpl();
    if (b.body->isStaticOrKinematicObject())
        return btVector3(0, 0, 0);
    return b.preLinear + b.preAngular.cross(point - b.preCenter);
}

} // namespace

size_t EventMonitor::PairHash::operator()(const PrimitivePair& p) const
{
    const size_t a = std::hash<const void*>()(p.first);
    const size_t b = std::hash<const void*>()(p.second);
    return a ^ (b + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
}

bool EventMonitor::NoteContact(const PrimitivePair& pair, size_t index)
{
    if (2 * (contactCount_ + 1) > contactSlots_.size()) {
        // Twice the room, the running step's slots placed again.
        std::vector<ContactSlot> old(std::max<size_t>(64, 2 * contactSlots_.size()), ContactSlot{{}, 0, 0});
        old.swap(contactSlots_);
        contactCount_ = 0;
        for (const ContactSlot& slot : old)
            if (slot.stamp == contactStamp_)
                NoteContact(slot.pair, slot.index);
    }
    const size_t mask = contactSlots_.size() - 1;
    for (size_t k = PairHash()(pair) & mask;; k = (k + 1) & mask) {
        ContactSlot& slot = contactSlots_[k];
        if (slot.stamp != contactStamp_) {
            slot = ContactSlot{pair, index, contactStamp_};
            ++contactCount_;
            return true;
        }
        if (slot.pair == pair) {
            // A contact dropped with its body names primitives that may be gone, and a new one
            // may have their addresses: the pair is free again.
            if (!contacts_[slot.index].dropped)
                return false;
            slot.index = index;
            return true;
        }
    }
}

void EventMonitor::ForgetContacts()
{
    contactCount_ = 0;
    if (++contactStamp_ == 0) {
        for (ContactSlot& slot : contactSlots_)
            slot.stamp = 0;
        contactStamp_ = 1;
    }
}

EventMonitor::EventMonitor(Subspace& subspace) : subspace_(&subspace)
{
    // The spare overlap entries and the working lists are made with the world, so a busy site's
    // first rush of overlaps builds none of them in play. An entry is made only by an insertion:
    // each is inserted under a key no primitive has (a small number in place of an address) and
    // taken out again at once.
    overlaps_.reserve(kSpareOverlaps);
    spareOverlaps_.reserve(kSpareOverlaps);
    for (size_t i = 0; i < kSpareOverlaps; ++i) {
        const PrimitivePair unused{nullptr, reinterpret_cast<Primitive*>(i + 1)};
        spareOverlaps_.push_back(overlaps_.extract(overlaps_.try_emplace(unused, Overlap{0, false}).first));
    }
    // Room for as many zone changes and contacts a step as there are kept overlaps: the first
    // zones entered in play grow none of the step's lists.
    changes_.reserve(kSpareOverlaps);
    contacts_.reserve(kSpareOverlaps);
    contactSlots_.assign(2 * kSpareOverlaps, ContactSlot{{}, 0, 0});
    phantomOrder_.reserve(kSpareOverlaps);
    sortedSolids_.reserve(kSpareOverlaps);
    repeatedSolids_.reserve(kSpareOverlaps);
    subspace.GetImpl().eventMonitor = this;
    hook_ = subspace.AddPostStepHook([this](float) { AfterStep(); });
}

EventMonitor::~EventMonitor()
{
    subspace_->RemovePostStepHook(hook_);
    if (subspace_->GetImpl().eventMonitor == this)
        subspace_->GetImpl().eventMonitor = nullptr;
    for (auto& [body, record] : bodies_) {
        RigidBody& b = *const_cast<RigidBody*>(body);
        b.RemoveListener(this);
        for (const Registration& r : record.registrations)
            if (r.type == Event::kContact)
                CountContactListener(b, -1);
    }
    for (std::vector<Pending>* batch : dispatching_)
        for (Pending& p : *batch)
            p.dropped = true;
}

// ---- Registrations ----

void EventMonitor::RegisterBody(RigidBody& body, int eventType, float value1, float value2, int32_t parameter)
{
    auto [it, added] = bodies_.try_emplace(&body);
    if (added)
        body.AddListener(this);
    for (Registration& r : it->second.registrations) {
        if (r.type == eventType) {
            r = Registration{eventType, value1, value2, parameter};
            return;
        }
    }
    it->second.registrations.push_back(Registration{eventType, value1, value2, parameter});
    if (eventType == Event::kContact) {
        CountContactListener(body, 1);
        ++contactBodies_;
    }
}

void EventMonitor::UnregisterBody(RigidBody& body, int eventType)
{
    auto it = bodies_.find(&body);
    if (it == bodies_.end())
        return;
    auto& regs = it->second.registrations;
    auto r = std::find_if(regs.begin(), regs.end(), [&](const Registration& x) { return x.type == eventType; });
    if (r == regs.end())
        return;
    regs.erase(r);
    if (eventType == Event::kContact) {
        CountContactListener(body, -1);
        --contactBodies_;
    }
    // The record (with its counts) stays while the body lives; the listener drops it then.
}

bool EventMonitor::IsRegistered(const RigidBody& body, int eventType) const
{
    auto it = bodies_.find(&body);
    if (it == bodies_.end())
        return false;
    const auto& regs = it->second.registrations;
    return std::any_of(regs.begin(), regs.end(), [&](const Registration& r) { return r.type == eventType; });
}

uint64_t EventMonitor::GetEventCount(const RigidBody& body, int eventType) const
{
    auto it = bodies_.find(&body);
    if (it == bodies_.end())
        return 0;
    for (const auto& [type, count] : it->second.counts)
        if (type == eventType)
            return count;
    return 0;
}

void EventMonitor::OnBodyRemoved(RigidBody& body)
{
    auto it = bodies_.find(&body);
    if (it == bodies_.end())
        return;
    for (const Registration& r : it->second.registrations) {
        if (r.type == Event::kContact) {
            CountContactListener(body, -1);
            --contactBodies_;
        }
    }
    bodies_.erase(it);
}

template <class Leaving> void EventMonitor::DropLeaving(const Leaving& leaving)
{
    // Their primitives are about to go: nothing may name them any more.
    // Dropped entries name primitives that may be gone already: they are never looked into.
    const auto involves = [&](const Event& e) {
        return (e.primitive1 && leaving(e.primitive1->GetRigidBody())) ||
               (e.primitive2 && leaving(e.primitive2->GetRigidBody()));
    };
    for (Pending& p : contacts_)
        if (!p.dropped && involves(p.event))
            p.dropped = true;
    for (std::vector<Pending>* batch : dispatching_)
        for (Pending& p : *batch)
            if (!p.dropped && involves(p.event))
                p.dropped = true;
    for (auto it = overlaps_.begin(); it != overlaps_.end();) {
        if (leaving(it->first.first->GetRigidBody()) || leaving(it->first.second->GetRigidBody()))
            it = EndOverlap(it);
        else
            ++it;
    }
}

void EventMonitor::OnBodyLeaving(RigidBody& body)
{
    DropLeaving([&body](const RigidBody* b) { return b == &body; });
}

void EventMonitor::OnMarkedBodiesLeaving()
{
    DropLeaving([](const RigidBody* b) { return b->GetImpl().leaving; });
}

// ---- Production ----

void EventMonitor::BeforeSubstep()
{
    // A phantom's pairs hold only what this substep's narrow phase finds. The library keeps an old
    // point of a pair that moved apart along the point's normal (it reads as deeper), and nothing
    // is solved on a phantom's points. A pair whose narrow phase will not run (both asleep) keeps
    // its points, as nothing moved.
    btCollisionDispatcher& dispatcher = subspace_->GetImpl().dispatcher;
    for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
        btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(m);
        const btCollisionObject& o0 = *manifold.getBody0();
        const btCollisionObject& o1 = *manifold.getBody1();
        if ((IsPhantomObject(o0) || IsPhantomObject(o1)) && (o0.isActive() || o1.isActive()))
            manifold.clearManifold();
    }
    if (contactBodies_ == 0)
        return;
    for (RigidBody* body : subspace_->GetBodies()) {
        BodyImpl& b = body->GetImpl();
        if (b.body->isStaticOrKinematicObject())
            continue;
        b.preLinear = b.body->getLinearVelocity();
        b.preAngular = b.body->getAngularVelocity();
        b.preCenter = b.body->getCenterOfMassPosition();
    }
}

void EventMonitor::AfterSubstep()
{
    if (contactBodies_ == 0)
        return;
    btCollisionDispatcher& dispatcher = subspace_->GetImpl().dispatcher;
    for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(m);
        const btCollisionObject& o0 = *manifold.getBody0();
        const btCollisionObject& o1 = *manifold.getBody1();
        // Phantoms (and bodies out of collisions) push nothing; two bodies that cannot move never
        // touch in a way anyone needs to hear about.
        if (!HeardForContacts(o0) && !HeardForContacts(o1))
            continue;
        if (!o0.hasContactResponse() || !o1.hasContactResponse())
            continue;
        if (o0.isStaticOrKinematicObject() && o1.isStaticOrKinematicObject())
            continue;
        const RigidBody* b0 = BodyOf(o0);
        const RigidBody* b1 = BodyOf(o1);
        if (!b0 || !b1 || b0 == b1)
            continue;
        const bool wanted = (b0->GetImpl().contactRegistrations > 0 && IsRegistered(*b0, Event::kContact)) ||
                            (b1->GetImpl().contactRegistrations > 0 && IsRegistered(*b1, Event::kContact));
        if (!wanted)
            continue;
        const btManifoldPoint* point = DeepestTouching(manifold, kSolidTouch);
        if (!point)
            continue;
        const PrimitivePair pair = PrimitivesOf(manifold, *point);
        if (!pair.first || !pair.second || pair.first->IsPhantom() || pair.second->IsPhantom())
            continue;
        if (!NoteContact(pair, contacts_.size()))
            continue;
        Event e;
        e.type = Event::kContact;
        e.primitive1 = pair.first;
        e.primitive2 = pair.second;
        // Each body's point is the other's deepest point when it sinks in (a fast body sinks
        // centimetres into another within a substep), so either alone would put the contact where
        // the creation order says. A body that cannot move keeps its surface where it was hit:
        // its own point; between two moving bodies, halfway.
        const bool still0 = o0.isStaticOrKinematicObject();
        const bool still1 = o1.isStaticOrKinematicObject();
        const btVector3 at = still0 != still1 ? (still0 ? point->getPositionWorldOnA() : point->getPositionWorldOnB())
                                              : (point->getPositionWorldOnA() + point->getPositionWorldOnB()) * 0.5f;
        e.point = FromBt(at);
        e.normal = FromBt(point->m_normalWorldOnB);
        e.velocity1 = FromBt(PreSolveVelocity(*b0, at));
        e.velocity2 = FromBt(PreSolveVelocity(*b1, at));
        contacts_.push_back(Pending{e, false});
    }
}

EventMonitor::Overlaps::iterator EventMonitor::EndOverlap(Overlaps::iterator it)
{
    const auto next = std::next(it);
    if (spareOverlaps_.size() < kSpareOverlaps)
        spareOverlaps_.push_back(overlaps_.extract(it));
    else
        overlaps_.erase(it);
    return next;
}

void EventMonitor::CollectPhantomOverlaps()
{
    for (auto& [pair, overlap] : overlaps_)
        overlap.seen = false;
    const auto record = [&](PrimitivePair pair, bool phantom0, bool phantom1) {
        if (!pair.first || !pair.second || pair.first->GetRigidBody() == pair.second->GetRigidBody())
            return;
        // The phantom comes first; of two phantoms, the one whose body joined the world first.
        const bool swap = phantom0 && phantom1 ? pair.second->GetRigidBody()->GetImpl().addOrder <
                                                     pair.first->GetRigidBody()->GetImpl().addOrder
                                               : !phantom0;
        if (swap)
            std::swap(pair.first, pair.second);
        auto it = overlaps_.find(pair);
        if (it == overlaps_.end()) {
            if (spareOverlaps_.empty()) {
                it = overlaps_.try_emplace(pair, Overlap{nextAge_, true}).first;
            } else {
                Overlaps::node_type entry = std::move(spareOverlaps_.back());
                spareOverlaps_.pop_back();
                entry.key() = pair;
                entry.mapped() = Overlap{nextAge_, true};
                it = overlaps_.insert(std::move(entry)).position;
            }
            ++nextAge_;
        }
        it->second.seen = true;
    };
    SubspaceImpl& s = subspace_->GetImpl();
    btBroadphasePairArray& pairs = s.world.getPairCache()->getOverlappingPairArray();
    btManifoldArray& manifolds = s.phantomManifolds;
    for (int i = 0; i < pairs.size(); ++i) {
        const btBroadphasePair& bp = pairs[i];
        const auto& o0 = *static_cast<const btCollisionObject*>(bp.m_pProxy0->m_clientObject);
        const auto& o1 = *static_cast<const btCollisionObject*>(bp.m_pProxy1->m_clientObject);
        const bool phantom0 = IsPhantomObject(o0);
        const bool phantom1 = IsPhantomObject(o1);
        if (!phantom0 && !phantom1)
            continue;
        // Pairs the kit keeps apart: a body and its own phantoms, disabled pairs.
        if (!o0.checkCollideWith(&o1) || !o1.checkCollideWith(&o0))
            continue;
        const RigidBody* b0 = BodyOf(o0);
        const RigidBody* b1 = BodyOf(o1);
        if (!b0 || !b1 || b0 == b1)
            continue;
        if (ConvexPieces(*o0.getCollisionShape()) && ConvexPieces(*o1.getCollisionShape())) {
            ForEachPiece(o0, [&](int i0, const btConvexShape& s0, const btTransform& t0) {
                ForEachPiece(o1, [&](int i1, const btConvexShape& s1, const btTransform& t1) {
                    if (PiecesOverlap(s0, t0, s1, t1))
                        record({b0->GetImpl().PrimitiveOf(o0, i0, btVector3(0, 0, 0)),
                                b1->GetImpl().PrimitiveOf(o1, i1, btVector3(0, 0, 0))},
                               phantom0, phantom1);
                });
            });
            continue;
        }
        // A plane, a height field or a triangle mesh: the library's contact points.
        if (!bp.m_algorithm)
            continue;
        manifolds.resize(0);
        bp.m_algorithm->getAllContactManifolds(manifolds);
        for (int m = 0; m < manifolds.size(); ++m) {
            const btPersistentManifold& manifold = *manifolds[m];
            if (const btManifoldPoint* point = DeepestTouching(manifold, kPhantomTouch)) {
                const bool flip = manifold.getBody0() != &o0;
                const PrimitivePair found = PrimitivesOf(manifold, *point);
                record(flip ? PrimitivePair{found.second, found.first} : found, phantom0, phantom1);
            }
        }
    }
}

void EventMonitor::AfterStep()
{
    CollectPhantomOverlaps();
    std::vector<Change>& changes = changes_;
    changes.clear();
    for (auto it = overlaps_.begin(); it != overlaps_.end();) {
        if (!it->second.seen) {
            changes.push_back(Change{it->first, it->second.age, true});
            it = EndOverlap(it);
            continue;
        }
        ++it;
    }
    // New pairs were given ages above every previous one.
    for (const auto& [pair, overlap] : overlaps_)
        if (overlap.age >= nextAgeAtStepStart_)
            changes.push_back(Change{pair, overlap.age, false});
    nextAgeAtStepStart_ = nextAge_;
    std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) {
        const uint64_t sa = a.pair.first->GetSerial(), sb = b.pair.first->GetSerial();
        return sa != sb ? sa < sb : a.age < b.age;
    });

    std::vector<Pending> batch;
    batch.swap(contacts_);
    ForgetContacts();
    batch.reserve(batch.size() + changes.size());
    for (const Change& c : changes) {
        Event e;
        e.type = Event::kPhantom;
        e.primitive1 = c.pair.first;
        e.primitive2 = c.pair.second;
        e.leaving = c.leaving;
        batch.push_back(Pending{e, false});
    }
    if (!batch.empty())
        Dispatch(batch);
    // The next step's contacts reuse the storage.
    batch.clear();
    if (contacts_.empty() && contacts_.capacity() < batch.capacity())
        contacts_.swap(batch);
}

void EventMonitor::Count(const Event& event)
{
    for (Primitive* p : {event.primitive1, event.primitive2}) {
        if (!p)
            continue;
        auto it = bodies_.find(p->GetRigidBody());
        if (it == bodies_.end())
            continue;
        const auto& regs = it->second.registrations;
        if (std::none_of(regs.begin(), regs.end(), [&](const Registration& r) { return r.type == event.type; }))
            continue;
        auto& counts = it->second.counts;
        auto c = std::find_if(counts.begin(), counts.end(), [&](const auto& x) { return x.first == event.type; });
        if (c == counts.end())
            counts.emplace_back(event.type, 1);
        else
            ++c->second;
        if (event.primitive1 && event.primitive2 &&
            event.primitive1->GetRigidBody() == event.primitive2->GetRigidBody())
            break;
    }
}

void EventMonitor::Dispatch(std::vector<Pending>& batch)
{
    dispatching_.push_back(&batch);
    struct Pop
    {
        std::vector<std::vector<Pending>*>& list;
        ~Pop() { list.pop_back(); }
    } pop{dispatching_};
    for (size_t i = 0; i < batch.size(); ++i) {
        if (batch[i].dropped)
            continue;
        // A copy: a callback may destroy a body, which marks entries of this batch.
        const Event event = batch[i].event;
        Count(event);
        subspace_->DispatchEvent(event);
    }
}

// ---- Overlap list ----

void EventMonitor::GetOverlappingPairs(std::vector<PrimitivePair>& out) const
{
    out.clear();
    btCollisionDispatcher& dispatcher = subspace_->GetImpl().dispatcher;
    for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(m);
        if (IsPhantomObject(*manifold.getBody0()) || IsPhantomObject(*manifold.getBody1()))
            continue;
        if (!manifold.getBody0()->hasContactResponse() || !manifold.getBody1()->hasContactResponse())
            continue;
        const btManifoldPoint* point = DeepestTouching(manifold, kSolidTouch);
        if (!point)
            continue;
        const PrimitivePair pair = PrimitivesOf(manifold, *point);
        if (pair.first && pair.second)
            out.push_back(pair);
    }
    // Each pair of solids once, where it first came: a copy sorted aside finds the repeats, so no
    // set is built node by node at every call.
    std::vector<std::pair<PrimitivePair, size_t>>& sorted = sortedSolids_;
    sorted.clear();
    for (size_t i = 0; i < out.size(); ++i)
        sorted.emplace_back(out[i], i);
    const std::less<const void*> before;
    std::sort(sorted.begin(), sorted.end(), [&before](const auto& a, const auto& b) {
        if (a.first.first != b.first.first)
            return before(a.first.first, b.first.first);
        if (a.first.second != b.first.second)
            return before(a.first.second, b.first.second);
        return a.second < b.second;
    });
    std::vector<char>& repeat = repeatedSolids_;
    repeat.assign(out.size(), 0);
    for (size_t k = 1; k < sorted.size(); ++k)
        if (sorted[k].first == sorted[k - 1].first)
            repeat[sorted[k].second] = 1;
    size_t kept = 0;
    for (size_t i = 0; i < out.size(); ++i)
        if (!repeat[i])
            out[kept++] = out[i];
    out.resize(kept);
    std::vector<std::pair<uint64_t, PrimitivePair>>& phantoms = phantomOrder_;
    phantoms.clear();
    for (const auto& [pair, overlap] : overlaps_)
        phantoms.emplace_back(overlap.age, pair);
    std::sort(phantoms.begin(), phantoms.end(), [](const auto& a, const auto& b) {
        const uint64_t sa = a.second.first->GetSerial(), sb = b.second.first->GetSerial();
        return sa != sb ? sa < sb : a.first < b.first;
    });
    for (const auto& [age, pair] : phantoms)
        out.push_back(pair);
}

} // namespace kit
