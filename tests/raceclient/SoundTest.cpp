// The race sound over the silent output: which samples its channels play, from where in the file,
// at what rate, place and volume; the riders' channels shared among the nearest; engines, rain,
// wind and helicopter; the gates of the time factor; the podium and the end.
#include "SoundFixture.h"

#include "raceclient/sound/Commentary.h"
#include "raceclient/sound/RiderChannelAllocator.h"

#include <fstream>

namespace {

// Gives the event ids in queue order, so a test can compare the queue's length around a call or
// count one id. It reads through the commentary pointer, so the sound passed in must have a
// commentary.
std::vector<int> fnEventsQueued(const IRC2_CSound& _roSound)
{
    std::vector<int> aiEvents;
    for (const SoundRequest& roRequest : _roSound.m_fn_poGetCommentary()->m_fn_roGetQueue())
        aiEvents.push_back(roRequest.m_iEventId);
    return aiEvents;
}

} // namespace

// The sound is only built here, not updated, until the last part. The checks on files, offsets,
// rates and volumes therefore describe what construction alone leaves: channels that are started
// but paused.
TEST_F(RaceSoundTest, LoopCopiesPlayTheirFilesFromTheirOffsetsAndRatesAndFamiliesStopAtAGap)
{
    m_fn_vWriteFamily("Public", "PublicLoop%d.ogg", 3);
    m_fn_vWriteFamily("cyclists", "Cycle%d.ogg", 4);
    m_fn_vWrite("Public", "PublicSolo1.ogg");
    // Number 2 is left out on purpose: file 3 exists, yet the count below stays at 1.
    m_fn_vWrite("Public", "PublicSolo3.ogg");
    const auto poSound = m_fn_poMake();

    EXPECT_EQ(poSound->m_fn_iGetNumCrowdFiles(), 3);
    EXPECT_EQ(poSound->m_fn_iGetNumRiderFiles(), 4);
    EXPECT_EQ(poSound->m_fn_iGetNumRunningFiles(), 1) << "the family stops at the first missing file";
    EXPECT_EQ(poSound->m_fn_iGetNumSmallCrowdFiles(), 0);
    // Channel i plays file i % 3 + 1 and starts i / 3 * 25000 frames in, so copies of one file do
    // not sound in step. Channel 4 plays file 2 from 25000; channel 6 is the third copy of file 1
    // and starts at 50000.
    const int aiCrowdFiles[] = {1, 2, 3, 1, 2, 3, 1};
    const std::int64_t aiCrowdStarts[] = {0, 0, 0, 25000, 25000, 25000, 50000};
    for (int i = 0; i < IRC2_CSound::s_iNumCrowdChannels; ++i)
    {
        const int iChannel = poSound->m_fn_iGetCrowdChannel(i);
        ASSERT_NE(iChannel, -1) << i;
        EXPECT_EQ(m_oDevice.m_fn_strSample(iChannel), "PublicLoop" + std::to_string(aiCrowdFiles[i]) + ".ogg") << i;
        EXPECT_EQ(m_oDevice.m_fn_iPosition(iChannel), aiCrowdStarts[i]) << i;
        EXPECT_TRUE(m_oDevice.m_fn_bPaused(iChannel)) << i;
        EXPECT_EQ(m_oDevice.m_fn_iVolume(iChannel), fnOutputVolume(0.64f)) << i;
        EXPECT_EQ(poSound->m_fn_iGetSmallCrowdChannel(i), -1) << "no small-crowd files, no channel";
    }
    // With four files each full turn through them adds 10000 to the rate: channel i runs at 44100
    // + i / 4 * 10000, so channel 5 replays Cycle2 at 54100 and channel 8 replays Cycle1 at 64100.
    const int aiRates[] = {44100, 44100, 44100, 44100, 54100, 54100, 54100, 54100, 64100};
    for (int i = 0; i < IRC2_CSound::s_iNumRiderChannels; ++i)
    {
        const int iChannel = poSound->m_fn_iGetRiderChannel(i);
        ASSERT_NE(iChannel, -1) << i;
        EXPECT_EQ(m_oDevice.m_fn_strSample(iChannel), "Cycle" + std::to_string(i % 4 + 1) + ".ogg") << i;
        EXPECT_EQ(m_oDevice.m_fn_iFrequency(iChannel), aiRates[i]) << i;
        EXPECT_TRUE(m_oDevice.m_fn_bPaused(iChannel)) << i;
    }
    // The fixed samples are missing: their channels stay at -1 and the frame skips them.
    EXPECT_EQ(poSound->m_fn_iGetHelicopterChannel(), -1);
    m_oScene.m_fRain = 1.0f;
    m_oScene.m_fWind = 30.0f;
    // Rain and wind are set well above nothing first, so the -1 answers below come from the
    // missing samples and not from calm weather.
    poSound->m_fn_vUpdateRace(0.1f);
    poSound->m_fn_vStartPodiumSound();
    EXPECT_EQ(poSound->m_fn_iGetRainChannel(), -1);
    EXPECT_EQ(poSound->m_fn_iGetWindChannel(), -1);
    EXPECT_EQ(poSound->m_fn_iGetPodiumChannel(), -1);
}

