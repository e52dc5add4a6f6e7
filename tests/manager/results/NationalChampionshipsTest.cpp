// The national championships: who may run, the draw's thresholds, the title flags and a whole
// run of the ten countries on a fixture.
#include "manager/results/results/NationalChampionships.h"

#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/ManagerTestSupport.h"
#include "rules/ManagerSignals.h"
#include "support/LogCapture.h"

namespace {

// Answers GetCyclistCarac with the rider's key for every characteristic, except that riders
// 150 and 160 score alike.
class CCaracAnswer
{
public:
    // The delegate is bound before the slot is connected, so the signal never reaches a slot that
    // has nothing to call. It holds this object's address, which is why each test keeps the answer
    // as a local for its whole body.
    CCaracAnswer()
    {
        m_oSlot.m_fn_vSetDelegate(this, &CCaracAnswer::m_fn_fGet);
        Reg_fnConnect(GetCyclistCarac(), &m_oSlot);
    }
    // The first argument, the characteristic, is ignored. Rider 300 scores 300.0, while 150 and
    // 160 both score 150.0, the one tie that the ranking test needs.
    float m_fn_fGet(int, int _iCyclist) const { return _iCyclist == 160 ? 150.0f : static_cast<float>(_iCyclist); }

private:
    Reg_CSlot<float(int, int)> m_oSlot;
};

// Reads one integer column of the rider's row, found by his key and not by his position. It serves
// the current title as well as the mark of having held one.
int fnTitle(DBS_CDatabase* _poDatabase, int _iColumn, int _iCyclist)
{
    return DBS_CAccessor(_poDatabase, _iColumn).iGet(EROW_Key, _iCyclist);
}

} // namespace

TEST(NationalChampionships, OnlyFitRidersOfARealTeamRunAndTwoHundredAtMost)
{
    std::unique_ptr<DBS_CDatabaseData> poDatabase = fnLoadFixture("result_services/championships");
    EXPECT_EQ(GM2_fnSelectChampionshipCandidates(poDatabase.get(), 37), (std::vector<int>{1}));
    EXPECT_EQ(GM2_fnSelectChampionshipCandidates(poDatabase.get(), 35), (std::vector<int>{5, 6}));
    const std::vector<int> viMany = GM2_fnSelectChampionshipCandidates(poDatabase.get(), 12);
    // Country 12 has riders on both sides of the limit: keys 100 to 299 fill the 200 places, and
    // 300 to 304, which the run test checks, are left out.
    ASSERT_EQ(viMany.size(), 200u);
    EXPECT_EQ(viMany.front(), 100);
    EXPECT_EQ(viMany.back(), 299);
    // A country without a candidate gives an empty list, a case the caller has to handle before
    // drawing an index.
    EXPECT_TRUE(GM2_fnSelectChampionshipCandidates(poDatabase.get(), 14).empty());
}

TEST(NationalChampionships, TheDrawPicksByThresholds)
{
    // With one candidate the index is 0 whatever the draw. With two, a draw below 30 gives 0, from
    // 30 up to 60 gives 1, and 60 itself already passes to the uniform index. With five, 50 opens
    // index 2, whereas two riders stay at 1 up to 59.9.
    const struct
    {
        int m_iCount;
        float m_fDraw;
        int m_iIndex;
    } aCases[] = {
        {1, 0.0f, 0},   {1, 45.0f, 0},  {1, 55.0f, 0},  {1, 99.0f, 0},  {2, 29.9f, 0},
        {2, 30.0f, 1},  {2, 59.9f, 1},  {2, 60.0f, 7},  {5, 49.9f, 1},  {5, 50.0f, 2},
    };
    for (const auto& roCase : aCases)
    {
        // The uniform draw stands for "rand() mod count": the index the run passes above 60.
        const int iUniform = roCase.m_iCount == 1 ? 0 : 7;
        // The uniform index 7 lies outside a field of two, so getting it back shows that it was
        // passed through and did not come from a threshold.
        EXPECT_EQ(GM2_fnChampionIndex(roCase.m_iCount, roCase.m_fDraw, iUniform), roCase.m_iIndex)
            << roCase.m_iCount << " " << roCase.m_fDraw;
    }
}

