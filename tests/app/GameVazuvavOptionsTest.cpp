// The game object's options: the table read by number, push and pop, "Options.xml" read and
// written, the option pass on given machines, and the mirror into the graphic configuration and
// the stage builder's settings, over the shipped option rows and languages.
#include "app/GameVazuvav.h"
#include "render/GFContext.h"
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/file/File.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/xml/XmlDocument.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "framework/sound/SoundMultiApi.h"
#include "gamedata/Schema.h"
#include "devices/gl/VideoMemory.h"
#include "services/ResourceManager.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "DatabaseText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The volumes the options give the sound device.
class CSoundRecorder : public Sound_Multi_API
{
public:
    CSoundRecorder() : Sound_Multi_API(nullptr) {}
    void SetSoundVolume(float _fVolume) override { m_fSound = _fVolume; }
    void SetTalkVolume(float _fVolume) override { m_fTalk = _fVolume; }
    void SetMusicVolume(float _fVolume) override { m_fMusic = _fVolume; }
    void SetMusicPlayerVolume(float _fVolume) override { m_fPlayer = _fVolume; }
    float m_fSound = -1.0f;
    float m_fTalk = -1.0f;
    float m_fMusic = -1.0f;
    float m_fPlayer = -1.0f;
};

// A variable of the environment set for one test, and put back.
class CEnvironment
{
public:
    CEnvironment(const char* _szName, const char* _szValue) : m_strName(_szName)
    {
        if (const char* szOld = std::getenv(_szName))
            m_ostrOld = szOld;
        setenv(_szName, _szValue, 1);
    }
    ~CEnvironment()
    {
        if (m_ostrOld)
            setenv(m_strName.c_str(), m_ostrOld->c_str(), 1);
        else
            unsetenv(m_strName.c_str());
    }

private:
    std::string m_strName;
    std::optional<std::string> m_ostrOld;
};

const char* const g_szShippedOptions = R"(<Options>
    <param autodetect="0" language="English" fullscreen="1" shadows="1" hardwaremouse="0" width="1280" height="1024" bits="32" antialiasing="2" volmusic="50" volcomment="70" volfx="90" vertex_shader="2" pixel_shader="1.4" database="Custom.cdb"/>
</Options>
)";

class GameOptionsTest : public ::testing::Test
{
protected:
    GameOptionsTest() : m_oFolder("game-options")
    {
        // The local database's option rows and languages, as the content ships them.
        const fs::path oContent = fs::path(VZV_CONTENT_DIR);
        const fs::path oTables = m_oFolder.m_fn_oGetPath() / "local";
        fs::create_directories(oTables);
        for (const char* szTable : {"GAM_option.txt", "STA_language.txt", "STA_localized_string.txt"})
            fs::copy_file(oContent / szTable, oTables / szTable);
        std::ofstream(oTables / "_database.txt") << "74\tGAM_option\n137\tSTA_language\n139\tSTA_localized_string\n";
        std::string strError;
        EXPECT_TRUE(Vzdb_fnReadFolder(oTables.string(), m_oLocal, &strError)) << strError;

        // The program's folder (the test's own) holds the build file; the profile its
        // configuration files.
        m_oBuildFile = fs::path(File_fnGetRootDir()) / "DomeLights" / "DL_Average.nif";
        fs::create_directories(m_oBuildFile.parent_path());
        fs::copy_file(fs::path(VZV_DATA_DIR) / "DomeLights" / "DL_Average.nif", m_oBuildFile, fs::copy_options::overwrite_existing);
        m_oInstall = m_oFolder.m_fn_oGetPath() / "install";
        RessourceManager::m_fn_vCreate("Vazuvav", true, m_oInstall.string() + "/");
        m_oConfig = m_oInstall / "UserHome" / "AppData" / "Config";
        fs::create_directories(m_oConfig);
        for (const char* szFile : {"GraphicConfig.xml", "StageBuilder.xml"})
            fs::copy_file(fs::path(VZV_DATA_DIR) / "Config" / szFile, m_oConfig / szFile);
        std::ofstream(m_oConfig / "Options.xml") << g_szShippedOptions;
        Basic_fnSetAssertMode(Assert_eMode_Log);
        g_bUseXml = false;
    }
    ~GameOptionsTest() override
    {
        fs::remove_all(m_oBuildFile.parent_path());
        RessourceManager::m_fn_vDestroy();
        g_bUseXml = false;
    }

    Game_Vazuvav::SServices m_fn_oServices()
    {
        Game_Vazuvav::SServices oServices;
        oServices.m_poLocalDatabase = &m_oLocal;
        oServices.m_poSound = &m_oSound;
        return oServices;
    }

    void m_fn_vSet(int _iOption, float _fValue) { DBS_CAccessor(&m_oLocal, GAM_option_gene_f_value).fSet(EROW_Key, _iOption, _fValue); }
    std::string m_fn_strText(int _iOption) { return DBS_CAccessor(&m_oLocal, GAM_option_gene_sz_text).szGet(EROW_Key, _iOption); }

