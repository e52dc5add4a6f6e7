// The game library's management natives on the management fixture: the transport charges of a
// race, identifiers below 1 reported and still sent on, the natives restricted to a game mode,
// the ladder database, the ladder check of a stage file, and a player's confirmation of an offer.
#include "DatabaseText.h"
#include "NativeCall.h"
#include "TestGame.h"
#include "support/LogCapture.h"

#include "natives/manager/GameLibrary.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/base/SolvedOffer.h"
#include "rules/ManagerSignals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The game object's two databases, each read from the fixture; the game's rules find the game
// database through GetDatabase.
class ManagementNativesTest : public ::testing::Test
{
protected:
    // The members are built before this body runs, so the library starts with a null game and the
    // database signal is already connected. The body then hands over the game object and fills
    // both databases before a test calls a native.
    ManagementNativesTest()
    {
        m_oLibrary.m_fn_vSetGame(&m_oGame);
        // The same fixture folder is read into two separate databases, so both start with the same
        // rows, and what a native writes to the server's copy can be checked there by itself.
        m_oGame.m_poServer = m_fn_poLoad("DATABASE_SERVER");
        m_oGame.m_poClient = m_fn_poLoad("DATABASE_CLIENT");
    }

    // Creates the named database in the game's own manager, so the game object's manager holds it
    // and the pointer returned needs no release here. A folder that cannot be read fails the test
    // through EXPECT_TRUE, which does not stop it: the pointer is returned all the same, and later
    // value checks may fail as a consequence.
    DBS_CDatabaseData* m_fn_poLoad(const char* _szName)
    {
        DBS_CManager& roManager = m_oGame.m_oDatabases;
        DBS_CDatabaseData* poDatabase = roManager.GetDatabaseData(roManager.CreateDatabase(_szName));
        // Without the variable the fixture path starts at ".", so the tests must then run from the
        // folder that holds "tests".
        const char* szRoot = std::getenv("VZV_SOURCE_DIR");
        std::string strError;
        EXPECT_TRUE(Vzdb_fnReadFolder(std::string(szRoot != nullptr ? szRoot : ".") + "/tests/natives/manager/fixtures/management",
                                      *poDatabase, &strError))
            << strError;
        return poDatabase;
    }

    // Reports carry the prefix "ASSERT ! " in the log. Adding it here keeps the same words logged
    // in another way from being counted; the tests count the bare prefix to get the total of
    // reports.
    std::size_t m_fn_uiReports(const std::string& _strMessage) const { return m_oLog.m_fn_uiCount("ASSERT ! " + _strMessage); }

    // Reads one column of the server database in the row whose key is given. The accessor is made
    // afresh on each call, so a value read after a native has run is the one it left there.
    int m_fn_iServer(int _iColumn, int _iKey) { return DBS_CAccessor(m_oGame.m_poServer, _iColumn).iGet(EROW_Key, _iKey); }

    LogCapture m_oLog;
    CTestGame m_oGame;
    GameManager_Library m_oLibrary{nullptr};
    NativeCaller m_oNatives{GameManager_Library::s_fn_aoGetNatives(), &m_oLibrary};
    // The lambda reads m_poServer at each firing, not when it is made, so it can be connected
    // while that pointer is still null. Declared last, it is destroyed first and leaves the signal
    // before the game object it reads goes away.
    CTestAnswer<DBS_CDatabaseData*()> m_oDatabaseAnswer{fn_poEvent_GetDatabase(), [this] { return m_oGame.m_poServer; }};
};

TEST_F(ManagementNativesTest, TheTransportChargesOfARaceAreThoseOfAStageTimesItsStages)
{
    std::vector<std::string> astrFirings;
    // The signal answers the charge of a single stage. The native multiplies it by the number of
    // stages: race 1 gives 3 x 1200 = 3600, race 2 gives 1 x 1200.
    CTestAnswer<int(int, int)> oCharges(GetTransportCharges(), [&](int _iTeam, int _iRace) {
        astrFirings.push_back(std::to_string(_iTeam) + " " + std::to_string(_iRace));
        return 1200;
    });
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_GetTransportCharges", {Net_fnInt(7), Net_fnInt(1)}), 3600);
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_GetTransportCharges", {Net_fnInt(7), Net_fnInt(2)}), 1200);
    // One firing for each call, even for the race of three stages: the multiplication is done on
    // the answer, not by asking again for each stage.
    EXPECT_EQ(astrFirings, (std::vector<std::string>{"7 1", "7 2"}));
    // A race the database does not hold has no stage to pay for.
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_GetTransportCharges", {Net_fnInt(7), Net_fnInt(99)}), 0);
}

