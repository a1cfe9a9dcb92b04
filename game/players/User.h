#pragma once
// One career player: a name, a difficulty with the start money that follows from it, and one
// stored score per mission. The user manager owns the players (shared); the career screens and
// the mission manager reach the current one through it. Single-threaded.

#include "game/base/MissionScore.h"

#include <cstdint>
#include <map>
#include <string>

namespace tinyxml2 {
class XMLElement;
class XMLPrinter;
} // namespace tinyxml2

namespace game {

class User
{
public:
    // One finished job (all fields 0 when cleared).
    using MissionScore = game::MissionScore;

    static constexpr int kEasy = 0;
    static constexpr int kMedium = 1;
    static constexpr int kHard = 2;
    // How a job's details name the difficulty's marks ("med_speedfail"): "easy", "med" or "hard";
    // any other value is held to hard, as the career's clock holds it.
    static const char* MarksPrefix(int difficulty);

    User();
    User(int id, const std::string& name);
    virtual ~User() = default;

    // Reads the player from a "User" element. Values that do not convert read as 0 (or "") with a
    // diagnostic line naming the file; a difficulty outside 0 .. 2 reads as medium, and speeds,
    // safeties and accuracies that are negative or not finite as 0, each with a diagnostic.
    void Read(const tinyxml2::XMLElement* element, const std::string& file = {});
    // Prints the player as a "User" element, compact (no line breaks or indents).
    void Write(tinyxml2::XMLPrinter& out) const;

    // Stores a passed job's score. On easy a stored score is only replaced by a passed one that
    // earned more; otherwise the newest replaces it. The summary and the passed count follow.
    void RecordScore(const MissionScore& score);
    void CountPassed();
    // Recomputes every total and the summary: mean speed, safety, accuracy and total, summed money.
    void ComputeSummary();
    const MissionScore& GetSummary();
    bool HasPassed(int missionId) const;
    // Start money plus the summed money, saturating at the int range.
    int GetMoney() const;
    std::string GetMoneyText() const;
    void SetDifficulty(int difficulty);
    // The start money of the difficulty; another value leaves it as it was.
    void ApplyDifficulty();
    int GetDifficulty() const { return m_Difficulty; }

    int GetId() const { return m_Id; }
    void SetId(int id) { m_Id = id; }
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    int GetPassedCount() const { return m_PassedCount; }
    const std::map<int, MissionScore>& GetScores() const { return m_Scores; }

    static float Total(const MissionScore& score);

private:
    int m_Id = 0;
    std::string m_Name;
    int m_PassedCount = 0;
    MissionScore m_Summary;
    std::int64_t m_SummaryMoney = 0; // the summary's money before it is cut to an int
    std::map<int, MissionScore> m_Scores;
    int m_Difficulty = kMedium;
    int m_StartMoney = 1000;
};

} // namespace game
