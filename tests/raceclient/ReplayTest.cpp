// The replay: the packets a live client read, saved to a compressed chunk file, loaded again,
// and played back at any speed with seeking; the file checked before use.
#include "ClientRaceFixture.h"

#include "core/chunk/ChunkSave.h"
#include "core/memory/MemBlock.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "support/ScratchFolder.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::vector<char> fnReadBytes(const std::string& _strPath)
{
    std::ifstream oFile(_strPath, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
}

void fnWriteBytes(const std::string& _strPath, const std::vector<char>& _vecBytes)
{
    std::ofstream oFile(_strPath, std::ios::binary | std::ios::trunc);
    oFile.write(_vecBytes.data(), static_cast<std::streamsize>(_vecBytes.size()));
}

class ReplayTest : public ClientRaceTest
{
protected:
    ReplayTest() : m_oScratch(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        fn_poGetRandom()->m_fn_vSetSeed(155);
    }

    // A live client watching the fixture's road race for a time, in the game's steps.
    IRC2_CRace_Abstract& m_fn_roWatch(float _fSeconds)
    {
        IRS2_CNormalRace& roServer = m_fn_roMakeServer(20000.0f);
        IRC2_CRace_Abstract& roClient = m_fn_roMakeClient();
        m_fn_vStartServer();
        const float fStart = roServer.m_fn_fGetRaceClock();
        while (roServer.m_fn_fGetRaceClock() - fStart < _fSeconds)
        {
            for (int f = 0; f < 3; ++f)
                roClient.m_fn_iOnFrame(1.0f / 30.0f);
            roServer.m_fn_vOnFrame(HARNESS_GAME_STEP);
        }
        return roClient;
    }
    // A client that follows no race, for playing a replay back (a replay client when the game
    // asks for one: its file comes from the folder).
    std::unique_ptr<IRC2_CRace_Abstract> m_fn_spMakeViewer(const std::string& _strReplayFolder = "")
    {
        IRC2_SRaceArguments oArguments;
        oArguments.m_poGameWorld = &m_oWorld;
        oArguments.m_poStage = m_oCourse.m_spStage.get();
        oArguments.m_poSpline = m_oCourse.m_poSpline.get();
        oArguments.m_iStageID = 1;
        oArguments.m_poNetManager = &m_oNetManager;
        oArguments.m_poLocalServer = &m_oStubServer;
        oArguments.m_usServerPort = 0;
        oArguments.m_usClientPort = 0;
        oArguments.m_strReplayFolder = _strReplayFolder;
        return std::make_unique<IRC2_CRace_Abstract>(oArguments);
    }
    std::string m_fn_strFile(const char* _szName) const { return (m_oScratch.m_fn_oGetPath() / _szName).string(); }

    ScratchFolder m_oScratch;
};

} // namespace

