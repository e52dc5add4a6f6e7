// Custom tours: the default tour, its file saved and read back, every tour file of the folder made
// into races and stages copied from the templates, their removal and their copy into the game
// database, through the natives the menus call.
#include "NativeCall.h"
#include "natives/manager/CustomTour.h"
#include "natives/manager/GameLibrary.h"
#include "app/preprocess/WorkingDatabase.h"
#include "core/file/File.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "core/xml/XmlDocument.h"
#include "gamedata/Schema.h"
#include "services/ResourceManager.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace GameManager_CustomTour;

namespace {

// The races, stages and game year of a database, with the template race 25 and its stage 604
// on 5 July, and a race of the calendar with one stage.
std::unique_ptr<DBS_CDatabaseData> fnGameDatabase(const char* _szFolder)
{
    CWorkingText oText;
    // The year 2007 is the one the computed stage dates are expected in.
    oText.m_fn_roTable("GAM_config", {"IDconfig", "gene_i_year"}, {"1\t2007"});
    // Race 1 is an ordinary race that must survive every load and removal. Race 25 is the
    // template: its country 3, its relief counts 0, 0, 1 and its base name all differ from what
    // the test tour gives, so a value left over from the template shows.
    oText.m_fn_roTable("STA_race",
                       {"IDrace", "gene_sz_name", "gene_sz_name_2", "fkIDcountry", "fkIDfirst_stage", "fkIDlast_stage",
                        "gene_i_num_stages", "gene_i_stages_relief_1", "gene_i_stages_relief_2", "gene_i_stages_relief_other",
                        "gene_i_custom", "gene_sz_base_name"},
                       {"1\tSpring Classic\tSpring Classic\t4\t10\t10\t1\t1\t0\t0\t0\tSpring", "25\tTemplate\tTemplate\t3\t604\t604\t1\t0\t0\t1\t0\tTemplate"});
    // Stage 604 carries values that the copies are checked against: day 5 of month 7, a base
    // number of 100 and a ladder file. Stage 10 belongs to race 1.
    oText.m_fn_roTable("STA_stage",
                       {"ID", "fkIDrace", "gene_i_day", "gene_i_month", "gene_i_computed_date", "gene_sz_name", "fkIDstage_type",
                        "fkIDrelief", "gene_i_stage_number", "gene_f_length", "gene_i_ravitos", "gene_f_time_gap", "gene_f_mountain",
                        "gene_b_HasCobble", "gene_i_stage_number_base", "gene_sz_stage_xml", "gene_sz_stage_xml_ladder"},
                       {"10\t1\t3\t4\t0\tOnly stage\t1\t2\t1\t200\t2\t20\t0.5\t0\t0\tclassic.xml\t", 
                        "604\t25\t5\t7\t0\tTemplate stage\t1\t4\t1\t150\t3\t20\t1\t0\t100\ttemplate.xml\tladder.xml"});
    // One tour row is there from the start, under key 1; the tests read the loaded tour back
    // through that key.
    oText.m_fn_roTable("DYN_race_temp", {"IDrace_temp", "gene_sz_filename", "gene_sz_name", "gene_i_num_stages", "gene_i_country", "gene_i_class"},
                       {"1\tOld.xml\tOld\t1\t1\t1"});
    // No stage slots at first: the natives have to make them.
    oText.m_fn_roTable("DYN_stage_temp",
                       {"IDstage_temp", "gene_sz_name", "gene_sz_file", "gene_i_relief", "gene_i_stage_type", "gene_i_ravitos",
                        "gene_f_mountain", "gene_i_timegap", "gene_i_stage_number"},
                       {});
    // The tables are loaded with the database's folder as the working directory, and the previous
    // directory is put back afterwards. The directory belongs to the whole process, so leaving it
    // changed would move every relative path used later.
    const fs::path oFolder = fs::current_path();
    fs::create_directories(_szFolder);
    fs::current_path(_szFolder);
    auto poDatabase = oText.m_fn_poLoad();
    fs::current_path(oFolder);
    return poDatabase;
}

// Counts the rows of a table, given the table's own identifier and not one of its columns.
int fnRows(DBS_CDatabaseData& _roDatabase, int _iTable)
{
    return DBS_CAccessor(&_roDatabase, _iTable).GetNumRows();
}

// The keys of the custom races of a database, in row order.
std::vector<int> fnCustomRaces(DBS_CDatabaseData& _roDatabase)
{
    std::vector<int> aiRaces;
    DBS_CAccessor oCustom(&_roDatabase, STA_race_gene_i_custom);
    // The flag and the key are columns of the same table, so one row index serves both accessors.
    // A flag of 1 marks a custom race; the two races of the fixture have 0.
    for (int iRow = 0; iRow < oCustom.GetNumRows(); ++iRow)
        if (oCustom.iGet(EROW_Index, iRow) == 1)
            aiRaces.push_back(DBS_CAccessor(&_roDatabase, STA_race_IDrace).iGet(EROW_Index, iRow));
    return aiRaces;
}

// Two databases with equal content stand for the local one and the game's. The natives reach them
// through two signals, which the fixture answers with its slots, and they find the tour files
// through the resource manager. A test writes tour files, calls a native by name and then reads
// the tables directly.
class CustomTourTest : public ::testing::Test
{
protected:
    CustomTourTest() : m_oFolder("custom-tour"), m_oReports(false)
    {
        m_poLocal = fnGameDatabase((m_oFolder.m_fn_oGetPath() / "local").string().c_str());
        m_poServer = fnGameDatabase((m_oFolder.m_fn_oGetPath() / "server").string().c_str());
        // The slots call member functions that return the pointer on request; the databases stay
        // owned by the fixture.
        m_oLocalSlot.m_fn_vSetDelegate(this, &CustomTourTest::m_fn_poGetLocal);
        m_oServerSlot.m_fn_vSetDelegate(this, &CustomTourTest::m_fn_poGetServer);
        // GetLocalDatabase answers with the local database and GetDatabase with the game's.
        // Exchanging the two would make the copy into the game database run the wrong way.
        Reg_fnConnect(GetLocalDatabase(), &m_oLocalSlot);
        Reg_fnConnect(fn_poEvent_GetDatabase(), &m_oServerSlot);
        // The manager is a singleton, created for each test and destroyed in the destructor, so
        // the next test can create it with its own folder.
        RessourceManager::m_fn_vCreate("Vazuvav", true, (m_oFolder.m_fn_oGetPath() / "install").string() + "/");
        // File names are appended directly to this path throughout the tests, so it has to end
        // with a separator.
        m_strTours = RessourceManager::m_fn_poGetSingleton()->m_fn_strGetFolderPath(15);
        fs::create_directories(m_strTours);
        // The stage library lies in the program's folder, the test's own.
        m_oStages = fs::path(File_fnGetRootDir()) / "TQ_Stages";
        fs::create_directories(m_oStages);
        // Only these two stages exist in the library; a tour naming another file has to fail.
        // Existing copies are overwritten, so files left by an interrupted run do no harm.
        for (const char* szStage : {"Douai_Roubaix.xml", "Nantes_ChronoIndividuel.xml"})
            fs::copy_file(fs::path(STAGE_FIXTURES_DIR) / szStage, m_oStages / szStage, fs::copy_options::overwrite_existing);
    }
    ~CustomTourTest() override
    {
        // The stage library is outside the scratch folder, so it has to be removed here.
        fs::remove_all(m_oStages);
        RessourceManager::m_fn_vDestroy();
    }

