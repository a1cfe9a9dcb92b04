#pragma once
// Per-subspace event plumbing. The subspace's event monitor watches the library's contacts once per
// world step and raises contact events (type 2) and phantom enter and leave events (type 5); the
// callbacks registered with the subspace for an event type receive them, in registration order,
// after the world step's last substep, so a callback may change the world freely.

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/physics/RigidBody.h"

namespace kit {

class Subspace;
class Primitive;

struct Event
{
    static constexpr int kContact = 2;
    static constexpr int kPhantom = 5;

    int type = 0;
    Primitive* primitive1 = nullptr;
    Primitive* primitive2 = nullptr;
    // Contacts: the pair's deepest point, the same whichever body came first: on the surface of
    // the body that cannot move when only one of them can, else halfway between the two surfaces;
    // and the normal pointing from primitive 2's surface towards primitive 1.
    qwVector3 point;
    qwVector3 normal;
    // Phantom events: false when the pair begins to overlap, true when it stops.
    bool leaving = false;
    // Contacts: each body's velocity at the contact point before the solver acted on the pair, in
    // the substep where the pair was first found during the world step.
    qwVector3 velocity1;
    qwVector3 velocity2;
};

class EventCallback
{
public:
    virtual ~EventCallback();
    virtual void HandleEvent(const Event& event) = 0;
};

using PrimitivePair = std::pair<Primitive*, Primitive*>;

// The subspace's event production: the per-body event registrations, the contacts of the current
// world step and the phantoms' overlap tables. Owned by its subspace record and deleted before the
// subspace. Tables are keyed by kit primitive, so a body whose library objects are rebuilt keeps
// its pairs; a body that leaves the subspace takes its pairs with it, without an event.
class EventMonitor final : private BodyListener
{
public:
    explicit EventMonitor(Subspace& subspace);
    ~EventMonitor();
    EventMonitor(const EventMonitor&) = delete;
    EventMonitor& operator=(const EventMonitor&) = delete;

    Subspace* GetSubspace() const { return subspace_; }

    // Contact events are raised for pairs with at least one body registered for type 2; phantom
    // events need no registration. The values are kept with the registration and not used.
    // Registering again replaces the values; one unregistration ends it.
    void RegisterBody(RigidBody& body, int eventType, float value1 = 0.0f, float value2 = 1.0f, int32_t parameter = 0);
    void UnregisterBody(RigidBody& body, int eventType);
    bool IsRegistered(const RigidBody& body, int eventType) const;
    // How many events of the type were raised for the body while it was registered for it.
    uint64_t GetEventCount(const RigidBody& body, int eventType) const;

    // The primitive pairs overlapping at the end of the last world step: touching solids in the
    // library's contact order, then phantom overlaps by phantom creation order and age.
    void GetOverlappingPairs(std::vector<PrimitivePair>& out) const;

    // ---- Called by the subspace ----
    void BeforeSubstep();
    void AfterSubstep();
    void OnBodyLeaving(RigidBody& body);
    // The same for every body the subspace marked as leaving, in one walk.
    void OnMarkedBodiesLeaving();

private:
    struct Registration
    {
        int type;
        float value1;
        float value2;
        int32_t parameter;
    };
    struct BodyRecord
    {
        std::vector<Registration> registrations;
        std::vector<std::pair<int, uint64_t>> counts;
    };
    struct PairHash
    {
        size_t operator()(const PrimitivePair& p) const;
    };
    struct Overlap
    {
        uint64_t age; // when the pair first appeared
        bool seen;
    };
    using Overlaps = std::unordered_map<PrimitivePair, Overlap, PairHash>;
    struct Pending
    {
        Event event;
        bool dropped;
    };

    void OnBodyRemoved(RigidBody& body) override;
    template <class Leaving> void DropLeaving(const Leaving& leaving);
    void AfterStep();
    void CollectPhantomOverlaps();
    // Forgets the overlap, keeping its entry for a later one; the next overlap.
    Overlaps::iterator EndOverlap(Overlaps::iterator it);
    void Dispatch(std::vector<Pending>& batch);
    void Count(const Event& event);

    Subspace* subspace_;
    int hook_ = 0;
    std::unordered_map<const RigidBody*, BodyRecord> bodies_;
    int contactBodies_ = 0; // bodies registered for contact events
    // Contacts of the world step under way, in the order found.
    std::vector<Pending> contacts_;
    // Where each pair of the step's contacts lies in contacts_: an open table whose slots belong
    // to the step that stamped them, so a new step forgets them all without touching one and a
    // world of resting contacts reported every step allocates nothing once the table has grown.
    struct ContactSlot
    {
        PrimitivePair pair;
        size_t index;
        uint32_t stamp; // the step it belongs to; any other is an empty slot
    };
    std::vector<ContactSlot> contactSlots_;
    uint32_t contactStamp_ = 1;
    size_t contactCount_ = 0; // the running step's slots
    // Notes the contact's place unless the pair already has a live contact this step.
    bool NoteContact(const PrimitivePair& pair, size_t index);
    void ForgetContacts();
    // Phantom overlaps: (phantom primitive, other primitive) at the end of the last world step.
    Overlaps overlaps_;
    // Entries of overlaps that ended, kept for the next ones: clumps and loads passing through zones
    // every step are recorded without allocating.
    static constexpr size_t kSpareOverlaps = 256;
    std::vector<Overlaps::node_type> spareOverlaps_;
    // The working lists of AfterStep and GetOverlappingPairs, kept between steps.
    struct Change
    {
        PrimitivePair pair;
        uint64_t age;
        bool leaving;
    };
    std::vector<Change> changes_;
    mutable std::vector<std::pair<PrimitivePair, size_t>> sortedSolids_; // with their places in the list
    mutable std::vector<char> repeatedSolids_;
    mutable std::vector<std::pair<uint64_t, PrimitivePair>> phantomOrder_;
    uint64_t nextAge_ = 0;
    uint64_t nextAgeAtStepStart_ = 0; // pairs at least this young appeared in the running step
    // Batches being dispatched; a body leaving drops its events from them.
    std::vector<std::vector<Pending>*> dispatching_;
};

} // namespace kit