// Reading is all or nothing: a file that fails in any way leaves every value at its default and is
// reported in the log, while a missing file leaves the defaults without a report.
TEST_F(RaceSoundTest, MixingValuesComeFromTheFileOrStayAtTheirDefaults)
{
    const std::string strPath = m_strRoot + "/Volumes.xml";
    // An output stream does not create folders, and this test writes no tones that would have made
    // the root.
    std::filesystem::create_directories(m_strRoot);
    struct SCase
    {
        const char* m_szText; // null: no file
        int m_iFreq;
        float m_fCyclistVol;
        bool m_bReported;
    };
    // The fourth case is the telling one: CyclistFreq is a good number, but CyclistVol cannot be
    // read, so the frequency stays at 44100 too. The last one shows that a well-formed file
    // without a Volumes element also counts as an error.
    const SCase aoCases[] = {
        {nullptr, 44100, 0.92f, false},
        {"<Sound><Volumes CyclistFreq=\"30000\" CyclistVol=\"0.5\"/></Sound>", 30000, 0.5f, false},
        {"<Sound><Volumes CyclistVol=\"0.5\"", 44100, 0.92f, true},
        {"<Sound><Volumes CyclistFreq=\"30000\" CyclistVol=\"loud\"/></Sound>", 44100, 0.92f, true},
        {"<Sound/>", 44100, 0.92f, true},
    };
    for (const SCase& roCase : aoCases)
    {
        // The file of the case before must go, or the case with no file would read it.
        std::filesystem::remove(strPath);
        // The stream is a temporary, closed at the end of the statement, so the text is on disk
        // before it is read.
        if (roCase.m_szText)
            std::ofstream(strPath) << roCase.m_szText;
        // The log gathers reports over all the cases, so only growth since this point tells
        // whether this case reported.
        const std::size_t uiReports = m_oLog.m_fn_uiCount("ASSERT ! ");
        // Fresh defaults for each case; a shared object would carry values over from the case
        // before and hide a failed read.
        IRC2_SSoundVolumes oVolumes;
        IRC2_fnReadSoundVolumes(strPath, oVolumes);
        EXPECT_EQ(oVolumes.m_iCyclistFreq, roCase.m_iFreq) << (roCase.m_szText ? roCase.m_szText : "none");
        EXPECT_FLOAT_EQ(oVolumes.m_fCyclistVol, roCase.m_fCyclistVol);
        EXPECT_FLOAT_EQ(oVolumes.m_fPodiumVol, 0.75f) << "an absent value keeps its default";
        EXPECT_EQ(m_oLog.m_fn_uiCount("ASSERT ! ") > uiReports, roCase.m_bReported);
    }
    // Numbers read the same whatever the process locale.
    std::ofstream(strPath) << "<Sound><Volumes HelicoVol=\"0.25\"/></Sound>";
    IRC2_SSoundVolumes oVolumes;
    EXPECT_TRUE(IRC2_fnReadSoundVolumes(strPath, oVolumes));
    EXPECT_FLOAT_EQ(oVolumes.m_fHelicoVol, 0.25f);
}

