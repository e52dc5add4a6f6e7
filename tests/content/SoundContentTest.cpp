// The placeholder sounds the build synthesises into the run folder, read back by the sound
// library's Ogg reader: the effects, the length of the click, the theme's length and its seam,
// the pieces of the menus' playlist, the race's riders, crowd, vehicles and weather with the seams
// of their loops, and the same bytes from a second build; the race commentary's spoken sentences,
// and the sound events table the race loads, whose events find and play their sentences.
#include "support/CommandRun.h"
#include "support/SoundFileDecode.h"

#include "core/tools/Random.h"
#include "core/xml/XmlDocument.h"
#include "devices/audio/null/SoundMixerNull.h"
#include "devices/audio/testkit/SoundTestkit.h"
#include "framework/sound/SoundDevice.h"
#include "framework/sound/SoundManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

const std::string g_strGame = VZV_GAME_DIR;

std::string fnFileBytes(const std::string& _strPath)
{
    std::ifstream oFile(_strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
}

// The race commentary's file layout over a working device on the silent output: an event's
// folder is "Sound/Comment/fra/<name>" of the current folder, and a variable's folder and name
// are left as they come ("default" under the "Trous" event's folder), as the race has them.
class RaceCommentaryLayout : public SoundManager
{
public:
    RaceCommentaryLayout() { m_bStarted = m_oDevice.Init(0, 64, 255, 44100, 0) == 1; }
    ~RaceCommentaryLayout() override { Clear(); }

    bool ResolveVariable(const std::string&, const std::vector<std::string>&, std::string&, std::string&, std::string&,
                         std::string&) override
    {
        return true;
    }
    std::string GetEventFolder(const std::string& _strEventName) override { return "Sound/Comment/fra/" + _strEventName; }
    Sound_Multi_API* GetActiveDevice() override { return &m_oDevice; }
    Sound_Multi_API* GetDevice() override { return &m_oDevice; }
    CRandom* GetRandomGenerator() override { return &m_oRandom; }

    Sound_CDevice m_oDevice{nullptr, Plat_fnNewNullSoundOutput()};
    CRandom m_oRandom{7};
    bool m_bStarted = false;
};

// Runs in the run folder, as the game does, and goes back to the test's own folder.
class InRunFolder
{
public:
    InRunFolder() : m_oBack(std::filesystem::current_path()) { std::filesystem::current_path(g_strGame); }
    ~InRunFolder() { std::filesystem::current_path(m_oBack); }
    InRunFolder(const InRunFolder&) = delete;
    InRunFolder& operator=(const InRunFolder&) = delete;

private:
    std::filesystem::path m_oBack;
};

// The events the race sends or queues itself: the riders' incidents, attacks and falls, the
// gaps, the work at the front, the distance marks, the finish, the start of the race, the
// relief under the followed rider, the replay of the best moments.
const int g_aiRaceEvents[] = {1,  2,  3,  4,  5,  6,  7,  14, 15, 17, 18, 19, 20, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37,
                              38, 39, 40, 42, 43, 44, 45, 46, 47, 48, 49, 50, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65,
                              66, 67, 68, 69, 70, 71, 73, 74, 75, 76, 77, 79, 80, 82, 83, 84, 88, 89, 90, 91, 92, 93, 94,
                              95, 96, 98};
// The events whose names the riders' name remarks are filed under.
const int g_aiNameRows[] = {2, 14, 55, 61, 74, 75, 79};

} // namespace

TEST(SoundContent, EveryEffectDecodesAndTheClickIsShort)
{
    for (const char* szName : {"click", "hover", "back", "confirm", "error", "notification", "day_turn", "race_whistle"})
    {
        const Plat_SSoundPcm oPcm = fnDecodeOggFile(g_strGame + "/Sound/Menu/" + szName + ".ogg");
        ASSERT_GT(oPcm.m_fn_iGetFrames(), 0) << szName;
        EXPECT_GT(SoundTestkit_fnLevelDb(oPcm.m_asSamples.data(), static_cast<std::size_t>(oPcm.m_fn_iGetFrames()), 1, 0), -40.0)
            << szName;
        if (std::string(szName) == "click")
        {
            EXPECT_LT(static_cast<double>(oPcm.m_fn_iGetFrames()) / oPcm.m_iRate, 0.2);
        }
    }
}