TEST_F(ManagementNativesTest, AnIdentifierBelowOneIsReportedAndStillSentOn)
{
    std::vector<int> aiSponsorLengths;
    // Of the four arguments only the length is recorded, as it is the one sent out of range below.
    CTestAnswer<int(int, int, int, int)> oSign(SignASponsorWithTeam(), [&](int, int, int _iLength, int) {
        aiSponsorLengths.push_back(_iLength);
        return 0;
    });
    // Team 3, sponsor 4 and amount 500 are in range and only the length is 0, so one report in all
    // is expected, and the 0 must reach the rules unchanged.
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_SignASponsorWithTeam", {Net_fnInt(3), Net_fnInt(4), Net_fnInt(0), Net_fnInt(500)}), 0);
    EXPECT_EQ(m_fn_uiReports("GameManager_SignASponsorWithTeam : invalid length"), 1u);
    EXPECT_EQ(m_oLog.m_fn_uiCount("ASSERT ! "), 1u);
    EXPECT_EQ(aiSponsorLengths, std::vector<int>{0});

    // This answer is 2 rather than 0 so that the result shows the rules' answer coming back
    // through the native after a report, not a default of the native itself.
    CTestAnswer<int(int, int)> oSecondary(AskingForSecondarySponsor(), [](int, int) { return 2; });
    CTestAnswer<int(int, int, int)> oScout(SendScoutToCyclist(), [](int, int, int) { return 0; });
    // The answer depends on the area, which shows that the identifier itself is sent on: area 0
    // gives 0 and area 3 gives 30.
    CTestAnswer<int(int)> oArea(GetScoutAreaLength(), [](int _iArea) { return _iArea * 10; });
    CTestAnswer<int(int)> oExport(ExportLastResults(), [](int) { return 0; });
    struct SCase
    {
        const char* m_szNative;
        std::vector<Net_CArgument> m_aoArgs;
        const char* m_szReport;
        int m_iResult;
    };
    // Each row puts one identifier below 1 and keeps the others valid, so a report can be tied to
    // the argument it names. Both 0 and negative numbers are covered.
    const SCase aoCases[] = {
        {"GameManager_AskingForSecondarySponsor", {Net_fnInt(-1), Net_fnInt(4)}, "GameManager_AskingForSecondarySponsor : invalid team ID", 2},
        {"GameManager_AskingForSecondarySponsor", {Net_fnInt(3), Net_fnInt(0)}, "GameManager_AskingForSecondarySponsor : invalid sponsor ID", 2},
        {"GameManager_SendScoutToCyclist", {Net_fnInt(0), Net_fnInt(2), Net_fnInt(9)}, "GameManager_SendScoutToCyclist : invalid cyclist ID", 0},
        {"GameManager_SendScoutToCyclist", {Net_fnInt(5), Net_fnInt(0), Net_fnInt(9)}, "GameManager_SendScoutToCyclist : invalid staff ID", 0},
        {"GameManager_GetScoutAreaLength", {Net_fnInt(0)}, "GameManager_GetScoutAreaLength : invalid area ID", 0},
        {"GameManager_ExportLastResults", {Net_fnInt(-4)}, "GameManager_ExportLastResults : invalid stage ID", 0},
    };
    for (const SCase& roCase : aoCases)
    {
        // The result must still be a typed integer after a report, since the native goes on to
        // fire its signal and pass the answer back.
        const Net_CArgument oResult = m_oNatives.m_fn_oCallWith(roCase.m_szNative, roCase.m_aoArgs);
        EXPECT_EQ(oResult.GetType(), i32t) << roCase.m_szNative;
        EXPECT_EQ(oResult.m_i32Value, roCase.m_iResult) << roCase.m_szNative;
        EXPECT_EQ(m_fn_uiReports(roCase.m_szReport), 1u) << roCase.m_szReport;
    }
    // The firings match the rows of the table: two for the secondary sponsor, two for the scout,
    // one each for the area and the export. A native that stopped at its report would leave its
    // count short.
    EXPECT_EQ(oSecondary.m_iNumFirings, 2);
    EXPECT_EQ(oScout.m_iNumFirings, 2);
    EXPECT_EQ(oArea.m_iNumFirings, 1);
    EXPECT_EQ(oExport.m_iNumFirings, 1);
    // Valid identifiers are sent on without a report.
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_GetScoutAreaLength", {Net_fnInt(3)}), 30);
    // One report from the sponsor's contract and six from the table make seven; the valid call
    // just above adds none.
    EXPECT_EQ(m_oLog.m_fn_uiCount("ASSERT ! "), 7u);
}

