// The widget gallery (tests/gui/gallery): every control of the screen toolkit on one screen,
// drawn for real on SDL's offscreen driver by the menu runner and used as a player uses it, with
// the pointer, the wheel and the keyboard. The table shows the rows of a database table of the
// test's own; the frames are kept as pictures in the build folder.
#include "database/DatabaseTestSupport.h"
#include "gui/device/DisplayWindow.h"
#include "support/LogCapture.h"

#include "core/value/NetArgument.h"
#include "database/Manager.h"
#include "devices/video/Keys.h"
#include "gui/WindowManager.h"
#include "natives/core/TimerLibrary.h"
#include "natives/database/ScriptLibrary.h"
#include "natives/gui/testkit/MenuRunner.h"
#include "picture/Picture.h"
#include "picture/TgaPicture.h"
#include "script/lib/NativeSupport.h"
#include "script/lib/StandardLibrary.h"
#include "script/vm/Parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int GALLERY_WIDTH = 1024;
constexpr int GALLERY_HEIGHT = 768;
constexpr int GALLERY_ROWS = 100;
constexpr int GALLERY_SHOWN = 15;
// A row's value: every number below 100 once, in a shuffled order.
int fnRowValue(int _iRow) { return (_iRow * 37) % GALLERY_ROWS; }
std::string fnRowName(int _iValue) { return "Rider " + std::to_string(_iValue); }

// The gallery calls the click sound's natives; the sound is not what these tests are about.
VM_NATIVE(fnNoSound)
{
    _poResult->Set_i32Value(0);
    return true;
}
constexpr std::array<VM_SNative, 2> g_aoNoSound = {{{"PlaySound", fnNoSound, 2}, {"LoadSound", fnNoSound, 2}}};

// The local database: the gallery's rows and the English texts its buttons show.
void fnBuildGalleryDatabase(DBS_CDatabaseData& _roDatabase)
{
    fnBuildDatabase(_roDatabase, {{"DYN_gallery",
                                   1,
                                   {{"IDgallery", EDATATYPE_Int}, {"gene_sz_name", EDATATYPE_String}, {"gene_i_value", EDATATYPE_Int}}},
                                  {"STA_localized_string",
                                   2,
                                   {{"IDlocalized_string", EDATATYPE_Int}, {"gene_sz_english", EDATATYPE_String}}}});
    DBS_CTableData* poRows = _roDatabase.GetTableData(0);
    for (int i = 0; i < GALLERY_ROWS; ++i)
    {
        const int iIndex = poRows->AddRow(EROW_Index, i + 1);
        poRows->GetColumn(0)->iSet(iIndex, i + 1);
        poRows->GetColumn(1)->szSet(iIndex, fnRowName(fnRowValue(i)).c_str());
        poRows->GetColumn(2)->iSet(iIndex, fnRowValue(i));
    }
    DBS_CTableData* poTexts = _roDatabase.GetTableData(1);
    for (const auto& [iKey, szText] : std::vector<std::pair<int, const char*>>{{4000, "OK"}, {4001, "Cancel"}, {4006, "Quit"}})
    {
        const int iIndex = poTexts->AddRow(EROW_Index, iKey);
        poTexts->GetColumn(0)->iSet(iIndex, iKey);
        poTexts->GetColumn(1)->szSet(iIndex, szText);
    }
}

// The run folder: the menus' kits and fonts as the build made them, read where they are.
bool fnPrepareGalleryFolder()
{
    std::error_code oError;
    fs::create_directory_symlink(fs::path(VZV_GAME_DIR) / "TQ_Gui", "TQ_Gui", oError);
    return !oError;
}

// A pixel's lightness, 0 to 255.
int fnLightness(std::uint32_t _uiPixel)
{
    return static_cast<int>((((_uiPixel >> 16) & 0xFF) + ((_uiPixel >> 8) & 0xFF) + (_uiPixel & 0xFF)) / 3);
}

class GalleryDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fnPrepareGalleryFolder());
        for (const char* szName : {"DATABASE_LOCAL", "DATABASE_SERVER", "DATABASE_CLIENT"})
            m_oDatabases.CreateDatabase(szName);
        fnBuildGalleryDatabase(*m_oDatabases.GetDatabaseData(m_oDatabases.FindDatabase("DATABASE_LOCAL")));
        m_poWindow = std::make_unique<DisplayWindow>("GalleryDisplayTest", GALLERY_WIDTH, GALLERY_HEIGHT);
        ASSERT_NE(m_poWindow->m_fn_poGetGpu(), nullptr);
        m_poRunner = std::make_unique<Gui_CMenuRunner>(m_poWindow->m_fn_hGetWindow(), m_poWindow->m_fn_poGetGpu());

        Gui_SMenuProject oProject;
        oProject.m_strProjectFile = "gallery.cnd";
        oProject.m_astrIncludeDirectories = {VZV_GALLERY_DIR, VZV_SCRIPTS_DIR, std::string(VZV_SCRIPTS_DIR) + "/Database"};
        oProject.m_strCompiledFile = "gallery.cxe";
        oProject.m_fnRegisterLibraries = [this](VM_CParser& _roParser) {
            m_poStandardLibrary = std::make_unique<VM_CStandardLibrary>(&_roParser);
            m_poDatabaseLibrary = std::make_unique<DBS_ScriptLibrary>(&_roParser, &m_oDatabases);
            Timer_CLibrary::m_fn_vRegisterNatives(&_roParser, &m_oTimers);
            VM_fnLinkNatives(&_roParser, nullptr, g_aoNoSound);
        };
        // The game's declarations: the natives of the libraries not here stand in, reporting a call.
        oProject.m_bStandInsForUnlinked = true;
        ASSERT_TRUE(m_poRunner->m_fn_bStart(oProject)) << m_poRunner->m_fn_strGetProblem();
        m_fn_vFrames(2);
    }

    void TearDown() override
    {
        m_poRunner.reset();
        m_poWindow.reset();
        EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT")) << m_oLog.m_fn_strText();
    }

    // Frames, the last one kept.
    void m_fn_vFrames(int _iCount = 1)
    {
        for (int i = 0; i < _iCount; ++i)
            m_poRunner->m_fn_vRunFrame(i == _iCount - 1);
    }

    void m_fn_vKeep(const std::string& _strName)
    {
        m_poRunner->m_fn_bSaveScreenshot(std::string(VZV_SCREENSHOT_DIR) + "/Gallery-" + _strName + ".tga");
    }

    Net_CArgument m_fn_oCall(const char* _szFunction, const std::vector<Net_CArgument>& _aoArgs = {})
    {
        Net_CArgument oResult;
        m_poRunner->m_fn_poGetParser()->CallFunction(_szFunction, static_cast<std::uint32_t>(_aoArgs.size()), _aoArgs.data(),
                                                     &oResult);
        return oResult;
    }
    int m_fn_iCall(const char* _szFunction) { return m_fn_oCall(_szFunction).m_i32Value; }
    float m_fn_fCall(const char* _szFunction) { return m_fn_oCall(_szFunction).m_f32Value; }
    float m_fn_fOf(const char* _szFunction, const std::string& _strId)
    {
        return m_fn_oCall(_szFunction, {Net_fnText(_strId)}).m_f32Value;
    }
    // What the registry holds as a control's text, "" without the control.
    std::string m_fn_strText(const std::string& _strId)
    {
        Net_CArgument oText = m_fn_oCall("UiTest_Text", {Net_fnText(_strId)});
        const char* szText = oText.Get_szValue();
        return szText != nullptr ? szText : "";
    }
    bool m_fn_bExists(const std::string& _strId) { return m_fn_oCall("UiTest_Find", {Net_fnText(_strId)}).m_i32Value != 0; }

    // A control's centre and left edge, in the window's pixels (the design units of a 1024 x 768
    // window).
    int m_fn_iCentreX(const std::string& _strId) { return static_cast<int>(m_fn_fOf("Gallery_CentreX", _strId)); }
    int m_fn_iCentreY(const std::string& _strId) { return static_cast<int>(m_fn_fOf("Gallery_CentreY", _strId)); }
    int m_fn_iLeft(const std::string& _strId) { return static_cast<int>(m_fn_fOf("Gallery_Left", _strId)); }

    void m_fn_vClickOn(const std::string& _strId)
    {
        ASSERT_TRUE(m_fn_bExists(_strId)) << _strId;
        m_poRunner->m_fn_vClick(m_fn_iCentreX(_strId), m_fn_iCentreY(_strId));
        m_fn_vFrames(2);
    }

    // The values of the rows shown, top first.
    std::vector<int> m_fn_aiShownValues()
    {
        std::vector<int> aiValues;
        for (int iRow = 0; iRow < GALLERY_SHOWN; ++iRow)
        {
            const std::string strValue = m_fn_strText("table.r" + std::to_string(iRow) + ".c1");
            aiValues.push_back(strValue.empty() ? -1 : std::stoi(strValue));
            EXPECT_EQ(m_fn_strText("table.r" + std::to_string(iRow) + ".c0"), fnRowName(aiValues.back()))
                << "row " << iRow << ": a name of another row";
        }
        return aiValues;
    }

    int m_fn_iComponents() { return m_poRunner->m_fn_roGetWindowManager().m_fn_iGetComponentCount(); }

    LogCapture m_oLog;
    DBS_CManager m_oDatabases{nullptr};
    Timer_CLibrary m_oTimers{8};
    std::unique_ptr<VM_CStandardLibrary> m_poStandardLibrary;
    std::unique_ptr<DBS_ScriptLibrary> m_poDatabaseLibrary;
    std::unique_ptr<DisplayWindow> m_poWindow;
    std::unique_ptr<Gui_CMenuRunner> m_poRunner;
};

} // namespace