// Covers the path from the scene's riders through the allocator to the device: slot i of the
// active list holds the rider heard on rider channel i, which is how the loop pairs the two.
TEST_F(RaceSoundTest, TheNineNearestRidersWhirrWhereTheyRideAndAPausedRaceIsSilent)
{
    m_fn_vWriteFamily("cyclists", "Cycle%d.ogg", 2);
    // Twelve riders along y, rider i at distance 12 - i from the listener: the last nine are nearest.
    for (int i = 0; i < 12; ++i)
        m_oScene.m_aoRiders.push_back({0.0f, static_cast<float>(12 - i), 0.0f});
    // Option 23 acts as a percentage on the race's volumes: 50 gives the factor 0.5 expected
    // below.
    m_oScene.m_oOptions[23] = 50.0f;
    m_oScene.m_fRiderSpeed = 0.694444f; // half of full whirr
    const auto poSound = m_fn_poMake();
    poSound->m_fn_vUpdateRace(0.1f);

    const std::vector<int>& roActive = poSound->m_fn_roGetAllocator().m_fn_roGetActive();
    ASSERT_EQ(roActive.size(), 9u);
    for (int i = 0; i < 9; ++i)
    {
        // Riders 0, 1 and 2 stand at 12, 11 and 10, so the nine nearest are 3 to 11. The order
        // within the list is left open.
        const int iRider = roActive[i];
        EXPECT_GE(iRider, 3) << "one of the nine nearest";
        const int iChannel = poSound->m_fn_iGetRiderChannel(i);
        EXPECT_FALSE(m_oDevice.m_fn_bPaused(iChannel));
        EXPECT_EQ(m_oDevice.m_fn_oPlace(iChannel), m_oScene.m_aoRiders[iRider] + Scene_CPoint3(0.0f, 0.0f, 0.4f));
        // Option 0.5 times the default cyclist volume 0.92 times the speed's 0.5 makes 0.23.
        EXPECT_EQ(m_oDevice.m_fn_iVolume(iChannel), fnOutputVolume(0.5f * 0.92f * 0.5f));
    }
    // A far rider comes nearest: he takes the channel of the farthest.
    m_oScene.m_aoRiders[0] = {0.0f, 0.5f, 0.0f};
    // Rider 0 goes from distance 12 to 0.5. Rider 3, at 9, is now the farthest of the active ones
    // and loses his channel within this one update.
    poSound->m_fn_vUpdateRace(0.1f);
    EXPECT_TRUE(poSound->m_fn_roGetAllocator().m_fn_bIsActive(0));
    EXPECT_FALSE(poSound->m_fn_roGetAllocator().m_fn_bIsActive(3));
    // A paused race: every rider channel silent.
    m_oScene.m_fTimeFactor = 0.0f;
    // A time factor of 0 is checked through the volume, not the paused flag.
    poSound->m_fn_vUpdateRace(0.1f);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m_oDevice.m_fn_iVolume(poSound->m_fn_iGetRiderChannel(i)), 0) << i;
}

