#pragma once
// A numbered event with a text and a value, delivered by DispatchEvent to the listeners registered
// for its number (the renderer announces a lost device as -1 and its return as -2).

#include <functional>
#include <string>
#include <utility>

class qwEvent
{
public:
    qwEvent() = default;
    qwEvent(int id, std::string text = {}, int value = 0) : id_(id), text_(std::move(text)), value_(value) {}
    virtual ~qwEvent() = default;

    int GetID() const { return id_; }
    const std::string& GetText() const { return text_; }
    int GetValue() const { return value_; }

private:
    int id_ = 0;
    std::string text_;
    int value_ = 0;
};

using qwEventListener = std::function<void(qwEvent)>;

// Calls every listener registered under the event's id, in registration order, with a copy of the
// event; an empty listener is skipped.
void DispatchEvent(const qwEvent& event);
// Registers a listener; returns a handle for RemoveEventListener.
int AddEventListener(int eventId, qwEventListener listener);
void RemoveEventListener(int handle);
