// Any bytes as the players file: read through a scratch file, written and read again. The second
// read gives the players of the first, with the values the file keeps (floats at the precision
// they are written with).

#include "fuzz/control/FuzzScratch.h"
#include "game/players/UserManager.h"
#include "services/base/qwDiagnostics.h"

#include <tinyxml2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using game::UserManager;

namespace {

// The players as the file keeps them: every field, floats to six significant digits.
std::string Canonical(const UserManager& users)
{
    std::string out;
    char number[64];
    auto add = [&out](const char* text) { out.append(text).push_back('|'); };
    for (const auto& [id, user] : users.GetUsers()) {
        std::snprintf(number, sizeof number, "%d %d %d %d", id, user->GetId(), user->GetDifficulty(), user->GetMoney());
        add(number);
        out += user->GetName();
        out.push_back('|');
        for (const auto& [missionId, s] : user->GetScores()) {
            std::snprintf(number, sizeof number, "%d %d %d %d %.6g %.6g %.6g", missionId, s.id, s.passed, s.money,
                          s.speed, s.safety, s.accuracy);
            add(number);
            std::snprintf(number, sizeof number, "%d", s.bonus);
            add(number);
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qw::DiagnosticsCapture quiet;
    const std::string path = bffuzz::WriteScratchFile("Users.xml", data, size);
    UserManager first;
    if (!first.ReadFile(path))
        return 0;
    const std::string written = (bffuzz::ScratchDir() / "Written.xml").string();
    if (!first.WriteFile(written))
        std::abort();
    UserManager second;
    if (!second.ReadFile(written) || Canonical(second) != Canonical(first))
        std::abort();
    return 0;
}