    // An attribute of an element below the root of a configuration file; "" when missing.
    std::string m_fn_strAttribute(const char* _szFile, const char* _szElement, const char* _szName)
    {
        TiXmlDocument oDocument((m_oConfig / _szFile).string().c_str());
        EXPECT_TRUE(oDocument.LoadFile()) << _szFile;
        const TiXmlElement oElement = _szElement != nullptr ? oDocument.RootElement().FirstChildElement(_szElement)
                                                            : oDocument.RootElement().FirstChildElement();
        const char* szValue = oElement.Attribute(_szName);
        return szValue != nullptr ? szValue : "";
    }

    ScratchFolder m_oFolder;
    fs::path m_oBuildFile;
    fs::path m_oInstall;
    fs::path m_oConfig;
    DBS_CDatabaseData m_oLocal{nullptr};
    CSoundRecorder m_oSound;
    LogCapture m_oLog;
};

App_SMachineFigures fnMachine(unsigned _uiMHz, unsigned _uiProcessors, unsigned _uiMemory, unsigned _uiVram, bool _bAMD = false)
{
    App_SMachineFigures oFigures;
    oFigures.m_uiProcessorMHz = _uiMHz;
    oFigures.m_uiNumProcessors = _uiProcessors;
    oFigures.m_uiMemoryMB = _uiMemory;
    oFigures.m_uiVideoMemoryMB = _uiVram;
    oFigures.m_bAMDProcessor = _bAMD;
    return oFigures;
}

} // namespace

TEST_F(GameOptionsTest, AnOptionReadsItsValueOrItsDefaultThroughTheSignal)
{
    Game_Vazuvav oGame(m_fn_oServices());
    EXPECT_FLOAT_EQ(RegFire1(GetOption(), 11), 1024.0f);
    m_fn_vSet(11, 1600.0f);
    EXPECT_FLOAT_EQ(RegFire1(GetOption(), 11), 1600.0f);
    // Below 0 the default stands.
    m_fn_vSet(11, -1.0f);
    EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(11), 1024.0f);
    // Every option the rules name has a row with its default.
    for (int iId = 3; iId <= 45; ++iId)
        EXPECT_TRUE(DBS_CAccessor(&m_oLocal, GAM_option_gene_f_default).IsKey(iId)) << iId;
    EXPECT_EQ(m_fn_strText(37), "OfficialRelease.cdb");
}

TEST_F(GameOptionsTest, PushChangePopRestoresValuesAndTexts)
{
    Game_Vazuvav oGame(m_fn_oServices());
    RegFire0(PushOptions());
    m_fn_vSet(9, 4.0f);
    m_fn_vSet(24, 10.0f);
    DBS_CAccessor(&m_oLocal, GAM_option_gene_sz_text).szSet(EROW_Key, 37, "Other.cdb");
    RegFire0(PopOptions());
    EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(9), 3.0f);
    EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(24), 60.0f);
    EXPECT_EQ(m_fn_strText(37), "OfficialRelease.cdb");
}

TEST_F(GameOptionsTest, ReadingTakesTheFilesAndTheShippedLanguage)
{
    Game_Vazuvav oGame(m_fn_oServices());
    oGame.m_fn_vReadOptions();
    const struct
    {
        int m_iOption;
        float m_fValue;
    } aoCases[] = {{30, 1}, {43, 1}, {34, 0}, {11, 1280}, {12, 1024}, {13, 32}, {33, 2}, {24, 50}, {25, 70}, {23, 90},  // intended literal: pixels and megahertz
                   {40, 2.0f}, {41, 1.4f}, {27, 21}, {9, 3}, {8, 1}, {10, 1}, {16, 1}};
    for (const auto& roCase : aoCases)
        EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(roCase.m_iOption), roCase.m_fValue) << roCase.m_iOption;
    EXPECT_EQ(m_fn_strText(37), "Custom.cdb");
    // The shipped build offers English and French, and its own distributor Portuguese and
    // neither Russian nor Danish.
    DBS_CAccessor oAvailable(&m_oLocal, STA_language_gene_i_available);
    EXPECT_EQ(oAvailable.iGet(EROW_Key, 21), 1);
    EXPECT_EQ(oAvailable.iGet(EROW_Key, 22), 1);
    EXPECT_EQ(oAvailable.iGet(EROW_Key, 11), 1);
    EXPECT_EQ(oAvailable.iGet(EROW_Key, 12), 0);
    EXPECT_EQ(oAvailable.iGet(EROW_Key, 3), 0);
}

TEST_F(GameOptionsTest, BadAndMissingAttributesAreReportedAndFallBack)
{
    std::ofstream(m_oConfig / "Options.xml") << R"(<Options><param autodetect="0" language="Klingon" vertex_shader="3.0"/></Options>)";
    Game_Vazuvav oGame(m_fn_oServices());
    m_fn_vSet(11, 1600.0f);
    oGame.m_fn_vReadOptions();
    EXPECT_TRUE(m_oLog.m_fn_bContains("bad shader parameter in Options.xml:3.000000"));
    EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(40), 0.0f);
    EXPECT_TRUE(m_oLog.m_fn_bContains("pixel shader parameter not found in Options.xml"));
    EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(41), 1.1f);
    EXPECT_TRUE(m_oLog.m_fn_bContains("width parameter not found in Options.xml"));
    EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(11), 1600.0f);
    EXPECT_TRUE(m_oLog.m_fn_bContains("database parameter not found in Options.xml"));
    EXPECT_EQ(m_fn_strText(37), "OfficialRelease.cdb");
    // A language no row names: the first available one.
    EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(27), 21.0f);

    // A file that does not parse changes nothing and is not rewritten by reading.
    std::ofstream(m_oConfig / "Options.xml") << "<Options><param width=";
    oGame.m_fn_vReadOptions();
    EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(11), 1600.0f);
}

