// The mouse edition: the script lines an editable container records, the keys that move and
// resize it, the new lines its changes turn into, their recording in order, and the rewriting
// of the sources with their backups and markers; and what edition refuses to write.
#include "core/value/NetMessage.h"
#include "gui/ComponentDebugData.h"
#include "gui/Container.h"
#include "gui/Manager.h"
#include "gui/MouseEditionList.h"
#include "gui/Object.h"
#include "gui/WindowManager.h"
#include "devices/video/Windows.h"
#include "devices/video/null/NullVideoDevice.h"
#include "support/LogCapture.h"
#include "FakeInterface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using TStrings = std::vector<std::string>;

// Checks how moving or resizing a container by keyboard ends up as a rewritten MoveTo or StretchTo
// line in a script. A container's edition record holds its script lines and its moved and resized
// marks. Recording gathers the patched lines from those records into the shared edition list, and
// saving writes the list into the source files. The fixture supplies the manager, the list and a
// root object, while the helpers read and write real files in the current folder. A script
// therefore has to exist before fnRecord takes a line from it.
const char* const SCREEN_TEXT = "func void build(Gui_Component c)\n"
                                "{\n"
                                "    MoveTo(c, 10, 20);\n"
                                "    StretchTo(c, 100, 50);\n"
                                "    MoveTo(c, 30, 40);\n"
                                "}\n";

// Binary mode keeps line ends as they are on disk, so a comparison sees "\n" and "\r\n" as
// different. A file that cannot be opened gives an empty string, not an error.
std::string fnRead(const fs::path& _oPath)
{
    std::ifstream oFile(_oPath, std::ios::binary);
    std::stringstream oText;
    oText << oFile.rdbuf();
    return oText.str();
}

// Replaces the content of an existing file. The stream closes on return, so the text is on disk
// before the next step reads it.
void fnWrite(const fs::path& _oPath, const std::string& _strText)
{
    std::ofstream oFile(_oPath, std::ios::binary);
    oFile << _strText;
}

// The files of the folder whose name starts with the prefix, its own name aside.
TStrings fnSiblings(const std::string& _strPrefix)
{
    TStrings astrNames;
    // Looks at the current folder without going into subfolders, so files under Data/DataCOMMON
    // are not found here.
    for (const fs::directory_entry& roEntry : fs::directory_iterator("."))
    {
        const std::string strName = roEntry.path().filename().string();
        // rfind with position 0 can match at the start alone, which makes it a prefix test. For
        // "screen.cn" it takes a name such as "screen.cn~" and passes over "screen.cn" itself.
        if (strName != _strPrefix && strName.rfind(_strPrefix, 0) == 0)
            astrNames.push_back(strName);
    }
    return astrNames;
}

// The whole run log, the files it moved on to as it grew included.
std::string fnWholeLog()
{
    TStrings astrFiles;
    // The directory gives its entries in no fixed order, so the joined text may not follow the
    // order of logging. That is enough for callers that search for one message.
    for (const fs::directory_entry& roEntry : fs::directory_iterator("."))
        if (roEntry.path().filename().string().rfind("CapturedLog", 0) == 0)
            astrFiles.push_back(roEntry.path().string());
    std::string strText;
    for (const std::string& rstrFile : astrFiles)
        strText += fnRead(rstrFile);
    return strText;
}

