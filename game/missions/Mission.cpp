/*
 * Drives a running job: Update turns frame time into calls of the overridable Tick at
 * tickInterval, refusing broken intervals and capping ticks per frame. Objective changes go to the
 * mission manager, which may complete the job. Zones are watched through the physics phantom
 * handler, and each callback reaches the mission only through its serial and the mission manager.
 * Each zone keeps its level and physics generation, so a stale body is neither returned nor
 * unwatched.
 */
#include "game/missions/Mission.h"

#include "game/missions/MissionManager.h"
#include "game/scripting/qwScriptingEngine.h"
#include "physics/PhantomHandler.h"
#include "physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "services/base/qwDiagnostics.h"
#include "world/level/qwLevel.h"
#include "world/level/qwLevelMgr.h"

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <limits>

namespace game {

namespace {

// Serials start at 1 and rise with each mission or copy made, so no two missions share one during
// a run.
std::uint64_t NextSerial()
{
    static std::uint64_t serial = 0;
    return ++serial;
}

// Script errors go where the scripts' other errors go.
void ReportScriptError(const std::string& text)
{
    qwScriptingEngine* engine = qwScriptingEngine::GetInstance();
    if (engine && engine->IsRunning())
        engine->Error(text);
    else
        qw::DebugOutput(text);
}

} // namespace

Mission::Mission() : m_Serial(NextSerial()) {}

// A copy is a mission of its own: same members, its own serial, no watches.
Mission::Mission(const Mission& other)
    : missionEndsWithRadioIn(other.missionEndsWithRadioIn), tickInterval(other.tickInterval),
      instructions(other.instructions), missionID(other.missionID), m_UnusedText1(other.m_UnusedText1),
      m_UnusedText2(other.m_UnusedText2), m_CurrentObjective(other.m_CurrentObjective),
      m_Accumulator(other.m_Accumulator), m_Objectives(other.m_Objectives), m_Serial(NextSerial())
{
}

Mission::~Mission()
{
    ClearZones();
}

// Why an interval cannot drive the clock, or empty when it can.
const char* Mission::RefuseInterval(float interval)
{
    if (std::isnan(interval) || !(interval > 0.0f))
        return "is not a positive number of seconds";
    if (interval > kLongestTickInterval)
        return "is longer than the day the game's clock counts up to";
    return "";
}

void Mission::Update(float elapsed)
{
    // A negative, zero, NaN or infinite frame adds nothing, but the interval is still checked
    // below.
    if (!(elapsed > 0.0f) || !std::isfinite(elapsed))
        elapsed = 0.0f;
    m_Accumulator += elapsed;
    if (const char* refused = RefuseInterval(tickInterval); *refused) {
        if (!m_BadIntervalReported) {
            m_BadIntervalReported = true;
            ReportScriptError("[ Mission::Update ] tickInterval " + IntervalText(tickInterval) + " " + refused +
                              "; ticking once per frame\n");
        }
        // Time gathered under a broken interval is thrown away, so it cannot burst into ticks once
        // a good interval is set; the report flag clears only when a good interval is seen, so
        // each bad spell reports once.
        m_Accumulator = 0.0f;
        if (!m_Released && !m_Stopped)
            Tick();
        return;
    }
    m_BadIntervalReported = false;
    int ticks = 0;
    // The test is strictly greater: with interval 0.25 and 0.6 gathered, two ticks run and 0.1
    // waits; exactly 0.5 gives one tick and leaves 0.25 for the next update.
    while (!m_Released && !m_Stopped && m_Accumulator > tickInterval) {
        if (ticks == kMaxTicksPerFrame) {
            // The rest is dropped: an interval too short for the accumulator to count down would
            // otherwise keep the frame from ever ending.
            const double dropped = std::floor(static_cast<double>(m_Accumulator) / tickInterval);
            // This flag is never cleared, so dropped ticks are reported once per mission.
            if (!m_DroppedTicksReported) {
                m_DroppedTicksReported = true;
                char count[32];
                std::snprintf(count, sizeof count, "%.0f", dropped);
                ReportScriptError("[ Mission::Update ] tickInterval " + IntervalText(tickInterval) +
                                  " asks for more than " + std::to_string(kMaxTicksPerFrame) +
                                  " ticks in a frame; Tick runs at most that often a frame and the other " + count +
                                  " due now, and any later, are dropped\n");
            }
            // With interval 0.001 and a 0.1-second frame, eight ticks leave about 0.092, and fmod
            // keeps only the fraction under one interval.
            m_Accumulator = std::fmod(m_Accumulator, tickInterval);
            break;
        }
        Tick();
        ++ticks;
        m_Accumulator -= tickInterval;
        // Tick may be a script override that rewrites tickInterval, so the interval is checked
        // again after each call.
        if (*RefuseInterval(tickInterval)) {
            m_Accumulator = 0.0f; // the tick itself broke the interval; the next update reports it
            break;
        }
    }
}

std::string Mission::IntervalText(float interval)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(interval));
    return text;
}