TEST_F(GameOptionsTest, WithoutAnyLanguageTheEnvironmentDecides)
{
    // Another distributor's build that offers no language at all.
    std::ofstream(m_oBuildFile)
        << R"(<build><info distributor="Another"/><language english="0" french="0"/></build>)";
    Game_Vazuvav oGame(m_fn_oServices());
    {
        // French has a row, but this build does not offer it: English.
        CEnvironment oLang("LANG", "fr_FR.UTF-8");
        oGame.m_fn_vReadOptions();
        EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(27), 21.0f);
        // A language table without rows: the environment's language as it is.
        DBS_CAccessor oLanguages(&m_oLocal, STA_language_IDlanguage);
        oLanguages.DeleteAllRows();
        oLanguages.DeleteNow();
        oGame.m_fn_vReadOptions();
        EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(27), 22.0f);
    }
    CEnvironment oLang("LANG", "sv_SE.UTF-8");
    oGame.m_fn_vReadOptions();
    EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(27), 21.0f);
}

TEST_F(GameOptionsTest, WritingThenReadingGivesTheSameTable)
{
    Game_Vazuvav oGame(m_fn_oServices());
    oGame.m_fn_vReadOptions();
    m_fn_vSet(41, 1.1f);
    m_fn_vSet(24, 35.0f);
    m_fn_vSet(29, 1.0f);
    oGame.m_fn_vWriteOptions();
    EXPECT_EQ(m_fn_strAttribute("Options.xml", nullptr, "pixel_shader"), "1.1");
    EXPECT_EQ(m_fn_strAttribute("Options.xml", nullptr, "language"), "English");
    oGame.m_fn_vPushOptions();
    for (int iId : {41, 24, 29, 11, 33})
        m_fn_vSet(iId, 7.0f);
    DBS_CAccessor(&m_oLocal, GAM_option_gene_sz_text).szSet(EROW_Key, 37, "");
    oGame.m_fn_vReadOptions();
    DBS_CAccessor oValue(&m_oLocal, GAM_option_gene_f_value);
    DBS_CAccessor oSaved(&m_oLocal, GAM_option_gene_f_saved_value);
    for (int iRow = 0; iRow < oValue.GetNumRows(); ++iRow)
        EXPECT_FLOAT_EQ(oValue.fGet(EROW_Index, iRow), oSaved.fGet(EROW_Index, iRow)) << iRow;
    EXPECT_EQ(m_fn_strText(37), "Custom.cdb");

    // Without a file, a new one is made.
    fs::remove(m_oConfig / "Options.xml");
    oGame.m_fn_vWriteOptions();
    EXPECT_EQ(m_fn_strAttribute("Options.xml", "param", "volmusic"), "35");
}