// The table shows 15 of its 100 rows, in the join's order; the wheel moves it 3 rows a notch,
// the scroll bar's arrows one, and the view stays within the rows.
TEST_F(GalleryDisplayTest, TheTableShowsFifteenRowsAndTheWheelMovesThreeANotch)
{
    m_fn_vKeep("start");
    EXPECT_EQ(m_fn_strText(""), "");
    EXPECT_EQ(m_fn_iCall("Gallery_TableRows"), GALLERY_ROWS);
    EXPECT_EQ(m_fn_iCall("Gallery_TableShown"), GALLERY_SHOWN);
    EXPECT_TRUE(m_fn_bExists("table.r14.c1"));
    EXPECT_FALSE(m_fn_bExists("table.r15.c1"));
    std::vector<int> aiExpected;
    for (int i = 0; i < GALLERY_SHOWN; ++i)
        aiExpected.push_back(fnRowValue(i));
    EXPECT_EQ(m_fn_aiShownValues(), aiExpected);

    m_poRunner->m_fn_vMoveMouse(m_fn_iCentreX("table"), m_fn_iCentreY("table"));
    m_poRunner->m_fn_vWheel(-1);
    m_fn_vFrames();
    m_fn_vKeep("wheel");
    EXPECT_EQ(m_fn_iCall("Gallery_TableTop"), 3);
    aiExpected.clear();
    for (int i = 3; i < 3 + GALLERY_SHOWN; ++i)
        aiExpected.push_back(fnRowValue(i));
    EXPECT_EQ(m_fn_aiShownValues(), aiExpected);

    m_poRunner->m_fn_vWheel(2);
    m_fn_vFrames();
    EXPECT_EQ(m_fn_iCall("Gallery_TableTop"), 0) << "the view stops at the first row";
    m_poRunner->m_fn_vWheel(-50);
    m_fn_vFrames();
    EXPECT_EQ(m_fn_iCall("Gallery_TableTop"), GALLERY_ROWS - GALLERY_SHOWN) << "the view stops at the last row";
    m_fn_vClickOn("table.up");
    EXPECT_EQ(m_fn_iCall("Gallery_TableTop"), GALLERY_ROWS - GALLERY_SHOWN - 1);
    m_fn_vClickOn("table.down");
    EXPECT_EQ(m_fn_iCall("Gallery_TableTop"), GALLERY_ROWS - GALLERY_SHOWN);
}

