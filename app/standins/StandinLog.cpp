/*
 * Keeps one process-wide log of named calls, each with a number. Record appends only while
 * recording is on. Start clears the log and switches recording on, and Stop switches it off but
 * keeps the entries. Calls, Names, Find, Count and FirstValue query the entries in call order.
 */
#include "app/standins/StandinLog.h"

#include <cmath>

namespace standin {

namespace {

struct LogState
{
    bool recording = false;
    std::vector<Call> calls;
};

LogState& State()
{
    // The function-local static is built on first use, so a call made during another object's
    // static initialisation still finds the state.
    static LogState state;
    return state;
}

} // namespace

void CallLog::Record(std::string_view name, double value)
{
    if (State().recording)
        State().calls.push_back({std::string(name), value});
}

void CallLog::Start()
{
    State().calls.clear();
    State().recording = true;
}

void CallLog::Stop()
{
    State().recording = false;
}

const std::vector<Call>& CallLog::Calls()
{
    return State().calls;
}

std::vector<std::string> CallLog::Names()
{
    std::vector<std::string> names;
    for (const Call& c : State().calls)
        names.push_back(c.name);
    return names;
}

int CallLog::Find(std::string_view name, int from)
{
    const auto& calls = State().calls;
    for (int i = from < 0 ? 0 : from; i < static_cast<int>(calls.size()); ++i)
        if (calls[static_cast<std::size_t>(i)].name == name)
            return i;
    return -1;
}

int CallLog::Count(std::string_view name)
{
    int n = 0;
    for (const Call& c : State().calls)
        n += c.name == name ? 1 : 0;
    return n;
}

double CallLog::FirstValue(std::string_view name)
{
    int i = Find(name);
    return i < 0 ? std::nan("") : State().calls[static_cast<std::size_t>(i)].value;
}

} // namespace standin