TEST_F(ManagementNativesTest, NativesOfOneGameModeReportElsewhereAndFireNothing)
{
    // The answer below captures this variable by reference, so assigning to it switches the mode
    // the natives see from the next call on, without reconnecting anything.
    int iMode = 6;
    CTestAnswer<int()> oMode(fn_poEvent_GetGameMode(), [&] { return iMode; });
    CTestAnswer<int(int)> oClassicRoster(UseFileToCreateClassicRoster(), [](int) { return 0; });
    CTestAnswer<int(int)> oRaceRoster(UseFileToCreateRaceRoster(), [](int) { return 0; });
    CTestAnswer<int(int, int, int, int)> oMedia(TalkToMediaValidate(), [](int, int, int, int) { return 5; });
    CTestAnswer<float(float)> oCounter(GetInvitationCounterProposal(), [](float _f) { return _f * 2.0f; });
    CTestAnswer<int(int, int)> oNewTeam(SetPlayerNewTeam(), [](int, int) { return 0; });
    CTestAnswer<int(int, int, int, int)> oObjectives(SetNewSponsorObjectives(), [](int, int, int, int) { return 0; });
    CTestAnswer<int(int, int, int)> oTraining(SetTrainerAndExercise(), [](int, int, int) { return 0; });

    // Mode 6: the classic rosters are for the classic and single-stage modes only.
    EXPECT_EQ(m_oNatives.m_fn_oCall("GameManager_UseFileToCreateClassicRoster", {Net_fnInt(1)}).GetType(), eNoType);
    // The text is one byte per accented letter, hence the escapes. The literal is split after \xe9
    // because a hex escape takes in every hex digit that follows, and the "e" of the word would
    // become part of it.
    EXPECT_EQ(m_fn_uiReports("GameManager_UseFileToCreateClassicRoster ne doit etre utilis\xe9" "e qu'en mode CLASSIQUE ou ETAPE"), 1u);
    EXPECT_EQ(oClassicRoster.m_iNumFirings, 0);
    // Both accepted modes are tried; the count goes from 0 to 2 only if each of them fires.
    for (int iClassicMode : {3, 5})
    {
        iMode = iClassicMode;
        m_oNatives.m_fn_oCall("GameManager_UseFileToCreateClassicRoster", {Net_fnInt(1)});
    }
    EXPECT_EQ(oClassicRoster.m_iNumFirings, 2);
    // The loop leaves the mode at 5, which is accepted for the classic roster but not for the race
    // roster, so this call must report.
    m_oNatives.m_fn_oCall("GameManager_UseFileToCreateRaceRoster", {Net_fnInt(1)});
    EXPECT_EQ(m_fn_uiReports("GameManager_UseFileToCreateRaceRoster ne doit etre utilis\xe9" "e qu'en mode RACE"), 1u);
    iMode = 2;
    m_oNatives.m_fn_oCall("GameManager_UseFileToCreateRaceRoster", {Net_fnInt(1)});
    // A single firing covers both calls: the one in mode 5 was held back and the one in mode 2
    // went through.
    EXPECT_EQ(oRaceRoster.m_iNumFirings, 1);

    // A season: the career's natives report and answer 0; the sponsor's objectives stay silent.
    iMode = 4;
    // The roster calls above have already logged reports, so the totals below are compared with
    // this starting count.
    const std::size_t uiReports = m_oLog.m_fn_uiCount("ASSERT ! ");
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_TalkToMediaValidate", {Net_fnInt(1), Net_fnInt(2), Net_fnInt(3), Net_fnInt(4)}), 0);
    // Had the signal been fired, the answer would have been 1.5 x 2 = 3.0; 0.0 shows the rules
    // were not asked.
    EXPECT_EQ(m_oNatives.m_fn_fCall("GameManager_GetInvitationCounterProposal", {Net_fnFloat(1.5f)}), 0.0f);
    EXPECT_EQ(m_oNatives.m_fn_oCall("GameManager_SetTrainerAndExercise", {Net_fnInt(1), Net_fnInt(2), Net_fnInt(3)}).GetType(), eNoType);
    // Three natives share this message: the media talk, the counter proposal and the training
    // plan. The text therefore cannot tell which one reported, only that all three did.
    EXPECT_EQ(m_fn_uiReports("M\xe9thode disponible en mode carriere uniquement"), 3u);
    m_oNatives.m_fn_oCall("GameManager_SetPlayerNewTeam", {Net_fnInt(1), Net_fnInt(2)});
    EXPECT_EQ(m_fn_uiReports("Changer d'\xe9quipe n'est disponible qu'en mode carri\xe8re"), 1u);
    m_oNatives.m_fn_oCall("GameManager_ObjectifSponsor_SetNewObjectifs", {Net_fnInt(1), Net_fnInt(2), Net_fnInt(3), Net_fnInt(4)});
    // Three shared reports and one for the change of team make four. The sponsor's objectives are
    // also refused but add nothing, so their firing count below is what shows it.
    EXPECT_EQ(m_oLog.m_fn_uiCount("ASSERT ! "), uiReports + 4);
    // The braces copy the counters as they stand now, so the list has to be built again after the
    // mode changes.
    for (int iFirings : {oMedia.m_iNumFirings, oCounter.m_iNumFirings, oNewTeam.m_iNumFirings, oObjectives.m_iNumFirings,
                         oTraining.m_iNumFirings})
        EXPECT_EQ(iFirings, 0);

    // A career: each acts and answers the rules' answer.
    iMode = 1;
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_TalkToMediaValidate", {Net_fnInt(1), Net_fnInt(2), Net_fnInt(3), Net_fnInt(4)}), 5);
    EXPECT_EQ(m_oNatives.m_fn_fCall("GameManager_GetInvitationCounterProposal", {Net_fnFloat(1.5f)}), 3.0f);
    m_oNatives.m_fn_oCall("GameManager_SetTrainerAndExercise", {Net_fnInt(1), Net_fnInt(2), Net_fnInt(3)});
    m_oNatives.m_fn_oCall("GameManager_SetPlayerNewTeam", {Net_fnInt(1), Net_fnInt(2)});
    m_oNatives.m_fn_oCall("GameManager_ObjectifSponsor_SetNewObjectifs", {Net_fnInt(1), Net_fnInt(2), Net_fnInt(3), Net_fnInt(4)});
    for (int iFirings : {oMedia.m_iNumFirings, oCounter.m_iNumFirings, oNewTeam.m_iNumFirings, oObjectives.m_iNumFirings,
                         oTraining.m_iNumFirings})
        EXPECT_EQ(iFirings, 1);
    // The total has not moved since the season, so none of the five natives reports in a career.
    EXPECT_EQ(m_oLog.m_fn_uiCount("ASSERT ! "), uiReports + 4);

    // Without the game object the training plan is left alone, whatever the mode.
    m_oLibrary.m_fn_vSetGame(nullptr);
    m_oNatives.m_fn_oCall("GameManager_SetTrainerAndExercise", {Net_fnInt(1), Net_fnInt(2), Net_fnInt(3)});
    EXPECT_EQ(oTraining.m_iNumFirings, 1);
}