TEST_F(ReplayTest, SavedLoadedAndSavedAgainTheFileIsTheSame)
{
    IRC2_CRace_Abstract& roLive = m_fn_roWatch(20.0f);
    const auto& roRecords = roLive.m_fn_roGetReplayRecords();
    ASSERT_GT(roRecords.size(), 100u);
    // Each image is the packet's wire form: headers and whole value words.
    for (const auto& rspRecord : roRecords)
    {
        EXPECT_GE(rspRecord->m_uiSize, 20u);
        EXPECT_EQ(rspRecord->m_uiSize % 4, 0u);
    }
    EXPECT_EQ(roLive.m_fn_poGetReplayBuffer()->m_fn_uiGetSize(), IRC2_CReplayBuffer::s_uiOriginalSize);
    const std::string strFirst = m_fn_strFile("first.bin");
    roLive.m_fn_vSaveReplayData(strFirst.c_str());
    const std::vector<char> vecFirst = fnReadBytes(strFirst);
    // Compressed: far below the 8 MB buffer it holds.
    ASSERT_FALSE(vecFirst.empty());
    EXPECT_LT(vecFirst.size(), IRC2_CReplayBuffer::s_uiOriginalSize / 4);

    std::unique_ptr<IRC2_CRace_Abstract> spViewer = m_fn_spMakeViewer();
    ASSERT_TRUE(spViewer->m_fn_bLoadReplay(strFirst.c_str()));
    const auto& roLoaded = spViewer->m_fn_roGetReplayRecords();
    ASSERT_EQ(roLoaded.size(), roRecords.size());
    for (std::size_t i = 0; i < roLoaded.size(); ++i)
    {
        EXPECT_EQ(roLoaded[i]->m_uiOffset, roRecords[i]->m_uiOffset);
        EXPECT_EQ(roLoaded[i]->m_uiSize, roRecords[i]->m_uiSize);
        EXPECT_EQ(roLoaded[i]->m_iPacketIndex, roRecords[i]->m_iPacketIndex);
        EXPECT_EQ(roLoaded[i]->m_fRaceTime, roRecords[i]->m_fRaceTime);
        EXPECT_EQ(roLoaded[i]->m_fTimeFactor, roRecords[i]->m_fTimeFactor);
    }
    const IRC2_CReplayBuffer* poOwn = spViewer->m_fn_poGetReplayBuffer();
    ASSERT_NE(poOwn, roLive.m_fn_poGetReplayBuffer());
    EXPECT_EQ(poOwn->m_fn_uiGetSize(), roLive.m_fn_poGetReplayBuffer()->m_fn_uiGetSize());
    EXPECT_EQ(poOwn->m_fn_uiGetWriteOffset(), roLive.m_fn_poGetReplayBuffer()->m_fn_uiGetWriteOffset());
    EXPECT_TRUE(std::equal(poOwn->m_fn_pucGetData(), poOwn->m_fn_pucGetData() + poOwn->m_fn_uiGetSize(),
                           roLive.m_fn_poGetReplayBuffer()->m_fn_pucGetData()));
    const std::string strSecond = m_fn_strFile("second.bin");
    spViewer->m_fn_vSaveReplayData(strSecond.c_str());
    EXPECT_EQ(fnReadBytes(strSecond), vecFirst);
}

TEST_F(ReplayTest, PlaybackReadsWhatTheClockPassesHaltsAtTheEndAndSeeksBack)
{
    IRC2_CRace_Abstract& roLive = m_fn_roWatch(20.0f);
    const std::string strFile = m_fn_strFile("race.bin");
    roLive.m_fn_vSaveReplayData(strFile.c_str());
    std::unique_ptr<IRC2_CRace_Abstract> spViewer = m_fn_spMakeViewer();
    IRC2_CRace_Abstract& roViewer = *spViewer;
    ASSERT_TRUE(roViewer.m_fn_bLoadReplay(strFile.c_str()));
    const auto& roRecords = roViewer.m_fn_roGetReplayRecords();
    const int n = static_cast<int>(roRecords.size());
    EXPECT_EQ(roViewer.m_fn_fGetReplayPercentage(), 0.0f);
    roViewer.m_fn_vShowReplay(1);
    ASSERT_EQ(roViewer.m_fn_bIsReplay(), 1);
    EXPECT_EQ(roViewer.m_fn_fGetReplayLength(), roRecords.back()->m_fRaceTime);
    EXPECT_EQ(roViewer.m_fn_fGetDisplayClock(), roRecords.front()->m_fRaceTime);
    // The race screen's clock counts from the race's start as the live view learnt it, whatever
    // part of the replay is sought.
    ASSERT_TRUE(roLive.m_fn_bIsRaceStartKnown());
    EXPECT_TRUE(roViewer.m_fn_bIsRaceStartKnown());
    EXPECT_EQ(roViewer.m_fn_fGetRaceStart(), roLive.m_fn_fGetRaceStart());
    EXPECT_EQ(roViewer.m_fn_iGetDisplayTenths(), 0);
    // The records the clock passed, for a clock.
    auto fnPassed = [&](float _fClock) {
        return static_cast<int>(std::count_if(roRecords.begin(), roRecords.end(),
                                              [&](const auto& rsp) { return rsp->m_fRaceTime <= _fClock; }));
    };

    // At speed 2 a frame reads every record the doubled clock passes.
    roViewer.m_fn_vSetReplaySpeed(2.0f);
    for (int f = 0; f < 15; ++f)
    {
        roViewer.m_fn_iOnFrame(0.1f);
        ASSERT_EQ(roViewer.m_fn_iGetReplayCursor(), fnPassed(roViewer.m_fn_fGetDisplayClock())) << f;
    }
    EXPECT_NEAR(roViewer.m_fn_fGetDisplayClock(), roRecords.front()->m_fRaceTime + 3.0f, 1e-3f);

    // A seek back: the riders are placed at once where the packets before the clock put them.
    roViewer.m_fn_vSetReplaySpeed(1.0f);
    roViewer.m_fn_vSetReplayPercentage(80.0f);
    roViewer.m_fn_iOnFrame(0.0f);
    const float fLate = roViewer.m_fn_poGetCyclist(0)->m_fn_fGetDisplayedPosition();
    roViewer.m_fn_vSetReplayPercentage(30.0f);
    EXPECT_EQ(roViewer.m_fn_iGetReplayCursor(), 0);
    roViewer.m_fn_iOnFrame(0.0f);
    EXPECT_EQ(roViewer.m_fn_iGetReplayCursor(), fnPassed(roViewer.m_fn_fGetDisplayClock()));
    EXPECT_NEAR(roViewer.m_fn_fGetReplayPercentage(), 30.0f, 1e-3f);
    for (int i = 0; i < roViewer.m_fn_iGetNumCyclists(); ++i)
    {
        const IRC2_CCyclist* poCyclist = roViewer.m_fn_poGetCyclist(i);
        EXPECT_EQ(poCyclist->m_fn_fGetDisplayedPosition(), poCyclist->m_fn_fGetReceived(eSplineActorValue_Position)) << i;
    }
    EXPECT_LT(roViewer.m_fn_poGetCyclist(0)->m_fn_fGetDisplayedPosition(), fLate);

    // 100 %: the clock at the last record, which is played; the next frame halts the replay.
    roViewer.m_fn_vSetReplayPercentage(100.0f);
    EXPECT_EQ(roViewer.m_fn_fGetDisplayClock(), roRecords.back()->m_fRaceTime);
    roViewer.m_fn_iOnFrame(0.0f);
    EXPECT_EQ(roViewer.m_fn_iGetReplayCursor(), n);
    EXPECT_EQ(roViewer.m_fn_fGetRaceTime(), roRecords.back()->m_fRaceTime);
    roViewer.m_fn_iOnFrame(0.1f);
    EXPECT_EQ(roViewer.m_fn_fGetReplaySpeed(), 0.0f);

    // Hidden: the live clocks come back.
    roViewer.m_fn_vHideReplay();
    EXPECT_EQ(roViewer.m_fn_bIsReplay(), 0);
    EXPECT_EQ(roViewer.m_fn_fGetReplaySpeed(), 1.0f);
}