TEST_F(GameOptionsTest, AutodetectionAdaptsToTheMachine)
{
    struct SCase
    {
        const char* m_szMachine;
        App_SMachineFigures m_oMachine;
        float m_fForests, m_fAudience, m_fCity, m_fDetail, m_fWidth, m_fShader;
    };
    // One AMD processor at 1800 MHz counts 2339: too little for level 3 of either, and for the
    // full screen mode.
    const SCase aoCases[] = {
        {"AMD 1800, 1 GB, 256 MB", fnMachine(1800, 1, 1024, 256, true), 2, 2, 0, 0, 800, 1.1f},  // intended literal: pixels and megahertz
        {"2000 MHz, 512 MB, 128 MB", fnMachine(2000, 1, 512, 128), 1, 1, 0, 2, 800, 1.1f},
        {"two 1600 MHz, 2 GB, 512 MB", fnMachine(1600, 2, 2048, 512), 3, 4, 1, 0, 1280, 2.0f},  // intended literal: pixels and megahertz
        // A strong machine with a small card: levels within what the card draws (audience 2).
        {"two 3000 MHz, 4 GB, 128 MB", fnMachine(3000, 2, 4096, 128), 1, 2, 1, 1, 1280, 2.0f},  // intended literal: pixels and megahertz
        {"a machine that says nothing", fnMachine(0, 1, 0, 0), 0, 0, 0, 2, 800, 1.1f},
    };
    // The game object empties the local database as it goes: one serves every machine.
    Game_Vazuvav oGame(m_fn_oServices());
    for (const SCase& roCase : aoCases)
    {
        std::ofstream(m_oConfig / "Options.xml") << g_szShippedOptions;
        oGame.m_fn_vReadOptions();
        oGame.m_fn_vSetMachineFigures(&roCase.m_oMachine);
        m_fn_vSet(39, 1.0f);
        m_fn_vSet(29, 1.0f);
        m_fn_vSet(17, 5.0f);
        oGame.m_fn_vAutodetectOptions(false);
        EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(10), roCase.m_fForests) << roCase.m_szMachine;
        EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(9), roCase.m_fAudience) << roCase.m_szMachine;
        EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(16), roCase.m_fCity) << roCase.m_szMachine;
        EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(31), roCase.m_fDetail) << roCase.m_szMachine;
        EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(11), roCase.m_fWidth) << roCase.m_szMachine;
        EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(40), roCase.m_fShader) << roCase.m_szMachine;
        EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(17), 2.0f) << roCase.m_szMachine;
        EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(29), 0.0f) << roCase.m_szMachine;
        // The reset to defaults reached option 39, whose default lets the limits apply.
        EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(39), 0.0f) << roCase.m_szMachine;
        EXPECT_EQ(m_fn_strAttribute("Options.xml", "param", "autodetect"), "0") << roCase.m_szMachine;
        // What is chosen is what is logged, written with the card, and kept by the renderer's
        // start, the second pass of the same start.
        EXPECT_TRUE(m_oLog.m_fn_bContains(Basic_fnFormat("forests %d, audience %d, towns %d", int(roCase.m_fForests),
                                                         int(roCase.m_fAudience), int(roCase.m_fCity))))
            << roCase.m_szMachine;
        EXPECT_EQ(m_fn_strAttribute("Options.xml", "param", "videomemory"),
                  roCase.m_oMachine.m_uiVideoMemoryMB != 0 ? std::to_string(roCase.m_oMachine.m_uiVideoMemoryMB) : "")
            << roCase.m_szMachine;
        DBS_CAccessor oValue(&m_oLocal, GAM_option_gene_f_value);
        std::vector<float> afChosen;
        for (int iRow = 0; iRow < oValue.GetNumRows(); ++iRow)
            afChosen.push_back(oValue.fGet(EROW_Index, iRow));
        oGame.m_fn_vReadGraphicConfig(false);
        for (int iRow = 0; iRow < oValue.GetNumRows(); ++iRow)
            EXPECT_FLOAT_EQ(oValue.fGet(EROW_Index, iRow), afChosen[iRow]) << roCase.m_szMachine << ", row " << iRow;
    }
    EXPECT_FALSE(m_oLog.m_fn_bContains("the options were set for"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("[game] options for power 2339, memory 1024 MB, video memory 256 MB"));
    // Memory below 764 MB: 800 x 600 x 32 and shaders 1.1 and 1.1.
    std::ofstream(m_oConfig / "Options.xml") << g_szShippedOptions;
    oGame.m_fn_vReadOptions();
    const App_SMachineFigures oSmall = fnMachine(2000, 1, 512, 128);
    oGame.m_fn_vSetMachineFigures(&oSmall);
    m_fn_vSet(29, 1.0f);
    oGame.m_fn_vAutodetectOptions(false);
    EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(11), 800.0f);
    EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(12), 600.0f);
    EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(13), 32.0f);
    EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(40), 1.1f);
    EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(41), 1.1f);
}

TEST_F(GameOptionsTest, TheVideoMemoryLimitsTheLevelsOfASmallerCardOnlyOnce)
{
    struct SCase
    {
        const char* m_szVideoMemory; // "videomemory" of the file: the card the levels were set on
        unsigned m_uiVram;           // the card now
        float m_fAudience, m_fForests, m_fShader, m_fRiderTextures;
    };
    const SCase aoCases[] = {
        // A smaller card than the levels were set for, or an unknown one: its limits.
        {"512", 40, 0, 0, 1.1f, 0},
        {"512", 100, 1, 1, 1.1f, 0},
        {"512", 200, 2, 3, 2.0f, 0},
        {nullptr, 200, 2, 3, 2.0f, 0},
        {"512", 300, 3, 3, 2.0f, 1},
        // The card the player set his levels on, or a larger one: kept as he set them.
        {"128", 128, 3, 3, 2.0f, 1},
        {"64", 128, 3, 3, 2.0f, 1},
        {"100", 100, 3, 3, 2.0f, 1},
    };
    Game_Vazuvav oGame(m_fn_oServices());
    for (const SCase& roCase : aoCases)
    {
        const std::string strCase = Basic_fnFormat("set for %s MB, now %u MB", roCase.m_szVideoMemory ? roCase.m_szVideoMemory : "?",
                                                   roCase.m_uiVram);
        {
            std::string strFile = g_szShippedOptions;
            if (roCase.m_szVideoMemory != nullptr)
                strFile.replace(strFile.find("database="), 0, std::string("videomemory=\"") + roCase.m_szVideoMemory + "\" ");
            std::ofstream(m_oConfig / "Options.xml") << strFile;
        }
        oGame.m_fn_vReadOptions();
        const App_SMachineFigures oMachine = fnMachine(3000, 2, 4096, roCase.m_uiVram);
        oGame.m_fn_vSetMachineFigures(&oMachine);
        for (int iId : {29, 39})
            m_fn_vSet(iId, 0.0f);
        m_fn_vSet(32, 1.0f);
        m_fn_vSet(9, 3.0f);
        m_fn_vSet(10, 3.0f);
        m_fn_vSet(40, 2.0f);
        oGame.m_fn_vAutodetectOptions(false);
        EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(9), roCase.m_fAudience) << strCase;
        EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(10), roCase.m_fForests) << strCase;
        EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(40), roCase.m_fShader) << strCase;
        EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(32), roCase.m_fRiderTextures) << strCase;
        // The card is written with the levels: what the player sets again on it is kept when the
        // options screen confirms it, and at the next start.
        EXPECT_EQ(m_fn_strAttribute("Options.xml", "param", "videomemory"), std::to_string(roCase.m_uiVram)) << strCase;
        m_fn_vSet(9, 4.0f);
        m_fn_vSet(10, 3.0f);
        m_fn_vSet(32, 1.0f);
        for (const bool bNextStart : {false, true})
        {
            oGame.m_fn_vReadGraphicConfig(bNextStart);
            EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(9), 4.0f) << strCase << (bNextStart ? ", next start" : "");
            EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(10), 3.0f) << strCase << (bNextStart ? ", next start" : "");
        }
        EXPECT_EQ(m_fn_strAttribute("StageBuilder.xml", "generate", "audience"), "4") << strCase;
    }
    // A cut is told once, with what it took.
    EXPECT_TRUE(m_oLog.m_fn_bContains("[game] the options were set for 512 MB of video memory, the card has 100 MB: rider textures 1 "
                                      "taken as 0, vertex shader 2 taken as 1.1, pixel shader 1.4 taken as 1.1, audience 3 taken as 1, "
                                      "forests 3 taken as 1"));
}

