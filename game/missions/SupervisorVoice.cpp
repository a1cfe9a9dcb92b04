/*
 * Plays the supervisor's radio lines. The constructor builds five tables of voice-over paths, and
 * CountMistake maps the running mistake count onto the mistake tables. Play picks one file of a
 * table at random and plays it once at the world origin.
 */
#include "game/missions/SupervisorVoice.h"

#include "services/base/qwRandom.h"
#include "world/base/WorldEnvironment.h"

namespace game {

namespace {

std::vector<std::string> VoiceOverTable(const std::string& folder, int count)
{
    std::vector<std::string> files;
    // Files are numbered from 1: a count of 11 gives entries -1 through -11 under the folder of
    // the same name.
    for (int n = 1; n <= count; ++n)
        files.push_back("Sounds/Voiceovers/SupervisorComments/" + folder + "/" + folder + "-" + std::to_string(n) +
                        ".wav");
    return files;
}

} // namespace

SupervisorVoice::SupervisorVoice()
{
    m_VoiceOvers[kPraise] = VoiceOverTable("Praise1", 11);
    m_VoiceOvers[1] = VoiceOverTable("Screwup1", 11);
    m_VoiceOvers[2] = VoiceOverTable("Screwup4", 9);
    m_VoiceOvers[3] = VoiceOverTable("Screwup7", 7);
    m_VoiceOvers[4] = VoiceOverTable("Screwup10", 6);
}

void SupervisorVoice::Praise()
{
    Play(kPraise);
}

void SupervisorVoice::CountMistake()
{
    // before holds the count ahead of this mistake. Counts 0, 3, 6 and 9 select tables 1, 2, 3 and
    // 4 through before / 3. From the eleventh mistake on, nothing is played.
    const int before = m_Mistakes++;
    if (before == 0 || before == 3 || before == 6 || before == 9)
        Play(kFirstMistake + before / 3);
}

void SupervisorVoice::Play(int table)
{
    const std::vector<std::string>& files = m_VoiceOvers[table];
    WorldEnvironment::Get().Sound().PlayOnce(files[RandomInt(static_cast<int>(files.size()))], 0, false,
                                             qwVector3(0.0f, 0.0f, 0.0f));
}

} // namespace game
