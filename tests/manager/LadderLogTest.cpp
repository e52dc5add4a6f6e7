// The ladder log of the "Classification" process: its text byte for byte (unscrambled), the
// name it takes, and when it is not written.
#include "services/FileVersion.h"
#include "services/GameSwitches.h"
#include "core/file/CryptoHelper.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/results/results/GameProcess_Classification.h"
#include "rules/checkpoints/SprintList.h"
#include "ManagerTestSupport.h"
#include "support/LogCapture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Drives the classification process by hand through the steps before the log: pre-race, pre-stage
// and end of stage, all in the fixture's constructor. The results are then put directly into the
// stage classification table, and each test calls the writing method itself and looks at the files
// in the working directory. Since the file name depends on which numbers are already taken, old
// logs are removed before every test.
constexpr int g_iLadderOneDayRace = 2;
constexpr int g_iStage = 21;

// The constructor fills these columns by index, alternating two values for rider 102, and the
// log's moyenne and ecart_type are worked out from them.
const int g_aiCaracs[] = {
    DYN_cyclist_charac_f_mountain, DYN_cyclist_charac_f_hill,      DYN_cyclist_charac_f_recuperation,
    DYN_cyclist_charac_f_endurance, DYN_cyclist_charac_f_resistance, DYN_cyclist_charac_f_plain,
    DYN_cyclist_charac_f_sprint,    DYN_cyclist_charac_f_timetrial,  DYN_cyclist_charac_f_cobble,
    DYN_cyclist_charac_f_baroudeur, DYN_cyclist_charac_f_acceleration, DYN_cyclist_charac_f_downhilling,
};