TEST(GameOptionsWindowTest, TheWindowIsTheLargestSizeOfTheDesktopsShapeThatFitsWithItsFrame)
{
    const struct
    {
        int m_iDesktopWidth, m_iDesktopHeight;
        int m_iWidth, m_iHeight;
    } aoCases[] = {
        {1920, 1080, 1600, 900},  // a whole desktop: the frame's room is left
        {1920, 1040, 1600, 900},  // a wide desktop less its panel
        {2560, 1400, 1920, 1080}, // intended literal: pixels
        {1920, 1200, 1680, 1050}, // intended literal: pixels
        {1680, 1050, 1440, 900},  // intended literal: pixels
        {1280, 1024, 1024, 768},  // intended literal: none of its shape fits with a frame
        {1936, 1128, 1920, 1080}, // exactly the frame's room
        {1936, 1127, 1600, 900},  // a pixel short of it
        // Desktops too small for a playable window with its frame: the largest that fits them.
        {1024, 768, 1024, 768},   // intended literal: pixels
        {1366, 740, 1280, 720},   // intended literal: pixels
        {1366, 768, 1280, 720},   // intended literal: pixels
        {1100, 700, 800, 600},    // no size of its shape fits: the largest that does
        {700, 500, 800, 600},     // none fits at all
        {0, 0, 800, 600},         // intended literal: pixels
    };
    for (const auto& roCase : aoCases)
    {
        const App_SScreenSize oSize = App_fnChooseWindowSize(roCase.m_iDesktopWidth, roCase.m_iDesktopHeight);
        EXPECT_EQ(oSize.m_iWidth, roCase.m_iWidth) << roCase.m_iDesktopWidth << " x " << roCase.m_iDesktopHeight;
        EXPECT_EQ(oSize.m_iHeight, roCase.m_iHeight) << roCase.m_iDesktopWidth << " x " << roCase.m_iDesktopHeight;
    }
    EXPECT_TRUE(App_fnIsSoftwareRenderer("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(App_fnIsSoftwareRenderer("Mesa X11 Software Rasterizer"));
    EXPECT_FALSE(App_fnIsSoftwareRenderer("AMD Radeon RX 6600 (radeonsi, navi23)"));
    EXPECT_FALSE(App_fnIsSoftwareRenderer(""));
}

TEST_F(GameOptionsTest, AFirstStartTakesTheDesktopAndTheDriversShadersAndALaterOneKeepsThePlayersChoices)
{
    // A new player's file: detection asked, shaders and window as shipped. Each start's pass
    // reads the files again (the game object serves them all).
    const char* const szNewPlayer = R"(<Options><param autodetect="1" language="English" fullscreen="0" shadows="1" hardwaremouse="0" width="1024" height="768" bits="32" antialiasing="0" volmusic="60" volcomment="80" volfx="80" vertex_shader="1.1" pixel_shader="1.1" database="OfficialRelease.cdb"/></Options>)";
    App_SMachineFigures oMachine = fnMachine(2400, 4, 8192, 512);
    oMachine.m_iGlVersion = 33;
    oMachine.m_iDesktopWidth = 1920;
    oMachine.m_iDesktopHeight = 1040;
    std::ofstream(m_oConfig / "Options.xml") << szNewPlayer;
    Game_Vazuvav oGame(m_fn_oServices());
    oGame.m_fn_vSetMachineFigures(&oMachine);
    oGame.m_fn_vReadGraphicConfig(true);
    EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(11), 1600.0f);
    EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(12), 900.0f);
    EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(40), 2.0f);
    EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(41), 2.0f);
    EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(43), 1.0f);
    EXPECT_GT(oGame.m_fn_fGetOption(10), 0.0f);
    EXPECT_GT(oGame.m_fn_fGetOption(9), 0.0f);
    EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(16), 1.0f);
    EXPECT_EQ(m_fn_strAttribute("GraphicConfig.xml", "shadermodel", "psprofile"), "ps_2_0");
    EXPECT_EQ(m_fn_strAttribute("GraphicConfig.xml", "shadows", "enabled"), "1");
    EXPECT_EQ(m_fn_strAttribute("Options.xml", "param", "autodetect"), "0");

    // The player then sets his own window and levels: the next start keeps them.
    m_fn_vSet(11, 1280.0f);
    m_fn_vSet(12, 720.0f);
    m_fn_vSet(10, 1.0f);
    m_fn_vSet(9, 1.0f);
    oGame.m_fn_vReadGraphicConfig(false);
    oGame.m_fn_vReadGraphicConfig(true);
    EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(11), 1280.0f);
    EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(12), 720.0f);
    EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(10), 1.0f);
    EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(9), 1.0f);
    EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(41), 2.0f);
    EXPECT_EQ(m_fn_strAttribute("GraphicConfig.xml", "context", "width"), "1280");

    // A machine whose driver gives no 3.3 context keeps the shaders it had; with pixel shaders
    // below 2.0 the shadows are off, as the renderer draws none.
    std::ofstream(m_oConfig / "Options.xml") << szNewPlayer;
    App_SMachineFigures oOld = oMachine;
    oOld.m_iGlVersion = 0;
    oGame.m_fn_vSetMachineFigures(&oOld);
    oGame.m_fn_vReadGraphicConfig(true);
    EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(41), 1.1f);
    EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(43), 0.0f);
    EXPECT_EQ(m_fn_strAttribute("Options.xml", "param", "shadows"), "0");
}

