// The game object's 3D side: the renderer made from the graphic configuration (multisampling
// asked again without, the process ended when none can be made), the world and the draw
// device given it, the display tables, and the sound device or its silent twin.
#include "app/GameVazuvav.h"
#include "render/GFContext.h"
#include "stage/LightPreset.h"
#include "render/Renderer.h"
#include "render/RenderingProcess.h"
#include "stage/StageServices.h"
#include "app/GameWorld.h"
#include "core/basic/Assert.h"
#include "core/signal/Event.h"
#include "core/xml/XmlDocument.h"
#include "framework/GFDebugCamera.h"
#include "signals/FrameworkSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "framework/sound/SoundDevice.h"
#include "gamedata/Schema.h"
#include "gui/device/GameDevice.h"
#include "platform/MessageBox.h"
#include "devices/audio/null/SoundMixerNull.h"
#include "devices/gl/GpuDevice.h"
#include "devices/gl/null/GpuRecorder.h"
#include "devices/video/null/NullVideoDevice.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "script/compiler/ScriptHarness.h"
#include "DatabaseText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The display tables and the antialiasing option, empty but for the option's row.
void fnWriteDisplayTables(const fs::path& _oFolder)
{
    // Each stream below is a temporary that closes at the end of its own statement, so the files
    // are complete on disk before the fixture reads the folder.
    fs::create_directories(_oFolder);
    // A table file opens with two header lines, the type of each numbered column and then its
    // name. The three display tables stop there, so the rows the tests later find in them were put
    // there by the game.
    std::ofstream(_oFolder / "DYN_display_device.txt") << "0:int\t1:string\n_IDdisplay_device\t_gene_sz_name\n";
    std::ofstream(_oFolder / "DYN_video_mode.txt")
        << "0:int\t1:int\t2:int\t3:int\t4:int\n_IDvideo_mode\t_fkIDdisplay_device\t_gene_i_width\t_gene_i_height\t_gene_i_bits\n";
    std::ofstream(_oFolder / "DYN_multisampleTypes.txt")
        << "0:int\t1:int\t2:int\n_IDmultisampleTypes\t_fkIDdisplay_device\t_gene_i_type\n";
    // The one row has key 33 and starts with -1 as its value. No test expects -1, so a renderer
    // start that left the option alone would show up. The tabs at the end of the row leave the two
    // text columns empty.
    std::ofstream(_oFolder / "GAM_option.txt")
        << "0:int\t1:int\t2:float\t3:int\t4:int\t5:float\t6:int\t7:float\t8:string\t9:string\n"
           "_IDoption\t_spare_1\t_gene_f_value\t_spare_3\t_spare_4\t_gene_f_default\t_spare_6\t_gene_f_saved_value\t_gene_sz_text\t_gene_sz_saved_text\n"
           "33\t0\t-1\t0\t0\t-1\t0\t-1\t\t\n";
    std::ofstream(_oFolder / "_database.txt") << "18\tDYN_display_device\n29\tDYN_multisampleTypes\n68\tDYN_video_mode\n74\tGAM_option\n";
}

// A sound output whose device never opens.
class CRefusingMixer : public Plat_CSoundMixerNull
{
public:
    // Whatever is asked for, the answer is 3. The sound test's refusing case relies on the game
    // taking that as a failure, logging it and falling back to the silent device.
    int m_fn_iOpen(int, int, int) override { return 3; }
};

// Fixture that keeps whatever a game only points at: the local database, the draw device, the list
// of renderer requests. The games are locals of the test bodies, so they are gone before these
// members are destroyed. GoogleTest builds a new fixture for each test, so rows and requests do
// not carry over from one test to the next.
class GameRendererTest : public ::testing::Test
{
protected:
    // The tables have to be written before they are read into m_oLocal. A constructor cannot use
    // the ASSERT macros, so a failed read is reported with its error text and the test body still
    // runs.
    GameRendererTest() : m_oFolder("game-renderer")
    {
        const fs::path oTables = m_oFolder.m_fn_oGetPath() / "local";
        fnWriteDisplayTables(oTables);
        std::string strError;
        EXPECT_TRUE(Vzdb_fnReadFolder(oTables.string(), m_oLocal, &strError)) << strError;
        Basic_fnSetAssertMode(Assert_eMode_Log);
        // The starting configuration is windowed, 1024 by 768, 32 bits, without multisampling. A
        // test that needs another one writes over it before its game creates the renderer.
        fnWriteConfig(false, 0);
    }