// Members are destroyed in reverse order of declaration, so the manager is gone before the edition
// list and the interface that were handed to it. The log capture is declared first and spans the
// life of all the others.
class MouseEditionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Line numbers in the tests count from 1 in this text: 3 and 5 are the MoveTo calls, 4 is
        // the StretchTo call, and 6 is the last line.
        fnWrite("screen.cn", SCREEN_TEXT);
        // Set before the first container is made, because m_fn_poEditable uses a container's
        // edition record right after creating it.
        m_oManager.m_fn_vSetMouseEditionList(&m_oList);
        m_oInterface.m_fn_roAdd("StretchTo", {f32t, f32t});
        m_oInterface.m_fn_roAdd("MouseMove", {i32t, i32t});
        m_poRoot = m_oManager.m_fn_poNewObject(&m_oInterface);
        m_poRoot->m_fn_vSetWidth(1024.0f);
        m_poRoot->m_fn_vSetHeight(768.0f);
    }

    // An editable container at (10, 20) of 100 x 50, mounted in the root.
    Gui_CContainer* m_fn_poEditable()
    {
        Gui_CContainer* poContainer = m_oManager.m_fn_poNewContainer(&m_oInterface);
        poContainer->m_fn_vSetRelativePosition(10.0f, 20.0f);
        poContainer->m_fn_vSetWidth(100.0f);
        poContainer->m_fn_vSetHeight(50.0f);
        m_poRoot->m_fn_iMountComponent(poContainer);
        // This puts the container's record among the list's editable ones, which is where
        // m_fn_vRecordUpdates finds its work.
        fnData(poContainer).m_fn_vSetEditable(true);
        return poContainer;
    }
    // Dereferences without a check, so it is for components that have a record. A container has
    // one from its creation here; a plain object has to be given one first.
    static Gui_CComponentDebugData& fnData(Gui_CComponent* _poComponent) { return *_poComponent->m_fn_poGetDebugData(); }
    // Records the line as the natives MoveTo and StretchTo do.
    static void fnRecord(Gui_CComponent* _poComponent, bool _bMoveTo, int _iLine, const char* _szFile = "screen.cn")
    {
        std::string strLine;
        ASSERT_TRUE(Gui_fnReadScriptLine(_szFile, _iLine, &strLine));
        if (_bMoveTo)
            fnData(_poComponent).m_fn_vRecordMoveTo(_iLine, _szFile, strLine.c_str());
        else
            fnData(_poComponent).m_fn_vRecordStretchTo(_iLine, _szFile, strLine.c_str());
    }
    // Flattens each update to "file:line:text" so a whole list can be compared at once. The text
    // brings its own line end, as in "screen.cn:3:    MoveTo(c,15.5,25.0);\n".
    TStrings m_fn_astrUpdates() const
    {
        TStrings astrUpdates;
        for (int i = 0; i < m_oList.m_fn_iGetNumUpdates(); ++i)
        {
            const Gui_SEditionUpdate& roUpdate = m_oList.m_fn_roGetUpdate(i);
            astrUpdates.push_back(roUpdate.strFile + ":" + std::to_string(roUpdate.iLine) + ":" + roUpdate.strText);
        }
        return astrUpdates;
    }

    LogCapture m_oLog;
    TStrings m_astrJournal;
    FakeInterface m_oInterface{"c", &m_astrJournal};
    Gui_CMouseEditionList m_oList;
    Gui_CManager m_oManager{1};
    Gui_CObject* m_poRoot = nullptr;
};

} // namespace