TEST_F(GameOptionsTest, OptionsOutOfRangeAreBroughtWithinTheDesktopReportedOnceAndWrittenBack)
{
    std::ofstream(m_oConfig / "Options.xml")
        << R"(<Options><param autodetect="0" language="English" fullscreen="5" shadows="1" hardwaremouse="0" width="60000" height="60000" bits="64" antialiasing="-3" volmusic="250" volcomment="80" volfx="80" vertex_shader="2" pixel_shader="2" database="OfficialRelease.cdb"/></Options>)";
    std::ofstream(m_oConfig / "StageBuilder.xml") << R"(<StageBuilder><generate audience="40" border="1" forests="-2" city="1"/></StageBuilder>)";
    App_SMachineFigures oMachine = fnMachine(3000, 4, 8192, 1024);
    oMachine.m_iDesktopWidth = 1280; // intended literal: pixels
    oMachine.m_iDesktopHeight = 1000;
    // A level below 0 reads as its default (1 for the forests), which is in range.
    Game_Vazuvav oGame(m_fn_oServices());
    oGame.m_fn_vSetMachineFigures(&oMachine);
    m_fn_vSet(39, 1.0f);
    oGame.m_fn_vReadGraphicConfig(true);
    const struct
    {
        int m_iId;
        float m_fValue;
    } aoBound[] = {{11, 1280}, {12, 1000}, // intended literal: pixels
                    {13, 32}, {30, 1}, {33, 0}, {24, 100}, {9, 4}, {10, 1}};
    for (const auto& roBound : aoBound)
        EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(roBound.m_iId), roBound.m_fValue) << roBound.m_iId;
    EXPECT_EQ(m_oLog.m_fn_uiCount("options out of range"), 1u);
    EXPECT_TRUE(m_oLog.m_fn_bContains("width 60000 taken as 1280"));
    EXPECT_EQ(m_fn_strAttribute("GraphicConfig.xml", "context", "width"), "1280");
    EXPECT_EQ(m_fn_strAttribute("Options.xml", "param", "volmusic"), "100");
    // The file written back is in range: the next start has nothing to say.
    oGame.m_fn_vReadGraphicConfig(true);
    EXPECT_EQ(m_oLog.m_fn_uiCount("options out of range"), 1u);
}

TEST_F(GameOptionsTest, UseXmlKeepsTheFileAndTheSwitchesAreForced)
{
    std::ofstream(m_oConfig / "Options.xml") << R"(<Options><param autodetect="1" width="1920"/></Options>)";
    Game_Vazuvav oGame(m_fn_oServices());
    const App_SMachineFigures oSmall = fnMachine(500, 1, 256, 16);
    oGame.m_fn_vSetMachineFigures(&oSmall);
    const struct
    {
        int m_iId;
        float m_fBad, m_fForced;
    } aoSwitches[] = {{18, 5, 0}, {19, -1, 0}, {20, 2, 1}, {35, 7, 1}, {42, 3, 0}};
    for (const auto& roSwitch : aoSwitches)
        m_fn_vSet(roSwitch.m_iId, roSwitch.m_fBad);
    DBS_CAccessor(&m_oLocal, GAM_option_gene_f_default).fSet(EROW_Key, 19, 4.0f);
    g_bUseXml = true;
    oGame.m_fn_vAutodetectOptions(true);
    EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(29), 1.0f);
    EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(11), 1920.0f);
    for (const auto& roSwitch : aoSwitches)
        EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(roSwitch.m_iId), roSwitch.m_fForced) << roSwitch.m_iId;
    // Reading alone does not write the file.
    EXPECT_EQ(m_fn_strAttribute("Options.xml", "param", "height"), "");
}