TEST_F(ManagementNativesTest, TheLadderDatabaseIsMadeInALadderGameOnly)
{
    // Read by reference in the answer below: 0 is an ordinary game and 1 a ladder game, and the
    // test changes it between the two calls of the native.
    int iLadder = 0;
    CTestAnswer<int()> oLadder(IsLadderSignal(), [&] { return iLadder; });
    std::vector<std::string> astrCaracs;
    CTestAnswer<int(int, int, float)> oCarac(SetCyclistCarac(), [&](int _iCarac, int _iCyclist, float _fValue) {
        // Each firing is kept as "characteristic:cyclist:value", with the value cut to a whole
        // number so that the texts compare exactly.
        astrCaracs.push_back(std::to_string(_iCarac) + ":" + std::to_string(_iCyclist) + ":" + std::to_string(static_cast<int>(_fValue)));
        return 0;
    });

    // The native answers 0 here and in a ladder game as well, so the result says nothing about the
    // work done. The rows and the recorded firings are checked instead.
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_MakeLadderDB"), 0);
    EXPECT_TRUE(astrCaracs.empty());
    for (int iCyclist : {1, 2, 3})
        EXPECT_EQ(m_fn_iServer(DYN_cyclist_fkIDteam, iCyclist), 5) << iCyclist;
    EXPECT_EQ(m_fn_iServer(STA_race_gene_i_riders_min, 1), 5);
    EXPECT_EQ(m_oLog.m_fn_uiCount("ASSERT ! "), 0u);

    iLadder = 1;
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_MakeLadderDB"), 0);
    // Rider 1 takes his ladder team and the twelve values of ladder rider 2, columns 1 to 12.
    EXPECT_EQ(m_fn_iServer(DYN_cyclist_fkIDteam, 1), 7);
    // The values rise from 61 to 72 with the ladder's columns while the first numbers do not:
    // column 1 goes to characteristic 5, column 2 to 0, column 3 to 11. The comparison covers the
    // whole list, so it also proves that riders 2 and 3 got no values.
    EXPECT_EQ(astrCaracs, (std::vector<std::string>{"5:1:61", "0:1:62", "11:1:63", "8:1:64", "7:1:65", "6:1:66", "10:1:67",
                                                    "9:1:68", "3:1:69", "4:1:70", "2:1:71", "1:1:72"}));
    // Rider 2 has no ladder rider: no contract.
    EXPECT_EQ(m_fn_iServer(DYN_cyclist_fkIDteam, 2), 61);
    // Rider 3 names a ladder rider that does not exist: reported, his team taken, no values.
    EXPECT_EQ(m_fn_iServer(DYN_cyclist_fkIDteam, 3), 9);
    EXPECT_EQ(m_fn_uiReports("GameManager_MakeLadderDB : cyclist 3 names the ladder cyclist 77, which does not exist"), 1u);
    // Race 1 has a ladder stage; race 2 none.
    EXPECT_EQ(m_fn_iServer(STA_race_gene_i_riders_min, 1), 6);
    EXPECT_EQ(m_fn_iServer(STA_race_gene_i_riders_per_team, 1), 6);
    EXPECT_EQ(m_fn_iServer(STA_race_gene_i_riders_min, 2), 5);
    EXPECT_EQ(m_fn_iServer(STA_race_gene_i_riders_per_team, 2), 8);
}

