/*
 * Loads, saves and keeps the career record of one player. Read rebuilds the scores from a
 * players-file element, turning bad values into 0, then recomputes the summary and the start
 * money. Write prints the same element names back. RecordScore stores a job's result and keeps the
 * passed count and the summary in step. The money shown is the difficulty's start money plus the
 * summed mission money, and the start money always follows from the difficulty, never from the
 * file.
 */
#include "game/players/User.h"

#include "services/base/qwDiagnostics.h"
#include "services/base/qwSaturate.h"
#include "services/base/qwXml.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

namespace {

// Reads the child's value with the converter; a value that does not convert reads as 0 with a line.
template <class T>
T ReadValue(const tinyxml2::XMLElement* parent, const char* name, bool (*convert)(const tinyxml2::XMLElement*, T&),
            const std::string& file)
{
    T value{};
    // The value is reset after a failed conversion, so whatever the converter may have written is
    // dropped and the result is exactly T{}.
    if (!convert(parent->FirstChildElement(name), value)) {
        qw::DebugPrintf("Players file \"%s\": the value of \"%s\" is not understood and reads as 0\n", file.c_str(),
                        name);
        value = T{};
    }
    return value;
}

// A score: negative or not finite reads as 0 (there is no upper bound).
float ReadScore(const tinyxml2::XMLElement* parent, const char* name, const std::string& file)
{
    const float value = ReadValue<float>(parent, name, &qw::TryGetXmlFloat, file);
    // A NaN, infinite or negative value becomes 0 with its own line. A value that did not convert
    // already reads as 0 and passes.
    if (std::isfinite(value) && value >= 0.0f)
        return value;
    qw::DebugPrintf("Players file \"%s\": \"%s\" is not a score and reads as 0\n", file.c_str(), name);
    return 0.0f;
}

} // namespace

User::User() : User(0, std::string()) {}

User::User(int id, const std::string& name) : m_Id(id), m_Name(name)
{
    SetDifficulty(kMedium);
}

float User::Total(const MissionScore& score)
{
    // The mean of the three measures in single precision: scores of 90, 60 and 30 give about 60.
    return (score.speed + score.safety + score.accuracy) * 0.33333334f;
}

void User::Read(const tinyxml2::XMLElement* element, const std::string& file)
{
    // The scores are cleared first, so a null element leaves no scores from before.
    m_Scores.clear();
    m_PassedCount = 0;
    if (!element)
        return;
    m_Id = ReadValue<std::int32_t>(element, "id", &qw::TryGetXmlInt, file);
    m_Name = GetXmlText(element->FirstChildElement("name"));
    // The parser can leave a carriage return in a name (a malformed entity next to a line end); the
    // next read of the file turns it into a line feed, so it is one already and a save keeps the name.
    for (char& c : m_Name)
        if (c == '\r')
            c = '\n';
    // The value is read only for its diagnostic; ApplyDifficulty at the end sets the start money
    // from the difficulty.
    ReadValue<std::int32_t>(element, "start_money", &qw::TryGetXmlInt, file); // follows from the difficulty
    m_Difficulty = ReadValue<std::int32_t>(element, "difficulty", &qw::TryGetXmlInt, file);
    // After this check the difficulty is always 0..2, so the ApplyDifficulty call below always
    // sets a start money.
    if (m_Difficulty < kEasy || m_Difficulty > kHard) {
        qw::DebugPrintf("Players file \"%s\": player %d has difficulty %d, read as medium\n", file.c_str(), m_Id,
                        m_Difficulty);
        m_Difficulty = kMedium;
    }
    for (const tinyxml2::XMLElement* s = element->FirstChildElement("mission_score"); s;
         s = s->NextSiblingElement("mission_score")) {
        MissionScore score;
        score.id = ReadValue<std::int32_t>(s, "id", &qw::TryGetXmlInt, file);
        score.passed = ReadValue<bool>(s, "passed", &qw::TryGetXmlBool, file);
        score.speed = ReadScore(s, "speed", file);
        score.safety = ReadScore(s, "safety", file);
        score.accuracy = ReadScore(s, "accuracy", file);
        score.total = ReadValue<float>(s, "total", &qw::TryGetXmlFloat, file);
        score.money = ReadValue<std::int32_t>(s, "money", &qw::TryGetXmlInt, file);
        score.bonus = ReadValue<std::int32_t>(s, "bonus", &qw::TryGetXmlInt, file);
        // A repeated mission id keeps the first score read. Later duplicates are dropped and are
        // not counted as passed.
        if (m_Scores.emplace(score.id, score).second && score.passed)
            ++m_PassedCount;
    }
    // ComputeSummary also overwrites every stored total with the mean of its three measures, so
    // the total read from the file is replaced.
    ComputeSummary();
    ApplyDifficulty();
}

