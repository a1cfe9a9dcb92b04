#pragma once
// A running job as the program sees it: the mission scripts subclass it (qwPython::MissionWrap
// carries their overrides), list objectives, register zones and are ticked at their own interval.
// The mission manager holds the running mission through a shared pointer; a script mission's
// pointer also keeps its script object alive. Single-threaded; zone events arrive from the physics
// step of the same thread.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class PhysicalObject;
class qwLevel;

namespace kit {
class Primitive;
class RigidBody;
} // namespace kit

namespace game {

class Mission
{
public:
    struct Objective
    {
        int index = 0;
        std::string text;
        bool done = false;
    };
    using ObjectiveMap = std::map<int, std::shared_ptr<Objective>>;

    Mission();
    Mission(const Mission& other);
    Mission& operator=(const Mission&) = delete;
    virtual ~Mission();

    // The tick clock: elapsed seconds go into the accumulator, and every whole interval past it
    // calls Tick, at most kMaxTicksPerFrame times in one update; what is due past that is dropped,
    // with one line in the job. A NaN or negative frame counts as nothing. An interval that is not
    // a positive number, or longer than kLongestTickInterval (scripts may write anything), is
    // refused with one line and ticks once per update; an update never runs without end. Stops at
    // once when the mission stops being the running one.
    static constexpr int kMaxTicksPerFrame = 8;
    static constexpr float kLongestTickInterval = 24.0f * 60.0f * 60.0f;
    // Why the interval is refused ("is not a positive number of seconds"), or "" for a good one.
    static const char* RefuseInterval(float interval);
    void Update(float elapsed);
    virtual bool Tick() { return true; }
    // The object that entered (+1) or left (-1) the zone with that id.
    virtual bool ZoneEvent(PhysicalObject* object, int zoneId, int direction) { return true; }
    virtual void DoIntro(int start) {}
    virtual void SwitchedVehicles(int index) {}
    virtual void SwitchedTools(int index) {}

    // ---- Objectives ----
    void SetObjectiveComplete(int index, bool done);
    // Every objective done in index order; with a radio-in ending the last one may stay open. An
    // empty map answers true.
    bool AllObjectivesComplete() const;
    bool IsObjectiveComplete(int index) const;
    void SetObjectives(ObjectiveMap objectives) { m_Objectives = std::move(objectives); }
    const ObjectiveMap& GetObjectives() const { return m_Objectives; }
    int GetCurrentObjective() const { return m_CurrentObjective; }

    // ---- Zones ----
    // Watches the primitives of a zone body that a level of the level manager made (any other body
    // is ignored); the first body registered under an id stays.
    void RegisterZone(kit::RigidBody* body, int zoneId);
    // The zone's body while it lives (its level neither destroyed nor its physics world reset),
    // else null.
    kit::RigidBody* GetZone(int zoneId) const;
    std::size_t GetZoneCount() const { return m_Zones.size(); }
    // Whether a zone was registered under the id (alive or not).
    bool HasZone(int zoneId) const { return m_Zones.count(zoneId) != 0; }
    // Takes this mission's watches out of the physics world (if it is still the one they were made
    // in) and empties the zone map: the mission is being let go, or its level was reset.
    void ClearZones();

    // ---- Script errors ----
    // Counts an error raised by the script's override of the callback; true for its first in this
    // job, which alone is reported with its traceback (a broken Tick would repeat it every tick).
    bool NoteScriptError(const std::string& callback) { return ++m_ScriptErrors[callback] == 1; }
    // One line per callback that raised again after its first report, with how often; the counts
    // start again. The mission manager calls it when it lets the mission go.
    void ReportRepeatedScriptErrors();

    float GetAccumulator() const { return m_Accumulator; }
    // Set by the mission manager when the mission stops running; its clock stops at once.
    void SetReleased(bool released = true) { m_Released = released; }
    bool IsReleased() const { return m_Released; }
    // One of the mission's script calls was stopped (it ran past its time budget, or the game is
    // closing): none of its script functions is called again, and the mission manager ends the job
    // unless the game is closing anyway.
    void SetStopped(bool gameClosing)
    {
        m_Stopped = true;
        m_StoppedByClosing = gameClosing;
    }
    bool IsStopped() const { return m_Stopped; }
    bool IsStoppedByClosing() const { return m_StoppedByClosing; }
    // Names this mission for the zone watches, so a watch outliving its mission finds nothing.
    std::uint64_t GetSerial() const { return m_Serial; }

    // Script data members.
    int missionEndsWithRadioIn = 0;
    float tickInterval = 0.25f;
    std::string instructions;
    int missionID = 0;

private:
    std::string m_UnusedText1;
    std::string m_UnusedText2;
    int m_CurrentObjective = 0;
    float m_Accumulator = 0.0f;
    // A zone body belongs to the level that made it, in the physics world of that time.
    struct Zone
    {
        kit::RigidBody* body = nullptr;
        std::weak_ptr<qwLevel> level;
        std::uint64_t generation = 0;
    };
    static bool IsAlive(const Zone& zone);
    static std::string IntervalText(float interval);

    std::map<int, Zone> m_Zones;
    ObjectiveMap m_Objectives;
    std::map<std::string, int> m_ScriptErrors; // callback -> errors it raised in this job
    std::uint64_t m_Serial = 0;
    bool m_Released = false;
    bool m_Stopped = false;
    bool m_StoppedByClosing = false;
    bool m_BadIntervalReported = false;
    bool m_DroppedTicksReported = false;
};

} // namespace game