    // The temporary stream closes at the end of the statement, so the file is complete before a
    // native reads the folder. A second call with the same name replaces the tour.
    void m_fn_vWriteTour(const char* _szName, const std::string& _strText) { std::ofstream(m_strTours + _szName) << _strText; }

    // Without a text the native is called with no argument at all, which is not the same as
    // passing an empty one.
    Net_CArgument m_fn_oCall(const char* _szNative, const char* _szText = nullptr)
    {
        if (_szText == nullptr)
            return m_oNatives.m_fn_oCall(_szNative);
        return m_oNatives.m_fn_oCall(_szNative, {Net_fnText(_szText)});
    }

    DBS_CDatabaseData* m_fn_poGetLocal() { return m_poLocal.get(); }
    DBS_CDatabaseData* m_fn_poGetServer() { return m_poServer.get(); }

    ScratchFolder m_oFolder;
    LogCapture m_oLog;
    CReportsToLog m_oReports;
    // Declared before the slots, so members being destroyed in reverse order, no slot outlives the
    // database it hands out.
    std::unique_ptr<DBS_CDatabaseData> m_poLocal;
    std::unique_ptr<DBS_CDatabaseData> m_poServer;
    Reg_CSlot<DBS_CDatabaseData*()> m_oLocalSlot;
    Reg_CSlot<DBS_CDatabaseData*()> m_oServerSlot;
    GameManager_Library m_oLibrary{nullptr};
    // Works on the library declared just above, which is therefore constructed before it and
    // destroyed after it.
    NativeCaller m_oNatives{GameManager_Library::s_fn_aoGetNatives(), &m_oLibrary};
    std::string m_strTours;
    fs::path m_oStages;
};

// The stage numbers begin at 3, so a number taken from the element's position would show. The
// second stage leaves out ravitos and mountain, and the two reliefs, 1 and 2, fall into different
// counts of the race.
const char* const g_szTwoStages = R"(<CustomTour>
    <race filename="Spring.xml" name="Spring Tour" numStages="2" IDcountry="4" IDnewUCI_class="25">
        <stage name="Cobbles" stagenumber="3" file="Douai_Roubaix.xml" IDrelief="1" IDstage_type="1" ravitos="2" timegap="25" mountain="0.250000"/>
        <stage name="Chrono" stagenumber="4" file="Nantes_ChronoIndividuel.xml" IDrelief="2" IDstage_type="2" timegap="0"/>
    </race>
</CustomTour>
)";

} // namespace