void User::Write(tinyxml2::XMLPrinter& out) const
{
    // Straight to the text, with no document in between: a file of tens of thousands of players
    // is written in little more memory than its own bytes.
    auto value = [&out](const char* name, const std::string& text) {
        out.OpenElement(name, true);
        out.PushText(text.c_str());
        out.CloseElement(true);
    };
    out.OpenElement("User", true);
    value("id", std::to_string(m_Id));
    value("name", m_Name);
    value("start_money", std::to_string(m_StartMoney));
    value("difficulty", std::to_string(m_Difficulty));
    // Scores are written in ascending mission-id order, the map's order.
    for (const auto& [id, score] : m_Scores) {
        out.OpenElement("mission_score", true);
        value("id", std::to_string(score.id));
        value("passed", score.passed ? "1" : "0");
        value("speed", qw::XmlFloatText(score.speed));
        value("safety", qw::XmlFloatText(score.safety));
        value("accuracy", qw::XmlFloatText(score.accuracy));
        value("total", qw::XmlFloatText(score.total));
        value("money", std::to_string(score.money));
        value("bonus", std::to_string(score.bonus));
        out.CloseElement(true);
    }
    out.CloseElement(true);
}

void User::RecordScore(const MissionScore& score)
{
    auto stored = m_Scores.find(score.id);
    // On easy, an existing score is kept when the new one failed or earned no more money. With 800
    // stored, a passed 900 replaces it, while a passed 800 or a failed 2000 does not. Without a
    // stored score, or on medium and hard, the new score always replaces the old.
    if (m_Difficulty == kEasy && stored != m_Scores.end() && (!score.passed || score.money <= stored->second.money))
        return;
    m_Scores[score.id] = score;
    // The passed count is rebuilt from the whole map, since the replaced entry may have changed
    // passed either way.
    CountPassed();
    ComputeSummary();
}

void User::CountPassed()
{
    m_PassedCount = static_cast<int>(
        std::count_if(m_Scores.begin(), m_Scores.end(), [](const auto& entry) { return entry.second.passed; }));
}

void User::ComputeSummary()
{
    // With no scores, the summary keeps the values it had.
    if (m_Scores.empty())
        return;
    float speed = 0.0f, safety = 0.0f, accuracy = 0.0f, total = 0.0f;
    // Money is summed in 64 bits. The exact sum is kept for GetMoney, and only the summary's copy
    // is saturated to int.
    std::int64_t money = 0;
    for (auto& [id, score] : m_Scores) {
        score.total = Total(score);
        speed += score.speed;
        safety += score.safety;
        accuracy += score.accuracy;
        total += score.total;
        money += score.money;
    }
    const float count = static_cast<float>(m_Scores.size());
    m_Summary.speed = speed / count;
    m_Summary.safety = safety / count;
    m_Summary.accuracy = accuracy / count;
    m_Summary.total = total / count;
    m_SummaryMoney = money;
    m_Summary.money = qw::Saturate(money);
}

const User::MissionScore& User::GetSummary()
{
    // The summary is recomputed on every call, so it also covers scores changed without
    // RecordScore.
    ComputeSummary();
    return m_Summary;
}

bool User::HasPassed(int missionId) const
{
    auto found = m_Scores.find(missionId);
    return found != m_Scores.end() && found->second.passed;
}

int User::GetMoney() const
{
    // The start money is added to the unsaturated sum. Start money of 1000 with missions summing
    // to -1500 gives -500.
    return qw::Saturate(std::int64_t(m_StartMoney) + m_SummaryMoney);
}

std::string User::GetMoneyText() const
{
    return "$ " + std::to_string(GetMoney());
}

const char* User::MarksPrefix(int difficulty)
{
    // Only 0 gives easy and 1 gives med; 2 and every out-of-range value give hard.
    if (difficulty == kEasy)
        return "easy";
    return difficulty == kMedium ? "med" : "hard";
}

void User::SetDifficulty(int difficulty)
{
    m_Difficulty = difficulty;
    ApplyDifficulty();
}

// Easy gives 1200, medium 1000 and hard 800. SetDifficulty and the end of Read call this, so the
// constructor's medium starts the player at 1000.
void User::ApplyDifficulty()
{
    switch (m_Difficulty) {
    case kEasy:
        m_StartMoney = 1200;
        break;
    case kMedium:
        m_StartMoney = 1000;
        break;
    case kHard:
        m_StartMoney = 800;
        break;
    default:
        break;
    }
}

} // namespace game