// Tests the allocator without a scene or a device: the derived struct supplies the priorities and
// records the channels handed out.
TEST(RiderChannelAllocator, KeepsTheHighestPrioritiesAndANewcomerReplacesTheLowest)
{
    struct CAllocator : IRC2_CRiderChannelAllocator
    {
        // Keeps the last channel given to each rider. Entries of riders since dropped do no harm,
        // as the check below looks up active riders only.
        void m_fn_vAssignChannel(int _iRider, int _iChannel) override { m_oChannels[_iRider] = _iChannel; }
        // Reads the vector at each call, so the test changes a rider's standing just by writing
        // his entry.
        float m_fn_fGetPriority(int _iRider) override { return m_afPriority[_iRider]; }
        std::vector<float> m_afPriority;
        std::map<int, int> m_oChannels;
    } oAllocator;
    for (int i = 0; i < 12; ++i)
    {
        oAllocator.m_afPriority.push_back(static_cast<float>((i * 7) % 12)); // a shuffled order
        // Added after his priority is stored, because the priority lookup indexes the vector
        // without a check.
        oAllocator.m_fn_vAddCandidate(i);
    }
    // Four candidates a step: the set fills, then the better ones come in as the cursor turns.
    oAllocator.m_fn_vSetLimits(9, 4);
    // Three steps of four visit all twelve riders once. 7 and 12 share no factor, so the
    // priorities are 0 to 11, each once: 0, 7, 2, 9, 4, 11, 6, 1, 8, 3, 10, 5. The first nine fill
    // the set; then 3, 10 and 5 push out 0, 1 and 2, which leaves 3 to 11.
    for (int i = 0; i < 3; ++i)
        oAllocator.m_fn_vUpdate();
    std::vector<float> afKept;
    for (const int iRider : oAllocator.m_fn_roGetActive())
        afKept.push_back(oAllocator.m_afPriority[iRider]);
    // The active list is in channel order, not in order of priority, so it is sorted before the
    // comparison.
    std::sort(afKept.begin(), afKept.end());
    EXPECT_EQ(afKept, (std::vector<float>{3, 4, 5, 6, 7, 8, 9, 10, 11}));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(oAllocator.m_oChannels[oAllocator.m_fn_roGetActive()[i]], i) << "channel of its place";
    // The lowest active rider (priority 3) gives way to one that becomes the best.
    const int iLowest = 9; // (9 * 7) % 12 == 3
    // Rider 0 has priority 0 and so was left out of the set until now.
    const int iNewcomer = 0;
    oAllocator.m_afPriority[iNewcomer] = 50.0f;
    // A copy rather than a reference, so the old order survives the updates and gives the place
    // rider 9 held.
    const std::vector<int> aiBefore = oAllocator.m_fn_roGetActive();
    // Again three steps of four, enough for the cursor to reach rider 0 wherever it stands.
    for (int i = 0; i < 3; ++i)
        oAllocator.m_fn_vUpdate();
    EXPECT_TRUE(oAllocator.m_fn_bIsActive(iNewcomer));
    EXPECT_FALSE(oAllocator.m_fn_bIsActive(iLowest));
    const auto itPlace = std::find(aiBefore.begin(), aiBefore.end(), iLowest);
    // Keeping the place means keeping the channel: only the channel of the rider who leaves
    // changes hands, and the other riders go on undisturbed.
    EXPECT_EQ(oAllocator.m_fn_roGetActive()[itPlace - aiBefore.begin()], iNewcomer) << "it takes the same place";
}