// A click on a header sorts the rows by that column as the join sorts them, ascending, then
// descending at the next click; the names follow their rows; a click on a row selects it, its text
// then in light ink, and the selection stays with the row through a sort.
TEST_F(GalleryDisplayTest, AHeaderClickSortsAscendingThenDescendingAsTheJoin)
{
    std::vector<int> aiValues;
    for (int i = 0; i < GALLERY_ROWS; ++i)
        aiValues.push_back(fnRowValue(i));
    std::sort(aiValues.begin(), aiValues.end());

    m_fn_vClickOn("table.h1");
    m_fn_vKeep("ascending");
    EXPECT_EQ(m_fn_strText("table.h1"), "Value +");
    EXPECT_EQ(m_fn_aiShownValues(), std::vector<int>(aiValues.begin(), aiValues.begin() + GALLERY_SHOWN));

    m_fn_vClickOn("table.h1");
    m_fn_vKeep("descending");
    EXPECT_EQ(m_fn_strText("table.h1"), "Value -");
    EXPECT_EQ(m_fn_aiShownValues(), std::vector<int>(aiValues.rbegin(), aiValues.rbegin() + GALLERY_SHOWN));

    // The fourth row shown is the value 96: its index in the join is the row that holds it.
    m_fn_vClickOn("table.r3.c0");
    const int iSelected = m_fn_iCall("Gallery_TableSelected");
    EXPECT_EQ(fnRowValue(iSelected), 96);
    // The selected row's text is written in light ink on the selection's dark picture, the
    // others' in dark ink on their light rows: pixels of a cell's text as light as the paper, and
    // as dark as the ink.
    m_fn_vKeep("selected");
    auto fnCellPixels = [&](const std::string& _strCell, bool _bLight) {
        int iCount = 0;
        const int iLeft = m_fn_iLeft(_strCell);
        const int iMiddle = m_fn_iCentreY(_strCell);
        for (int x = iLeft; x < iLeft + 80; ++x)
            for (int y = iMiddle - 7; y <= iMiddle + 7; ++y)
            {
                const int iLightness = fnLightness(m_poRunner->m_fn_uiGetPixel(x, y));
                iCount += _bLight ? (iLightness > 200 ? 1 : 0) : (iLightness < 90 ? 1 : 0);
            }
        return iCount;
    };
    EXPECT_GT(fnCellPixels("table.r3.c0", true), 20) << "the selected row's name is not written in light ink";
    EXPECT_GT(fnCellPixels("table.r4.c0", false), 20) << "a row not selected is not written in dark ink";
    m_fn_vClickOn("table.h1");
    EXPECT_EQ(m_fn_iCall("Gallery_TableSelected"), iSelected);
    EXPECT_EQ(m_fn_strText("table.h1"), "Value +");
}

// Scrolling by the wheel, the arrows, the track and the thumb's drag changes the rows' texts and
// makes no component; a row clicked after the drag still runs the table's row command.
TEST_F(GalleryDisplayTest, ScrollingMakesNoComponent)
{
    const int iBefore = m_fn_iComponents();
    m_poRunner->m_fn_vMoveMouse(m_fn_iCentreX("table"), m_fn_iCentreY("table"));
    for (int i = 0; i < 5; ++i)
    {
        m_poRunner->m_fn_vWheel(-1);
        m_fn_vFrames();
    }
    m_fn_vClickOn("table.down");
    m_fn_vClickOn("table.up");
    // The thumb dragged to the track's end shows the last rows.
    const int iThumbX = m_fn_iCentreX("table.thumb");
    m_poRunner->m_fn_vMoveMouse(iThumbX, m_fn_iCentreY("table.thumb"));
    m_poRunner->m_fn_vPress();
    m_fn_vFrames();
    m_poRunner->m_fn_vMoveMouse(iThumbX, m_fn_iCentreY("table.down"));
    m_fn_vFrames();
    m_poRunner->m_fn_vRelease();
    m_fn_vFrames();
    m_fn_vKeep("scrolled");
    EXPECT_EQ(m_fn_iCall("Gallery_TableTop"), GALLERY_ROWS - GALLERY_SHOWN);
    const int iCommands = m_fn_iCall("Gallery_RowCommands");
    m_fn_vClickOn("table.r2.c0");
    EXPECT_EQ(m_fn_iCall("Gallery_RowCommands"), iCommands + 1);
    m_fn_vClickOn("table.h0");
    EXPECT_EQ(m_fn_iComponents(), iBefore);
}