    // Opening the stream truncates the file, so each call replaces the configuration as a whole.
    // The size is fixed at 1024 by 768; only full screen, the sample count and the bit depth vary.
    static void fnWriteConfig(bool _bFullscreen, int _iSamples, int _iBitDepth = 32)
    {
        std::ofstream("GraphicConfig.xml") << "<config><context fullscreen=\"" << (_bFullscreen ? 1 : 0)
                                           << "\" width=\"1024\" height=\"768\" bitdepth=\"" << _iBitDepth
                                           << "\" multisamples=\"" << _iSamples << "\"/></config>";
    }

    // The services carry plain pointers to fixture members and own nothing, so a game made from
    // them must not outlive the fixture.
    Game_Vazuvav::SServices m_fn_oServices()
    {
        Game_Vazuvav::SServices oServices;
        oServices.m_poLocalDatabase = &m_oLocal;
        oServices.m_poDrawDevice = &m_oDevice;
        return oServices;
    }

    // Renderer services whose renderer is a recorder of m_iDriverSamples samples at most, refused for the
    // sample counts above _iMaxAccepted; each request is kept.
    Game_Vazuvav::SRendererServices m_fn_oRendererServices(int _iMaxAccepted = 16)
    {
        Game_Vazuvav::SRendererServices oServices;
        oServices.m_strGraphicConfigFile = "GraphicConfig.xml";
        oServices.m_strOptionsFile = "Options.xml";
        // The function captures the fixture by pointer and the limit by value. m_iDriverSamples is
        // therefore read when a renderer is asked for, and a test may change it until then. The
        // request is stored before the decision, so refused requests are counted too.
        oServices.m_fnCreateRenderer = [this, _iMaxAccepted](const Game_Vazuvav::SRendererRequest& _roRequest) {
            m_vecRequests.push_back(_roRequest);
            std::unique_ptr<Plat_CGpuDevice> poRenderer;
            // With a limit of 2, a request for 8 samples returns a null pointer and a following
            // request for 0 gets a recorder. The default of 16 accepts the counts the tests
            // configure.
            if (_roRequest.m_oSettings.m_iMultisamples <= _iMaxAccepted)
            {
                auto poRecorder = std::make_unique<Plat_CGpuRecorder>(_roRequest.m_oSettings.m_iWidth, _roRequest.m_oSettings.m_iHeight);
                poRecorder->m_fn_vSetMaxSamples(m_iDriverSamples);
                poRenderer = std::move(poRecorder);
            }
            return poRenderer;
        };
        return oServices;
    }

    // The rows of a table, each row's values through the columns.
    std::vector<std::vector<std::int32_t>> m_fn_vecRows(std::initializer_list<std::int32_t> _aiColumns)
    {
        std::vector<std::vector<std::int32_t>> vecRows;
        // The first column decides how many rows are read, so the list must not be empty and its
        // columns should belong to one table. Otherwise values from unrelated rows would be paired
        // by index. The values are read as integers, so text columns need their own accessor.
        DBS_CAccessor oFirst(&m_oLocal, *_aiColumns.begin());
        for (int iRow = 0; iRow < oFirst.GetNumRows(); ++iRow)
        {
            std::vector<std::int32_t> vecRow;
            for (std::int32_t iColumn : _aiColumns)
                vecRow.push_back(DBS_CAccessor(&m_oLocal, iColumn).iGet(EROW_Index, iRow));
            vecRows.push_back(vecRow);
        }
        return vecRows;
    }

    // Declared first, so it is destroyed last, after the log, the database and the devices.
    ScratchFolder m_oFolder;
    LogCapture m_oLog;
    DBS_CDatabaseData m_oLocal{nullptr};
    // The services do not hand this to the game, yet the display rows the tests expect follow what
    // is set on it. Left as constructed, it gives one adapter with one mode of 1024 by 768.
    Plat_CNullVideoDevice m_oVideo;
    Gui_CGameDevice m_oDevice;
    // Filled by the creation function in the order of the requests. A test that starts several
    // games has to clear it between them.
    std::vector<Game_Vazuvav::SRendererRequest> m_vecRequests;
    // The most samples the recorder will claim to support. The default of 8 leads to the levels 0,
    // 2, 4 and 8 in the table.
    int m_iDriverSamples = 8;
};

} // namespace

