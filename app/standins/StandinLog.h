#pragma once
// Stand-in services record the calls the application makes on them here, so tests can compare the
// order and the frame times of a start-up, a frame or a shut-down. Nothing is recorded unless a
// test switches recording on, so the game itself never grows the log.

#include <string>
#include <string_view>
#include <vector>

namespace standin {

struct Call
{
    std::string name;
    double value = 0.0;
};

class CallLog
{
public:
    static void Record(std::string_view name, double value = 0.0);
    static void Start(); // clears and starts recording
    static void Stop();
    static const std::vector<Call>& Calls();
    // Only the names, in call order.
    static std::vector<std::string> Names();
    // Index of the first call of that name at or after from, or -1.
    static int Find(std::string_view name, int from = 0);
    static int Count(std::string_view name);
    // The value of the first call of that name; NaN when there is none.
    static double FirstValue(std::string_view name);
};

} // namespace standin
