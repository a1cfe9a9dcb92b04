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
#include <limits>

namespace game {

namespace {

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

Mission::Mission() : serial_(NextSerial()) {}

// A copy is a mission of its own: same members, its own serial, no watches.
Mission::Mission(const Mission& other)
    : missionEndsWithRadioIn(other.missionEndsWithRadioIn), tickInterval(other.tickInterval),
      instructions(other.instructions), missionID(other.missionID), unusedText1_(other.unusedText1_),
      unusedText2_(other.unusedText2_), currentObjective_(other.currentObjective_), accumulator_(other.accumulator_),
      objectives_(other.objectives_), serial_(NextSerial())
{
}

Mission::~Mission()
{
    ClearZones();
}

void Mission::Update(float elapsed)
{
    if (!(elapsed > 0.0f) || !std::isfinite(elapsed))
        elapsed = 0.0f;
    accumulator_ += elapsed;
    if (!(tickInterval > 0.0f) || !std::isfinite(tickInterval)) {
        if (!badIntervalReported_) {
            badIntervalReported_ = true;
            ReportScriptError("[ Mission::Update ] tickInterval must be a positive number of seconds; ticking once "
                              "per frame\n");
        }
        accumulator_ = 0.0f;
        if (!released_ && !stopped_)
            Tick();
        return;
    }
    badIntervalReported_ = false;
    while (!released_ && !stopped_ && accumulator_ > tickInterval) {
        Tick();
        accumulator_ -= tickInterval;
        if (!(tickInterval > 0.0f) || !std::isfinite(tickInterval)) {
            accumulator_ = 0.0f; // the tick itself broke the interval; the next update reports it
            break;
        }
    }
}

void Mission::SetObjectiveComplete(int index, bool done)
{
    auto found = objectives_.find(index);
    if (found != objectives_.end())
        found->second->done = done;
    // A script may name any index; the last int has no next one.
    currentObjective_ = index < std::numeric_limits<int>::max() ? index + 1 : index;
    if (MissionManager* missions = MissionManager::GetInstance()) {
        missions->ShowObjectiveOnDisplay(currentObjective_);
        missions->RefreshHelp();
        if (AllObjectivesComplete() && missionEndsWithRadioIn == 0)
            missions->MissionComplete(true);
    }
}

bool Mission::AllObjectivesComplete() const
{
    for (auto it = objectives_.begin(); it != objectives_.end(); ++it) {
        if (it->second->done)
            continue;
        if (missionEndsWithRadioIn && std::next(it) == objectives_.end())
            continue;
        return false;
    }
    return true;
}

bool Mission::IsObjectiveComplete(int index) const
{
    auto found = objectives_.find(index);
    return found != objectives_.end() && found->second->done;
}

std::string Mission::GetCurrentObjectiveText() const
{
    auto found = objectives_.find(currentObjective_);
    return found != objectives_.end() ? found->second->text : std::string();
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
        const auto& zones = level->GetZoneBodies();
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
    return physics && level && !level->IsDestroyed() && physics->GetGeneration() == zone.generation;
}

void Mission::RegisterZone(kit::RigidBody* body, int zoneId)
{
    Physics* physics = Physics::GetInstance();
    PhantomHandler* handler = physics ? physics->GetPhantomHandler() : nullptr;
    if (!body || body->GetPrimitives().empty() || !handler || zones_.count(zoneId))
        return;
    std::shared_ptr<qwLevel> owner = ZoneOwner(body);
    if (!owner)
        return;
    for (const auto& primitive : body->GetPrimitives()) {
        kit::Primitive* zone = primitive.get();
        const std::uint64_t serial = serial_;
        // The watch names the mission by its serial: a watch that outlives it finds no mission.
        handler->AddWatcher(zone, [serial, zoneId, zone](int direction, int32_t, PhysicalObject* object1,
                                                         PhysicalObject* object2, bool, bool,
                                                         kit::Primitive* primitive1, kit::Primitive*) {
            if (MissionManager* missions = MissionManager::GetInstance())
                missions->DispatchZoneEvent(serial, primitive1 == zone ? object2 : object1, zoneId, direction);
        });
    }
    zones_.emplace(zoneId, Zone{body, owner, physics->GetGeneration()});
}

kit::RigidBody* Mission::GetZone(int zoneId) const
{
    auto found = zones_.find(zoneId);
    return found != zones_.end() && IsAlive(found->second) ? found->second.body : nullptr;
}

void Mission::ClearZones()
{
    Physics* physics = Physics::GetInstance();
    PhantomHandler* handler = physics ? physics->GetPhantomHandler() : nullptr;
    // A zone whose level or world went took its watches along.
    for (const auto& [id, zone] : zones_)
        if (handler && IsAlive(zone))
            for (const auto& primitive : zone.body->GetPrimitives())
                handler->RemoveWatcher(primitive.get());
    zones_.clear();
}

} // namespace game