TEST_F(RaceSoundTest, EnginesFollowSpeedAndSlope)
{
    // Ratios of 6.67 m/s: flat (6.67 - 5.555556) / 13.888889, uphill (6.67 - 2.222222) / 8.888890.
    const float fFlat = (6.67f - 5.555556f) / 13.888889f;
    // Each ratio is held to 0..1 and gives the pitch 0.6 + 0.6 * ratio. At 6.67 m/s the flat ratio
    // is about 0.080 and the uphill one about 0.500, so the same speed sounds more strained on a
    // climb.
    const float fUphill = (6.67f - 2.222222f) / 8.888890f;
    struct SCase
    {
        float m_fSpeed;
        float m_fHalfSlope;
        float m_fPitch;
    };
    // The first case averages the two ratios to about 0.290, a pitch near 0.774. At 11.2 m/s the
    // uphill ratio is 1.01, held to 1, hence 1.2. At 20 m/s downhill the ratio is 0.44, a pitch of
    // 0.864. At rest the ratio would be negative and is held to 0.
    const SCase aoCases[] = {
        {6.67f, 0.035f, 0.6f + 0.6f * (fFlat + fUphill) / 2.0f}, // halfway between flat and uphill
        {6.67f, 0.0f, 0.6f + 0.6f * fFlat},
        {11.2f, 0.2f, 1.2f},                 // steep climb: the uphill ratio, full
        {20.0f, -0.07f, 0.6f + 0.6f * (20.0f - 13.888889f) / 13.88889f}, // steep descent: the downhill ratio
        {0.0f, 0.0f, 0.6f},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_NEAR(IRC2_fnEnginePitch(roCase.m_fSpeed, roCase.m_fHalfSlope), roCase.m_fPitch, 1e-5f)
            << roCase.m_fSpeed << " " << roCase.m_fHalfSlope;

    // The samples and the vehicles must both be in place before the sound is made, since the
    // engine channels are checked before any update.
    m_fn_vWriteFixedSamples();
    IRC2_SSoundVehicle oCar;
    oCar.m_iKind = 3;
    // Above the top of the flat, uphill and downhill ranges alike, so the target pitch is 1.2
    // whatever the slope.
    oCar.m_fSpeed = 30.0f;
    oCar.m_oPosition = {3.0f, 1.0f, 0.4f};
    IRC2_SSoundVehicle oMoto = oCar;
    oMoto.m_iKind = 1;
    IRC2_SSoundVehicle oHidden = oCar;
    oHidden.m_bHidden = true;
    m_oScene.m_aoVehicles = {oCar, oMoto, oHidden};
    const auto poSound = m_fn_poMake();
    EXPECT_EQ(m_oDevice.m_fn_strSample(poSound->m_fn_iGetVehicleChannel(0)), "CarNewLoop.ogg");
    EXPECT_EQ(m_oDevice.m_fn_strSample(poSound->m_fn_iGetVehicleChannel(1)), "Moto.ogg");
    EXPECT_EQ(poSound->m_fn_iGetVehicleChannel(2), -1) << "a hidden vehicle has no engine";
    EXPECT_EQ(m_oDevice.m_fn_iVolume(poSound->m_fn_iGetVehicleChannel(0)), 0) << "started silent";
    // At full speed the pitch is 1.2; the smoothed pitch goes half way from 1.0 in 1.25 s.
    poSound->m_fn_vUpdateRace(1.25f);
    const int iChannel = poSound->m_fn_iGetVehicleChannel(0);
    // The step is the frame time over 2.5 s: 1.0 + (1.2 - 1.0) * 1.25 / 2.5 = 1.1.
    EXPECT_NEAR(poSound->m_fn_fGetVehiclePitch(0), 1.1f, 1e-5f);
    // Computed from the smoothed pitch itself, because the conversion cuts off the fraction: a
    // pitch a hair below 1.1 would give 48509 instead of 48510.
    EXPECT_EQ(m_oDevice.m_fn_iFrequency(iChannel), static_cast<int>(poSound->m_fn_fGetVehiclePitch(0) * 44100.0f));
    EXPECT_EQ(m_oDevice.m_fn_iVolume(iChannel), fnOutputVolume(1.0f));
    EXPECT_EQ(m_oDevice.m_fn_oPlace(iChannel), oCar.m_oPosition);
    EXPECT_FALSE(m_oDevice.m_fn_bPaused(iChannel));
    // Without the limit, 10 s would be a step of 4 and carry the pitch from 1.1 to 1.5, past its
    // target.
    poSound->m_fn_vUpdateRace(10.0f);
    EXPECT_NEAR(poSound->m_fn_fGetVehiclePitch(0), 1.2f, 1e-5f) << "at most 2.5 s of catching up a frame";
}

// One sound object runs through all the cases, and rain and wind are compared with the last values
// taken up, so the order of the cases is part of the test.
TEST_F(RaceSoundTest, RainWindAndHelicopterFollowTheWeatherAndTheCameraHeight)
{
    m_fn_vWriteFixedSamples();
    m_oScene.m_oOptions[23] = 50.0f;
    const auto poSound = m_fn_poMake();
    const int iHelicopter = poSound->m_fn_iGetHelicopterChannel();
    ASSERT_NE(iHelicopter, -1);
    EXPECT_EQ(m_oDevice.m_fn_iVolume(iHelicopter), fnOutputVolume(0.2f)) << "started at 0.2";
    struct SCase
    {
        float m_fRain;
        float m_fWind;
        float m_fHeight;
        float m_fRainVolume; // < 0: no rain channel yet
        float m_fWindVolume;
        float m_fHelicopter;
    };
    // Rain 0.5 gives 0.3 * 0.5 times the option's 0.5, which is 0.075; 0.52 is too small a change
    // and keeps it. Wind 10 counts as 0.5, and 10.5 stays there. The helicopter is silent at
    // height 8, at half at 16.5, midway to 25, and full from there up.
    const SCase aoCases[] = {
        {0.05f, 10.0f, 8.0f, -1.0f, 0.5f * 0.5f, 0.0f}, // a change of exactly 0.05: nothing
        {0.5f, 10.5f, 16.5f, 0.3f * 0.5f * 0.5f, 0.5f * 0.5f, 0.5f * 0.5f},
        {0.52f, 10.0f, 25.0f, 0.3f * 0.5f * 0.5f, 0.5f * 0.5f, 0.5f},  // small changes keep the volumes
        {2.0f, 100.0f, 40.0f, 0.3f * 0.5f, 0.5f, 0.5f},                // held to 1
    };
    for (const SCase& roCase : aoCases)
    {
        m_oScene.m_fRain = roCase.m_fRain;
        m_oScene.m_fWind = roCase.m_fWind;
        m_oScene.m_fCameraHeight = roCase.m_fHeight;
        poSound->m_fn_vUpdateRace(0.1f);
        if (roCase.m_fRainVolume < 0.0f)
            EXPECT_EQ(poSound->m_fn_iGetRainChannel(), -1) << roCase.m_fRain;
        else
            EXPECT_EQ(m_oDevice.m_fn_iVolume(poSound->m_fn_iGetRainChannel()), fnOutputVolume(roCase.m_fRainVolume))
                << roCase.m_fRain;
        EXPECT_EQ(m_oDevice.m_fn_strSample(poSound->m_fn_iGetWindChannel()), "Vent.ogg");
        EXPECT_EQ(m_oDevice.m_fn_iVolume(poSound->m_fn_iGetWindChannel()), fnOutputVolume(roCase.m_fWindVolume))
            << roCase.m_fWind;
        EXPECT_EQ(m_oDevice.m_fn_iVolume(iHelicopter), fnOutputVolume(roCase.m_fHelicopter)) << roCase.m_fHeight;
    }
}

TEST_F(RaceSoundTest, TheTimeFactorGatesEventsAndTheBeepAndTheMusicPlaysOnce)
{
    m_fn_vWriteFixedSamples();
    // Goes up to 98 because the best-moments music is event 98, counted at the end.
    fnWriteSoundEvents(m_strRoot, 98);
    m_oScene.m_bFollowed = false; // no intro
    const auto poSound = m_fn_poMake();
    ASSERT_EQ(poSound->m_fn_poGetCommentary()->m_fn_iGetNumEvents(), 98);
    EXPECT_FLOAT_EQ(m_oDevice.GetTalkVolume(), 0.8f) << "option 25";
    struct SCase
    {
        float m_fTimeFactor;
        bool m_bEvent;
        bool m_bBeep;
    };
    // Both limits are tested at the edge and just past it: the beep still sounds at 1.5 but not at
    // 1.6, and an event is still queued at 2.5 but not at 2.6.
    for (const SCase& roCase : {SCase{1.0f, true, true}, SCase{1.5f, true, true}, SCase{1.6f, true, false},
                                SCase{2.5f, true, false}, SCase{2.6f, false, false}})
    {
        m_oScene.m_fTimeFactor = roCase.m_fTimeFactor;
        const std::size_t uiQueued = fnEventsQueued(*poSound).size();
        // No update runs in this loop, so the queue is not played and a new entry in the play map
        // can only be the beep.
        const std::size_t uiPlays = m_oDevice.m_oPlays.size();
        poSound->m_fn_vPlaySoundEvent(7, 1234);
        poSound->m_fn_vPlayTTStartBip();
        EXPECT_EQ(fnEventsQueued(*poSound).size(), uiQueued + (roCase.m_bEvent ? 1 : 0)) << roCase.m_fTimeFactor;
        EXPECT_EQ(m_oDevice.m_oPlays.size(), uiPlays + (roCase.m_bBeep ? 1 : 0)) << roCase.m_fTimeFactor;
        if (roCase.m_bBeep)
        {
            // The map is ordered by handle, so its last entry is the highest handle, taken here as
            // the newest play. The beep sounds at the scene's start point.
            EXPECT_EQ(m_oDevice.m_fn_oPlace(m_oDevice.m_oPlays.rbegin()->first), m_oScene.m_oStart);
        }
    }
    // The oldest request, from the first case: the number passed with the event travels as text.
    const SoundRequest& roRequest = poSound->m_fn_poGetCommentary()->m_fn_roGetQueue().front();
    EXPECT_EQ(roRequest.m_astrData, std::vector<std::string>{"1234"});
    m_oScene.m_fTimeFactor = 1.0f;
    // The time factor is back at 1 because the last case left it at 2.6, where this event would be
    // dropped.
    poSound->m_fn_vPlaySoundEvent(8, 0);
    EXPECT_TRUE(poSound->m_fn_poGetCommentary()->m_fn_roGetQueue().back().m_astrData.empty()) << "0: no parameter";
    m_oScene.m_fTimeFactor = 100.0f; // the music comes whatever the speed of the replay
    poSound->m_fn_vStartBestMomentsMusic();
    poSound->m_fn_vStartBestMomentsMusic();
    const std::vector<int> aiQueued = fnEventsQueued(*poSound);
    // The second call adds nothing while the first request is still in the queue.
    EXPECT_EQ(std::count(aiQueued.begin(), aiQueued.end(), 98), 1);
}

TEST_F(RaceSoundTest, ThePodiumQuietsTheRaceAndItsMusicStartsOnce)
{
    m_fn_vWriteFixedSamples();
    m_fn_vWriteFamily("cyclists", "Cycle%d.ogg", 1);
    m_oScene.m_aoRiders = {{1.0f, 0.0f, 0.0f}};
    IRC2_SSoundVehicle oCar;
    m_oScene.m_aoVehicles = {oCar};
    const auto poSound = m_fn_poMake();
    // Gets the rider's channel sounding first. Rider channels start paused, so without this the
    // check after the podium call would prove nothing.
    poSound->m_fn_vUpdateRace(0.1f);
    ASSERT_FALSE(m_oDevice.m_fn_bPaused(poSound->m_fn_iGetRiderChannel(0)));
    poSound->m_fn_vStartPodiumSound();
    EXPECT_TRUE(m_oDevice.m_fn_bPaused(poSound->m_fn_iGetHelicopterChannel()));
    EXPECT_TRUE(m_oDevice.m_fn_bPaused(poSound->m_fn_iGetVehicleChannel(0)));
    // A single cyclist file is enough for every rider channel to exist, since the channels share
    // the files in turn.
    for (int i = 0; i < IRC2_CSound::s_iNumRiderChannels; ++i)
        EXPECT_TRUE(m_oDevice.m_fn_bPaused(poSound->m_fn_iGetRiderChannel(i))) << i;
    const int iPodium = poSound->m_fn_iGetPodiumChannel();
    EXPECT_EQ(m_oDevice.m_fn_strSample(iPodium), "Podium.ogg");
    EXPECT_EQ(m_oDevice.m_fn_iVolume(iPodium), fnOutputVolume(0.75f));
    poSound->m_fn_vStartPodiumSound();
    // The same handle shows that the second call did not start the music again.
    EXPECT_EQ(poSound->m_fn_iGetPodiumChannel(), iPodium);
}

TEST_F(RaceSoundTest, TheListenerFollowsTheCameraAndTheEndReleasesEverything)
{
    m_fn_vWriteFixedSamples();
    m_fn_vWriteFamily("Public", "PublicLoop%d.ogg", 1);
    auto poSound = m_fn_poMake();
    // Without a camera nothing but the commentary moves.
    m_oScene.m_bCamera = false;
    m_oScene.m_fRain = 1.0f;
    poSound->m_fn_vUpdateRace(0.1f);
    // The rain sample exists here and it rains, so only the missing camera keeps the channel from
    // starting.
    EXPECT_EQ(poSound->m_fn_iGetRainChannel(), -1);
    m_oScene.m_bCamera = true;
    // One unit along x in 0.1 s: the velocity is (0.1 v + dt d) / (dt + 0.1), from 0.
    m_oScene.m_fn_vPlaceCamera({1.0f, 0.0f, 2.0f}, {10.0f, 0.0f, 2.0f});
    poSound->m_fn_vUpdateRace(0.1f);
    // (0.1 * 0 + 0.1 * 1) / (0.1 + 0.1) = 0.5; d is the distance moved, not a speed.
    EXPECT_NEAR(poSound->m_fn_roGetListenerVelocity().x, 0.5f, 1e-5f);
    const Plat_SSoundListener& roListener = m_oDevice.m_fn_roGetOutput().m_fn_ro3DListenerGet();
    EXPECT_FLOAT_EQ(roListener.m_afPosition[0], 1.0f);
    EXPECT_FLOAT_EQ(roListener.m_afPosition[2], 2.0f);
    EXPECT_NEAR(roListener.m_afForward[0], 1.0f, 1e-5f);
    EXPECT_NEAR(roListener.m_afUp[2], -1.0f, 1e-5f) << "the device turns up into the output's handedness";
    poSound->m_fn_vUpdateRace(0.0f);
    // With dt at 0 the formula becomes 0.1 v / 0.1, which is v: the added 0.1 keeps the divisor
    // above zero.
    EXPECT_NEAR(poSound->m_fn_roGetListenerVelocity().x, 0.5f, 1e-5f) << "a frame of 0 s keeps it";

    // Shows that the lookup finds a loaded sound, so the null answers after the reset mean release
    // and not a name that was never known.
    ASSERT_NE(m_oDevice.m_fn_poFindSound("PublicLoop1.ogg"), nullptr);
    // Destroys the sound while the fixture's device is still alive, so the device can be asked
    // what is left.
    poSound.reset();
    for (const char* szName : {"PublicLoop1.ogg", "CarNewLoop.ogg", "Moto.ogg", "BipCLM.ogg", "Helico2Interieur.ogg",
                               "Podium.ogg", "Pluie.ogg", "Vent.ogg"})
        EXPECT_EQ(m_oDevice.m_fn_poFindSound(szName), nullptr) << szName;
    EXPECT_EQ(m_oDevice.IsKindPlaying(Sound_eKind_Sound), 0);
}

TEST(RaceSoundContent, TheShippedMixingValuesAreTheDefaults)
{
    // The run must set this variable to the source folder; the test fails without it.
    const char* szSource = std::getenv("VZV_SOURCE_DIR");
    ASSERT_NE(szSource, nullptr);
    IRC2_SSoundVolumes oRead;
    // An absent value keeps what the struct held, so these start at -1: if the file lacked one of
    // them, the comparison with the defaults would fail instead of passing by itself.
    oRead.m_fCyclistVol = oRead.m_fPodiumVol = oRead.m_fHelicoVol = -1.0f;
    oRead.m_iCyclistFreq = oRead.m_iCyclistDeltaFreq = -1;
    ASSERT_TRUE(IRC2_fnReadSoundVolumes(std::string(szSource) + "/data/sound/Volumes.xml", oRead));
    const IRC2_SSoundVolumes oDefaults;
    EXPECT_EQ(oRead.m_iCyclistFreq, oDefaults.m_iCyclistFreq);
    EXPECT_EQ(oRead.m_iCyclistDeltaFreq, oDefaults.m_iCyclistDeltaFreq);
    // Pointers to members let one loop compare the float values by field. A float added to the
    // struct is compared only once it is listed here; the two whole numbers are checked above.
    const float IRC2_SSoundVolumes::*apfValues[] = {
        &IRC2_SSoundVolumes::m_fCyclistVol,         &IRC2_SSoundVolumes::m_fCyclistRadius,
        &IRC2_SSoundVolumes::m_fStaticPublicVol,    &IRC2_SSoundVolumes::m_fStaticPublicRadius,
        &IRC2_SSoundVolumes::m_fWidingPublicVol,    &IRC2_SSoundVolumes::m_fWidingPublicRadius,
        &IRC2_SSoundVolumes::m_fRunningPublicVol,   &IRC2_SSoundVolumes::m_fRunningPublicRadius,
        &IRC2_SSoundVolumes::m_fVehicleVol,         &IRC2_SSoundVolumes::m_fVehicleRadius,
        &IRC2_SSoundVolumes::m_fPluieVol,           &IRC2_SSoundVolumes::m_fVentVol,
        &IRC2_SSoundVolumes::m_fHelicoVol,          &IRC2_SSoundVolumes::m_fPodiumVol};
    for (const auto pfValue : apfValues)
        EXPECT_FLOAT_EQ(oRead.*pfValue, oDefaults.*pfValue);
}
