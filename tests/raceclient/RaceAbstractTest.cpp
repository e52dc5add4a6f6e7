// The client race object as a whole: its construction's lines and choices (the cyclist-infos
// variant, the terrain kind), the local link with a road race of the same process, its keys,
// display flags and clocks.
#include "ClientRaceFixture.h"

#include "ClientPackets.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "race/common/CyclistInfosPacket.h"
#include "race/server/vehicles/VehiculeManager.h"
#include "signals/FrameworkSignals.h"
#include "support/LogCapture.h"

#include <vector>

// Exercises the client race object inside one process, linked either to the fixture's road race or
// to a stub server. Packets reach a linked client while the server runs its frames; the client's
// own frames then advance its clock, flags, markers and displayed values. Every test makes the
// race server before the client, and a test that needs several clients resets the fixture's
// pointer between them. A shared client context and the world both point at the living client, so
// destroying it has to clear them.
TEST_F(ClientRaceTest, ConstructionWritesItsClientLinesInOrder)
{
    m_fn_roMakeServer();
    // The capture starts once the server is made, so the text holds what the client's construction
    // logs.
    LogCapture oLog;
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClient();
    const std::string strText = oLog.m_fn_strText();
    const char* const aszLines[] = {
        "[client] creating inrace client...\n",
        "[client] switching mode from InRaceClient_eMode_Waiting to InRaceClient_eMode_Stopped\n",
        "[client] cyclists init...\n",
        "[client] cyclists init ok!\n",
        "[client] init anim manager...\n",
        "[client] init anim manager ok!\n",
        "[client] inrace world created!\n",
        "[client] packets created!\n",
        "[client] inrace client created!\n",
    };
    // Each search starts one character past the previous hit, so the lines must come in this
    // order, though others may stand between them.
    std::size_t uiAt = 0;
    for (const char* szLine : aszLines)
    {
        const std::size_t uiFound = strText.find(szLine, uiAt);
        // Has to stop the test here: npos + 1 wraps to 0, and the next search would start again
        // from the top of the text.
        ASSERT_NE(uiFound, std::string::npos) << szLine;
        uiAt = uiFound + 1;
    }
    EXPECT_EQ(roClient.m_fn_eGetMode(), InRaceClient_eMode_Stopped);
    EXPECT_EQ(IRC2_fnGetClientContext().m_poCurrent, &roClient);
    EXPECT_EQ(m_oWorld.m_poCameraManager, &roClient.m_fn_roGetCameraManager());
    // The riders in pre-race order, as the race numbered them.
    ASSERT_EQ(roClient.m_fn_iGetNumCyclists(), m_poServer->m_fn_roGetNormalCyclistManager().m_fn_iGetNumCyclists());
    // Rider i must be the same man on both sides, since the other tests compare client and server
    // riders by index alone.
    for (int i = 0; i < roClient.m_fn_iGetNumCyclists(); ++i)
        EXPECT_EQ(roClient.m_fn_poGetCyclist(i)->m_fn_iGetID(),
                  m_poServer->m_fn_roGetNormalCyclistManager().m_fn_poGetCyclist(i)->m_fn_iGetID()) << i;
    const float afObservations[] = {30.0f, 60.0f, 105.0f, 165.0f, 240.0f, 10.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(IRC2_fnGetClientContext().m_afObservationTable[i], afObservations[i]) << i;
    // roClient refers to a destroyed object from here on, so the last checks read the context and
    // the world instead.
    m_poClient.reset();
    EXPECT_EQ(IRC2_fnGetClientContext().m_poCurrent, nullptr);
    EXPECT_EQ(m_oWorld.m_poCameraManager, nullptr);
}

TEST_F(ClientRaceTest, TheCyclistInfosPacketFollowsTheStageType)
{
    m_fn_roMakeServer();
    struct SCase
    {
        int m_iStageType;
        int m_iNumDataTypes;
    };
    // Stage types 2 and 3 each have a variant of their own; 1 and 5 both get the road race's.
    const SCase aoCases[] = {{2, CyclistInfosPacketTimeTrial::s_iNumDataTypes},
                             {3, CyclistInfosPacketTeamTimeTrial::s_iNumDataTypes},
                             {1, CyclistInfosPacketNormalRace::s_iNumDataTypes},
                             {5, CyclistInfosPacketNormalRace::s_iNumDataTypes}};
    for (const SCase& roCase : aoCases)
    {
        CStubLocalServer oServer;
        IRC2_CRace_Abstract& roClient = m_fn_roMakeClient(roCase.m_iStageType, &oServer);
        NetActor* poInfos = roClient.m_fn_poGetCyclistInfosPacket();
        // A cast of a null pointer gives null as well, so without this stop a missing packet would
        // look like one of the wrong kind.
        ASSERT_NE(poInfos, nullptr);
        const bool bTimeTrial = dynamic_cast<CyclistInfosPacketTimeTrial*>(poInfos) != nullptr;
        const bool bTeam = dynamic_cast<CyclistInfosPacketTeamTimeTrial*>(poInfos) != nullptr;
        const bool bRoad = dynamic_cast<CyclistInfosPacketNormalRace*>(poInfos) != nullptr;
        // All three casts are checked for each stage type, so a packet that passed for two
        // variants at once would fail too.
        EXPECT_EQ(bTimeTrial, roCase.m_iStageType == 2) << roCase.m_iStageType;
        EXPECT_EQ(bTeam, roCase.m_iStageType == 3) << roCase.m_iStageType;
        EXPECT_EQ(bRoad, roCase.m_iStageType != 2 && roCase.m_iStageType != 3) << roCase.m_iStageType;
        // The client calls its server to detach when it is destroyed, so it has to go before the
        // stub, which ends with this pass of the loop.
        m_poClient.reset();
    }
}

TEST_F(ClientRaceTest, TheTerrainKindComesFromTheReliefAndThePavement)
{
    struct SCase
    {
        int m_iRelief;
        bool m_bPavement;
        int m_iKind;
        std::size_t m_uiReports;
    };
    // Without pavement, reliefs 2 and 3 both count as hilly. With it, relief 1 is flat paved and 2
    // hilly paved; relief 4 also ends as hilly paved, and that is the one case that leaves a
    // report.
    const SCase aoCases[] = {
        {1, false, IRC2_eTerrainKind_Flat, 0},       {2, false, IRC2_eTerrainKind_Hilly, 0},
        {3, false, IRC2_eTerrainKind_Hilly, 0},      {4, false, IRC2_eTerrainKind_Mountain, 0},
        {1, true, IRC2_eTerrainKind_FlatPaved, 0},   {2, true, IRC2_eTerrainKind_HillyPaved, 0},
        {4, true, IRC2_eTerrainKind_HillyPaved, 1},
    };
    for (const SCase& roCase : aoCases)
    {
        CTestRoute oRoute = fnTestRoute(3000.0f);
        // One cobbled stretch from 1000 to 1400 on a route of 3000 is enough for the stage to
        // count as paved.
        if (roCase.m_bPavement)
            oRoute.m_vecCobbles.push_back({1000.0f, 1400.0f});
        // The server is made again in each pass, because the course it sets up depends on the
        // route.
        m_fn_roMakeServer(0.0f, &oRoute);
        // Checks the setup first: were the cobbles lost on the way to the stage, a wrong kind
        // below would be blamed on the client.
        ASSERT_EQ(m_oCourse.m_spStage->fnHasPavement(), roCase.m_bPavement);
        // Written before the client is made, because the kind is settled during its construction.
        m_fn_roDatabase().Join(STA_stage_fkIDrelief)->iSet(EROW_Key, 1, roCase.m_iRelief);
        CRaceReports oReports;
        CStubLocalServer oServer;
        IRC2_CRace_Abstract& roClient = m_fn_roMakeClient(1, &oServer);
        EXPECT_EQ(roClient.m_fn_iGetTerrainKind(), roCase.m_iKind) << roCase.m_iRelief << " " << roCase.m_bPavement;
        EXPECT_EQ(oReports.m_fn_uiCount("iReliefType!=STA_relief_MOUNTAIN"), roCase.m_uiReports) << roCase.m_iRelief;
        m_poClient.reset();
    }
}

TEST_F(ClientRaceTest, TheLocalLinkPlacesEveryRiderAndVehicleOnTheFirstPacketsAndIsDetachedAtTheEnd)
{
    IRS2_CNormalRace& roServer = m_fn_roMakeServer();
    // The server's weather as the packet carries it.
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClient();
    // With no server passed in, the client links itself to the race of the same process.
    EXPECT_EQ(roClient.m_fn_poGetLocalServer(), &roServer);
    roClient.m_fn_vStartHandshake("127.0.0.1", "anna");
    EXPECT_TRUE(roClient.m_fn_bIsConnected());
    // Being connected does not mean having data: the mask stays 0 until the server has run.
    EXPECT_EQ(roClient.m_fn_iGetReceivedMask(), 0);
    m_fn_vStartServer();
    // Stops at the first packet, or after ten steps so that a silent server fails the test instead
    // of hanging it.
    for (int iFrame = 0; iFrame < 10 && roClient.m_fn_iGetReceivedMask() == 0; ++iFrame)
        roServer.m_fn_vOnFrame(HARNESS_GAME_STEP);
    // 15 is 1 + 2 + 4 + 8, the bits of packet indices 0 to 3. The loop stopped at the first
    // non-zero mask, so all four arrived within a single server step.
    EXPECT_EQ(roClient.m_fn_iGetReceivedMask(), 15);
    EXPECT_EQ(roClient.m_fn_bAllPacketsReceived(), 1);
    const IRS2_CNormalCyclistManager& roManager = roServer.m_fn_roGetNormalCyclistManager();
    for (int i = 0; i < roClient.m_fn_iGetNumCyclists(); ++i)
    {
        const IRC2_CCyclist* poCyclist = roClient.m_fn_poGetCyclist(i);
        // Displayed and received values are equal to the bit because the first packet places an
        // actor at once; later ones are eased in.
        for (int v = 0; v < eSplineActorValue_Count; ++v)
            EXPECT_EQ(poCyclist->m_fn_fGetDisplayed(v), poCyclist->m_fn_fGetReceived(v)) << i << " " << v;
        EXPECT_NEAR(poCyclist->m_fn_fGetDisplayedPosition(),
                    const_cast<IRS2_CNormalCyclistManager&>(roManager).m_fn_poGetCyclist(i)->m_fn_fGetSplinePosition(), 0.05f)
            << i;
    }
    IRS2_CAbstractVehiculeManager* poBikes = roServer.m_fn_poGetMotorbikeManager();
    for (int i = 0; i < roClient.m_fn_roGetWorld().m_fn_iGetNumVehicles(); ++i)
    {
        const IRC2_CVehicle& roVehicle = roClient.m_fn_roGetWorld().m_fn_roGetVehicle(i);
        for (int v = 0; v < eSplineActorValue_Count; ++v)
            EXPECT_EQ(roVehicle.m_fn_fGetDisplayed(v), roVehicle.m_fn_fGetReceived(v)) << i << " " << v;
        // The equality above would also hold for a vehicle that never got a value, so its position
        // has to be past 0 too.
        EXPECT_GT(roVehicle.m_fn_fGetDisplayedPosition(), 0.0f) << i;
    }
    // The client's vehicle 0 is the server's motorbike 0. The tolerance leaves room for the
    // rounding of the packet.
    EXPECT_NEAR(roClient.m_fn_roGetWorld().m_fn_roGetVehicle(0).m_fn_fGetDisplayedPosition(),
                poBikes->m_fn_poGetVehicule(0)->m_fn_fGetSplinePosition(), 0.05f);
    // Exact, since no client frame has run to carry the time past that of the packet.
    EXPECT_EQ(roClient.m_fn_fGetRaceTime(), roServer.m_fn_fGetRaceClock());
    EXPECT_GT(roClient.m_fn_fGetTimeFactor(), 0.0f);
    EXPECT_FALSE(roClient.m_fn_roGetReplayRecords().empty());
    // The weather values read back as the packet wrote them.
    InRacePacket_SVector3 oServerWind;
    InRacePacket_SVector3 oClientWind;
    roServer.m_fn_vGetWind(oServerWind);
    roClient.m_fn_vGetWind(oClientWind);
    EXPECT_NEAR(roClient.m_fn_fGetRain(), roServer.m_fn_fGetRain(), 0.01f);
    EXPECT_NEAR(roClient.m_fn_fGetSnow(), roServer.m_fn_fGetSnow(), 0.01f);
    EXPECT_NEAR(oClientWind.x, oServerWind.x, 0.05f);
    EXPECT_NEAR(oClientWind.y, oServerWind.y, 0.05f);

    // The client goes first: the server forgets it and sends on alone.
    m_poClient.reset();
    // With the link still in place, these steps would send packets to a destroyed client.
    roServer.m_fn_vOnFrame(HARNESS_GAME_STEP);
    roServer.m_fn_vOnFrame(HARNESS_GAME_STEP);
}

TEST_F(ClientRaceTest, DestructionDetachesTheLocalLinkAndAServerGoingFirstIsForgotten)
{
    m_fn_roMakeServer();
    CStubLocalServer oServer;
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClient(1, &oServer);
    // The cast gives the address of the client's link base, which is what the server holds and
    // need not equal the address of the whole object.
    EXPECT_EQ(oServer.m_poLink, static_cast<InRacePacket_CLocalLink*>(&roClient));
    m_poClient.reset();
    EXPECT_EQ(oServer.m_poLink, nullptr);
    // One call attached the link at construction and one cleared it at destruction.
    EXPECT_EQ(oServer.m_iNumCalls, 2);

    CStubLocalServer oGone;
    IRC2_CRace_Abstract& roSecond = m_fn_roMakeClient(1, &oGone);
    // This is what a server that ends first tells its client. The client must then leave it alone,
    // so the count stays at the one attaching call even after the client is destroyed.
    roSecond.m_fn_vDetachServer();
    EXPECT_EQ(roSecond.m_fn_poGetLocalServer(), nullptr);
    m_poClient.reset();
    EXPECT_EQ(oGone.m_iNumCalls, 1);
}

TEST_F(ClientRaceTest, AnUnknownPacketIndexIsNotCodedAndReadsNothing)
{
    m_fn_roMakeServer();
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClient(1, &m_oStubServer);
    CRaceReports oReports;
    const std::uint8_t aucBytes[16] = {};
    // The known indices run from 0 to 3, so -1 and 4 lie just outside either end and 1000 far
    // beyond.
    for (const int iIndex : {-1, 4, 1000})
        EXPECT_EQ(roClient.m_fn_iOnActorPacket(iIndex, aucBytes, sizeof(aucBytes)), 0) << iIndex;
    // One report for each of the three indices.
    EXPECT_EQ(oReports.m_fn_uiCount("case not coded"), 3u);
    EXPECT_EQ(roClient.m_fn_iGetReceivedMask(), 0);
}

TEST_F(ClientRaceTest, APausedRaceStandsStillAndTheClockReadsInTenths)
{
    IRS2_CNormalRace& roServer = m_fn_roMakeServer();
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClient();
    // No packet yet: the time factor is 0 and nothing moves.
    for (int i = 0; i < 10; ++i)
        roClient.m_fn_iOnFrame(1.0f / 30.0f);
    EXPECT_EQ(roClient.m_fn_fGetRaceTime(), 0.0f);
    EXPECT_EQ(roClient.m_fn_fGetDisplayClock(), 0.0f);
    EXPECT_EQ(roClient.m_fn_iGetDisplayTenths(), 0);

    m_fn_vStartServer();
    roServer.m_fn_vOnFrame(HARNESS_GAME_STEP);
    roServer.m_fn_vOnFrame(HARNESS_GAME_STEP);
    const float fFactor = roClient.m_fn_fGetTimeFactor();
    ASSERT_GT(fFactor, 0.0f);
    // Taken before the frames below, as the base from which the clock runs on.
    const float fPacketTime = roClient.m_fn_fGetPacketTime(eRacePacketID_Position);
    // Seven frames of 0.25 s make 1.75 s, scaled by the time factor: from a packet time of 2.0 and
    // a factor of 1, the clock would read 3.75.
    for (int i = 0; i < 7; ++i)
        roClient.m_fn_iOnFrame(0.25f);
    // Live, the view's clock is the race time: the last packet's, run on by the frames since.
    EXPECT_FLOAT_EQ(roClient.m_fn_fGetDisplayClock(), fPacketTime + 1.75f * fFactor);
    EXPECT_EQ(roClient.m_fn_fGetDisplayClock(), roClient.m_fn_fGetRaceTime());
    // The cast drops the rest rather than rounding: 3.79 s since the start reads as 37 tenths.
    EXPECT_EQ(roClient.m_fn_iGetDisplayTenths(), static_cast<int>(roClient.m_fn_fGetTimeSinceStart() * 10.0f));

    // The server pauses: its next packets carry a time factor of 0.
    roServer.m_fn_vSetRaceSpeed(0.0f);
    roServer.m_fn_vOnFrame(HARNESS_GAME_STEP);
    roServer.m_fn_vOnFrame(HARNESS_GAME_STEP);
    ASSERT_EQ(roClient.m_fn_fGetTimeFactor(), 0.0f);
    // A frame takes the paused race's time, then nothing moves.
    roClient.m_fn_iOnFrame(1.0f / 30.0f);
    // The values are noted after that one frame, because it may still move the clock to the time
    // of the last packet.
    const std::size_t uiRecords = roClient.m_fn_roGetReplayRecords().size();
    const float fRaceTime = roClient.m_fn_fGetRaceTime();
    const float fClock = roClient.m_fn_fGetDisplayClock();
    const float fPosition = roClient.m_fn_poGetCyclist(0)->m_fn_fGetDisplayedPosition();
    // A full second of view time, long enough for a clock or a rider that still crept forward to
    // show.
    for (int i = 0; i < 30; ++i)
        roClient.m_fn_iOnFrame(1.0f / 30.0f);
    EXPECT_EQ(roClient.m_fn_fGetRaceTime(), fRaceTime);
    EXPECT_EQ(roClient.m_fn_fGetDisplayClock(), fClock);
    EXPECT_EQ(roClient.m_fn_poGetCyclist(0)->m_fn_fGetDisplayedPosition(), fPosition);
    roServer.m_fn_vOnFrame(HARNESS_GAME_STEP);
    roServer.m_fn_vOnFrame(HARNESS_GAME_STEP);
    // Packets of a paused race make no replay record.
    EXPECT_EQ(roClient.m_fn_roGetReplayRecords().size(), uiRecords);
}

TEST_F(ClientRaceTest, NamesAndMarkersShowAfterTheStartShotAndTheirKeysToggleThem)
{
    m_fn_roMakeServer();
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClient(1, &m_oStubServer);
    EXPECT_EQ(roClient.m_fn_bAreNamesHidden(), 1);
    EXPECT_EQ(roClient.m_fn_bAreMarkersHidden(), 1);
    IRC2_CCameraManager& roCamera = roClient.m_fn_roGetCameraManager();
    // The start shot holds both flags at hidden on each frame, whatever the keys did in between.
    roCamera.m_fn_vSetMode(IRC2_CCameraManager::s_iModeStartShot);
    roClient.m_fn_iOnFrame(0.1f);
    // The keys come through the framework's key-release signal.
    RegFire1(GFOnKeyUp(), IRC2_CRace_Abstract::s_uKeyTab);
    // The key works at once, even during the start shot, but the next frame hides the names again.
    EXPECT_EQ(roClient.m_fn_bAreNamesHidden(), 0);
    roClient.m_fn_iOnFrame(0.1f);
    EXPECT_EQ(roClient.m_fn_bAreNamesHidden(), 1);
    EXPECT_EQ(roClient.m_fn_bAreMarkersHidden(), 1);

    roCamera.m_fn_vSetMode(IRC2_CCameraManager::s_iModeRace);
    // The first frame out of the start shot shows both without a key being pressed.
    roClient.m_fn_iOnFrame(0.1f);
    EXPECT_EQ(roClient.m_fn_bAreNamesHidden(), 0);
    EXPECT_EQ(roClient.m_fn_bAreMarkersHidden(), 0);
    struct SCase
    {
        unsigned m_uKey;
        int m_bNamesHidden;
        int m_bMarkersHidden;
    };
    // Each row goes on from the state the row before it left, so their order matters. From both
    // shown, Tab hides the names, the markers' key hides the markers, and the same keys bring them
    // back one by one; key 65 changes nothing.
    const SCase aoCases[] = {{IRC2_CRace_Abstract::s_uKeyTab, 1, 0},
                             {IRC2_CRace_Abstract::s_uKeyMarkers, 1, 1},
                             {IRC2_CRace_Abstract::s_uKeyTab, 0, 1},
                             {65, 0, 1},
                             {IRC2_CRace_Abstract::s_uKeyMarkers, 0, 0}};
    for (const SCase& roCase : aoCases)
    {
        RegFire1(GFOnKeyUp(), roCase.m_uKey);
        // The flags hold over the following frames once the start shot has ended.
        roClient.m_fn_iOnFrame(0.1f);
        EXPECT_EQ(roClient.m_fn_bAreNamesHidden(), roCase.m_bNamesHidden) << roCase.m_uKey;
        EXPECT_EQ(roClient.m_fn_bAreMarkersHidden(), roCase.m_bMarkersHidden) << roCase.m_uKey;
    }
    // Both are shown again by now, so the start shot has something to hide.
    roCamera.m_fn_vSetMode(IRC2_CCameraManager::s_iModeStartShot);
    roClient.m_fn_iOnFrame(0.1f);
    EXPECT_EQ(roClient.m_fn_bAreNamesHidden(), 1);
    EXPECT_EQ(roClient.m_fn_bAreMarkersHidden(), 1);
}

TEST_F(ClientRaceTest, TheFollowedRiderPassesOverRidersOutOfTheRaceToTheFrontOfTheirChain)
{
    m_fn_roMakeServer();
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClient(1, &m_oStubServer);
    IRC2_CCyclist* poA = roClient.m_fn_poGetCyclist(0);
    IRC2_CCyclist* poB = roClient.m_fn_poGetCyclist(1);
    IRC2_CCyclist* poC = roClient.m_fn_poGetCyclist(2);
    // The chain runs from A to B to C, with nobody set ahead of C.
    poA->m_fn_vSetCyclistAhead(poB);
    poB->m_fn_vSetCyclistAhead(poC);
    poA->m_fn_vSetAIAction(IRC2_CCyclist::s_iActionOutOfRace1);
    poB->m_fn_vSetAIAction(IRC2_CCyclist::s_iActionOutOfRace2);
    // C is out of the race as well, but with no one ahead of him the search has to end there
    // rather than on a null rider.
    poC->m_fn_vSetAIAction(IRC2_CCyclist::s_iActionOutOfRace1);
    roClient.m_fn_roGetCameraManager().m_fn_vSetFollowedCyclist(poA);
    // Past the start shot, during which no marker shows.
    roClient.m_fn_roGetCameraManager().m_fn_vSetMode(IRC2_CCameraManager::s_iModeRace);
    // One frame is enough to pass over both A and B, so the walk does not move a single rider per
    // frame.
    roClient.m_fn_iOnFrame(0.1f);
    EXPECT_EQ(roClient.m_fn_roGetCameraManager().m_fn_poGetFollowedCyclist(), poC);
    // On this frame the camera already follows C, but his marker is still missing.
    EXPECT_EQ(poC->m_fn_iGetMarkerMask() & IRC2_CRace_Abstract::s_iMarkerFollowed, 0);
    roClient.m_fn_iOnFrame(0.1f);
    // Markers show from the frame after the start: the followed rider carries his.
    EXPECT_EQ(poC->m_fn_iGetMarkerMask(), IRC2_CRace_Abstract::s_iMarkerFollowed);
}

TEST_F(ClientRaceTest, AReplayAskedAtConstructionIsReportedAndTheLiveRaceShown)
{
    IRS2_CNormalRace& roServer = m_fn_roMakeServer();
    // Set before the client is made, since the wish for a replay is read during construction.
    DBS_CAccessor(&m_fn_roDatabase(), GAM_config_gene_i_replay).iSet(EROW_Index, 0, 1);
    CRaceReports oReports;
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClient();
    // No replay file to play: said, and the live race shown.
    EXPECT_TRUE(oReports.m_fn_bLogged("live race shown"));
    // With no replay loaded, the length and the percentage both read 0.
    EXPECT_EQ(roClient.m_fn_fGetReplayLength(), 0.0f);
    EXPECT_EQ(roClient.m_fn_fGetReplayPercentage(), 0.0f);
    EXPECT_EQ(roClient.m_fn_bIsReplay(), 0);
    m_fn_vStartServer();
    // Waits for the full mask of 15, again with a limit of ten steps.
    for (int iFrame = 0; iFrame < 10 && roClient.m_fn_iGetReceivedMask() != 15; ++iFrame)
        roServer.m_fn_vOnFrame(HARNESS_GAME_STEP);
    EXPECT_EQ(roClient.m_fn_iGetReceivedMask(), 15);
    EXPECT_EQ(roClient.m_fn_fGetRaceTime(), roServer.m_fn_fGetRaceClock());
    // The live race is still recorded, although a replay was asked for.
    EXPECT_FALSE(roClient.m_fn_roGetReplayRecords().empty());
}