TEST_F(GameRendererTest, TheRendererStartGivesTheWorldAndTheDrawDeviceTheRendererAndFillsTheDisplayTables)
{
    // The displays are set before the game starts because the tables are filled during the
    // renderer start. Of the modes given to Wide, 1280 by 1024 in 16 bits is dropped and its
    // 32-bit twin kept, and the second 1024 by 768 is a duplicate, so six modes become four rows.
    // Odd loses two modes for their size and the third for its 16 bits.
    m_oVideo.m_fn_vSetDisplays({
        Plat_SDisplay{"Odd", {{1152, 864, 32}, {1920, 1200, 32}, {1024, 768, 16}}},
        Plat_SDisplay{"Wide", {{800, 600, 32}, {1024, 768, 32}, {1280, 1024, 16}, {1280, 1024, 32}, {1920, 1080, 32}, {1024, 768, 32}}},  // intended literal: screen sizes
    });
    Game_Vazuvav oGame(m_fn_oServices());
    oGame.m_fn_vSetRendererServices(m_fn_oRendererServices());
    ASSERT_TRUE(oGame.m_fn_bOpenWindow("renderer", 1024, 768, false));
    // The window is opened first and the renderer made after it, with the renderer services
    // already in place. The other tests that make a renderer keep the same order.
    ASSERT_TRUE(oGame.m_fn_bCheckGpuAndCreateRenderer());
    // The configuration asks for no multisampling and the first request is accepted, so there is
    // no second attempt.
    ASSERT_EQ(m_vecRequests.size(), 1u);
    EXPECT_EQ(m_vecRequests[0].m_uiFlags, 32u);
    ASSERT_NE(oGame.m_fn_poGetRenderer(), nullptr);
    EXPECT_EQ(m_oDevice.m_fn_poGetRenderer(), oGame.m_fn_poGetRenderer());
    ASSERT_NE(oGame.m_fn_poGetWorld(), nullptr);
    EXPECT_EQ(oGame.m_fn_poGetWorld()->m_fn_spGetRoot()->GetName(), "VazuvavRoot");
    EXPECT_TRUE(oGame.m_fn_poGetWorld()->m_fn_bIsCameraControllerConnected());
    EXPECT_TRUE(m_oLog.m_fn_bContains("Renderer created"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("GL version GPU recorder"));
    // The scene renderer on the recorder, the card's shader models read and the configured
    // ones asked for; the stage reads them through its hooks.
    ASSERT_NE(oGame.m_fn_poGetSceneRenderer(), nullptr);
    EXPECT_EQ(&oGame.m_fn_poGetSceneRenderer()->GetDevice(), oGame.m_fn_poGetRenderer());
    EXPECT_TRUE(m_oLog.m_fn_bContains("Pixel Shader Model = 3.0 (0xFFFF0300)"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("Vertex Shader Model = 3.0 (0xFFFE0300)"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("DomeLight Support"));
    EXPECT_TRUE(StageRenderHooks_fnGet().HasShaderLibrary());
    EXPECT_EQ(StageRenderHooks_fnGet().IsDomeLightSupported(), GFContext::GetInstance().m_bDomeLightSupport);
    EXPECT_EQ(oGame.m_fn_strGetCursorImage(), "./TQ_Gui/mouse/Mouse_hard.tga");
    // The journal pictures the game counts are the world's.
    EXPECT_EQ(RegFire2(GFTakeJournalPicture(), oGame.m_fn_poGetWorld()->m_fn_poGetCamera(0), "journal.tga"), 1);
    EXPECT_EQ(oGame.m_fn_iGetNumJournalPictures(), 1);

    DBS_CAccessor oNames(&m_oLocal, DYN_display_device_gene_sz_name);
    ASSERT_EQ(oNames.GetNumRows(), 2);
    EXPECT_STREQ(oNames.szGet(EROW_Index, 0), "Odd");
    EXPECT_STREQ(oNames.szGet(EROW_Index, 1), "Wide");
    // The key is read back from the table instead of being assumed, because the game assigns it.
    // Wide was given second, so it is row 1.
    const std::int32_t iWide = DBS_CAccessor(&m_oLocal, DYN_display_device_IDdisplay_device).iGet(EROW_Index, 1);
    // The odd display offers none of the sizes; the wide one the listed sizes it has, in 32 bits, once.
    const auto vecModes = m_fn_vecRows({DYN_video_mode_fkIDdisplay_device, DYN_video_mode_gene_i_width, DYN_video_mode_gene_i_height,
                                        DYN_video_mode_gene_i_bits});
    EXPECT_EQ(vecModes, (std::vector<std::vector<std::int32_t>>{{iWide, 800, 600, 32}, {iWide, 1024, 768, 32}, {iWide, 1280, 1024, 32},  // intended literal: screen sizes
                                                                {iWide, 1920, 1080, 32}}));  // intended literal: screen sizes
    // A driver of 8 samples: none, 2, 4 and 8, for each adapter.
    const auto vecSamples = m_fn_vecRows({DYN_multisampleTypes_fkIDdisplay_device, DYN_multisampleTypes_gene_i_type});
    // Two adapters with four levels each give eight rows.
    ASSERT_EQ(vecSamples.size(), 8u);
    // The first four rows belong to Odd, so Wide's start at 4: row 4 holds level 0, row 5 level 2,
    // row 6 level 4 and row 7 level 8.
    for (std::size_t i = 4; i < 8; ++i)
        EXPECT_EQ(vecSamples[i], (std::vector<std::int32_t>{iWide, std::vector<std::int32_t>{0, 2, 4, 8}[i - 4]}));

    // Filled again, the tables hold the same rows, not twice as many.
    oGame.m_fn_vFillDisplayTables();
    // A fill that only appended would give four names here and eight modes below.
    EXPECT_EQ(oNames.GetNumRows(), 2);
    EXPECT_EQ(m_fn_vecRows({DYN_video_mode_gene_i_width}).size(), 4u);
}

TEST_F(GameRendererTest, TheRendererStartMakesTheDebugOverlayAndItGoesBeforeTheRenderer)
{
    // The events are shared by the whole process and may already have peers, so the test compares
    // differences from these counts and not absolute numbers.
    const int iDebugModePeers = GFOnDebugMode()->m_fn_iGetNumPeers();
    const int iSetCameraPeers = GFDebugSetCamera()->m_fn_iGetNumPeers();
    {
        // The inner block destroys the game at its closing brace, so the checks after it see what
        // the game's destruction left behind.
        Game_Vazuvav oGame(m_fn_oServices());
        oGame.m_fn_vSetRendererServices(m_fn_oRendererServices());
        ASSERT_TRUE(oGame.m_fn_bOpenWindow("renderer", 640, 480, false));
        ASSERT_TRUE(oGame.m_fn_bCheckGpuAndCreateRenderer());
        // The overlay made its debug camera's camera and answers debug mode and the camera.
        EXPECT_NE(GFDebugCamera::GetInstance().GetCamera(), nullptr);
        // Debug mode reaches the world (its camera) and the overlay.
        EXPECT_EQ(GFOnDebugMode()->m_fn_iGetNumPeers(), iDebugModePeers + 2);
        // Only one peer more here, against two for debug mode: the overlay listens to this event
        // and the world does not.
        EXPECT_EQ(GFDebugSetCamera()->m_fn_iGetNumPeers(), iSetCameraPeers + 1);
    }
    EXPECT_EQ(GFDebugCamera::GetInstance().GetCamera(), nullptr);
    // Both counts must return to where they began; a peer left connected would keep the number
    // higher after its owner has gone.
    EXPECT_EQ(GFOnDebugMode()->m_fn_iGetNumPeers(), iDebugModePeers);
    EXPECT_EQ(GFDebugSetCamera()->m_fn_iGetNumPeers(), iSetCameraPeers);
}

TEST_F(GameRendererTest, MultisamplingCountsInFullScreenAndIsAskedAgainWithoutWhenRefused)
{
    struct SCase
    {
        bool m_bFullscreen;
        int m_iSamples;
        int m_iMaxAccepted;
        // The sample counts the game is expected to ask for, in order, refused ones included.
        std::vector<int> m_vecAsked;
        // The count the game reports afterwards, which must also be the value stored under option
        // 33.
        int m_iOption;
    };
    // In full screen, 4 is within the limit of 16 and is asked for once. 8 exceeds the limit of 2,
    // is refused, and 0 is asked for next. In a window the configured 4 is not asked for at all
    // and the single request is for 0.
    const SCase aoCases[] = {
        {true, 4, 16, {4}, 4},
        {true, 8, 2, {8, 0}, 0},
        {false, 4, 16, {0}, 0},
    };
    for (const SCase& roCase : aoCases)
    {
        fnWriteConfig(roCase.m_bFullscreen, roCase.m_iSamples);
        // The list belongs to the fixture and outlives each game, so without this the second case
        // would also see the first one's request.
        m_vecRequests.clear();
        Game_Vazuvav oGame(m_fn_oServices());
        oGame.m_fn_vSetRendererServices(m_fn_oRendererServices(roCase.m_iMaxAccepted));
        ASSERT_TRUE(oGame.m_fn_bOpenWindow("renderer", 1024, 768, false));
        ASSERT_TRUE(oGame.m_fn_bCheckGpuAndCreateRenderer());
        std::vector<int> vecAsked;
        for (const Game_Vazuvav::SRendererRequest& roRequest : m_vecRequests)
            vecAsked.push_back(roRequest.m_oSettings.m_iMultisamples);
        EXPECT_EQ(vecAsked, roCase.m_vecAsked) << roCase.m_iSamples;
        EXPECT_EQ(oGame.m_fn_iGetRendererSamples(), roCase.m_iOption);
        // The row is found by its key, 33, and not by its position. The database is shared by the
        // cases, so in the second one the 0 has to replace the 4 stored by the first.
        EXPECT_FLOAT_EQ(DBS_CAccessor(&m_oLocal, GAM_option_gene_f_value).fGet(EROW_Key, 33), static_cast<float>(roCase.m_iOption));
    }
}

TEST_F(GameRendererTest, TheStagesLightsLearnTheColourDepthTheRendererWasMadeWith)
{
    // Two depths are tried in turn, so the lights' setting has to change between the passes; a
    // fixed value could match only one of them.
    for (const int iBits : {16, 32})
    {
        fnWriteConfig(false, 0, iBits);
        Game_Vazuvav oGame(m_fn_oServices());
        oGame.m_fn_vSetRendererServices(m_fn_oRendererServices());
        ASSERT_TRUE(oGame.m_fn_bOpenWindow("renderer", 1024, 768, false));
        ASSERT_TRUE(oGame.m_fn_bCheckGpuAndCreateRenderer());
        EXPECT_EQ(LightSettings_fnGetColorDepth(), iBits);
    }
}

TEST_F(GameRendererTest, ADriverOfAnOddSampleCountOffersThePowersOfTwoBelowIt)
{
    // Set before the renderer is asked for, since the creation function reads it at that moment.
    // The levels double from 2 up to the limit: 2 and 4 fit within 6, 8 does not, and 0 stands for
    // no multisampling.
    m_iDriverSamples = 6;
    Game_Vazuvav oGame(m_fn_oServices());
    oGame.m_fn_vSetRendererServices(m_fn_oRendererServices());
    ASSERT_TRUE(oGame.m_fn_bOpenWindow("renderer", 1024, 768, false));
    ASSERT_TRUE(oGame.m_fn_bCheckGpuAndCreateRenderer());
    // The headless display: one adapter, its one mode, and no 6 among the levels.
    EXPECT_EQ(m_fn_vecRows({DYN_video_mode_gene_i_width, DYN_video_mode_gene_i_height}),
              (std::vector<std::vector<std::int32_t>>{{1024, 768}}));
    EXPECT_EQ(m_fn_vecRows({DYN_multisampleTypes_gene_i_type}), (std::vector<std::vector<std::int32_t>>{{0}, {2}, {4}}));
}

TEST_F(GameRendererTest, ARefusingCardAsksForAutodetectionShowsTheBoxAndEndsWithoutShutdown)
{
    // Autodetection starts switched off, so the 1 found later must have been written by the game.
    // The width is there to show that the rest of the file survives the change.
    std::ofstream("Options.xml") << "<Options><param autodetect=\"0\" width=\"800\"/></Options>";
    // The box, the terminal's line and the log say what the card's driver lacks, as the real
    // device tells it.
    EXPECT_EXIT(
        {
            Plat_fnSetMessageBoxHandler([](const char* _szTitle, const char* _szText, unsigned _uiStyle) {
                std::string strText = _szText;
                // The line breaks become bars so that the box's text stays on one line of output;
                // the empty line before the driver's reason shows as two bars in the expected
                // text.
                std::replace(strText.begin(), strText.end(), '\n', '|');
                // Written to the standard error stream because that is the output EXPECT_EXIT
                // compares with its pattern.
                std::fprintf(stderr, "box [%s] %s (%u)\n", _szTitle, strText.c_str(), _uiStyle);
                // The handler answers at once, so the test does not wait for someone to press a
                // button.
                return static_cast<int>(Plat_eAnswer_OK);
            });
            Game_Vazuvav oGame(m_fn_oServices());
            Game_Vazuvav::SRendererServices oServices = m_fn_oRendererServices(-1);
            oServices.m_fnCreateRenderer = [](const Game_Vazuvav::SRendererRequest&) -> std::unique_ptr<Plat_CGpuDevice> {
                // The reason is recorded before the null pointer is returned. The game then adds
                // it in brackets to both the terminal's line and the box. This function replaces
                // the fixture's own, so these requests are not kept in m_vecRequests.
                Plat_fnSetGpuCreationProblem("the graphics driver offers OpenGL 2.1; the game needs OpenGL 3.3 (core profile)");
                return nullptr;
            };
            oGame.m_fn_vSetRendererServices(oServices);
            oGame.m_fn_bOpenWindow("renderer", 1024, 768, false);
            oGame.m_fn_bCheckGpuAndCreateRenderer();
            Log_fnText("the game went on");
        },
        ::testing::ExitedWithCode(255),
        "Vazuvav: Failed to initialize the 3D engine\\. Please make sure that your video and motherboard drivers are up to "
        "date\\.  \\(the graphics driver offers OpenGL 2\\.1; the game needs OpenGL 3\\.3 \\(core profile\\)\\)\n"
        "box \\[Vazuvav\\] Failed to initialize the 3D engine\\. Please make sure that your video and motherboard drivers are up "
        "to date\\.\\|\\|\\(the graphics driver offers OpenGL 2\\.1; the game needs OpenGL 3\\.3 \\(core profile\\)\\) \\(48\\)");
    // The game ran in the child process of EXPECT_EXIT, whose changes to memory do not reach this
    // one. The options can be checked because they were left in a file.
    TiXmlDocument oOptions("Options.xml");
    ASSERT_TRUE(oOptions.LoadFile());
    // Both numbers start at 0, so the checks pass only if the queries really found the expected
    // values.
    int iAutodetect = 0;
    int iWidth = 0;
    oOptions.RootElement().FirstChildElement().QueryIntAttribute("autodetect", &iAutodetect);
    oOptions.RootElement().FirstChildElement().QueryIntAttribute("width", &iWidth);
    EXPECT_EQ(iAutodetect, 1);
    EXPECT_EQ(iWidth, 800); // the other settings are kept
    EXPECT_TRUE(m_oLog.m_fn_bContains("Renderer creation failed"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("the game needs OpenGL 3.3"));
    // The child logs this line right after the renderer call, so its absence shows that the call
    // did not return.
    EXPECT_FALSE(m_oLog.m_fn_bContains("the game went on"));
}

TEST_F(GameRendererTest, AutodetectionIsAskedForInAnOptionsFileThatIsMissingOrDamaged)
{
    // Neither a window nor a renderer is needed; the request for autodetection works on the
    // options file alone.
    Game_Vazuvav oGame(m_fn_oServices());
    oGame.m_fn_vSetRendererServices(m_fn_oRendererServices());
    for (const char* szContent : {"", "<Options><param"})
    {
        // Clears away the file the game wrote in the pass before. Removing a file that does not
        // exist is no error.
        fs::remove("Options.xml");
        // One pass writes nothing and so begins with the file missing; the other leaves a tag that
        // breaks off before its end.
        if (*szContent != '\0')
            std::ofstream("Options.xml") << szContent;
        oGame.m_fn_vSetAutodetectOnNextStart();
        TiXmlDocument oOptions("Options.xml");
        // Loading has to succeed in both passes, so the game must have written a complete document
        // and not added to the damaged text.
        ASSERT_TRUE(oOptions.LoadFile()) << szContent;
        int iAutodetect = 0;
        oOptions.RootElement().FirstChildElement().QueryIntAttribute("autodetect", &iAutodetect);
        EXPECT_EQ(iAutodetect, 1) << szContent;
    }
}

TEST_F(GameRendererTest, TheSoundDeviceIsTheSystemsOrTheSilentOneAndStartsOnce)
{
    struct SCase
    {
        bool m_bMute;
        int m_iOutput; // 0 none, 1 refusing, 2 working
        // Whether the device is expected to be a Sound_CDevice; if not, it is the silent one.
        bool m_bReal;
        bool m_bFailureLogged;
    };
    // Muting yields the silent device even though the output works, and is not logged as a
    // failure. A refusing output and no output at all both give the silent device with the failure
    // logged.
    const SCase aoCases[] = {
        {true, 2, false, false},
        {false, 1, false, true},
        {false, 0, false, true},
        {false, 2, true, false},
    };
    for (const SCase& roCase : aoCases)
    {
        // A capture of its own for each pass, so a failure logged in one case is not found again
        // in the next.
        LogCapture oLog("Sound");
        Game_Vazuvav oGame(m_fn_oServices());
        Game_Vazuvav::SRendererServices oServices;
        const int iOutput = roCase.m_iOutput;
        // For output 0 the creation function stays empty, and the game has to cope with having
        // nothing to call.
        if (iOutput != 0)
            oServices.m_fnCreateSoundOutput = [iOutput]() {
                std::unique_ptr<Plat_CSoundMixer> poMixer =
                    iOutput == 1 ? std::unique_ptr<Plat_CSoundMixer>(new CRefusingMixer()) : std::make_unique<Plat_CSoundMixerNull>();
                return std::make_unique<Plat_CSoundOutput>(std::move(poMixer));
            };
        oGame.m_fn_vSetRendererServices(oServices);
        // True means that some device was started, the silent one included; it does not tell
        // whether sound can be heard.
        EXPECT_TRUE(oGame.m_fn_bInitSound(nullptr, roCase.m_bMute));
        ASSERT_NE(oGame.m_fn_poGetSoundDevice(), nullptr);
        EXPECT_EQ(dynamic_cast<Sound_CDevice*>(oGame.m_fn_poGetSoundDevice()) != nullptr, roCase.m_bReal) << iOutput;
        EXPECT_EQ(oLog.m_fn_bContains("Could not initialize sound device"), roCase.m_bFailureLogged) << iOutput;
        EXPECT_EQ(oLog.m_fn_bContains("Create fake sound device"), !roCase.m_bReal) << iOutput;
        // Once per run.
        Sound_Multi_API* poDevice = oGame.m_fn_poGetSoundDevice();
        // The second call answers false and leaves the first device in place, so pointers to it
        // stay valid.
        EXPECT_FALSE(oGame.m_fn_bInitSound(nullptr, roCase.m_bMute));
        EXPECT_EQ(oGame.m_fn_poGetSoundDevice(), poDevice);
    }
}

TEST_F(GameRendererTest, TheSoundNativesReachTheDeviceTheGameStarted)
{
    // Declared before the game so that it is destroyed after it, since the game's services point
    // at its parser.
    ScriptHarness oScripts;
    // The exported function wraps the native, which gives the harness something to call by name.
    ASSERT_EQ(oScripts.m_fn_eCompile(R"(
extern func void SetMusicVolume(f32x volume);
export func i32x music(f32x volume) { SetMusicVolume(volume); return 0; }
)"),
              VM_eCompile_Ok)
        << ScriptHarness::s_fn_strError();
    Game_Vazuvav::SServices oServices = m_fn_oServices();
    oServices.m_poParser = &oScripts.m_fn_roParser();
    Game_Vazuvav oGame(oServices);
    Game_Vazuvav::SRendererServices oRenderer;
    oRenderer.m_fnCreateSoundOutput = []() { return std::make_unique<Plat_CSoundOutput>(std::make_unique<Plat_CSoundMixerNull>()); };
    oGame.m_fn_vSetRendererServices(oRenderer);
    // The sound must be started before the script runs, because the native acts on the game's
    // device. No window or renderer is needed for that.
    ASSERT_TRUE(oGame.m_fn_bInitSound(nullptr, false));
    // 0.25 is exact in binary, so the volume can travel through the script without rounding.
    oScripts.m_fn_iCall("music", {Net_fnFloat(0.25f)});
    EXPECT_FLOAT_EQ(oGame.m_fn_poGetSoundDevice()->GetMusicVolume(), 0.25f);
}

TEST_F(GameRendererTest, TheRendererStartJoinsTheMainRenderPassToTheWindowTheStageAndTheDrawDevice)
{
    Game_Vazuvav oGame(m_fn_oServices());
    oGame.m_fn_vSetRendererServices(m_fn_oRendererServices());
    ASSERT_TRUE(oGame.m_fn_bOpenWindow("renderer", 1024, 768, false));
    ASSERT_TRUE(oGame.m_fn_bCheckGpuAndCreateRenderer());
    // The window answers the configuration the game read.
    EXPECT_EQ(RegFire0(GFGetContext()), &GFContext::GetInstance());
    EXPECT_EQ(RegFire0(GFGetContext())->m_iWidth, 1024);
    GameWorld* poWorld = oGame.m_fn_poGetWorld();
    ASSERT_NE(poWorld, nullptr);
    EXPECT_TRUE(poWorld->m_fn_roGetRenderingProcess().IsSetUp());

    // The world drawn finds its main light; the stage's reset makes the next frame look again.
    Scene_TPointer<Scene_CLight> spLight = new Scene_CLight(Scene_CLight::eDirectional);
    // The light gets its name and its place under the root before the world is drawn, because the
    // search for the main light happens during the draw.
    spLight->SetName(GFRenderingProcess::s_szMainLight);
    spLight->AttachAffectedNode(poWorld->m_fn_spGetRoot().get());
    poWorld->m_fn_spGetRoot()->AttachChild(spLight.get());
    poWorld->m_fn_vRender(poWorld->m_fn_poGetCamera(0));
    EXPECT_EQ(GFRenderingProcess::GetMainLight(), spLight.get());
    // The reset goes in through the stage's hooks and is read back from GFRenderingProcess, which
    // shows that the renderer start joined the two.
    StageRenderHooks_fnGet().ResetMainLight();
    EXPECT_EQ(GFRenderingProcess::GetMainLight(), nullptr);
    // Three different values, so a mix-up in their order would show: the second one, 0.25, must
    // arrive at index 1. They are exact in binary, which allows the plain comparison.
    StageRenderHooks_fnGet().SetShadowData(0.5f, 0.25f, 0.125f);
    EXPECT_EQ(GFRenderingProcess::GetShadowData()[1], 0.25f);
    // The shadow data is static and outlives the game, so the test's values are replaced before
    // they can reach later tests.
    GFRenderingProcess::SetShadowData(1.0f, 1.0f, 1.0f);

    // Around the menus' 2D pass the scene renderer's state on the device is forgotten.
    auto* poRecorder = dynamic_cast<Plat_CGpuRecorder*>(oGame.m_fn_poGetRenderer());
    ASSERT_NE(poRecorder, nullptr);
    // The start and the draw above have already recorded commands; emptying the trace ensures that
    // the ones found below come from the 2D pass.
    poRecorder->m_fn_vClearTrace();
    m_oDevice.m_fn_vBegin2D();
    m_oDevice.m_fn_vEnd2D();
    const std::string strTrace = poRecorder->m_fn_szGetTraceText();
    EXPECT_NE(strTrace.find("set target 0"), std::string::npos);
    EXPECT_NE(strTrace.find("unit 5 texture 0"), std::string::npos);
}