TEST_F(ManagementNativesTest, TheLadderCheckTakesTheStageFileAndItsDigest)
{
    int iLadder = 0;
    CTestAnswer<int()> oLadder(IsLadderSignal(), [&] { return iLadder; });
    // Outside a ladder game the stage passes with 1 and the game object is not asked, as the empty
    // list of checks shows.
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_CheckMD5Ladder", {Net_fnInt(11)}), 1);
    EXPECT_TRUE(m_oGame.m_astrLadderChecks.empty());

    iLadder = 1;
    // The test's game object answers true to every check, so the 1 only shows that its answer is
    // passed on. What the native chose to send, the path and the digest, is read from the recorded
    // text.
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_CheckMD5Ladder", {Net_fnInt(11)}), 1);
    // The ladder's own file is checked, not the stage's ordinary one.
    EXPECT_EQ(m_oGame.m_astrLadderChecks, std::vector<std::string>{"./TQ_Stages/flat_ladder.xml 5e11d"});
    // A stage without a ladder file (its ordinary file aside), or whose ladder file would leave
    // the stages' folder, fails unasked.
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_CheckMD5Ladder", {Net_fnInt(21)}), 0);
    // The game object would have said true, so a 0 must come from the native refusing by itself
    // before asking.
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_CheckMD5Ladder", {Net_fnInt(12)}), 0);
    EXPECT_EQ(m_fn_uiReports("the stage file \"../outside_ladder.xml\" of stage 12 leaves the stages' folder"), 1u);
    // Still the single check made for stage 11; neither refused stage was passed to the game
    // object.
    EXPECT_EQ(m_oGame.m_astrLadderChecks.size(), 1u);
}