// Typed "Équipe" is held as its Windows-1252 bytes and drawn with its accent: the field differs
// from "Equipe" in the first letter only. The field keeps at most its length.
TEST_F(GalleryDisplayTest, TypedTextHoldsWindows1252BytesAndLitGlyphs)
{
    m_fn_vClickOn("name");
    m_poRunner->m_fn_vType("\xC9quipe");
    m_fn_vFrames();
    m_fn_vKeep("typed");
    EXPECT_EQ(m_fn_strText("name"), "\xC9quipe");
    const int iLeft = m_fn_iLeft("name");
    const int iTop = m_fn_iCentreY("name") - 12;
    // Dark (ink) pixels of the field's text, by column.
    auto fnInkColumns = [&]() {
        std::vector<int> aiColumns(260, 0);
        for (int x = 0; x < 260; ++x)
            for (int y = 0; y < 24; ++y)
                aiColumns[x] += fnLightness(m_poRunner->m_fn_uiGetPixel(iLeft + 4 + x, iTop + y)) < 128 ? 1 : 0;
        return aiColumns;
    };
    const std::vector<int> aiAccented = fnInkColumns();

    for (int i = 0; i < 6; ++i)
        m_poRunner->m_fn_vKey(Plat_eVK_Back, '\b');
    m_poRunner->m_fn_vType("Equipe");
    m_fn_vFrames();
    EXPECT_EQ(m_fn_strText("name"), "Equipe");
    const std::vector<int> aiPlain = fnInkColumns();

    int iLit = 0;
    int iFirstDifferent = -1;
    int iLastDifferent = -1;
    for (int x = 0; x < 260; ++x)
    {
        iLit += aiAccented[x];
        if (aiAccented[x] != aiPlain[x])
        {
            iFirstDifferent = iFirstDifferent < 0 ? x : iFirstDifferent;
            iLastDifferent = x;
        }
    }
    EXPECT_GT(iLit, 60) << "the text is drawn";
    ASSERT_GE(iFirstDifferent, 0) << "the accent is drawn";
    EXPECT_LT(iLastDifferent, 16) << "only the first letter differs";

    m_poRunner->m_fn_vType(std::string(40, 'x'));
    m_fn_vFrames();
    EXPECT_EQ(m_fn_strText("name"), "Equipe" + std::string(18, 'x')) << "24 characters at most";

    // The caret: at the start Delete takes the first letter and a character goes in its place;
    // after the last letter and one back, Backspace takes the one before.
    m_poRunner->m_fn_vKey(Plat_eVK_Home);
    m_poRunner->m_fn_vKey(Plat_eVK_Delete);
    m_poRunner->m_fn_vType("Z");
    m_poRunner->m_fn_vKey(Plat_eVK_End);
    m_poRunner->m_fn_vKey(Plat_eVK_Left);
    m_poRunner->m_fn_vKey(Plat_eVK_Back, '\b');
    m_fn_vFrames();
    EXPECT_EQ(m_fn_strText("name"), "Zquipe" + std::string(17, 'x'));
}

// The slider's knob dragged from the least value to the middle of its track reads 50.
TEST_F(GalleryDisplayTest, AHalfDragOfTheSliderReadsFifty)
{
    const int iLeft = m_fn_iLeft("volume");
    const int iY = m_fn_iCentreY("volume");
    const int iRun = static_cast<int>(m_fn_fOf("Gallery_Width", "volume")) - 48 - 16;
    EXPECT_FLOAT_EQ(m_fn_fCall("Gallery_SliderValue"), 0.0f);
    m_poRunner->m_fn_vMoveMouse(iLeft + 8, iY);
    m_poRunner->m_fn_vPress();
    m_fn_vFrames();
    for (int iStep = 1; iStep <= 4; ++iStep)
    {
        m_poRunner->m_fn_vMoveMouse(iLeft + 8 + iRun * iStep / 8, iY);
        m_fn_vFrames();
    }
    m_poRunner->m_fn_vRelease();
    m_fn_vFrames();
    m_fn_vKeep("slider");
    EXPECT_NEAR(m_fn_fCall("Gallery_SliderValue"), 50.0f, 1.0f);
    const int iShown = std::stoi(m_fn_strText("volume"));
    EXPECT_NEAR(iShown, 50, 1);
    // Released, the knob no longer follows the pointer.
    m_poRunner->m_fn_vMoveMouse(iLeft + 8 + iRun, iY);
    m_fn_vFrames();
    EXPECT_NEAR(m_fn_fCall("Gallery_SliderValue"), 50.0f, 1.0f);
}

