// A client race object following a full road race of the same process: 200 riders raced for
// two minutes of race clock in the game's 0.1 s steps, the client drawn at 30 frames a second.
// What it shows must stay with what the server computes.
#include "ClientRaceFixture.h"

#include "core/tools/Random.h"
#include "race/common/PositionPacket.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

class ClientLiveRaceTest : public ClientRaceTest
{
protected:
    // The race draws from the program's generator: seeded, every run of the test is the same race.
    ClientLiveRaceTest() : ClientRaceTest(RACE_FULL_FIELD_DB) { fn_poGetRandom()->m_fn_vSetSeed(153); }
};

} // namespace

TEST_F(ClientLiveRaceTest, TheClientShowsTheRidersWhereTheServerHasThem)
{
    IRS2_CNormalRace& roServer = m_fn_roMakeServer(20000.0f);
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClient();
    roClient.m_fn_vStartHandshake("127.0.0.1", "anna");
    IRS2_CNormalCyclistManager& roManager = roServer.m_fn_roGetNormalCyclistManager();
    const int n = roClient.m_fn_iGetNumCyclists();
    ASSERT_EQ(n, 200);
    m_fn_vStartServer();
    const float fStart = roServer.m_fn_fGetRaceClock();
    std::vector<float> vecErrors;
    std::vector<float> vecLines;
    while (roServer.m_fn_fGetRaceClock() < 120.0f)
    {
        // The client runs to the time the server's next step reaches; then both are compared.
        for (int f = 0; f < 3; ++f)
            roClient.m_fn_iOnFrame(1.0f / 30.0f);
        roServer.m_fn_vOnFrame(HARNESS_GAME_STEP);
        if (roServer.m_fn_fGetRaceClock() - fStart < 10.0f)
            continue;
        for (int i = 0; i < n; ++i)
        {
            const IRS2_CAbstractCyclist* poRider = roManager.m_fn_poGetCyclist(i);
            const IRC2_CCyclist* poShown = roClient.m_fn_poGetCyclist(i);
            vecErrors.push_back(std::fabs(poShown->m_fn_fGetDisplayedPosition() - poRider->m_fn_fGetSplinePosition()));
            // The line as the packet carries it: 64 steps, shown between 0.1 and 0.9.
            const float fLine = PositionPacket::s_fn_fDecodeLine(
                static_cast<int>(static_cast<double>(std::clamp(poRider->m_fn_fGetLine(), 0.0f, 1.0f)) * 63.0));
            vecLines.push_back(std::fabs(poShown->m_fn_fGetDisplayedLine() - fLine));
        }
    }
    ASSERT_FALSE(vecErrors.empty());
    std::sort(vecErrors.begin(), vecErrors.end());
    EXPECT_LT(vecErrors.back(), 2.0f);
    EXPECT_LT(vecErrors[vecErrors.size() / 2], 0.5f);
    // The line eases in without looking ahead: a rider who keeps drifting across the road is
    // shown 0.9 s of his drift behind him (the spline actor's test), on top of the 0.2 s between
    // two packets. Riders here drift by up to one step of the packet's line (0.8 / 63) every
    // 0.1 s, so one who holds such a swerve for half a second is shown more than 0.05 away:
    // those rare samples are allowed up to 0.1.
    std::sort(vecLines.begin(), vecLines.end());
    EXPECT_LT(vecLines[vecLines.size() * 9999 / 10000], 0.05f);
    EXPECT_LT(vecLines.back(), 0.1f);
}