TEST(SoundContent, TheThemeLastsAMinuteAndLoopsWithoutAJump)
{
    const Plat_SSoundPcm oPcm = fnDecodeOggFile(g_strGame + "/Sound/Music/theme.ogg");
    ASSERT_GT(oPcm.m_fn_iGetFrames(), 0);
    EXPECT_NEAR(static_cast<double>(oPcm.m_fn_iGetFrames()) / oPcm.m_iRate, 60.0, 0.1);
    for (int iChannel = 0; iChannel < oPcm.m_iChannels; ++iChannel)
    {
        const int iFirst = oPcm.m_asSamples[static_cast<std::size_t>(iChannel)];
        const int iLast = oPcm.m_asSamples[oPcm.m_asSamples.size() - static_cast<std::size_t>(oPcm.m_iChannels - iChannel)];
        EXPECT_LT(std::abs(iLast - iFirst), 32768 * 5 / 100) << iFirst << " then " << iLast;
    }
    EXPECT_GT(SoundTestkit_fnLevelDb(oPcm.m_asSamples.data(), static_cast<std::size_t>(oPcm.m_fn_iGetFrames()), oPcm.m_iChannels, 0),
              -30.0);
}

// The pieces of the menus' playlist beside the theme: each half a minute or more, heard, starting
// and ending in silence (the next follows without a click), and each its own music.
TEST(SoundContent, ThePlaylistsPiecesAreHeardAndDistinct)
{
    std::vector<std::vector<std::int16_t>> aasPieces;
    for (const char* szName : {"morning_ride", "valley_road", "summit_waltz"})
    {
        const Plat_SSoundPcm oPcm = fnDecodeOggFile(g_strGame + "/Sound/Music/" + szName + ".ogg");
        ASSERT_GT(oPcm.m_fn_iGetFrames(), 0) << szName;
        const double dSeconds = static_cast<double>(oPcm.m_fn_iGetFrames()) / oPcm.m_iRate;
        EXPECT_GE(dSeconds, 30.0) << szName;
        EXPECT_LE(dSeconds, 90.0) << szName;
        EXPECT_GT(SoundTestkit_fnLevelDb(oPcm.m_asSamples.data(), static_cast<std::size_t>(oPcm.m_fn_iGetFrames()), oPcm.m_iChannels, 0),
                  -30.0)
            << szName;
        EXPECT_LT(std::abs(static_cast<int>(oPcm.m_asSamples.front())), 32768 * 2 / 100) << szName;
        EXPECT_LT(std::abs(static_cast<int>(oPcm.m_asSamples.back())), 32768 * 2 / 100) << szName;
        const auto itLoudest = std::max_element(oPcm.m_asSamples.begin(), oPcm.m_asSamples.end(),
                                                [](std::int16_t _sA, std::int16_t _sB) { return std::abs(_sA) < std::abs(_sB); });
        EXPECT_LT(std::abs(static_cast<int>(*itLoudest)), 32767) << szName << " is clipped";
        aasPieces.push_back(oPcm.m_asSamples);
    }
    for (std::size_t i = 0; i < aasPieces.size(); ++i)
        for (std::size_t j = i + 1; j < aasPieces.size(); ++j)
            EXPECT_NE(aasPieces[i], aasPieces[j]) << i << " and " << j;
}