TEST_F(GameOptionsTest, TheMirrorWritesTheGraphicConfigurationAndTheStageBuilder)
{
    Game_Vazuvav oGame(m_fn_oServices());
    const App_SMachineFigures oMachine = fnMachine(3000, 2, 4096, 512);
    oGame.m_fn_vSetMachineFigures(&oMachine);
    oGame.m_fn_vReadGraphicConfig(true);
    EXPECT_EQ(m_fn_strAttribute("GraphicConfig.xml", "context", "width"), "1280");
    EXPECT_EQ(m_fn_strAttribute("GraphicConfig.xml", "context", "fullscreen"), "1");
    EXPECT_EQ(m_fn_strAttribute("GraphicConfig.xml", "context", "multisamples"), "2");
    EXPECT_EQ(m_fn_strAttribute("GraphicConfig.xml", "shadermodel", "vsprofile"), "vs_2_0");
    EXPECT_EQ(m_fn_strAttribute("GraphicConfig.xml", "shadermodel", "psprofile"), "ps_1_4");
    EXPECT_EQ(m_fn_strAttribute("GraphicConfig.xml", "shadermodel", "gf5usesps14"), "1");
    EXPECT_EQ(m_fn_strAttribute("StageBuilder.xml", "generate", "audience"), "3");
    // The sound device follows the volumes.
    EXPECT_FLOAT_EQ(m_oSound.m_fSound, 0.9f);
    EXPECT_FLOAT_EQ(m_oSound.m_fTalk, 0.7f);
    EXPECT_FLOAT_EQ(m_oSound.m_fMusic, 0.5f);
    EXPECT_FLOAT_EQ(m_oSound.m_fPlayer, 0.5f);

    // The window reads what the mirror wrote.
    GFContext oSettings;
    ASSERT_TRUE(oSettings.LoadConfig((m_oConfig / "GraphicConfig.xml").string().c_str()));
    EXPECT_EQ(oSettings.m_iWidth, 1280);  // intended literal: pixels and megahertz
    EXPECT_TRUE(oSettings.m_bFullscreen);

    // A file without shadows is not given any; version 1.1 is "vs_1_1".
    std::ofstream(m_oConfig / "GraphicConfig.xml") << R"(<config><shadermodel vsprofile="vs_2_0"/></config>)";
    m_fn_vSet(40, 1.1f);
    m_fn_vSet(39, 1.0f);
    oGame.m_fn_vReadGraphicConfig(false);
    EXPECT_EQ(m_fn_strAttribute("GraphicConfig.xml", "shadermodel", "vsprofile"), "vs_1_1");
    const std::string strText = [&] {
        std::ifstream oFile(m_oConfig / "GraphicConfig.xml");
        return std::string(std::istreambuf_iterator<char>(oFile), {});
    }();
    EXPECT_EQ(strText.find("shadows"), std::string::npos);
    EXPECT_EQ(strText.find("psprofile"), std::string::npos);
}

TEST_F(GameOptionsTest, PostProcessingAndGlowGoFromOptionsXmlThroughTheTableToTheRenderer)
{
    // Off by default, as the installed graphic configuration has them.
    Game_Vazuvav oGame(m_fn_oServices());
    EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(44), 0.0f);
    EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(45), 0.0f);
    EXPECT_EQ(m_fn_strAttribute("GraphicConfig.xml", "postprocessing", "enabled"), "0");
    EXPECT_EQ(m_fn_strAttribute("GraphicConfig.xml", "postprocessing", "glow"), "0");

    struct SCase
    {
        const char* m_szPost;
        const char* m_szGlow;
        bool m_bPostProcessing, m_bGlow;
    };
    const SCase aoCases[] = {{"1", "1", true, true}, {"1", "0", true, false}, {"0", "1", false, true}, {"0", "0", false, false}};
    const App_SMachineFigures oMachine = fnMachine(3000, 2, 4096, 512);
    oGame.m_fn_vSetMachineFigures(&oMachine);
    for (const SCase& roCase : aoCases)
    {
        const std::string strCase = std::string("postprocessing ") + roCase.m_szPost + ", glow " + roCase.m_szGlow;
        std::string strOptions = g_szShippedOptions;
        strOptions.insert(strOptions.find(" vertex_shader"),
                          std::string(" postprocessing=\"") + roCase.m_szPost + "\" glow=\"" + roCase.m_szGlow + "\"");
        std::ofstream(m_oConfig / "Options.xml") << strOptions;
        oGame.m_fn_vReadGraphicConfig(true);
        EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(44), roCase.m_bPostProcessing ? 1.0f : 0.0f) << strCase;
        EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(45), roCase.m_bGlow ? 1.0f : 0.0f) << strCase;
        EXPECT_EQ(m_fn_strAttribute("GraphicConfig.xml", "postprocessing", "enabled"), roCase.m_szPost) << strCase;
        EXPECT_EQ(m_fn_strAttribute("GraphicConfig.xml", "postprocessing", "glow"), roCase.m_szGlow) << strCase;
        // The renderer's settings, as it reads them at its start.
        GFContext oSettings;
        ASSERT_TRUE(oSettings.LoadConfig((m_oConfig / "GraphicConfig.xml").string().c_str()));
        EXPECT_EQ(oSettings.m_bPostProcessing, roCase.m_bPostProcessing) << strCase;
        EXPECT_EQ(oSettings.m_bGlow, roCase.m_bGlow) << strCase;
        // Written back as they were read.
        oGame.m_fn_vWriteOptions();
        EXPECT_EQ(m_fn_strAttribute("Options.xml", "param", "postprocessing"), roCase.m_szPost) << strCase;
        EXPECT_EQ(m_fn_strAttribute("Options.xml", "param", "glow"), roCase.m_szGlow) << strCase;
    }
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT")) << m_oLog.m_fn_strText();
}

