// The shipped missions as the game lists them: every script compiles without a word on the error
// channel, the list holds one training per machine and the ten career contracts, and the career's
// contracts grow stricter and better paid in the order the player meets them.

#include "tests/game/content/MissionScriptsFixture.h"

#include "game/missions/MissionManager.h"

#include <map>
#include <set>

using game::MissionDetail;
using game::MissionManager;

namespace contenttest {
namespace {

class MissionRecords : public bftest::ScriptFixture
{
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        missions = std::make_unique<MissionManager>();
        ASSERT_NO_FATAL_FAILURE(StartShippedScripts(dir, *session));
    }
    void TearDown() override
    {
        missions.reset();
        ScriptFixture::TearDown();
    }
    // The career's records by missionNumber.
    std::map<int, MissionDetail> Career()
    {
        std::map<int, MissionDetail> career;
        for (const MissionDetail& d : missions->EnumAvailable())
            if (d.missionNumber > 0)
                career[d.missionNumber] = d;
        return career;
    }

    std::unique_ptr<MissionManager> missions;
};

TEST_F(MissionRecords, EveryShippedScriptCompilesWithoutErrorOutput)
{
    EXPECT_EQ(AllErrors(), "");
    EXPECT_TRUE(Eval("len(Missions._available) == 15").cast<bool>());
}

TEST_F(MissionRecords, TheListHoldsOneTrainingPerMachineAndTenContracts)
{
    const std::vector<MissionDetail>& all = missions->EnumAvailable();
    ASSERT_EQ(all.size(), 15u) << AllErrors();
    std::multiset<int> trainings, numbers;
    std::set<int> ids;
    for (const MissionDetail& d : all) {
        SCOPED_TRACE(d.name);
        EXPECT_TRUE(ids.insert(d.id).second) << "id " << d.id << " twice";
        EXPECT_FALSE(d.name.empty());
        EXPECT_FALSE(d.description.empty());
        EXPECT_FALSE(d.level_name.empty());
        EXPECT_EQ(d.preview, "Resources/Previews/mission_" + std::to_string(d.id) + ".bmp");
        if (d.training >= 0) {
            trainings.insert(d.training);
            EXPECT_EQ(d.missionNumber, -1);
            EXPECT_EQ(d.id, 11 + d.training);
        } else {
            numbers.insert(d.missionNumber);
            EXPECT_EQ(d.id, d.missionNumber);
        }
    }
    EXPECT_EQ(trainings, (std::multiset<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(numbers, (std::multiset<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // The sedan unlocks with the last contract.
    EXPECT_TRUE(missions->IsAvailable(10));
    EXPECT_FALSE(missions->IsAvailable(11));
}

TEST_F(MissionRecords, TheCareerGrowsStricterAndBetterPaid)
{
    const std::map<int, MissionDetail> career = Career();
    ASSERT_EQ(career.size(), 10u) << AllErrors();
    std::set<int> safetyTypes;
    const MissionDetail* before = nullptr;
    for (const auto& [number, d] : career) {
        SCOPED_TRACE("job " + std::to_string(number));
        safetyTypes.insert(d.safety_type);
        EXPECT_LT(d.perfectspeed, d.worstspeed);
        EXPECT_GT(d.perfectspeed, 0);
        EXPECT_GT(d.equipcost, 0);
        EXPECT_LT(d.equipcost, d.pay);
        if (before) {
            EXPECT_GT(d.pay, before->pay);
            EXPECT_GT(d.equipcost, before->equipcost);
        }
        before = &d;

        // Every job's accuracy has a mark to fail, the measures scoring only the work it asks.
        EXPECT_GT(d.easy_accuracyfail, 0);
        // Per difficulty every fail mark lies below the default, and the bonus above it.
        for (int fail : {d.easy_speedfail, d.easy_safetyfail, d.easy_accuracyfail})
            EXPECT_LT(fail, d.easy_default);
        for (int fail : {d.med_speedfail, d.med_safetyfail, d.med_accuracyfail})
            EXPECT_LT(fail, d.med_default);
        for (int fail : {d.hard_speedfail, d.hard_safetyfail, d.hard_accuracyfail})
            EXPECT_LT(fail, d.hard_default);
        EXPECT_LT(d.med_default, d.med_bonus);
        EXPECT_LT(d.hard_default, d.hard_bonus);
        EXPECT_LE(d.hard_bonus, 100);
        // Hard is at least as strict as medium, and medium as easy.
        const int easy[] = {d.easy_speedfail, d.easy_safetyfail, d.easy_accuracyfail, d.easy_default};
        const int medium[] = {d.med_speedfail, d.med_safetyfail, d.med_accuracyfail, d.med_default};
        const int hard[] = {d.hard_speedfail, d.hard_safetyfail, d.hard_accuracyfail, d.hard_default};
        for (int i = 0; i < 4; ++i) {
            EXPECT_LE(easy[i], medium[i]) << "threshold " << i;
            EXPECT_LE(medium[i], hard[i]) << "threshold " << i;
            EXPECT_GE(easy[i], 0) << "threshold " << i;
        }
        EXPECT_LE(d.med_bonus, d.hard_bonus);
    }
    // Each job is scored on the accuracy of its own work: the dig zone's or the dug floor's depth
    // for digs, the dump zone for hauls, placement for lifts, the building zone for demolitions;
    // the first drive on the hits it avoided.
    const std::map<int, int> workMeasure = {{1, 4}, {2, 0}, {3, 2}, {4, 0}, {5, 1},
                                            {6, 3}, {7, 1}, {8, 3}, {9, 5}, {10, 0}};
    for (const auto& [number, d] : career)
        EXPECT_EQ(d.accuracy_type, workMeasure.at(number)) << "job " << number;
    EXPECT_EQ(safetyTypes, (std::set<int>{0, 1}));
}

TEST_F(MissionRecords, TheFirstJobIsAStraightDriveOnTheTrainingYard)
{
    const MissionDetail first = Career()[1];
    EXPECT_EQ(first.level_name, "Training Yard");
    EXPECT_EQ(first.accuracy_type, 4);
    EXPECT_EQ(first.safety_type, 0);
    // Slow frame rates still finish a straight drive well inside it.
    EXPECT_GE(first.perfectspeed, 240);
}

} // namespace
} // namespace contenttest