TEST(SoundContent, TheRaceSoundsDecodeSoundAndTheirLoopsJoin)
{
    struct SFolder
    {
        const char* m_szFolder;
        std::vector<const char*> m_aszFiles;
        bool m_bLoops;
    };
    const SFolder aoFolders[] = {
        {"cyclists", {"Cycle1", "Cycle2", "Cycle3", "Cycle4"}, true},
        {"Public",
         {"PublicLoop1", "PublicLoop2", "PublicLoop3", "PublicSmall1", "PublicSmall2", "PublicSmall3", "PublicSolo1",
          "PublicSolo2", "Podium"},
         true},
        {"vehicles", {"CarNewLoop", "Moto", "Helico2Interieur"}, true},
        {"Ambiances", {"Pluie", "Vent"}, true},
        {"Ambiances", {"BipCLM"}, false},
    };
    for (const SFolder& roFolder : aoFolders)
        for (const char* szName : roFolder.m_aszFiles)
        {
            const std::string strPath = g_strGame + "/Sound/" + roFolder.m_szFolder + "/" + szName + ".ogg";
            const Plat_SSoundPcm oPcm = fnDecodeOggFile(strPath);
            ASSERT_GT(oPcm.m_fn_iGetFrames(), 0) << strPath;
            EXPECT_EQ(oPcm.m_iChannels, 1) << "placed in 3D or mixed as one voice: " << szName;
            EXPECT_GT(SoundTestkit_fnLevelDb(oPcm.m_asSamples.data(), static_cast<std::size_t>(oPcm.m_fn_iGetFrames()), 1, 0),
                      -40.0)
                << szName;
            if (std::string(szName).rfind("Public", 0) == 0)
            {
                EXPECT_GT(oPcm.m_fn_iGetFrames(), 50000) << "the race plays copies from 25000 and 50000 samples in";
            }
            if (!roFolder.m_bLoops)
                continue;
            const int iFirst = oPcm.m_asSamples.front();
            const int iLast = oPcm.m_asSamples.back();
            EXPECT_LT(std::abs(iLast - iFirst), 32768 * 5 / 100) << szName << ": " << iFirst << " then " << iLast;
        }
}

TEST(SoundContent, ASecondBuildGivesTheSameBytes)
{
    for (const char* szDescription : {"effects", "theme", "music", "race_public"})
    {
        const SCommandRun oRun =
            fnRunCommand(std::string(VZSOUND_PATH) + " " + VZV_SOUND_SOURCE_DIR + "/" + szDescription + ".snd again");
        ASSERT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    }
    for (const char* szFile : {"Menu/click.ogg", "Menu/race_whistle.ogg", "Music/theme.ogg", "Music/valley_road.ogg", "Public/PublicLoop1.ogg",
                               "Public/Podium.ogg"})
    {
        const std::string strName = std::filesystem::path(szFile).filename().string();
        EXPECT_EQ(fnFileBytes("again/" + strName), fnFileBytes(g_strGame + "/Sound/" + szFile)) << szFile;
    }
}

TEST(SoundContent, EveryCommentaryFileDecodesLastsALittleAndSpeaks)
{
    for (const char* szLanguage : {"fra", "eng"})
    {
        int iFiles = 0;
        for (const auto& roEntry : std::filesystem::recursive_directory_iterator(g_strGame + "/Sound/Comment/" + szLanguage))
        {
            if (!roEntry.is_regular_file())
                continue;
            const std::string strPath = roEntry.path().string();
            ASSERT_EQ(roEntry.path().extension(), ".ogg") << strPath;
            const Plat_SSoundPcm oPcm = fnDecodeOggFile(strPath);
            ASSERT_GT(oPcm.m_fn_iGetFrames(), 0) << strPath;
            const double dSeconds = static_cast<double>(oPcm.m_fn_iGetFrames()) / oPcm.m_iRate;
            EXPECT_GE(dSeconds, 0.3) << strPath;
            EXPECT_LE(dSeconds, 8.0) << strPath;
            EXPECT_GT(SoundTestkit_fnLevelDb(oPcm.m_asSamples.data(), static_cast<std::size_t>(oPcm.m_fn_iGetFrames()),
                                             oPcm.m_iChannels, 0),
                      -40.0)
                << strPath;
            ++iFiles;
        }
        EXPECT_GT(iFiles, static_cast<int>(std::size(g_aiRaceEvents))) << szLanguage;
    }
}