TEST_F(CustomTourTest, TheDefaultTourIsSavedWithTheStagesItCountsAndNoDeclaration)
{
    m_fn_oCall("GameManager_InitCustomTour");
    // The row that was already there is reused or replaced, not joined by a second one, while the
    // empty stage table is filled to its maximum.
    EXPECT_EQ(fnRows(*m_poLocal, DYN_race_temp), 1);
    EXPECT_EQ(fnRows(*m_poLocal, DYN_stage_temp), s_iMaxStages);
    // A file name of only ".xml" is the default file; the first stage becomes a time trial.
    DBS_CAccessor(m_poLocal.get(), DYN_race_temp_gene_sz_filename).szSet(EROW_Index, 0, ".xml");
    // Type 2 changes what is saved: this stage is written with a time gap of 0, the other, of type
    // 1, with 20.
    DBS_CAccessor(m_poLocal.get(), DYN_stage_temp_gene_i_stage_type).iSet(EROW_Index, 0, 2);
    EXPECT_EQ(m_fn_oCall("GameManager_SaveCustomRace").m_i32Value, 1);
    // The name ".xml" stands in the table and in the saved attribute, yet the file on disk is
    // CustomTour.xml.
    const std::string strText = fnReadFile(m_strTours + "CustomTour.xml");
    // The root element is the very first text of the file, so there is no XML declaration before
    // it.
    EXPECT_EQ(strText.rfind("<CustomTour>", 0), 0u) << strText;
    EXPECT_NE(strText.find(R"(<race filename=".xml" name="CustomTour" numStages="2" IDcountry="3" IDnewUCI_class="20">)"),
              std::string::npos) << strText;
    EXPECT_NE(strText.find(R"(<stage name="Stage 1" stagenumber="1" file="top_france_grandtour_stage_10.xml" IDrelief="4" )"
                           R"(IDstage_type="2" ravitos="4" timegap="0" mountain="1.000000"/>)"),
              std::string::npos) << strText;
    EXPECT_NE(strText.find(R"(IDstage_type="1" ravitos="4" timegap="20" mountain="1.000000")"), std::string::npos) << strText;
    // The table holds s_iMaxStages rows, but the race counts two stages and only those are
    // written.
    EXPECT_EQ(fnCountOccurrences(strText, "<stage "), 2u);

    // A name that reaches out of the folder is refused.
    for (const char* szName : {"../Escape.xml", "sub/Tour.xml", "..\\Tour.xml"})
    {
        // The three names cover a parent folder, a subfolder and the backslash form. Each has to
        // answer 0.
        DBS_CAccessor(m_poLocal.get(), DYN_race_temp_gene_sz_filename).szSet(EROW_Index, 0, szName);
        EXPECT_EQ(m_fn_oCall("GameManager_SaveCustomRace").m_i32Value, 0) << szName;
    }
    // The answer alone would not show a file written before the refusal, so the disk is checked as
    // well.
    EXPECT_FALSE(fs::exists(fs::path(m_strTours) / ".." / "Escape.xml"));
}