TEST_F(ReplayTest, APausedStretchIsCrossedAtOnce)
{
    IRS2_CNormalRace& roServer = m_fn_roMakeServer(20000.0f);
    IRC2_CRace_Abstract& roLive = m_fn_roMakeClient();
    m_fn_vStartServer();
    auto fnRun = [&](int _iSteps) {
        for (int i = 0; i < _iSteps; ++i)
        {
            roLive.m_fn_iOnFrame(0.1f);
            roServer.m_fn_vOnFrame(HARNESS_GAME_STEP);
        }
    };
    fnRun(50);
    roServer.m_fn_vSetRaceSpeed(0.0f);
    fnRun(50);
    roServer.m_fn_vSetRaceSpeed(1.0f);
    fnRun(50);
    const std::string strFile = m_fn_strFile("paused.bin");
    roLive.m_fn_vSaveReplayData(strFile.c_str());
    std::unique_ptr<IRC2_CRace_Abstract> spViewer = m_fn_spMakeViewer();
    ASSERT_TRUE(spViewer->m_fn_bLoadReplay(strFile.c_str()));
    const auto& roRecords = spViewer->m_fn_roGetReplayRecords();
    // No record carries a time scale of 0.
    for (const auto& rspRecord : roRecords)
        ASSERT_NE(rspRecord->m_fTimeFactor, 0.0f);
    spViewer->m_fn_vShowReplay(1);
    // Played in steps of 0.1 s, every frame reads the records its clock passed: none waits.
    int iFrames = 0;
    while (spViewer->m_fn_iGetReplayCursor() < static_cast<int>(roRecords.size()) && iFrames < 2000)
    {
        spViewer->m_fn_iOnFrame(0.1f);
        ++iFrames;
    }
    EXPECT_LE(static_cast<float>(iFrames) * 0.1f, roRecords.back()->m_fRaceTime - roRecords.front()->m_fRaceTime + 0.2f);
}

