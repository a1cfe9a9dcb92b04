// IRefCountable, qwTypeRecord and the event registry.
#include "services/base/IRefCountable.h"
#include "services/base/qwEvent.h"
#include "services/base/qwTypeRecord.h"

#include <map>
#include <vector>

int IRefCountable::Release()
{
    if (--refCount_ <= 0) {
        delete this;
        return 0;
    }
    return refCount_;
}

qwTypeRecord::qwTypeRecord(std::string_view name, int kind, const qwTypeRecord* parent)
    : name_(name), kind_(kind), parent_(parent)
{
}

qwTypeRecord::~qwTypeRecord() = default;

bool qwTypeRecord::IsA(const qwTypeRecord* other) const
{
    for (const qwTypeRecord* r = this; r; r = r->parent_)
        if (r == other)
            return true;
    return false;
}

namespace {

struct ListenerEntry
{
    int handle;
    qwEventListener listener;
};

// Function-local so that listeners registered by other statics find it built.
std::multimap<int, ListenerEntry>& Listeners()
{
    static auto& listeners = *new std::multimap<int, ListenerEntry>(); // never destroyed, for destructors at exit
    return listeners;
}

int g_nextListenerHandle = 1;

} // namespace

void DispatchEvent(const qwEvent& event)
{
    // Copy the listeners first: a listener may add or remove listeners.
    std::vector<qwEventListener> calls;
    auto range = Listeners().equal_range(event.GetID());
    for (auto it = range.first; it != range.second; ++it)
        if (it->second.listener)
            calls.push_back(it->second.listener);
    for (auto& call : calls)
        call(event);
}

int AddEventListener(int eventId, qwEventListener listener)
{
    int handle = g_nextListenerHandle++;
    Listeners().emplace(eventId, ListenerEntry{handle, std::move(listener)});
    return handle;
}

void RemoveEventListener(int handle)
{
    auto& listeners = Listeners();
    for (auto it = listeners.begin(); it != listeners.end(); ++it) {
        if (it->second.handle == handle) {
            listeners.erase(it);
            return;
        }
    }
}