// The English and the French describe the same events, keys and variables: each writes the
// table the other does, and each event finds its files in both languages.
TEST(SoundContent, TheEnglishCommentaryHasTheFrenchTableAndFiles)
{
    const SCommandRun oRun = fnRunCommand(std::string(VZSOUND_PATH) + " commentary " + VZV_SOUND_SOURCE_DIR +
                                          "/commentary_eng.txt english --events " + VZV_SOUND_EVENTS + " --riders " +
                                          VZV_COMMENTARY_RIDERS);
    ASSERT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    EXPECT_EQ(fnFileBytes("english/Sound/Comment/SoundEvents.xml"), fnFileBytes(g_strGame + "/Sound/Comment/SoundEvents.xml"));
    std::set<std::string> setFrench;
    std::set<std::string> setEnglish;
    for (const auto& [strLanguage, psetFiles] : {std::pair{std::string("fra"), &setFrench}, std::pair{std::string("eng"), &setEnglish}})
    {
        const std::filesystem::path oFolder = g_strGame + "/Sound/Comment/" + strLanguage;
        for (const auto& roEntry : std::filesystem::recursive_directory_iterator(oFolder))
            if (roEntry.is_regular_file())
                psetFiles->insert(std::filesystem::relative(roEntry.path(), oFolder).string());
    }
    // The hole's files stand under the language's own folder inside "Trous".
    const auto fnWithoutLanguage = [](std::set<std::string> _setFiles, const std::string& _strLanguage) {
        std::set<std::string> setOut;
        for (std::string strFile : _setFiles)
        {
            const std::size_t uiAt = strFile.find("/" + _strLanguage + "/");
            if (uiAt != std::string::npos)
                strFile.replace(uiAt, _strLanguage.size() + 2, "/*/");
            setOut.insert(strFile);
        }
        return setOut;
    };
    EXPECT_EQ(fnWithoutLanguage(setEnglish, "eng"), fnWithoutLanguage(setFrench, "fra"));
}

// The triggers the season's stage files carry (tools/vzroute/README.md) have their sentences in
// both languages, where the race's commentary counts them from "-01".
TEST(SoundContent, EveryTriggerOfTheStageFilesHasItsSentences)
{
    for (const char* szLanguage : {"fra", "eng"})
        for (const char* szTrigger : {"PiedCol", "SecteurPave", "DixKm"})
            EXPECT_TRUE(std::filesystem::is_regular_file(g_strGame + "/Sound/Comment/" + szLanguage + "/XMLSOUND/" +
                                                         szTrigger + "-01.ogg"))
                << szLanguage << " " << szTrigger;
}

TEST(SoundContent, TheRaceFindsAndPlaysTheSentencesOfEveryEvent)
{
    const InRunFolder oInRun;
    RaceCommentaryLayout oManager;
    ASSERT_TRUE(oManager.m_bStarted);
    // The table as the race opens it: the first child of the first child of the document's
    // first element holds the events.
    TiXmlDocument oDocument;
    ASSERT_TRUE(oDocument.LoadFile("./Sound/Comment/SoundEvents.xml"));
    const TiXmlElement oEvents = oDocument.FirstChildElement().FirstChildElement().FirstChildElement();
    ASSERT_TRUE(oEvents);
    ASSERT_GT(oManager.LoadEventsFromXmlNode(oEvents), 0);

    std::set<std::string> oNames;
    for (const int iId : g_aiRaceEvents)
    {
        SCOPED_TRACE(iId);
        SoundEvent* poEvent = oManager.m_fn_poGetEvent(iId);
        ASSERT_NE(poEvent, nullptr);
        EXPECT_FALSE(poEvent->m_fn_strGetName().empty());
        EXPECT_TRUE(oNames.insert(poEvent->m_fn_strGetName()).second) << poEvent->m_fn_strGetName();
        EXPECT_EQ(oManager.m_fn_iGetEventId(poEvent->m_fn_strGetName()), iId);
        EXPECT_GT(poEvent->m_fn_fGetWaitMax(), 0.0f);
        EXPECT_GT(poEvent->m_fn_fGetProbability(), 0.0f);
        // Every sentence is in the folder, so that random choices reach each one.
        ASSERT_GT(poEvent->m_fn_iGetNumSentences(), 0);
        ASSERT_NE(poEvent->m_fn_poGetSentenceChooser(), nullptr);
        EXPECT_EQ(poEvent->m_fn_poGetSentenceChooser()->m_fn_iGetMax(), poEvent->m_fn_iGetNumSentences());
        // Every part of every sentence opens, the variables' hole too.
        for (int iSentence = 1; iSentence <= poEvent->m_fn_iGetNumSentences(); ++iSentence)
        {
            float fDuration = 0.0f;
            EXPECT_EQ(poEvent->Play(iSentence, 1, &fDuration, {"17"}), 1) << iSentence;
            const std::size_t uiParts = poEvent->m_fn_poGetSentence(iSentence)->m_astrParts.size();
            EXPECT_GE(fDuration, 0.3f * static_cast<float>(uiParts)) << iSentence;
        }
        poEvent->m_fn_vRelease();
    }

    // The riders' name remarks, "NAMES/<rider>_<event>-NN.ogg", from 01 on.
    for (const int iId : g_aiNameRows)
    {
        SCOPED_TRACE(iId);
        const SoundEvent* poEvent = oManager.m_fn_poGetEvent(iId);
        ASSERT_NE(poEvent, nullptr);
        int iRiders = 0;
        for (const auto& roEntry : std::filesystem::directory_iterator("Sound/Comment/fra/NAMES"))
            iRiders += roEntry.path().filename().string().ends_with("_" + poEvent->m_fn_strGetName() + "-01.ogg") ? 1 : 0;
        EXPECT_GT(iRiders, 0);
    }
}