TEST_F(CustomTourTest, ATourFileIsReadBackIntoTheTables)
{
    // Gives the tables the race row and stage rows that the file is then read into.
    fnInitTour(m_poLocal.get());
    m_fn_vWriteTour("Spring.xml", g_szTwoStages);
    EXPECT_EQ(m_fn_oCall("GameManager_LoadCustomRace", "Spring.xml").m_i32Value, 1);
    EXPECT_EQ(fnText(*m_poLocal, DYN_race_temp_gene_sz_name, 1), "Spring Tour");
    EXPECT_EQ(DBS_CAccessor(m_poLocal.get(), DYN_race_temp_gene_i_class).iGet(EROW_Index, 0), 25);
    DBS_CAccessor oMountain(m_poLocal.get(), DYN_stage_temp_gene_f_mountain);
    EXPECT_FLOAT_EQ(oMountain.fGet(EROW_Index, 0), 0.25f);
    // What the second stage leaves out keeps the first one's value.
    EXPECT_FLOAT_EQ(oMountain.fGet(EROW_Index, 1), 0.25f);
    EXPECT_EQ(DBS_CAccessor(m_poLocal.get(), DYN_stage_temp_gene_i_ravitos).iGet(EROW_Index, 1), 2);
    // 4 is the number written in the file; the element's position would have given 2.
    EXPECT_EQ(DBS_CAccessor(m_poLocal.get(), DYN_stage_temp_gene_i_stage_number).iGet(EROW_Index, 1), 4);

    // Saved again, it reads the same.
    EXPECT_TRUE(fnSaveTour(m_poLocal.get(), m_strTours));
    EXPECT_TRUE(fnLoadTour(m_poLocal.get(), m_strTours, "Spring.xml"));
    EXPECT_FLOAT_EQ(oMountain.fGet(EROW_Index, 1), 0.25f);
}

