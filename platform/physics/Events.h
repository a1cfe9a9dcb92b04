#pragma once
// Per-subspace event plumbing. Event producers (contacts, phantom overlaps) plug into the subspace's
// post-step hook; callbacks registered for an event type receive what they produce.

namespace kit {

class Subspace;
class Primitive;

struct Event
{
    int type = 0;
    Primitive* primitive1 = nullptr;
    Primitive* primitive2 = nullptr;
};

class EventCallback
{
public:
    virtual ~EventCallback();
    virtual void HandleEvent(const Event& event) = 0;
};

// The subspace's per-body event registration; owned by its subspace record.
class EventMonitor
{
public:
    explicit EventMonitor(Subspace& subspace) : subspace_(&subspace) {}
    Subspace* GetSubspace() const { return subspace_; }

private:
    Subspace* subspace_;
};

} // namespace kit