// Under an open dialog a click changes nothing: not the check box beneath, not the frame, not the
// dialog beneath a newer one; once the dialog is closed the same click ticks the box.
TEST_F(GalleryDisplayTest, UnderADialogAClickChangesNothing)
{
    m_fn_vClickOn("open_dialog");
    ASSERT_EQ(m_fn_iCall("Gallery_DialogOpen"), 1);
    const int iCheckX = m_fn_iCentreX("check");
    const int iCheckY = m_fn_iCentreY("check");
    m_poRunner->m_fn_vMoveMouse(iCheckX, iCheckY);
    m_fn_vFrames(2);
    m_fn_vKeep("dialog");
    const std::vector<std::uint32_t> auiOpen = m_poRunner->m_fn_rauiGetPicture();
    const int iScreenClicks = m_fn_iCall("Gallery_ScreenClicks");

    m_poRunner->m_fn_vClick(iCheckX, iCheckY);
    m_fn_vFrames(2);
    EXPECT_EQ(m_fn_iCall("Gallery_Checked"), 0);
    EXPECT_EQ(m_fn_iCall("Gallery_ScreenClicks"), iScreenClicks);
    EXPECT_TRUE(m_poRunner->m_fn_rauiGetPicture() == auiOpen) << "a click under the dialog changed the frame";

    // A dialog over the dialog takes the clicks alone: its button, where the first one's is,
    // closes it and not the first.
    m_fn_vClickOn("dialog.more");
    ASSERT_EQ(m_fn_iCall("Gallery_DialogCount"), 2);
    ASSERT_EQ(m_fn_iCentreX("dialog2.ok"), m_fn_iCentreX("dialog.ok"));
    m_fn_vClickOn("dialog2.ok");
    EXPECT_EQ(m_fn_iCall("Gallery_DialogCount"), 1);

    m_fn_vClickOn("dialog.ok");
    EXPECT_EQ(m_fn_iCall("Gallery_DialogOpen"), 0);
    m_poRunner->m_fn_vClick(iCheckX, iCheckY);
    m_fn_vFrames(2);
    EXPECT_EQ(m_fn_iCall("Gallery_Checked"), 1);
}

// A tooltip of a control inside a dialog is drawn over the dialog, in the tip's pale yellow where
// the dialog's panel was; the dialog closed under it, the tip box still shows on the screen.
TEST_F(GalleryDisplayTest, ATooltipInADialogIsDrawnOverTheDialog)
{
    m_fn_vClickOn("open_dialog");
    ASSERT_EQ(m_fn_iCall("Gallery_DialogOpen"), 1);
    ASSERT_EQ(m_fn_oCall("UiTest_IsCut", {Net_fnText("dialog.long")}).m_i32Value, 1);
    m_poRunner->m_fn_vMoveMouse(10, 750);
    m_fn_vFrames(2);
    const std::vector<std::uint32_t> auiBefore = m_poRunner->m_fn_rauiGetPicture();
    m_poRunner->m_fn_vMoveMouse(m_fn_iCentreX("dialog.long"), m_fn_iCentreY("dialog.long"));
    m_fn_vFrames(2);
    m_fn_vKeep("tooltip-over-dialog");
    ASSERT_GE(m_fn_iLeft("tooltip"), 0);
    EXPECT_EQ(m_fn_strText("tooltip"), "Alessandro Ballan-Petacchi de la Vega");
    // The tip's box: a pale yellow (red and green high, blue well below them), over the dialog's
    // panel, which is not yellow, at the tip's left end beside its text.
    const int iX = m_fn_iLeft("tooltip") + 2;
    const int iY = m_fn_iCentreY("tooltip");
    ASSERT_GT(m_fn_iLeft("tooltip"), m_fn_iLeft("dialog.panel"));
    ASSERT_LT(iY, m_fn_iCentreY("dialog.panel") + static_cast<int>(m_fn_fOf("Gallery_Height", "dialog.panel")) / 2);
    auto fnYellow = [](std::uint32_t _uiPixel) {
        const int iRed = static_cast<int>((_uiPixel >> 16) & 0xFF);
        const int iGreen = static_cast<int>((_uiPixel >> 8) & 0xFF);
        const int iBlue = static_cast<int>(_uiPixel & 0xFF);
        return iRed > 200 && iGreen > 200 && iBlue < std::min(iRed, iGreen) - 24;
    };
    const std::uint32_t uiPanel = auiBefore[static_cast<std::size_t>((GALLERY_HEIGHT - 1 - iY) * GALLERY_WIDTH + iX)];
    EXPECT_FALSE(fnYellow(uiPanel)) << std::hex << "the dialog's panel is " << uiPanel;
    EXPECT_TRUE(fnYellow(m_poRunner->m_fn_uiGetPixel(iX, iY))) << std::hex << "the tip's place shows " << m_poRunner->m_fn_uiGetPixel(iX, iY);

    // Enter closes the dialog under the tip; the screen's long name shows its tip again.
    m_poRunner->m_fn_vKey(Plat_eVK_Return);
    m_fn_vFrames(2);
    ASSERT_EQ(m_fn_iCall("Gallery_DialogOpen"), 0);
    m_poRunner->m_fn_vMoveMouse(10, 750);
    m_fn_vFrames(2);
    EXPECT_LT(m_fn_iLeft("tooltip"), 0);
    m_poRunner->m_fn_vMoveMouse(m_fn_iCentreX("long"), m_fn_iCentreY("long"));
    m_fn_vFrames(2);
    EXPECT_GE(m_fn_iLeft("tooltip"), 0);
    EXPECT_EQ(m_fn_strText("tooltip"), "Alessandro Ballan-Petacchi de la Vega");
    EXPECT_TRUE(fnYellow(m_poRunner->m_fn_uiGetPixel(m_fn_iLeft("tooltip") + 2, m_fn_iCentreY("tooltip"))));
}