// The keys act on the root's hovered child, so the test first makes the container hovered and then
// sends the same letters to both the move and the stretch handler, to show that each reacts to its
// own set.
TEST_F(MouseEditionTest, KeysMoveAndResizeTheHoveredEditableContainerWithinItsMask)
{
    Gui_CContainer* poContainer = m_fn_poEditable();
    poContainer->m_fn_vSetUseStretchTo(true);
    // The returned message is a reference to the manager's own, filled in place. Arguments 1 and 2
    // are x and y: (20, 30) lies inside the container, which spans 10 to 110 across and 20 to 70
    // down.
    Net_CMessage& roMove = m_oManager.m_fn_roGetNumberTemplate(Gui_eEvent_MouseMove);
    roMove.m_fn_poGetArg(1)->Set_i32Value(20);
    roMove.m_fn_poGetArg(2)->Set_i32Value(30);
    m_poRoot->m_fn_iPostMessage(&roMove);
    ASSERT_EQ(m_poRoot->m_fn_poGetHoveredChild(), poContainer);
    // Drops what mounting and hovering left in the journal, so that the comparison below sees the
    // calls caused by the keys alone.
    m_astrJournal.clear();

    // Q means nothing to the stretch handler: the size stays unmarked, and x goes from 10 to 9
    // through the move handler alone.
    m_poRoot->m_fn_vEditionStretchKey('Q');
    m_poRoot->m_fn_vEditionMoveKey('Q');
    EXPECT_FLOAT_EQ(poContainer->m_fn_fGetRelativeX(), 9.0f) << "Q: one pixel left";
    EXPECT_FLOAT_EQ(poContainer->m_fn_fGetX(), 9.0f);
    EXPECT_TRUE(fnData(poContainer).m_fn_bIsMoved());
    EXPECT_FALSE(fnData(poContainer).m_fn_bIsResized());
    m_poRoot->m_fn_vEditionMoveKey('S');
    EXPECT_FLOAT_EQ(poContainer->m_fn_fGetRelativeY(), 21.0f);

    // H is the reverse case: the move handler ignores it and the stretch handler takes the width
    // from 100 to 101.
    m_poRoot->m_fn_vEditionMoveKey('H');
    m_poRoot->m_fn_vEditionStretchKey('H');
    EXPECT_FLOAT_EQ(poContainer->m_fn_fGetWidth(), 101.0f) << "H: one pixel wider";
    EXPECT_TRUE(fnData(poContainer).m_fn_bIsResized());
    // Exactly one entry: with m_fn_vSetUseStretchTo on, the resize calls the script's StretchTo
    // with two floats, and the move keys have added nothing.
    EXPECT_EQ(m_astrJournal, (TStrings{"c:StretchTo f f"}));
    m_poRoot->m_fn_vEditionStretchKey('G');
    EXPECT_FLOAT_EQ(poContainer->m_fn_fGetHeight(), 51.0f);

    // Clears the move permission while the container stays editable, so D, which would shift it
    // one pixel right, leaves x at 9.
    fnData(poContainer).m_fn_vSetEditMask(GUI_EDIT_MOVE, false);
    m_poRoot->m_fn_vEditionMoveKey('D');
    EXPECT_FLOAT_EQ(poContainer->m_fn_fGetRelativeX(), 9.0f) << "moving not allowed";
    fnData(poContainer).m_fn_vSetEditable(false);
    m_poRoot->m_fn_vEditionStretchKey('H');
    EXPECT_FLOAT_EQ(poContainer->m_fn_fGetWidth(), 101.0f) << "no longer editable";
}

// A position set from two places cannot be traced to one line, so it is left out of the updates
// while the size is still patched. For a script in Data/DataCOMMON it is the size that is left
// out.
TEST_F(MouseEditionTest, AConflictingMoveToAndCommonDataAreNotPatched)
{
    Gui_CContainer* poTwice = m_fn_poEditable();
    fnRecord(poTwice, true, 3);
    fnRecord(poTwice, true, 5);
    fnRecord(poTwice, false, 4);
    EXPECT_TRUE(fnData(poTwice).m_fn_bHasPositionConflict());
    EXPECT_EQ(fnData(poTwice).m_fn_iGetPositionLine(), 3) << "the first MoveTo is kept";
    poTwice->m_fn_vSetRelativePosition(11.0f, 20.0f);
    // The setters do not mark a container as edited, so the test sets the marks that the edition
    // keys would set.
    fnData(poTwice).m_fn_vSetMoved();
    poTwice->m_fn_vSetWidth(120.0f);
    fnData(poTwice).m_fn_vSetResized();
    ASSERT_EQ(fnData(poTwice).m_fn_iComputeUpdates(), 1) << "the size only";
    Gui_SEditionUpdate oUpdate;
    ASSERT_TRUE(fnData(poTwice).m_fn_bPatchScriptLine(0, &oUpdate));
    EXPECT_EQ(oUpdate.iLine, 4);
    EXPECT_EQ(oUpdate.strFile, "screen.cn");
    // The text up to the first comma is kept, indentation included, and the current size is
    // written with one decimal: "(c, 100, 50)" becomes "(c,120.0,50.0)".
    EXPECT_EQ(oUpdate.strText, "    StretchTo(c,120.0,50.0);\n");

    // The folder has to be made first, since opening an output file does not create missing
    // directories. The script has the same text as screen.cn, so the path alone makes the
    // difference.
    fs::create_directories("Data/DataCOMMON");
    fnWrite("Data/DataCOMMON/shared.cn", SCREEN_TEXT);
    Gui_CContainer* poShared = m_fn_poEditable();
    fnRecord(poShared, true, 3, "Data/DataCOMMON/shared.cn");
    fnRecord(poShared, false, 4, "Data/DataCOMMON/shared.cn");
    EXPECT_FALSE(fnData(poShared).m_fn_bIsSizePatchable());
    fnData(poShared).m_fn_vSetMoved();
    fnData(poShared).m_fn_vSetResized();
    ASSERT_EQ(fnData(poShared).m_fn_iComputeUpdates(), 1) << "the position only";
    ASSERT_TRUE(fnData(poShared).m_fn_bPatchScriptLine(0, &oUpdate));
    // The container never left (10, 20), yet a line is produced: the moved mark decides, not a
    // comparison with the old values.
    EXPECT_EQ(oUpdate.strText, "    MoveTo(c,10.0,20.0);\n");

    // Nothing moved or resized, nothing to write; no line known, nothing either.
    Gui_CContainer* poStill = m_fn_poEditable();
    // m_fn_poEditable has set a position and a size, but without the marks there is no update even
    // though a line is known.
    fnRecord(poStill, true, 3);
    EXPECT_EQ(fnData(poStill).m_fn_iComputeUpdates(), 0);
    Gui_CContainer* poUnknown = m_fn_poEditable();
    fnData(poUnknown).m_fn_vSetMoved();
    EXPECT_EQ(fnData(poUnknown).m_fn_iComputeUpdates(), 0);
}

