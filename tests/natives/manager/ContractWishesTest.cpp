// A rider's contract wishes asked by a script on the transfer market's transfer_offers fixture: the
// five members of the script's structure, and the end-of-season urgency a rider without a team
// brings into them as the year runs out.
#include "TestGame.h"
#include "TestScript.h"
#include "manager/transfer/TransferTestSupport.h"

#include "manager/transfer/CyclistOffer.h"

namespace {

const char* const g_szWishesScript = R"(
class Wishes
{
    var i32x length;
    var i32x interest;
    var f32x salary;
    var i32x sprinter;
    var i32x clause;
};
extern func void GameManager_GetCyclistContractWishes(i32x cyclist, i32x team, Wishes wishes);
export func Wishes wishes(i32x cyclist, i32x team)
{
    var Wishes oWishes;
    oWishes = new Wishes;
    GameManager_GetCyclistContractWishes(cyclist, team, oWishes);
    return oWishes;
}
export func i32x notAStructure(i32x cyclist, i32x team)
{
    GameManager_GetCyclistContractWishes(cyclist, team, 0);
    return 1;
}
)";

class ContractWishesTest : public TransferTest
{
protected:
    ContractWishesTest() { m_oLibrary.m_fn_vSetGame(&m_oGame); }

    // The wishes the script receives, as "length interest salary sprinter clause" with each
    // member's type checked.
    std::string m_fn_strWishes(int _iCyclist, int _iTeam)
    {
        const Net_CArgument oObject = m_oScript.m_fn_oCall("wishes", {Net_fnInt(_iCyclist), Net_fnInt(_iTeam)});
        std::uint32_t uiCount = 0;
        const Net_CArgument* poMembers = m_oScript.m_oMemory.GetObjectSlots(oObject, &uiCount);
        EXPECT_EQ(uiCount, 5u);
        if (poMembers == nullptr || uiCount < 5)
            return "";
        for (int i : {0, 1, 3, 4})
            EXPECT_EQ(poMembers[i].GetType(), i32t) << i;
        EXPECT_EQ(poMembers[2].GetType(), f32t);
        return std::to_string(poMembers[0].m_i32Value) + " " + std::to_string(poMembers[1].m_i32Value) + " " +
               std::to_string(static_cast<int>(poMembers[2].m_f32Value)) + " " + std::to_string(poMembers[3].m_i32Value) +
               " " + std::to_string(poMembers[4].m_i32Value);
    }

    // The same wishes made from the rider's evaluation with that urgency.
    static std::string s_fn_strEvaluation(int _iCyclist, int _iTeam, int _iUrgency)
    {
        CCyclistOffer oOffer;
        oOffer.m_fn_vInit(_iCyclist, true);
        oOffer.m_fn_vComputeWishes(_iUrgency);
        const int iLevel = DBS_CAccessor(RegFire0(fn_poEvent_GetDatabase()), DYN_team_gene_i_transfer_level).iGet(EROW_Key, _iTeam);
        return std::to_string(oOffer.m_iContractLengthWish) + " " + std::to_string(oOffer.m_fn_iGetTeamInterest(iLevel)) + " " +
               std::to_string(static_cast<int>(oOffer.m_fSalaryWish)) + " " + std::to_string(oOffer.m_iSprinter) + " " +
               std::to_string(oOffer.m_iRelegationClause);
    }

    CTestGame m_oGame;
    GameManager_Library m_oLibrary{nullptr};
    CTestScript m_oScript{m_oLibrary, "wishes", g_szWishesScript};
};

TEST_F(ContractWishesTest, ARiderWithoutATeamAsksLessAsTheYearRunsOut)
{
    m_fn_vSetRanks(12, 40, 40, 40, 40);
    m_fn_vSetRanks(2, 40, 40, 40, 40);
    struct SCase
    {
        int m_iCyclist, m_iMonth, m_iDay, m_iUrgency;
    };
    const SCase aoCases[] = {
        {12, 6, 1, 0}, {12, 12, 20, 15}, {12, 12, 28, 50},
        // A rider under contract keeps his demands.
        {2, 12, 28, 0},
    };
    std::vector<std::string> astrWishes;
    for (const SCase& roCase : aoCases)
    {
        m_iToday = SystemTime::s_fn_iMakeTime(g_iTransferYear, roCase.m_iMonth, roCase.m_iDay);
        const std::string strWishes = m_fn_strWishes(roCase.m_iCyclist, 3);
        EXPECT_EQ(strWishes, s_fn_strEvaluation(roCase.m_iCyclist, 3, roCase.m_iUrgency))
            << roCase.m_iCyclist << " on " << roCase.m_iDay << "/" << roCase.m_iMonth;
        astrWishes.push_back(strWishes);
    }
    // The urgencies make a difference to this rider: 17500 in June, less in December.
    EXPECT_EQ(astrWishes[0], "1 1 17500 0 0");
    EXPECT_EQ(astrWishes[1], "1 4 15000 0 0");
    EXPECT_NE(astrWishes[2], astrWishes[1]);
    EXPECT_TRUE(m_fn_astrTakeReports().empty());
}

TEST_F(ContractWishesTest, AValueThatIsNoStructureIsReportedAndNothingWritten)
{
    EXPECT_EQ(m_oScript.m_fn_oCall("notAStructure", {Net_fnInt(12), Net_fnInt(3)}).m_i32Value, 1);
    EXPECT_TRUE(m_fn_bReportedOnce("GameManager_GetCyclistContractWishes : the wishes need a structure of 5 members"));
}

} // namespace