TEST_F(CustomTourTest, AFileThatDoesNotMatchItsCountOrTheTableIsReported)
{
    // Three stage elements for two stages: all three read, the answer 0.
    m_fn_vWriteTour("Three.xml", R"(<CustomTour><race name="Three" numStages="2"><stage name="A"/><stage name="B"/><stage name="C"/></race></CustomTour>)");
    // With all the slots in place, the third stage has a row to go into although the race
    // announces two.
    fnInitTour(m_poLocal.get());
    EXPECT_EQ(m_fn_oCall("GameManager_LoadCustomRace", "Three.xml").m_i32Value, 0);
    // The answer 0 does not mean that nothing was read: the extra stage is in the third row.
    EXPECT_EQ(fnText(*m_poLocal, DYN_stage_temp_gene_sz_name, 3), "C");
    EXPECT_TRUE(m_oLog.m_fn_bContains("Wrong number of stage"));

    // A table with fewer slots than the file's stages gets the slots it lacks, 21 at most.
    std::string strLong = R"(<CustomTour><race name="Long" numStages="25">)";
    // The names S0 to S24 tell which stage ended in which row.
    for (int i = 0; i < 25; ++i)
        strLong += "<stage name=\"S" + std::to_string(i) + "\"/>";
    m_fn_vWriteTour("Long.xml", strLong + "</race></CustomTour>");
    DBS_CAccessor oStages(m_poLocal.get(), DYN_stage_temp);
    // Both calls come before the load, so that it meets a table with no slots and has to add them
    // itself.
    oStages.DeleteAllRows();
    oStages.DeleteNow();
    // The count in the file is right this time, 25 for 25 elements, but they do not fit the table,
    // so the answer is 0 again.
    EXPECT_EQ(m_fn_oCall("GameManager_LoadCustomRace", "Long.xml").m_i32Value, 0);
    EXPECT_EQ(fnRows(*m_poLocal, DYN_stage_temp), s_iMaxStages);
    // Row 20 is the last of the 21 slots and holds the 21st stage; S21 to S24 have no row.
    EXPECT_EQ(DBS_CAccessor(m_poLocal.get(), DYN_stage_temp_gene_sz_name).szGet(EROW_Index, 20), std::string("S20"));

    // Missing, malformed and foreign names: reported, nothing read.
    m_fn_vWriteTour("Broken.xml", "<CustomTour><race name=");
    // Broken.xml stops in the middle of a tag. The last two names are refused for their form,
    // whether or not such a file exists.
    for (const char* szName : {"Missing.xml", "Broken.xml", "../Spring.xml", "a/b.xml"})
        EXPECT_EQ(m_fn_oCall("GameManager_LoadCustomRace", szName).m_i32Value, 0) << szName;
    EXPECT_TRUE(m_oLog.m_fn_bContains("Unable to load file: " + m_strTours + "Broken.xml"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("is not a plain file name"));
    // The last tour that was read still stands in the table: the four refused names did not touch
    // it.
    EXPECT_EQ(fnText(*m_poLocal, DYN_race_temp_gene_sz_filename, 1), "Long.xml");
}

TEST_F(CustomTourTest, EveryTourFileBecomesARaceCopiedFromTheTemplates)
{
    // An empty folder loads.
    EXPECT_EQ(m_fn_oCall("GameManager_LoadAllCustomTourXMLInLocalDB").m_i32Value, 1);
    EXPECT_TRUE(fnCustomRaces(*m_poLocal).empty());

    m_fn_vWriteTour("Spring.xml", g_szTwoStages);
    // A tour of no stages is passed over without making the load fail, even though it holds a
    // stage element: the answer is 1 and one race is made, not two.
    m_fn_vWriteTour("Empty.xml", R"(<CustomTour><race name="Empty" numStages="0"><stage file="Douai_Roubaix.xml"/></race></CustomTour>)");
    EXPECT_EQ(m_fn_oCall("GameManager_LoadAllCustomTourXMLInLocalDB").m_i32Value, 1);
    const std::vector<int> aiRaces = fnCustomRaces(*m_poLocal);
    // An ASSERT, since the first element is read next.
    ASSERT_EQ(aiRaces.size(), 1u);
    const int iRace = aiRaces[0];
    DBS_CDatabaseData& roLocal = *m_poLocal;
    EXPECT_EQ(fnText(roLocal, STA_race_gene_sz_name, iRace), "Spring Tour");
    EXPECT_EQ(fnText(roLocal, STA_race_gene_sz_base_name, iRace), "Spring Tour");
    // The country comes from the file; the template's is 3.
    EXPECT_EQ(fnInt(roLocal, STA_race_fkIDcountry, iRace), 4);
    EXPECT_EQ(fnInt(roLocal, STA_race_gene_i_num_stages, iRace), 2);
    // Counted from the two stages, one of relief 1 and one of relief 2. The template's own counts,
    // 0, 0 and 1, must not remain.
    EXPECT_EQ(fnInt(roLocal, STA_race_gene_i_stages_relief_1, iRace), 1);
    EXPECT_EQ(fnInt(roLocal, STA_race_gene_i_stages_relief_2, iRace), 1);
    EXPECT_EQ(fnInt(roLocal, STA_race_gene_i_stages_relief_other, iRace), 0);

    const int iFirst = fnInt(roLocal, STA_race_fkIDfirst_stage, iRace);
    const int iLast = fnInt(roLocal, STA_race_fkIDlast_stage, iRace);
    EXPECT_NE(iFirst, iLast);
    // The link has to hold both ways: the race names its first stage, and that stage names the new
    // race instead of template 25.
    EXPECT_EQ(fnInt(roLocal, STA_stage_fkIDrace, iFirst), iRace);
    EXPECT_EQ(fnText(roLocal, STA_stage_gene_sz_name, iFirst), "Cobbles");
    EXPECT_EQ(fnText(roLocal, STA_stage_gene_sz_stage_xml, iFirst), "Douai_Roubaix.xml");
    // The template's ladder file does not go with the new stage, which has another course.
    EXPECT_EQ(fnText(roLocal, STA_stage_gene_sz_stage_xml_ladder, iFirst), "");
    // The tour file has no attribute for cobbles and the template has 0, so the 1 comes from the
    // stage's own file. The time trial's file gives 0.
    EXPECT_EQ(fnInt(roLocal, STA_stage_gene_b_HasCobble, iFirst), 1);
    EXPECT_EQ(fnInt(roLocal, STA_stage_gene_b_HasCobble, iLast), 0);
    EXPECT_EQ(fnInt(roLocal, STA_stage_gene_i_ravitos, iFirst), 2);
    // The template's base of 100 plus the stage number 3.
    EXPECT_EQ(fnInt(roLocal, STA_stage_gene_i_stage_number_base, iFirst), 103);
    EXPECT_GT(DBS_CAccessor(&roLocal, STA_stage_gene_f_length).fGet(EROW_Key, iFirst), 0.0f);
    EXPECT_FLOAT_EQ(DBS_CAccessor(&roLocal, STA_stage_gene_f_time_gap).fGet(EROW_Key, iFirst), 25.0f);
    EXPECT_FLOAT_EQ(DBS_CAccessor(&roLocal, STA_stage_gene_f_mountain).fGet(EROW_Key, iFirst), 0.25f);
    // Stage number 3 on the template's 5 July: 8 July of the game's year at 12:00.
    std::tm oDate{};
    // std::tm counts years from 1900 and months from 0, so 2007 is 107 and July is 6. timegm reads
    // the fields as UTC, which keeps the expected value the same in every time zone.
    oDate.tm_year = 2007 - 1900;
    oDate.tm_mon = 6;
    oDate.tm_mday = 8;
    oDate.tm_hour = 12;
    EXPECT_EQ(fnInt(roLocal, STA_stage_gene_i_computed_date, iFirst), static_cast<int>(timegm(&oDate)));
    // The whole stage number is added to the template's day, 5 + 3 = 8, and the separate day and
    // month columns have to agree with the computed date.
    EXPECT_EQ(fnInt(roLocal, STA_stage_gene_i_day, iFirst), 8);
    EXPECT_EQ(fnInt(roLocal, STA_stage_gene_i_month, iFirst), 7);

    // Loaded again, the same races: the earlier ones go first.
    const int iStages = fnRows(roLocal, STA_stage);
    EXPECT_EQ(m_fn_oCall("GameManager_LoadAllCustomTourXMLInLocalDB").m_i32Value, 1);
    EXPECT_EQ(fnCustomRaces(roLocal).size(), 1u);
    // The stage count is compared too: removing only the race would leave its two stages behind,
    // and every load would add two more.
    EXPECT_EQ(fnRows(roLocal, STA_stage), iStages);
    // Spring Classic, the template and the one custom race.
    EXPECT_EQ(fnRows(roLocal, STA_race), 3);
}

TEST_F(CustomTourTest, AFolderThatFailsToLoadLeavesNoCustomRace)
{
    // A good tour lies beside the bad one. Its race must not remain either: the folder loads as a
    // whole or leaves nothing.
    m_fn_vWriteTour("A.xml", g_szTwoStages);
    m_fn_vWriteTour("B.xml", R"(<CustomTour><race name="Bad" numStages="1"><stage file="Missing.xml"/></race></CustomTour>)");
    EXPECT_EQ(m_fn_oCall("GameManager_LoadAllCustomTourXMLInLocalDB").m_i32Value, 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Unable to read file TQ_Stages/Missing.xml"));
    EXPECT_TRUE(fnCustomRaces(*m_poLocal).empty());
    // Only stages 10 and 604 of the fixture are left, so the stages copied before the failure are
    // gone with their race.
    EXPECT_EQ(fnRows(*m_poLocal, STA_stage), 2);

    // A stage file outside the library, a wrong count and a file that does not parse fail too.
    for (const char* szTour :
         {R"(<CustomTour><race name="Out" numStages="1"><stage file="../TQ_Stages/Douai_Roubaix.xml"/></race></CustomTour>)",
          R"(<CustomTour><race name="Count" numStages="3"><stage file="Douai_Roubaix.xml"/></race></CustomTour>)",
          "<CustomTour><race"})
    {
        // B.xml is replaced each time while A.xml stays, so every round has one good tour and one
        // bad one.
        m_fn_vWriteTour("B.xml", szTour);
        EXPECT_EQ(m_fn_oCall("GameManager_LoadAllCustomTourXMLInLocalDB").m_i32Value, 0) << szTour;
        EXPECT_TRUE(fnCustomRaces(*m_poLocal).empty()) << szTour;
        // The two races of the fixture. An ordinary race or the template taken away by the
        // cleaning would show here.
        EXPECT_EQ(fnRows(*m_poLocal, STA_race), 2) << szTour;
    }
    EXPECT_TRUE(m_oLog.m_fn_bContains("Wrong number of stages"));
}

TEST_F(CustomTourTest, TheLocalCustomRacesAreCopiedIntoTheGameDatabase)
{
    // Nothing to copy yet.
    EXPECT_EQ(m_fn_oCall("GameManager_LoadAllCustomTourXMLInServerDB").m_i32Value, 0);
    m_fn_vWriteTour("Spring.xml", g_szTwoStages);
    // Fills the local database only. If this failed, the copy below would have nothing to work on.
    ASSERT_TRUE(fnLoadAllTours(m_poLocal.get(), m_strTours));
    // The game database holds stages the local one has not: the copies get other keys.
    DBS_CAccessor oServerStages(m_poServer.get(), STA_stage);
    // Three more stages for race 1 on the game's side alone, so the next free stage key differs
    // between the two databases and a key copied unchanged would point at the wrong row.
    for (int i = 0; i < 3; ++i)
        DBS_CAccessor(m_poServer.get(), STA_stage_fkIDrace).iSet(EROW_Index, oServerStages.AddRow(EROW_Index, 0), 1);
    // The second round finds the copy made by the first and has to replace it: one custom race
    // again, and the same number of stages.
    for (int iRound = 0; iRound < 2; ++iRound)
    {
        EXPECT_EQ(m_fn_oCall("GameManager_LoadAllCustomTourXMLInServerDB").m_i32Value, 1);
        const std::vector<int> aiRaces = fnCustomRaces(*m_poServer);
        ASSERT_EQ(aiRaces.size(), 1u);
        const int iRace = aiRaces[0];
        EXPECT_EQ(fnText(*m_poServer, STA_race_gene_sz_name, iRace), "Spring Tour");
        // Read from the game database, where the first and last stage must be the keys given to
        // the copies. The names and the link back to the race below show that they lead to the
        // right rows.
        const int iFirst = fnInt(*m_poServer, STA_race_fkIDfirst_stage, iRace);
        const int iLast = fnInt(*m_poServer, STA_race_fkIDlast_stage, iRace);
        EXPECT_EQ(fnInt(*m_poServer, STA_stage_fkIDrace, iFirst), iRace);
        EXPECT_EQ(fnText(*m_poServer, STA_stage_gene_sz_name, iFirst), "Cobbles");
        EXPECT_EQ(fnText(*m_poServer, STA_stage_gene_sz_name, iLast), "Chrono");
        // Two stages of the fixture, the three added above and the two of the tour: 7 after either
        // round. Stages left from the first would make it 9 in the second.
        EXPECT_EQ(fnRows(*m_poServer, STA_stage), 2 + 3 + 2);
    }
}