TEST_F(MouseEditionTest, SavingRewritesEachFileOnceKeepsABackupAndMarksEachLineOnce)
{
    Gui_CContainer* poContainer = m_fn_poEditable();
    fnRecord(poContainer, true, 3);
    fnRecord(poContainer, false, 4);
    poContainer->m_fn_vSetRelativePosition(15.5f, 25.0f);
    poContainer->m_fn_vSetWidth(90.0f);
    fnData(poContainer).m_fn_vSetMoved();
    fnData(poContainer).m_fn_vSetResized();

    m_oList.m_fn_vRecordUpdates();
    EXPECT_EQ(m_fn_astrUpdates(), (TStrings{"screen.cn:3:    MoveTo(c,15.5,25.0);\n", "screen.cn:4:    StretchTo(c,90.0,50.0);\n"}));
    EXPECT_TRUE(m_oLog.m_fn_bContains("*** recording updates... ***"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("screen.cn(4) : update!"));

    // Recording again replaces the texts in place.
    poContainer->m_fn_vSetRelativePosition(16.0f, 25.0f);
    // No mark is set again, yet both lines are recorded anew: recording leaves the marks in place
    // and takes the container's position as it is now.
    m_oList.m_fn_vRecordUpdates();
    EXPECT_EQ(m_oLog.m_fn_uiCount("record already present"), 2u);
    EXPECT_EQ(m_fn_astrUpdates(), (TStrings{"screen.cn:3:    MoveTo(c,16.0,25.0);\n", "screen.cn:4:    StretchTo(c,90.0,50.0);\n"}));

    m_oList.m_fn_vSaveUpdates();
    EXPECT_EQ(fnRead("screen.cn"), "func void build(Gui_Component c)\n"
                                   "{\n"
                                   "    MoveTo(c,16.0,25.0); // modified by edition\n"
                                   "    StretchTo(c,90.0,50.0); // modified by edition\n"
                                   "    MoveTo(c, 30, 40);\n"
                                   "}\n");
    // Saving empties the list, but the container keeps its marks and recorded lines, which the
    // second round below relies on.
    EXPECT_EQ(m_oList.m_fn_iGetNumUpdates(), 0);
    EXPECT_EQ(m_oLog.m_fn_uiCount("managing file <screen.cn>"), 1u) << "one rewrite for both lines";
    TStrings astrBackups = fnSiblings("screen.cn");
    ASSERT_EQ(astrBackups.size(), 1u) << "the backup, and no temporary file left";
    EXPECT_EQ(astrBackups[0].back(), '~');
    EXPECT_EQ(fnRead(astrBackups[0]), SCREEN_TEXT);

    // A line saved again keeps one marker, and the first backup stays.
    poContainer->m_fn_vSetRelativePosition(17.0f, 25.0f);
    m_oList.m_fn_vRecordUpdates();
    m_oList.m_fn_vSaveUpdates();
    const std::string strText = fnRead("screen.cn");
    EXPECT_NE(strText.find("    MoveTo(c,17.0,25.0); // modified by edition\n"), std::string::npos);
    EXPECT_EQ(fnCountOccurrences(strText, "modified by edition"), 2u);
    astrBackups = fnSiblings("screen.cn");
    EXPECT_EQ(astrBackups.size(), 2u) << "two saves in one second keep both backups";
}

TEST_F(MouseEditionTest, RecordsAreKeptInFileThenLineOrder)
{
    fnWrite("a.cn", SCREEN_TEXT);
    struct SPlace
    {
        const char* m_szFile;
        int m_iLine;
    };
    // The places are out of order in both file and line, so a list that merely appended would give
    // screen.cn:5, a.cn:3, screen.cn:3.
    for (const SPlace& roPlace : {SPlace{"screen.cn", 5}, SPlace{"a.cn", 3}, SPlace{"screen.cn", 3}})
    {
        Gui_CContainer* poContainer = m_fn_poEditable();
        fnRecord(poContainer, true, roPlace.m_iLine, roPlace.m_szFile);
        fnData(poContainer).m_fn_vSetMoved();
    }
    m_oList.m_fn_vRecordUpdates();
    TStrings astrPlaces;
    for (int i = 0; i < m_oList.m_fn_iGetNumUpdates(); ++i)
        astrPlaces.push_back(m_oList.m_fn_roGetUpdate(i).strFile + ":" + std::to_string(m_oList.m_fn_roGetUpdate(i).iLine));
    EXPECT_EQ(astrPlaces, (TStrings{"a.cn:3", "screen.cn:3", "screen.cn:5"}));
    m_oList.m_fn_vSaveUpdates();
    EXPECT_EQ(fnSiblings("a.cn").size(), 1u);
    // Two lines of screen.cn were saved, but the file is rewritten once and so has a single
    // backup.
    EXPECT_EQ(fnSiblings("screen.cn").size(), 1u);
}

TEST_F(MouseEditionTest, LinesThatCannotBeReadOrPatchedAreRefused)
{
    std::string strLine;
    EXPECT_FALSE(Gui_fnReadScriptLine("missing.cn", 1, &strLine));
    EXPECT_TRUE(m_oLog.m_fn_bContains("cannot read the script file missing.cn"));
    // The text has six lines, and the line end after the last one does not open a seventh.
    EXPECT_FALSE(Gui_fnReadScriptLine("screen.cn", 7, &strLine)) << "past the end";
    EXPECT_FALSE(Gui_fnReadScriptLine("screen.cn", 0, &strLine));
    // The call and the comment signs take 19 characters, so the lines are 19 + 1004 = 1023 and 19
    // + 1005 = 1024 characters long, one on each side of the limit. Line ends are not part of the
    // count.
    fnWrite("long.cn", "MoveTo(c, 1, 2); //" + std::string(1004, 'x') + "\n" + "MoveTo(c, 1, 2); //" + std::string(1005, 'x') + "\r\n");
    EXPECT_TRUE(Gui_fnReadScriptLine("long.cn", 1, &strLine)) << "1023 characters";
    EXPECT_EQ(strLine.size(), 1023u);
    EXPECT_FALSE(Gui_fnReadScriptLine("long.cn", 2, &strLine)) << "1024 characters";
    EXPECT_TRUE(m_oLog.m_fn_bContains("line 2 of the script file long.cn is too long"));

    // Recorded lines without the call, its "(" or a "," after it give no update.
    for (const char* szText : {"    Move(c, 1, 2);", "    MoveTo c, 1, 2;", "    MoveTo(c);", "    x, MoveTo(c);"})
    {
        Gui_CContainer* poContainer = m_fn_poEditable();
        // Gives the text directly instead of reading it from the file, so each odd line can be
        // tried without writing a script for it. In the last text the comma stands before the call
        // and does not count.
        fnData(poContainer).m_fn_vRecordMoveTo(3, "screen.cn", szText);
        fnData(poContainer).m_fn_vSetMoved();
        // A known line and a moved mark are enough to count as an update; whether the text can be
        // patched shows up in the next call.
        ASSERT_EQ(fnData(poContainer).m_fn_iComputeUpdates(), 1);
        Gui_SEditionUpdate oUpdate;
        EXPECT_FALSE(fnData(poContainer).m_fn_bPatchScriptLine(0, &oUpdate)) << szText;
    }
    m_oList.m_fn_vRecordUpdates();
    EXPECT_EQ(m_oList.m_fn_iGetNumUpdates(), 0);
    // Four texts, each refused twice: once by the direct call in the loop and once by
    // m_fn_vRecordUpdates.
    EXPECT_EQ(m_oLog.m_fn_uiCount("no MoveTo call to patch in line 3 of screen.cn"), 8u);
}

TEST_F(MouseEditionTest, NothingIsWrittenForAGoneFileOrAMissingLineAndUpdatesPastTheTableAreRefused)
{
    // 257 updates: the 257th is refused.
    std::string strMany;
    // 300 lines leave room for 257 recorded ones and some beyond them that no container refers to.
    for (int i = 0; i < 300; ++i)
        strMany += "    MoveTo(c, 1, 2);\n";
    fnWrite("many.cn", strMany);
    for (int iLine = 1; iLine <= DEF_GUI_MAX_UPDATES + 1; ++iLine)
    {
        Gui_CContainer* poContainer = m_fn_poEditable();
        fnRecord(poContainer, true, iLine, "many.cn");
        fnData(poContainer).m_fn_vSetMoved();
    }
    m_oList.m_fn_vRecordUpdates();
    EXPECT_EQ(m_oList.m_fn_iGetNumUpdates(), DEF_GUI_MAX_UPDATES);
    // Each addition logs the whole list: the log has moved on to further files.
    EXPECT_NE(fnWholeLog().find("too many edition updates, many.cn(257) is not recorded"), std::string::npos);
    m_oList.m_fn_vSaveUpdates();
    const std::string strSaved = fnRead("many.cn");
    EXPECT_EQ(fnCountOccurrences(strSaved, "modified by edition"), static_cast<std::size_t>(DEF_GUI_MAX_UPDATES));
    // Rewriting neither adds nor loses a line; those from 257 on are still there without a marker.
    EXPECT_EQ(fnCountOccurrences(strSaved, "\n"), 300u);

    // A source gone, and one that lost the recorded line, are left as they are.
    for (Gui_CComponentDebugData* poData : std::vector<Gui_CComponentDebugData*>(m_oList.m_fn_roGetEditable()))
        poData->m_fn_vSetEditable(false);
    Gui_CContainer* poGone = m_fn_poEditable();
    fnWrite("gone.cn", SCREEN_TEXT);
    fnRecord(poGone, true, 3, "gone.cn");
    Gui_CContainer* poShort = m_fn_poEditable();
    fnRecord(poShort, true, 5, "screen.cn");
    fnData(poGone).m_fn_vSetMoved();
    fnData(poShort).m_fn_vSetMoved();
    m_oList.m_fn_vRecordUpdates();
    ASSERT_EQ(m_oList.m_fn_iGetNumUpdates(), 2);
    fs::remove("gone.cn");
    const std::string strShort = "line 1\nline 2\n";
    fnWrite("screen.cn", strShort);
    m_oList.m_fn_vSaveUpdates();
    EXPECT_FALSE(fs::exists("gone.cn")) << "nothing made in its place";
    EXPECT_TRUE(fnSiblings("gone.cn").empty());
    EXPECT_EQ(fnRead("screen.cn"), strShort);
    EXPECT_TRUE(fnSiblings("screen.cn").empty()) << "no backup, no temporary file";
    // Read from all the log files, because the long listings of the 256 updates have already moved
    // the log on.
    const std::string strLog = fnWholeLog();
    EXPECT_NE(strLog.find("cannot read the script file gone.cn"), std::string::npos);
    EXPECT_NE(strLog.find("no line 5 in the script file screen.cn, nothing is written"), std::string::npos);
}

TEST_F(MouseEditionTest, ADeletedContainerLeavesTheEditionList)
{
    Gui_CContainer* poContainer = m_fn_poEditable();
    // A second mount line for the same container is reported in the log; it does not add a second
    // entry to the list.
    fnData(poContainer).m_fn_vRecordMount(12, "screen.cn");
    fnData(poContainer).m_fn_vRecordMount(13, "screen.cn");
    EXPECT_TRUE(m_oLog.m_fn_bContains("'mount component' already detected"));
    ASSERT_EQ(m_oList.m_fn_roGetEditable().size(), 1u);
    // Edition is not switched off beforehand: the deletion by itself has to take the record out of
    // the list.
    m_oManager.m_fn_vDeleteComponent(poContainer);
    EXPECT_TRUE(m_oList.m_fn_roGetEditable().empty());
    EXPECT_EQ(poContainer->m_fn_poGetDebugData(), nullptr);
}

TEST_F(MouseEditionTest, TheWindowsKeysReachTheHoveredContainerWhenTheRootHasAnEditionRecord)
{
    Plat_CNullVideoDevice oVideo;
    Plat_fnReleaseAllKeys();
    // The window procedure passes everything on to the default one; the test hands the messages to
    // the manager itself.
    Plat_fnRegisterWindowClass("MouseEditionTest", 0, [](Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam,
                                                         Plat_LParam _lParam) {
        return Plat_fnDefWindowProc(_hWindow, _uiMessage, _wParam, _lParam);
    });
    Plat_HWindow hWindow = Plat_fnCreateWindow("MouseEditionTest", "Gui", Plat_eWS_Visible, 0, 0, 400, 300, nullptr);
    ASSERT_NE(hWindow, nullptr);
    {
        // Lives in an inner block so that it is gone before its window is destroyed. It shares the
        // fixture's edition list and interface but has its own root.
        Gui_CWindowManager oManager(1);
        oManager.m_fn_vSetMouseEditionList(&m_oList);
        oManager.m_fn_vInit(nullptr, hWindow);
        Gui_CObject* poRoot = oManager.m_fn_poNewObject(&m_oInterface);
        poRoot->m_fn_vSetWidth(400.0f);
        poRoot->m_fn_vSetHeight(300.0f);
        Gui_CContainer* poContainer = oManager.m_fn_poNewContainer(&m_oInterface);
        poContainer->m_fn_vSetWidth(100.0f);
        poContainer->m_fn_vSetHeight(50.0f);
        poRoot->m_fn_iMountComponent(poContainer);
        fnData(poContainer).m_fn_vSetEditable(true);
        oManager.m_fn_vSetObject(poRoot);
        Plat_SPoint oPoint{10, 10};
        Plat_fnClientToScreen(hWindow, &oPoint);
        // The cursor is placed at the same spot as the message below names, client point (10, 10),
        // so both agree on what is hovered. The container lies at (0, 0) with 100 x 50 and
        // contains it.
        Plat_fnSetCursorPos(oPoint.m_iX, oPoint.m_iY);
        oManager.m_fn_iOnWindowMessage(hWindow, Plat_eWM_MouseMove, 0, Plat_fnMakeLParam(10, 10));
        ASSERT_EQ(poRoot->m_fn_poGetHoveredChild(), poContainer);

        oManager.m_fn_iOnWindowMessage(hWindow, Plat_eWM_KeyDown, 'D', 1);
        EXPECT_FLOAT_EQ(poContainer->m_fn_fGetRelativeX(), 0.0f) << "a root without an edition record";
        // The container was editable and hovered all along; the record on the root is what lets
        // the window's keys through.
        poRoot->m_fn_vSetDebugData(Gui_fnNewDebugData(nullptr, &m_oList));
        oManager.m_fn_iOnWindowMessage(hWindow, Plat_eWM_KeyDown, 'D', 1);
        oManager.m_fn_iOnWindowMessage(hWindow, Plat_eWM_KeyDown, 'H', 1);
        // x is 1 and not 2, since the first D had no effect. Each key press is offered to both
        // moving and stretching: D shifts the container and H widens it.
        EXPECT_FLOAT_EQ(poContainer->m_fn_fGetRelativeX(), 1.0f);
        EXPECT_FLOAT_EQ(poContainer->m_fn_fGetWidth(), 101.0f);
        oManager.m_fn_vSetObject(nullptr);
    }
    Plat_fnDestroyWindow(hWindow);
    Plat_fnUnregisterWindowClass("MouseEditionTest");
}