TEST_F(ReplayTest, NoReplayMakesNoRecordAndSavesNothing)
{
    IRC2_fnGetClientContext().m_bNoReplay = 1;
    IRC2_CRace_Abstract& roLive = m_fn_roWatch(5.0f);
    EXPECT_TRUE(roLive.m_fn_roGetReplayRecords().empty());
    const std::string strFile = m_fn_strFile("none.bin");
    roLive.m_fn_vSaveReplayData(strFile.c_str());
    EXPECT_FALSE(std::filesystem::exists(strFile));
    // Showing the race so far does nothing either.
    roLive.m_fn_vShowReplay(0);
    EXPECT_EQ(roLive.m_fn_bIsReplay(), 0);
}

TEST_F(ReplayTest, DamagedFilesAreRefusedOrTrimmedWithAReport)
{
    IRC2_CRace_Abstract& roLive = m_fn_roWatch(3.0f);
    const std::string strGood = m_fn_strFile("good.bin");
    roLive.m_fn_vSaveReplayData(strGood.c_str());
    const std::vector<char> vecGood = fnReadBytes(strGood);
    const std::size_t uiRecords = roLive.m_fn_roGetReplayRecords().size();
    std::unique_ptr<IRC2_CRace_Abstract> spViewer = m_fn_spMakeViewer();
    const std::string strBad = m_fn_strFile("bad.bin");
    CRaceReports oReports;
    // Cut anywhere: refused.
    for (std::size_t uiCut = 0; uiCut < vecGood.size(); uiCut += 64)
    {
        fnWriteBytes(strBad, std::vector<char>(vecGood.begin(), vecGood.begin() + static_cast<std::ptrdiff_t>(uiCut)));
        EXPECT_FALSE(spViewer->m_fn_bLoadReplay(strBad.c_str())) << uiCut;
        EXPECT_TRUE(spViewer->m_fn_roGetReplayRecords().empty());
    }
    // Flipped bytes: refused, or what is kept lies within its buffer.
    for (std::size_t uiAt = 0; uiAt < vecGood.size(); uiAt += 97)
    {
        std::vector<char> vecFlipped = vecGood;
        vecFlipped[uiAt] = static_cast<char>(vecFlipped[uiAt] ^ 0x5A);
        fnWriteBytes(strBad, vecFlipped);
        if (!spViewer->m_fn_bLoadReplay(strBad.c_str()))
            continue;
        for (const auto& rspRecord : spViewer->m_fn_roGetReplayRecords())
            EXPECT_LE(std::uint64_t{rspRecord->m_uiOffset} + rspRecord->m_uiSize, spViewer->m_fn_poGetReplayBuffer()->m_fn_uiGetSize());
    }
    EXPECT_GT(oReports.m_fn_uiCountAll(), 0u);

    // A file announcing 2 GiB, and records past its buffer: the buffer is what the file holds,
    // the records outside it are dropped.
    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, 0x10000, "replay test");
    Chk_CSave oSave(&oBlock);
    ASSERT_EQ(oSave.vOpenFile(strBad.c_str(), true), C_File_eError_OK);
    const std::uint8_t aucBuffer[64] = {};
    const std::uint32_t auiWords[] = {0x80000000u, 0, 0, 2};
    oSave.vOpenChunk(0);
    oSave.vOpenChunk(1);
    oSave.vWrite(&auiWords[0], 4);
    oSave.vCloseChunk(1);
    oSave.vOpenChunk(2);
    oSave.vWrite(aucBuffer, sizeof(aucBuffer));
    oSave.vCloseChunk(2);
    oSave.vOpenChunk(3);
    oSave.vWrite(&auiWords[3], 4);
    oSave.vCloseChunk(3);
    oSave.vOpenChunk(4);
    oSave.vOpenArray(3);
    // Within; past the end; too small to be a packet.
    const std::uint32_t aauiRecords[3][5] = {{0, 24, 1, 0, 0}, {40, 1000, 1, 0, 0}, {8, 4, 1, 0, 0}};
    for (const auto& rauiRecord : aauiRecords)
        oSave.vWrite(rauiRecord, sizeof(rauiRecord));
    oSave.vCloseArray();
    oSave.vCloseChunk(4);
    oSave.vCloseChunk(0);
    ASSERT_EQ(oSave.vCloseFile(), C_File_eError_OK);
    ASSERT_TRUE(spViewer->m_fn_bLoadReplay(strBad.c_str()));
    EXPECT_EQ(spViewer->m_fn_poGetReplayBuffer()->m_fn_uiGetSize(), sizeof(aucBuffer));
    ASSERT_EQ(spViewer->m_fn_roGetReplayRecords().size(), 1u);
    EXPECT_EQ(spViewer->m_fn_roGetReplayRecords()[0]->m_uiSize, 24u);
    EXPECT_GE(oReports.m_fn_uiCountLogged("records outside its buffer dropped"), 1u);
    // The live client's records are untouched by it all.
    EXPECT_EQ(roLive.m_fn_roGetReplayRecords().size(), uiRecords);
}