TEST(NationalChampionships, CandidatesRankByAptitudeKeepingTiesInOrder)
{
    CCaracAnswer oCarac;
    // 160 stands before 150 in this input and stays there on equal scores. The next call gives
    // them in the reverse order and expects that order back, so the input decides the tie and not
    // the key.
    EXPECT_EQ(GM2_fnRankChampionshipCandidates({5, 160, 150, 300}), (std::vector<int>{300, 160, 150, 5}));
    EXPECT_EQ(GM2_fnRankChampionshipCandidates({150, 160}), (std::vector<int>{150, 160}));
}

TEST(NationalChampionships, ARunCrownsOneRiderPerCountryAndTheRetiredKeepTheirTitle)
{
    std::unique_ptr<DBS_CDatabaseData> poDatabase = fnLoadFixture("result_services/championships");
    // The run takes no database argument, so this answer has to be connected before the first
    // call.
    CDatabaseAnswer oDatabase(poDatabase);
    CCaracAnswer oCarac;
    LogCapture oLog;
    // The fixture is not reloaded between seeds. From the second run on, a country already has a
    // champion, so a total of one also shows that the former title was taken away.
    for (const std::uint32_t uiSeed : {1u, 2u, 3u, 4u, 5u})
    {
        Basic_fnSRand(uiSeed);
        GM2_fnRunNationalChampionships();
        // The only candidate of 37 always wins; the retired rider keeps his old title.
        EXPECT_EQ(fnTitle(poDatabase.get(), DYN_cyclist_gene_i_national_champion, 1), 1);
        EXPECT_EQ(fnTitle(poDatabase.get(), DYN_cyclist_gene_i_was_national_champion, 1), 1);
        EXPECT_EQ(fnTitle(poDatabase.get(), DYN_cyclist_gene_i_national_champion, 2), 1);
        EXPECT_EQ(fnTitle(poDatabase.get(), DYN_cyclist_gene_i_national_champion, 3), 0);
        // One champion in 35, among its two.
        EXPECT_EQ(fnTitle(poDatabase.get(), DYN_cyclist_gene_i_national_champion, 5) +
                      fnTitle(poDatabase.get(), DYN_cyclist_gene_i_national_champion, 6),
                  1);
        // One in 12, among its first 200.
        int iChampions = 0;
        // Sums the flags of all 205 riders, so two champions, or none, would show as well as a
        // wrong one.
        for (int iCyclist = 100; iCyclist < 305; ++iCyclist)
            iChampions += fnTitle(poDatabase.get(), DYN_cyclist_gene_i_national_champion, iCyclist);
        EXPECT_EQ(iChampions, 1);
        for (int iCyclist = 300; iCyclist < 305; ++iCyclist)
            EXPECT_EQ(fnTitle(poDatabase.get(), DYN_cyclist_gene_i_national_champion, iCyclist), 0);
    }
    // Country 19's only rider wins it again; the countries without riders say so.
    EXPECT_EQ(fnTitle(poDatabase.get(), DYN_cyclist_gene_i_national_champion, 7), 1);
    EXPECT_TRUE(oLog.m_fn_bContains("No cyclist participating to this race (country 13)"));
}

TEST(NationalChampionships, ANewChampionTakesTheTitleFromTheFitRidersOfHisCountry)
{
    std::unique_ptr<DBS_CDatabaseData> poDatabase = fnLoadFixture("result_services/championships");
    // Sets the title directly, without a draw, so the outcome does not depend on a seed.
    GM2_fnSetNationalChampion(poDatabase.get(), 6);
    EXPECT_EQ(fnTitle(poDatabase.get(), DYN_cyclist_gene_i_national_champion, 5), 0);
    EXPECT_EQ(fnTitle(poDatabase.get(), DYN_cyclist_gene_i_national_champion, 6), 1);
    EXPECT_EQ(fnTitle(poDatabase.get(), DYN_cyclist_gene_i_was_national_champion, 6), 1);
    // The lasting mark is written for the new champion at once; taking the title from rider 5
    // writes no such mark for him.
    EXPECT_EQ(fnTitle(poDatabase.get(), DYN_cyclist_gene_i_was_national_champion, 5), 0);
    // Rider 7 runs for another country, so a change of champion here must leave his title alone.
    EXPECT_EQ(fnTitle(poDatabase.get(), DYN_cyclist_gene_i_national_champion, 7), 1);
}