// A button shows its skin's normal, hover and pressed pictures: the button's pixels beside its
// text read as the skin's pictures painted by the build.
TEST_F(GalleryDisplayTest, AButtonShowsItsSkinsNormalHoverAndPressedPictures)
{
    // Beside the button's text, where the skin shows.
    const int iX = m_fn_iLeft("button") + 4;
    const int iY = m_fn_iCentreY("button");
    // The skin's picture at the same place of its 128 x 32 pixels.
    auto fnSkin = [](const char* _szPicture) {
        Pic_CTGA oReader;
        std::vector<std::uint32_t> auiPixels(128 * 32);
        const std::string strFile = std::string(VZV_GAME_DIR) + "/TQ_Gui/skin/" + _szPicture;
        EXPECT_EQ(oReader.m_fn_eLoad(strFile.c_str(), 0, auiPixels.data(), 128, 32, 0, 0, nullptr, nullptr, nullptr),
                  Pic_eResult_OK)
            << strFile;
        // Bottom row first: the row in the middle and the column 3 of 128, where the button's
        // point 4 of 200 falls.
        return auiPixels[static_cast<std::size_t>(15 * 128 + 3)];
    };
    // Each channel within 2.
    auto fnNear = [](std::uint32_t _uiPixel, std::uint32_t _uiSkin) {
        for (int iShift = 0; iShift < 24; iShift += 8)
            if (std::abs(static_cast<int>((_uiPixel >> iShift) & 0xFF) - static_cast<int>((_uiSkin >> iShift) & 0xFF)) > 2)
                return ::testing::AssertionFailure() << std::hex << "pixel " << _uiPixel << " is not the skin's " << _uiSkin;
        return ::testing::AssertionSuccess();
    };
    m_poRunner->m_fn_vMoveMouse(10, 750);
    m_fn_vFrames(2);
    EXPECT_TRUE(fnNear(m_poRunner->m_fn_uiGetPixel(iX, iY), fnSkin("button_normal.tga")));
    m_poRunner->m_fn_vMoveMouse(iX, iY);
    m_fn_vFrames(2);
    m_fn_vKeep("hover");
    EXPECT_TRUE(fnNear(m_poRunner->m_fn_uiGetPixel(iX, iY), fnSkin("button_hover.tga")));
    m_poRunner->m_fn_vPress();
    m_fn_vFrames(2);
    m_fn_vKeep("pressed");
    EXPECT_TRUE(fnNear(m_poRunner->m_fn_uiGetPixel(iX, iY), fnSkin("button_pressed.tga")));
    m_poRunner->m_fn_vRelease();
    m_fn_vFrames(2);
}