// The world's riders with a sound name (the best of the world, tools/vzworld/README.md) have
// their name remarks in both languages, under every event whose name the remarks are filed under.
TEST(SoundContent, TheNamedRidersOfTheWorldHaveTheirRemarksInBothLanguages)
{
    std::ifstream oRiders(VZV_COMMENTARY_RIDERS);
    std::string strLine;
    std::vector<std::string> vecColumns;
    std::set<std::string> setSoundNames;
    for (int iLine = 1; std::getline(oRiders, strLine); ++iLine)
    {
        std::vector<std::string> vecCells;
        for (std::size_t uiAt = 0;; )
        {
            const std::size_t uiTab = strLine.find('\t', uiAt);
            vecCells.push_back(strLine.substr(uiAt, uiTab == std::string::npos ? std::string::npos : uiTab - uiAt));
            if (uiTab == std::string::npos)
                break;
            uiAt = uiTab + 1;
        }
        if (iLine == 2)
            vecColumns = vecCells;
        const auto itColumn = std::find(vecColumns.begin(), vecColumns.end(), "_gene_sz_sound_name");
        if (iLine > 2 && itColumn != vecColumns.end() && !vecCells[static_cast<std::size_t>(itColumn - vecColumns.begin())].empty())
            setSoundNames.insert(vecCells[static_cast<std::size_t>(itColumn - vecColumns.begin())]);
    }
    ASSERT_FALSE(setSoundNames.empty()) << VZV_COMMENTARY_RIDERS;

    const InRunFolder oInRun;
    RaceCommentaryLayout oManager;
    TiXmlDocument oDocument;
    ASSERT_TRUE(oDocument.LoadFile("./Sound/Comment/SoundEvents.xml"));
    ASSERT_GT(oManager.LoadEventsFromXmlNode(oDocument.FirstChildElement().FirstChildElement().FirstChildElement()), 0);
    for (const char* szLanguage : {"fra", "eng"})
        for (const int iId : g_aiNameRows)
        {
            const SoundEvent* poEvent = oManager.m_fn_poGetEvent(iId);
            ASSERT_NE(poEvent, nullptr) << iId;
            for (const std::string& rstrRider : setSoundNames)
                EXPECT_TRUE(std::filesystem::is_regular_file(std::string("Sound/Comment/") + szLanguage + "/NAMES/" + rstrRider + "_" +
                                                             poEvent->m_fn_strGetName() + "-01.ogg"))
                    << szLanguage << " " << rstrRider << " " << poEvent->m_fn_strGetName();
        }
}