void Mission::SetObjectiveComplete(int index, bool done)
{
    // An unknown index changes no objective but still moves the current one past it.
    auto found = m_Objectives.find(index);
    if (found != m_Objectives.end())
        found->second->done = done;
    // A script may name any index; the last int has no next one.
    m_CurrentObjective = index < std::numeric_limits<int>::max() ? index + 1 : index;
    if (MissionManager* missions = MissionManager::GetInstance()) {
        MissionPages::ShowObjective(m_CurrentObjective);
        missions->Pages().RefreshHelp();
        // With a radio-in ending the job is not completed here, even when every objective is done.
        if (AllObjectivesComplete() && missionEndsWithRadioIn == 0)
            missions->MissionComplete(true);
    }
}

void Mission::ReportRepeatedScriptErrors()
{
    // The first error was already shown with its traceback, so only the extra count is given: a
    // count of 3 reads "2 more times".
    for (const auto& [callback, count] : m_ScriptErrors)
        if (count > 1)
            ReportScriptError("[ Mission ] Mission." + callback + " raised " + std::to_string(count - 1) +
                              " more time" + (count > 2 ? "s" : "") + " in this job after the error shown first\n");
    m_ScriptErrors.clear();
}

bool Mission::AllObjectivesComplete() const
{
    // The map runs in index order, so the open objective a radio-in ending excuses is the one with
    // the highest index.
    for (auto it = m_Objectives.begin(); it != m_Objectives.end(); ++it) {
        if (it->second->done)
            continue;
        if (missionEndsWithRadioIn && std::next(it) == m_Objectives.end())
            continue;
        return false;
    }
    return true;
}

bool Mission::IsObjectiveComplete(int index) const
{
    auto found = m_Objectives.find(index);
    return found != m_Objectives.end() && found->second->done;
}

namespace {

// The level of the level manager that made the zone body.
std::shared_ptr<qwLevel> ZoneOwner(const kit::RigidBody* body)
{
    qwLevelMgr* levels = qwLevelMgr::GetInstance();
    if (!levels)
        return nullptr;
    auto owns = [body](const qwLevel* level) {
        if (!level || level->IsDestroyed())
            return false;
        const auto& zones = level->Objects().ZoneBodies();
        return std::find(zones.begin(), zones.end(), body) != zones.end();
    };
    if (owns(levels->GetCurrentLevel()))
        return levels->GetCurrentLevel()->shared_from_this();
    for (qwLevel* level : levels->GetLoadedLevels())
        if (owns(level))
            return level->weak_from_this().lock();
    return nullptr;
}

} // namespace

bool Mission::IsAlive(const Zone& zone)
{
    const Physics* physics = Physics::GetInstance();
    std::shared_ptr<qwLevel> level = zone.level.lock();
    // A changed physics generation means the world the zone was made in was reset, so the body
    // pointer is no longer used.
    return physics && level && !level->IsDestroyed() && physics->GetGeneration() == zone.generation;
}

void Mission::RegisterZone(kit::RigidBody* body, int zoneId)
{
    Physics* physics = Physics::GetInstance();
    PhantomHandler* handler = physics ? physics->GetPhantomHandler() : nullptr;
    // A null or empty body, no phantom handler, or an id already taken leaves the map unchanged.
    if (!body || body->GetPrimitives().empty() || !handler || m_Zones.count(zoneId))
        return;
    std::shared_ptr<qwLevel> owner = ZoneOwner(body);
    if (!owner)
        return;
    for (const auto& primitive : body->GetPrimitives()) {
        kit::Primitive* zone = primitive.get();
        // The watch captures the serial rather than this, so the callback holds no pointer into a
        // mission that may be gone.
        const std::uint64_t serial = m_Serial;
        // The watch names the mission by its serial: a watch that outlives it finds no mission.
        handler->AddWatcher(zone, [serial, zoneId, zone](int direction, int32_t, PhysicalObject* object1,
                                                         PhysicalObject* object2, bool, bool,
                                                         kit::Primitive* primitive1, kit::Primitive*) {
            if (MissionManager* missions = MissionManager::GetInstance())
                missions->DispatchZoneEvent(serial, primitive1 == zone ? object2 : object1, zoneId, direction);
        });
    }
    m_Zones.emplace(zoneId, Zone{body, owner, physics->GetGeneration()});
}

kit::RigidBody* Mission::GetZone(int zoneId) const
{
    auto found = m_Zones.find(zoneId);
    // A zone whose level or world went answers null, though HasZone still sees its id.
    return found != m_Zones.end() && IsAlive(found->second) ? found->second.body : nullptr;
}

void Mission::ClearZones()
{
    Physics* physics = Physics::GetInstance();
    PhantomHandler* handler = physics ? physics->GetPhantomHandler() : nullptr;
    // A zone whose level or world went took its watches along.
    for (const auto& [id, zone] : m_Zones)
        if (handler && IsAlive(zone))
            for (const auto& primitive : zone.body->GetPrimitives())
                handler->RemoveWatcher(primitive.get());
    // Dead zones are dropped too, so their ids can be registered again.
    m_Zones.clear();
}

} // namespace game