// The other controls as a player uses them: the tabs show one page, the drop-down chooses an
// item, the check box turns over, a tooltip shows over its control only, the gauge and the top
// bar write their values; no text runs out of its control.
TEST_F(GalleryDisplayTest, TabsDropDownCheckBoxTooltipGaugeAndTopBar)
{
    EXPECT_GE(m_fn_iLeft("tabs.riders"), 0);
    EXPECT_LT(m_fn_iLeft("tabs.staff"), 0);
    m_fn_vClickOn("tabs.t1");
    EXPECT_LT(m_fn_iLeft("tabs.riders"), 0);
    EXPECT_GE(m_fn_iLeft("tabs.staff"), 0);

    EXPECT_EQ(m_fn_strText("choice"), "One");
    EXPECT_LT(m_fn_iLeft("choice.i2"), 0) << "the list is closed";
    m_fn_vClickOn("choice");
    m_fn_vKeep("drop-down");
    ASSERT_GE(m_fn_iLeft("choice.i2"), 0) << "the list is open";
    m_fn_vClickOn("choice.i2");
    EXPECT_EQ(m_fn_strText("choice"), "Three");
    EXPECT_LT(m_fn_iLeft("choice.i2"), 0);
    // Open, a click beside the list closes it and ticks nothing; Escape closes it too, and the
    // field opens it again after either.
    m_fn_vClickOn("choice");
    ASSERT_GE(m_fn_iLeft("choice.i1"), 0);
    m_fn_vClickOn("check");
    EXPECT_LT(m_fn_iLeft("choice.i1"), 0) << "a click outside closes the list";
    EXPECT_EQ(m_fn_iCall("Gallery_Checked"), 0) << "the click that closed the list went no further";
    m_fn_vClickOn("choice");
    ASSERT_GE(m_fn_iLeft("choice.i1"), 0);
    m_poRunner->m_fn_vKey(Plat_eVK_Escape);
    m_fn_vFrames(2);
    EXPECT_LT(m_fn_iLeft("choice.i1"), 0) << "Escape closes the list";
    EXPECT_EQ(m_fn_strText("choice"), "Three");
    m_fn_vClickOn("choice");
    m_fn_vClickOn("choice.i0");
    EXPECT_EQ(m_fn_strText("choice"), "One");

    m_fn_vClickOn("check");
    EXPECT_EQ(m_fn_iCall("Gallery_Checked"), 1);
    m_fn_vClickOn("check");
    EXPECT_EQ(m_fn_iCall("Gallery_Checked"), 0);

    EXPECT_LT(m_fn_iLeft("tooltip"), 0);
    m_poRunner->m_fn_vMoveMouse(m_fn_iCentreX("volume"), m_fn_iCentreY("volume"));
    m_fn_vFrames(2);
    m_fn_vKeep("tooltip");
    EXPECT_GE(m_fn_iLeft("tooltip"), 0);
    EXPECT_EQ(m_fn_strText("tooltip"), "The volume of the menus' sounds");
    m_poRunner->m_fn_vMoveMouse(10, 750);
    m_fn_vFrames(2);
    EXPECT_LT(m_fn_iLeft("tooltip"), 0);

    // A name longer than its box ends in "..." and shows whole in the tooltip while the pointer
    // is over it; a name that fits shows no tooltip.
    EXPECT_EQ(m_fn_oCall("UiTest_IsCut", {Net_fnText("long")}).m_i32Value, 1);
    EXPECT_EQ(m_fn_oCall("UiTest_IsCut", {Net_fnText("short")}).m_i32Value, 0);
    m_poRunner->m_fn_vMoveMouse(m_fn_iCentreX("short"), m_fn_iCentreY("short"));
    m_fn_vFrames(2);
    EXPECT_LT(m_fn_iLeft("tooltip"), 0);
    m_poRunner->m_fn_vMoveMouse(m_fn_iCentreX("long"), m_fn_iCentreY("long"));
    m_fn_vFrames(2);
    m_fn_vKeep("tooltip-whole-name");
    EXPECT_GE(m_fn_iLeft("tooltip"), 0);
    EXPECT_EQ(m_fn_strText("tooltip"), "Alessandro Ballan-Petacchi de la Vega");
    EXPECT_EQ(m_fn_oCall("UiTest_IsCut", {Net_fnText("tooltip")}).m_i32Value, 0) << "the tooltip shows the name whole";
    m_poRunner->m_fn_vMoveMouse(10, 750);
    m_fn_vFrames(2);
    EXPECT_LT(m_fn_iLeft("tooltip"), 0);

    EXPECT_EQ(m_fn_strText("gauge"), "72%");
    EXPECT_EQ(m_fn_strText("topbar.date"), "05/07/2027");
    EXPECT_EQ(m_fn_strText("topbar.team"), "Equipe Vazuvav");
    EXPECT_EQ(m_fn_strText("topbar.funds"), "1 234 567");
    // Amounts in groups of three, a debt's sign before its first digit whatever its length.
    const std::pair<float, const char*> aoAmounts[] = {{0.0f, "0"},         {999.0f, "999"},       {-123.0f, "-123"},
                                                       {-47500.0f, "-47 500"}, {-300000.0f, "-300 000"}, {-1234567.0f, "-1 234 567"}};
    for (const auto& [fAmount, szText] : aoAmounts)
    {
        Net_CArgument oText = m_fn_oCall("Gallery_Money", {Net_fnFloat(fAmount)});
        EXPECT_STREQ(oText.Get_szValue() != nullptr ? oText.Get_szValue() : "", szText) << fAmount;
    }
    EXPECT_LE(m_fn_fCall("UiTest_Overflow"), 0.0f) << "a text runs out of its control";
}
