#pragma once
// The supervisor on the radio during a job: a word of praise for each objective done, and a
// comment at the player's 1st, 4th, 7th and 10th mistake. Counts the job's mistakes. Held by the
// mission manager, which starts the count afresh with every job.

#include <array>
#include <string>
#include <vector>

namespace game {

class SupervisorVoice
{
public:
    // The tables, in the order GetVoiceOvers numbers them.
    static constexpr int kPraise = 0;
    static constexpr int kFirstMistake = 1;
    static constexpr int kTables = 5;

    SupervisorVoice();

    // One praise voice-over, picked at random.
    void Praise();
    // Counts a mistake; the 1st, 4th, 7th and 10th are commented on.
    void CountMistake();
    void ResetMistakes() { m_Mistakes = 0; }
    int GetMistakes() const { return m_Mistakes; }

    // The voice-over files of a table: praise, then the 1st, 4th, 7th and 10th mistake.
    const std::vector<std::string>& GetVoiceOvers(int table) const { return m_VoiceOvers[table]; }

private:
    void Play(int table);

    std::array<std::vector<std::string>, kTables> m_VoiceOvers;
    int m_Mistakes = 0;
};

} // namespace game