// A replay keeps whether its race was a mini race (the last stretch of its stage), so that it is
// raced again on the same path: the mark is read back, before the race is built and with the
// file, and kept when a loaded replay is saved again. A file made before the mark was kept has
// none and is a whole stage's race; a file that cannot be read gives no mark.
TEST_F(ReplayTest, TheMiniRaceMarkIsKeptAndAFileWithoutItIsAWholeStagesRace)
{
    IRC2_CRace_Abstract& roLive = m_fn_roWatch(3.0f);
    ASSERT_FALSE(roLive.m_fn_roGetReplayRecords().empty());
    // The fixture's race path is a whole stage's.
    EXPECT_FALSE(roLive.m_fn_bIsMiniRaceReplay());
    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, 0x10000, "replay test");
    struct SCase
    {
        const char* m_szName;
        bool m_bWritten; // through the replay writer, else in the format without the mark
        bool m_bMiniRace;
    };
    for (const SCase& roCase : {SCase{"mini.bin", true, true}, SCase{"whole.bin", true, false}, SCase{"older.bin", false, false}})
    {
        SCOPED_TRACE(roCase.m_szName);
        const std::string strFile = m_fn_strFile(roCase.m_szName);
        Chk_CSave oSave(&oBlock);
        ASSERT_EQ(oSave.vOpenFile(strFile.c_str(), true), C_File_eError_OK);
        if (roCase.m_bWritten)
            IRC2_fnWriteReplay(oSave, roLive.m_fn_poGetReplayBuffer(), roLive.m_fn_roGetReplayRecords(), roCase.m_bMiniRace);
        else
        {
            const std::uint8_t aucBuffer[64] = {};
            const std::uint32_t auiWords[] = {sizeof(aucBuffer), 1};
            const std::uint32_t auiRecord[5] = {0, 24, 1, 0, 0};
            oSave.vOpenChunk(0);
            oSave.vOpenChunk(1);
            oSave.vWrite(&auiWords[0], 4);
            oSave.vCloseChunk(1);
            oSave.vOpenChunk(2);
            oSave.vWrite(aucBuffer, sizeof(aucBuffer));
            oSave.vCloseChunk(2);
            oSave.vOpenChunk(3);
            oSave.vWrite(&auiWords[1], 4);
            oSave.vCloseChunk(3);
            oSave.vOpenChunk(4);
            oSave.vOpenArray(1);
            oSave.vWrite(auiRecord, sizeof(auiRecord));
            oSave.vCloseArray();
            oSave.vCloseChunk(4);
            oSave.vCloseChunk(0);
        }
        ASSERT_EQ(oSave.vCloseFile(), C_File_eError_OK);

        bool bMark = !roCase.m_bMiniRace;
        {
            // A good file is read without a report.
            CRaceReports oReports;
            ASSERT_TRUE(IRC2_fnReadMiniRaceMark(strFile.c_str(), &bMark));
            EXPECT_EQ(oReports.m_fn_uiCountAll(), 0u);
        }
        EXPECT_EQ(bMark, roCase.m_bMiniRace);
        IRC2_SReplayFile oFile;
        ASSERT_TRUE(IRC2_fnLoadReplayFile(&oBlock, strFile.c_str(), oFile));
        EXPECT_EQ(oFile.m_bMiniRace, roCase.m_bMiniRace);
        EXPECT_FALSE(oFile.m_vecRecords.empty());

        std::unique_ptr<IRC2_CRace_Abstract> spViewer = m_fn_spMakeViewer();
        ASSERT_TRUE(spViewer->m_fn_bLoadReplay(strFile.c_str()));
        EXPECT_EQ(spViewer->m_fn_bIsMiniRaceReplay(), roCase.m_bMiniRace);
        const std::string strAgain = m_fn_strFile("again.bin");
        spViewer->m_fn_vSaveReplayData(strAgain.c_str());
        bMark = !roCase.m_bMiniRace;
        ASSERT_TRUE(IRC2_fnReadMiniRaceMark(strAgain.c_str(), &bMark));
        EXPECT_EQ(bMark, roCase.m_bMiniRace);
    }
    bool bMark = true;
    EXPECT_FALSE(IRC2_fnReadMiniRaceMark(m_fn_strFile("missing.bin").c_str(), &bMark));
    EXPECT_FALSE(bMark);
}