TEST_F(ManagementNativesTest, APlayersConfirmationSettlesTheOfferOfThatKeyOnly)
{
    // Every team counts as human here, whatever its number.
    CTestAnswer<int(int)> oHuman(fn_poEvent_IsHumanTeam(), [](int) { return 1; });
    std::vector<SSolvedOffer> aoSolved;
    // The offer arrives by reference and is copied into the list, so its fields can be read after
    // the firing has ended.
    CTestAnswer<int(const SSolvedOffer&)> oSolved(TransferOfferSolved(), [&](const SSolvedOffer& _roOffer) {
        aoSolved.push_back(_roOffer);
        return 0;
    });
    // The first argument is the offer's key. Key 41 has no row, so the native must report and fire
    // nothing, rather than settle the neighbouring offer 40.
    m_oNatives.m_fn_oCall("GameManager_Transfer_PlayerOfferSolved", {Net_fnInt(41), Net_fnInt(2)});
    EXPECT_TRUE(aoSolved.empty());
    EXPECT_EQ(m_fn_uiReports("GameManager_Transfer_PlayerOfferSolved : no transfer offer 41, nothing settled"), 1u);

    m_oNatives.m_fn_oCall("GameManager_Transfer_PlayerOfferSolved", {Net_fnInt(40), Net_fnInt(2)});
    // ASSERT_EQ ends the test when no offer was sent, because calling front() on an empty vector
    // is undefined.
    ASSERT_EQ(aoSolved.size(), 1u);
    const SSolvedOffer& roSolved = aoSolved.front();
    // The native is given two numbers only, so most of these fields have to be filled in from
    // elsewhere than the call.
    EXPECT_EQ(roSolved.iSearchList, 4);
    EXPECT_EQ(roSolved.iCyclist, 2);
    EXPECT_EQ(roSolved.iTeam, 7);
    EXPECT_EQ(roSolved.iStatus, 2);
    EXPECT_EQ(roSolved.fSalary, 25000.0f);
    EXPECT_EQ(roSolved.iContractLength, 2);
    EXPECT_EQ(roSolved.iAffiliationIndex, 1);
    EXPECT_EQ(roSolved.iRelegationClause, 1);
    EXPECT_EQ(roSolved.fExtraAmount, 500.0f);
}

TEST_F(ManagementNativesTest, AnInjuryInTrainingUpdatesTheRidersStates)
{
    // Both answers write into the same list, so it records the order of the two signals and not
    // just that they fired.
    std::vector<std::string> astrFirings;
    CTestAnswer<int(int)> oInjury(fn_poEvent_CreateTrainingInjury(), [&](int _iCyclist) {
        astrFirings.push_back("injury " + std::to_string(_iCyclist));
        return 0;
    });
    CTestAnswer<int()> oStates(UpdateCyclistStates(), [&] {
        astrFirings.push_back("states");
        return 0;
    });
    EXPECT_EQ(m_oNatives.m_fn_oCall("GameManager_CreateTrainingInjury", {Net_fnInt(3)}).GetType(), eNoType);
    // The injury has to come before the states, so that the update runs when the injury has
    // already been created.
    EXPECT_EQ(astrFirings, (std::vector<std::string>{"injury 3", "states"}));
}

} // namespace