std::string fnReadLog(const std::string& _strName)
{
    // Binary, because the file holds encoded bytes that line-end translation would change.
    std::ifstream oFile(_strName, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string strBytes((std::istreambuf_iterator<char>(oFile)), std::istreambuf_iterator<char>());
    std::vector<BYTE> vecText;
    g_oCryptoHelper.m_fn_vDecode(strBytes, vecText);
    return std::string(vecText.begin(), vecText.end());
}

// Three riders of the one-day race in a ladder game: 101 first with ladder points, 102 not
// classified, 201 withdrawn during the stage.
class LadderLogTest : public ::testing::Test
{
protected:
    LadderLogTest() : m_poDatabase(fnLoadFixture("results")), m_oDatabaseAnswer(m_poDatabase)
    {
        // Logs left by an earlier test would shift the number the next one takes.
        for (const char* szName : {"01.ldr", "02.ldr", "03.ldr"})
            std::filesystem::remove(szName);
        m_oStageSlot.m_fn_vSetDelegate(this, &LadderLogTest::m_fn_iGetStage);
        Reg_fnConnect(fn_poEvent_GetCurrentStageID(), &m_oStageSlot);
        m_oLadderSlot.m_fn_vSetDelegate(this, &LadderLogTest::m_fn_iIsLadder);
        Reg_fnConnect(IsLadderSignal(), &m_oLadderSlot);
        // Every rider is taken out of his race first, so that the log lists just the three entered
        // below.
        DBS_CAccessor oRace(m_poDatabase.get(), DYN_cyclist_fkIDrace);
        for (int i = 0; i < oRace.GetNumRows(); ++i)
            oRace.iSet(EROW_Index, i, 0);
        for (int iCyclist : {201, 102, 101})
            oRace.iSet(EROW_Key, iCyclist, g_iLadderOneDayRace);
        for (int i = 0; i < 12; ++i)
        {
            DBS_CAccessor oCarac(m_poDatabase.get(), g_aiCaracs[i]);
            oCarac.fSet(EROW_Key, 101, 70.0f);
            // Six values of 60 and six of 80: the mean is 70, and each value is 10 away from it,
            // so the squares add up to 12 x 100 = 1200, the ecart_type expected in the log.
            oCarac.fSet(EROW_Key, 102, i % 2 == 0 ? 60.0f : 80.0f);
        }
        m_oProcess.m_fn_vOnPreRace(g_iLadderOneDayRace);
        m_oProcess.m_fn_vOnPreStage(g_iStage);
        // The untyped stage classifies nothing; the results are written by hand.
        const IRS2_CSprintList oList;
        m_oProcess.m_fn_vOnEndStageResults(g_iStage, &oList, 0, nullptr);
        DBS_CAccessor oCyclist(m_poDatabase.get(), DYN_classification_stage_vab5_fkIDcyclist);
        DBS_CAccessor oKind(m_poDatabase.get(), DYN_classification_stage_vab5_fkIDclassification);
        DBS_CAccessor oValue(m_poDatabase.get(), DYN_classification_stage_vab5_gene_i_value);
        DBS_CAccessor oRank(m_poDatabase.get(), DYN_classification_stage_vab5_gene_i_rank);
        // Fills in rows that are already there and adds none. For rider 101, kind 1 carries the
        // time and rank and kind 11 the ladder points; rider 102 is left out, so the log has to
        // cope with a rider without a result.
        for (int i = 0; i < oCyclist.GetNumRows(); ++i)
        {
            const int iCyclist = oCyclist.iGet(EROW_Index, i);
            const int iKind = oKind.iGet(EROW_Index, i);
            if (iCyclist == 101 && iKind == 1)
            {
                oValue.iSet(EROW_Index, i, 1000000);
                oRank.iSet(EROW_Index, i, 1);
            }
            else if (iCyclist == 101 && iKind == 11)
                oValue.iSet(EROW_Index, i, 15);
            else if (iCyclist == 201)
            {
                // A time and rank that must not show up in the log: 201 is marked as withdrawn
                // below, and a withdrawn rider is written with zeros.
                oValue.iSet(EROW_Index, i, 1002000);
                oRank.iSet(EROW_Index, i, 2);
            }
        }
        DBS_CAccessor(m_poDatabase.get(), DYN_cyclist_race_b_withdrawal).iSet(EROW_Key, 201, 1);
        // Two bytes above ASCII, each expected in the log as &#233;. The first escape ends before
        // the t, which is no hexadecimal digit.
        DBS_CAccessor(m_poDatabase.get(), GAM_user_game_sz_login).szSet(EROW_Key, 4, "\xe9t\xe9");
    }
    // Puts the default switches back after a test that changed them, even when an assertion ended
    // it early.
    ~LadderLogTest() override { Svc_fnSetGameSwitches(Svc_SGameSwitches()); }

    int m_fn_iGetStage() { return g_iStage; }
    int m_fn_iIsLadder() { return 1; }

    LogCapture m_oLog;
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase;
    CDatabaseAnswer m_oDatabaseAnswer;
    Reg_CSlot<int()> m_oStageSlot;
    Reg_CSlot<int()> m_oLadderSlot;
    // Declared last, so it is made after the database answer and destroyed before it.
    GM2_CGameProcess_Classification m_oProcess;
};

TEST_F(LadderLogTest, WritesThePlayersAndRidersByteForByte)
{
    m_oProcess.m_fn_vWriteLadderLog();
    // The product and version come from the same calls the program offers, so the text stays right
    // when they change. Rider 102, without a result, has time 0 and rank 250. In the second login,
    // a space and an underscore appear as &#32; and &#95;.
    const std::string strExpected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<game product=\"" + CFileVersion::GetProductName() + "\" version=\"" + CFileVersion::GetFileVersion() +
        "\" ladder=\"1\">\n"
        "\t<infos>\n"
        "\t\t<stage_id>21</stage_id>\n"
        "\t</infos>\n"
        "\t<players>\n"
        "\t\t<player login=\"player\" team_id=\"1\" host=\"1\" />\n"
        "\t\t<player login=\"a&#32;b&#95;c\" team_id=\"2\" host=\"0\" />\n"
        "\t\t<player login=\"third\" team_id=\"3\" host=\"0\" />\n"
        "\t\t<player login=\"&#233;t&#233;\" team_id=\"4\" host=\"0\" />\n"
        "\t</players>\n"
        "\t<cyclists>\n"
        "\t\t<cyclist id=\"101\" team_id=\"1\" time=\"1000000\" rank=\"1\" ladder=\"15\" moyenne=\"70.000000\" "
        "ecart_type=\"0.000000\" abandon=\"0\" />\n"
        "\t\t<cyclist id=\"102\" team_id=\"1\" time=\"0\" rank=\"250\" ladder=\"0\" moyenne=\"70.000000\" "
        "ecart_type=\"1200.000000\" abandon=\"0\" />\n"
        "\t\t<cyclist id=\"201\" team_id=\"2\" time=\"0\" rank=\"0\" ladder=\"0\" moyenne=\"0.000000\" "
        "ecart_type=\"0.000000\" abandon=\"1\" />\n"
        "\t</cyclists>\n"
        "</game>\n";
    EXPECT_EQ(fnReadLog("01.ldr"), strExpected);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Sending Ladder log\n"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("End of sending Ladder log\n"));
}

TEST_F(LadderLogTest, TakesTheFirstFreeNumber)
{
    struct SCase
    {
        std::vector<const char*> m_aszPresent;
        const char* m_szWritten;
    };
    // The second case has a gap below the present file: the lowest free number is taken, not the
    // one after the highest.
    const SCase aoCases[] = {{{"01.ldr", "02.ldr"}, "03.ldr"}, {{"02.ldr"}, "01.ldr"}};
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szWritten);
        for (const char* szName : {"01.ldr", "02.ldr", "03.ldr"})
            std::filesystem::remove(szName);
        // The temporary stream closes at the end of the statement, so the four bytes are on disk
        // before the log is written. The size check below then shows that no present file was
        // overwritten.
        for (const char* szName : roCase.m_aszPresent)
            std::ofstream(szName) << "kept";
        m_oProcess.m_fn_vWriteLadderLog();
        EXPECT_TRUE(std::filesystem::exists(roCase.m_szWritten));
        for (const char* szName : roCase.m_aszPresent)
            EXPECT_EQ(std::filesystem::file_size(szName), 4u);
    }
}

TEST_F(LadderLogTest, ThreePlayersWriteNoLogWithoutTheMiniLadder)
{
    // Leaves three of the four players active, which is too few for an ordinary ladder log.
    DBS_CAccessor(m_poDatabase.get(), GAM_user_game_i_active).iSet(EROW_Key, 4, 0);
    m_oProcess.m_fn_vWriteLadderLog();
    EXPECT_FALSE(std::filesystem::exists("01.ldr"));
    // The start and end lines are logged even when no file is written, so they do not prove that
    // there is one.
    EXPECT_TRUE(m_oLog.m_fn_bContains("Sending Ladder log\n"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("End of sending Ladder log\n"));

    Svc_SGameSwitches oSwitches;
    // With this switch three players are enough, and the same process now writes the file.
    oSwitches.m_bMiniLadder = true;
    Svc_fnSetGameSwitches(oSwitches);
    m_oProcess.m_fn_vWriteLadderLog();
    EXPECT_TRUE(std::filesystem::exists("01.ldr"));
}

TEST_F(LadderLogTest, NoLauncherLinkNoLog)
{
    // The constructor has already run the end of a stage in a ladder game, and that alone must
    // neither start the log nor leave a file.
    EXPECT_FALSE(m_oLog.m_fn_bContains("Sending Ladder log"));
    EXPECT_FALSE(std::filesystem::exists("01.ldr"));
}

} // namespace