TEST_F(ReplayTest, AReplayClientShowsWhatTheLiveClientShowed)
{
    // Live: the fixture's race watched for 60 s, the client drawn at 30 frames a second.
    IRS2_CNormalRace& roServer = m_fn_roMakeServer(20000.0f);
    IRC2_CRace_Abstract& roLive = m_fn_roMakeClient();
    m_fn_vStartServer();
    const float fSample = roServer.m_fn_fGetRaceClock() + 30.0f;
    std::vector<float> vecLive;
    const float fEnd = roServer.m_fn_fGetRaceClock() + 60.0f;
    while (roServer.m_fn_fGetRaceClock() < fEnd)
    {
        roServer.m_fn_vOnFrame(HARNESS_GAME_STEP);
        for (int f = 0; f < 3; ++f)
        {
            roLive.m_fn_iOnFrame(1.0f / 30.0f);
            if (vecLive.empty() && roLive.m_fn_fGetRaceTime() >= fSample)
                for (int i = 0; i < roLive.m_fn_iGetNumCyclists(); ++i)
                    vecLive.push_back(roLive.m_fn_poGetCyclist(i)->m_fn_fGetDisplayedPosition());
        }
    }
    ASSERT_FALSE(vecLive.empty());
    // The riders are on their way, not all at one place.
    EXPECT_GT(*std::max_element(vecLive.begin(), vecLive.end()), *std::min_element(vecLive.begin(), vecLive.end()));
    // Saved where the game keeps replays, under the current scenario's name.
    CLocalDatabase oLocal(TUTORIAL_LOCAL_DB);
    oLocal.m_fn_vSetCurrentSlot(2);
    const std::string strFolder = m_oScratch.m_fn_strGetPath() + "/";
    roLive.m_fn_vSaveReplayData((strFolder + "Mission_2.bin").c_str());
    m_poServer.reset();
    m_poClient.reset();

    // The replay client: built with the game's replay flag, it loads the file and plays it in
    // the same steps.
    DBS_CAccessor(&m_fn_roDatabase(), GAM_config_gene_i_replay).iSet(EROW_Index, 0, 1);
    std::unique_ptr<IRC2_CRace_Abstract> spReplay = m_fn_spMakeViewer(strFolder);
    IRC2_CRace_Abstract& roReplay = *spReplay;
    ASSERT_EQ(roReplay.m_fn_bIsReplay(), 1);
    ASSERT_GT(roReplay.m_fn_fGetReplayLength(), 50.0f);
    std::vector<float> vecReplay;
    for (int f = 0; f < 30 * 70 && vecReplay.empty(); ++f)
    {
        roReplay.m_fn_iOnFrame(1.0f / 30.0f);
        if (roReplay.m_fn_fGetRaceTime() >= fSample)
            for (int i = 0; i < roReplay.m_fn_iGetNumCyclists(); ++i)
                vecReplay.push_back(roReplay.m_fn_poGetCyclist(i)->m_fn_fGetDisplayedPosition());
    }
    ASSERT_EQ(vecReplay.size(), vecLive.size());
    for (std::size_t i = 0; i < vecLive.size(); ++i)
        EXPECT_NEAR(vecReplay[i], vecLive[i], 0.5f) << i;
}

TEST_F(ReplayTest, AReplayClientWithoutItsFileRunsLive)
{
    CLocalDatabase oLocal(TUTORIAL_LOCAL_DB);
    oLocal.m_fn_vSetCurrentSlot(3);
    DBS_CAccessor(&m_fn_roDatabase(), GAM_config_gene_i_replay).iSet(EROW_Index, 0, 1);
    CRaceReports oReports;
    m_fn_roMakeServer();
    std::unique_ptr<IRC2_CRace_Abstract> spClient = m_fn_spMakeViewer();
    EXPECT_EQ(spClient->m_fn_bIsReplay(), 0);
    EXPECT_EQ(spClient->m_fn_fGetReplayLength(), 0.0f);
    EXPECT_EQ(spClient->m_fn_fGetReplayPercentage(), 0.0f);
    EXPECT_TRUE(oReports.m_fn_bLogged("Mission_3.bin has no record to play: live race shown"));
}