TEST_F(GameOptionsTest, AnOptionsFileWithoutPostProcessingKeepsTheOptionsUnreported)
{
    // Every player's file written before the two options: the table keeps what it holds.
    Game_Vazuvav oGame(m_fn_oServices());
    m_fn_vSet(44, 1.0f);
    oGame.m_fn_vReadOptions();
    EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(44), 1.0f);
    EXPECT_FLOAT_EQ(oGame.m_fn_fGetOption(45), 0.0f);
    EXPECT_FALSE(m_oLog.m_fn_bContains("postprocessing")) << m_oLog.m_fn_strText();
    EXPECT_FALSE(m_oLog.m_fn_bContains("glow")) << m_oLog.m_fn_strText();
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT")) << m_oLog.m_fn_strText();
    // The next write gives the file both.
    oGame.m_fn_vWriteOptions();
    EXPECT_EQ(m_fn_strAttribute("Options.xml", "param", "postprocessing"), "1");
    EXPECT_EQ(m_fn_strAttribute("Options.xml", "param", "glow"), "0");

    // A graphic configuration without the element is not given one.
    std::ofstream(m_oConfig / "GraphicConfig.xml") << R"(<config><shadows enabled="1"/></config>)";
    const App_SMachineFigures oMachine = fnMachine(3000, 2, 4096, 512);
    oGame.m_fn_vSetMachineFigures(&oMachine);
    // Shadows are drawn with the 2.0 pixel shaders.
    m_fn_vSet(41, 2.0f);
    oGame.m_fn_vReadGraphicConfig(false);
    EXPECT_EQ(m_fn_strAttribute("GraphicConfig.xml", "shadows", "enabled"), "1");
    std::ifstream oFile(m_oConfig / "GraphicConfig.xml");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(oFile), {}).find("postprocessing"), std::string::npos);
}

TEST(GameOptionsVideoMemoryTest, TheVideoMemoryIsRoundedUpAsTheDetectionCountsIt)
{
    const struct
    {
        std::uint64_t m_uiMB;
        unsigned m_uiCounted;
    } aoCases[] = {{0, 0}, {1, 8}, {10, 16}, {16, 16}, {17, 32}, {20, 32}, {64, 64}, {65, 128}, {100, 128}, {256, 256}};
    for (const auto& roCase : aoCases)
        EXPECT_EQ(App_fnRoundVideoMemoryMB(roCase.m_uiMB << 20), roCase.m_uiCounted) << roCase.m_uiMB;
    // A few bytes short of 100 MB still counts as 128.
    EXPECT_EQ(App_fnRoundVideoMemoryMB((std::uint64_t(100) << 20) - 5), 128u);
}

TEST(GameOptionsVideoMemoryTest, TheCardsMemoryFilesStandInForTheDriver)
{
    ScratchFolder oFolder("video-memory");
    const fs::path oDrm = oFolder.m_fn_oGetPath() / "drm";
    const struct
    {
        const char* m_szCard;
        const char* m_szText;
    } aoCards[] = {{"card0", "268435456\n"}, {"card1", "1073741824"}, {"card1-DP-1", "4294967296"}, {"card2", "lots"}};
    for (const auto& roCard : aoCards)
    {
        fs::create_directories(oDrm / roCard.m_szCard / "device");
        std::ofstream(oDrm / roCard.m_szCard / "device" / "mem_info_vram_total") << roCard.m_szText;
    }
    const Plat_PFNVideoMemoryQuery pfnPrevious = Plat_fnSetVideoMemoryQuery(nullptr);
    EXPECT_EQ(Plat_fnGetVideoMemoryBytes(oDrm.string()), std::uint64_t(1) << 30);
    EXPECT_EQ(Plat_fnGetVideoMemoryBytes((oFolder.m_fn_oGetPath() / "none").string()), 0u);
    // The driver's answer comes first.
    Plat_fnSetVideoMemoryQuery([]() -> std::uint64_t { return std::uint64_t(512) << 20; });
    EXPECT_EQ(Plat_fnGetVideoMemoryBytes(oDrm.string()), std::uint64_t(512) << 20);
    Plat_fnSetVideoMemoryQuery(pfnPrevious);
}
