// The XML formula library: loading libraries and their nodes, evaluating every operator and
// leaf kind, the trace files, and files that are damaged or wrong.
#include "RaceHarness.h"
#include "support/FileMutator.h"

#include "core/xml/XmlDocument.h"
#include "race/quicksim/XmlFunctionLib.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A library whose float draws can be scripted; unscripted draws use the generator.
class CScriptedLib : public XmlFunctionLib
{
public:
    // Log level 0 is the default, so only tests that ask for a trace write one.
    explicit CScriptedLib(int _iLogLevel = 0) : XmlFunctionLib(_iLogLevel) {}
    // Takes the scripted values one by one in the order the nodes draw them. A scripted value is
    // returned as it is, without regard to the bounds, so a test must choose one that fits the
    // node.
    float m_fn_fGetRandom(float _fMin, float _fMax) override
    {
        if (m_dequeDraws.empty())
            return XmlFunctionLib::m_fn_fGetRandom(_fMin, _fMax);
        const float fDraw = m_dequeDraws.front();
        m_dequeDraws.pop_front();
        return fDraw;
    }
    std::deque<float> m_dequeDraws;
};

// Loads a library from text through a file, as the game does.
bool fnLoad(XmlFunctionLib& _roLib, const std::string& _strText, const char* _szPath = "lib.xml")
{
    // The stream is a temporary that closes at the end of this statement, so the whole text is on
    // disk before the library opens the file. Loads with the default path overwrite the same file.
    std::ofstream(_szPath, std::ios::binary) << _strText;
    return _roLib.m_fn_bLoadFile(_szPath);
}

// A file that does not exist reads as an empty string, so comparing with "" holds both for an
// empty trace and for one that was not created.
std::string fnReadFile(const std::string& _strPath)
{
    std::ifstream oFile(_strPath, std::ios::binary);
    std::stringstream oText;
    oText << oFile.rdbuf();
    return oText.str();
}

class XmlFunctionLibTest : public ::testing::Test
{
protected:
    // The trace files are expected in this folder, relative to the working directory.
    // create_directories accepts a folder that is already there.
    void SetUp() override { std::filesystem::create_directories("GamePlay/Simu"); }

    // Loads <lib> around the functions and evaluates the named one.
    float m_fn_fEvaluate(const std::string& _strFunctions, const char* _szName)
    {
        EXPECT_TRUE(fnLoad(m_oLib, "<lib>" + _strFunctions + "</lib>"));
        XmlFunction* poFunction = m_oLib.m_fn_poGetFunction(_szName);
        return poFunction != nullptr ? poFunction->m_fn_fEvaluate() : -12345.0f;
    }

    // The order of these members matters: the game and its database exist before the library and
    // outlive it, and the report collector is in place before anything is loaded.
    CFixtureGame m_oGame{"quicksim_db"};
    CRaceReports m_oReports;
    CScriptedLib m_oLib;
};

// Inside a range the output is interpolated: 25 lies halfway through 20 to 30 and gives 1.5.
// Values outside all ranges are held at the nearest end, so -5 gives 0 and 35 gives 2 without a
// report. Only 15, in the hole between the ranges, is reported and gives 0.
TEST_F(XmlFunctionLibTest, BetweenMapsRangesAndReportsHoles)
{
    fnLoad(m_oLib, R"(<lib><function name="f"><variable name="x"/><operator type="between">
        <range min="0" max="10" min_output="0" max_output="1"/>
        <range min="20" max="30" min_output="1" max_output="2"/></operator></function></lib>)");
    XmlFunction* poFunction = m_oLib.m_fn_poGetFunction("f");
    ASSERT_NE(poFunction, nullptr);
    // The pointer leads to the library's own storage for x, so writing through it changes what the
    // next evaluation reads without loading again.
    float* pfX = m_oLib.m_fn_pfGetVariable("x");
    const struct
    {
        float m_fX;
        float m_fExpected;
        std::size_t m_uiHoleReports;
    } aoCases[] = {
        {15.0f, 0.0f, 1}, {-5.0f, 0.0f, 0}, {35.0f, 2.0f, 0}, {5.0f, 0.5f, 0}, {10.0f, 1.0f, 0}, {25.0f, 1.5f, 0},
    };
    // Reports pile up over the cases, so a running total is compared; a case that expects none
    // must leave it unchanged.
    std::size_t uiHoleReports = 0;
    for (const auto& roCase : aoCases)
    {
        *pfX = roCase.m_fX;
        EXPECT_FLOAT_EQ(poFunction->m_fn_fEvaluate(), roCase.m_fExpected) << roCase.m_fX;
        uiHoleReports += roCase.m_uiHoleReports;
        EXPECT_EQ(m_oReports.m_fn_uiCount("No available range have been found in the 'between' operator"), uiHoleReports)
            << roCase.m_fX;
    }
}

// The running sums are 0.3 and 1.0, and the first one that reaches the draw wins. A draw of
// exactly 0.3 therefore still gives 10, 0.65 gives 20, and 1.0 is covered by the last entry. The
// add operator passes its single operand through; without an operator the function would give 0.
TEST_F(XmlFunctionLibTest, RandomProbaPicksByRunningSum)
{
    fnLoad(m_oLib, R"(<lib><function name="f"><random_proba><proba value="0.3" output="10"/>
        <proba value="0.7" output="20"/></random_proba><operator type="add"/></function></lib>)");
    XmlFunction* poFunction = m_oLib.m_fn_poGetFunction("f");
    ASSERT_NE(poFunction, nullptr);
    const std::pair<float, float> aoCases[] = {{0.2f, 10.0f}, {0.3f, 10.0f}, {0.65f, 20.0f}, {1.0f, 20.0f}};
    for (const auto& [fDraw, fExpected] : aoCases)
    {
        // Assigning replaces the queue, so a value left over from an earlier case cannot slip into
        // this one.
        m_oLib.m_dequeDraws = {fDraw};
        EXPECT_FLOAT_EQ(poFunction->m_fn_fEvaluate(), fExpected) << fDraw;
    }
    EXPECT_EQ(m_oReports.m_fn_uiCountAll(), 0u);
}

// No draw is scripted here, so the values come from the library's own generator.
TEST_F(XmlFunctionLibTest, RandomIntDrawsEveryValueOfItsRangeOnly)
{
    fnLoad(m_oLib, R"(<lib><function name="f"><random_int min="1" max="3"/><operator type="add"/></function>
        <function name="inverted"><random_int min="3" max="1"/><operator type="add"/></function></lib>)");
    // Five places, indexed by the drawn value; only 1 to 3 may be used.
    std::vector<int> aiSeen(5, 0);
    for (int i = 0; i < 300; ++i)
    {
        const float fValue = m_oLib.m_fn_poGetFunction("f")->m_fn_fEvaluate();
        // This has to stop the test before the next line, which uses the value as an index.
        ASSERT_TRUE(fValue == 1.0f || fValue == 2.0f || fValue == 3.0f) << fValue;
        ++aiSeen[static_cast<int>(fValue)];
        // Bounds written the wrong way round draw in the same range.
        const float fInverted = m_oLib.m_fn_poGetFunction("inverted")->m_fn_fEvaluate();
        ASSERT_TRUE(fInverted >= 1.0f && fInverted <= 3.0f) << fInverted;
    }
    // Both ends must turn up, which shows that the maximum is included. With even draws, the
    // chance that 300 of them miss one given value is (2/3)^300, which is practically nil.
    EXPECT_GT(aiSeen[1], 0);
    EXPECT_GT(aiSeen[2], 0);
    EXPECT_GT(aiSeen[3], 0);
    EXPECT_EQ(m_oReports.m_fn_uiCountAll(), 0u);
}

// Bounds a draw cannot use are named with their file and line, and the node draws the
// library's default (0) rather than any value they would give a race's times.
TEST_F(XmlFunctionLibTest, RandomBoundsOutOfRangeAreReportedWhereTheyStandAndDrawZero)
{
    // 2147483648 is one more than the largest 32-bit int; it is refused for <random> too, although
    // a float could hold it. 1e39 exceeds the largest float, about 3.4e38, and -99999999999 lies
    // below the smallest int. The report quotes the attributes as written, so "0.30" keeps its
    // last zero.
    const struct
    {
        const char* m_szNode;
        const char* m_szReport;
    } aoCases[] = {
        {R"(<random min="2147483648" max="0.30"/>)", R"(<random> bounds min="2147483648" max="0.30")"},
        {R"(<random min="nan" max="1"/>)", R"(<random> bounds min="nan" max="1")"},
        {R"(<random min="0" max="1e39"/>)", R"(<random> bounds min="0" max="1e39")"},
        {R"(<random min="-inf" max="0"/>)", R"(<random> bounds min="-inf" max="0")"},
        {R"(<random_int min="0" max="2147483648"/>)", R"(<random_int> bounds min="0" max="2147483648")"},
        {R"(<random_int min="-99999999999" max="3"/>)", R"(<random_int> bounds min="-99999999999" max="3")"},
    };
    for (const auto& roCase : aoCases)
    {
        // A new library per case is needed because all cases call their function f, and a library
        // keeps the first function loaded under a name.
        CScriptedLib oLib;
        // The node stands on the file's third line.
        ASSERT_TRUE(fnLoad(oLib, std::string("<lib>\n<function name=\"f\">\n") + roCase.m_szNode +
                                     "<operator type=\"add\"/></function></lib>",
                           "bounds.xml"));
        XmlFunction* poFunction = oLib.m_fn_poGetFunction("f");
        ASSERT_NE(poFunction, nullptr);
        // Repeated evaluations tell a fixed 0 from a draw that happens to be 0.
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(poFunction->m_fn_fEvaluate(), 0.0f) << roCase.m_szNode;
        // One report after twenty evaluations shows that the bounds are not reported again
        // whenever the node draws.
        EXPECT_EQ(m_oReports.m_fn_uiCountLogged(std::string("bounds.xml:3: ") + roCase.m_szReport), 1u)
            << roCase.m_szNode << "\n" << m_oReports.m_fn_strText();
    }
    // Bounds the draw can use, equal ones included, load without a word.
    const std::size_t uiReports = m_oReports.m_fn_uiCountAll();
    // The limits themselves are accepted: -2147483648 and 2147483647 are the smallest and largest
    // 32-bit int, and equal bounds of 0.74 form a range of a single value.
    CScriptedLib oLib;
    ASSERT_TRUE(fnLoad(oLib, R"(<lib><function name="f"><random min="-2" max="2"/><random min="0.74" max="0.74"/>
        <random_int min="-2147483648" max="2147483647"/><operator type="add"/></function></lib>)"));
    EXPECT_EQ(m_oReports.m_fn_uiCountAll(), uiReports);
}

// Each function isolates one rule, with a = 3 and b = 5 as the usual operands. The thresholds of
// min and max and the second operator of "two" are there to show that they do not alter the
// result.
TEST_F(XmlFunctionLibTest, OperatorsOverVariables)
{
    const std::string strFunctions = R"(
        <function name="none"><variable name="a"/><variable name="b"/></function>
        <function name="two"><variable name="a"/><variable name="b"/><operator type="add"/><operator type="multiply"/></function>
        <function name="product" coeff="0.5"><variable name="a"/><variable name="b"/><operator type="multiply"/></function>
        <function name="min"><variable name="a"/><variable name="b"/><operator type="min"><threshold output="-100"/></operator></function>
        <function name="max"><variable name="a"/><variable name="b"/><operator type="max"><threshold output="100"/></operator></function>
        <function name="if"><variable name="zero"/><operator type="if"><true output="4"/><false output="8"/></operator></function>
        <function name="switch"><variable name="s"/><operator type="switch"><case value="2" output="10"/><default output="7"/></operator></function>
        <function name="switch2"><variable name="two"/><operator type="switch"><case value="2" output="10"/><default output="7"/></operator></function>
        <function name="getbetween"><variable name="half"/><variable name="a"/><variable name="b"/><operator type="get_between"/></function>
        <function name="ponderate"><variable name="a"/><variable name="b"/><operator type="ponderate"><weight value="1"/><weight variable="w"/></operator></function>
        <function name="nested" coeff="2"><function><variable name="a"/><variable name="b"/><operator type="add"/></function><variable name="half" coeff="4"/><operator type="add"/></function>
        <function name="unwritten"><variable name="never"/><operator type="add"/></function>)";
    // The variables are set after loading; the nodes look at the stored values when they are
    // evaluated. "never" is left unset on purpose and reads as 0.
    ASSERT_TRUE(fnLoad(m_oLib, "<lib>" + strFunctions + "</lib>"));
    *m_oLib.m_fn_pfGetVariable("a") = 3.0f;
    *m_oLib.m_fn_pfGetVariable("b") = 5.0f;
    *m_oLib.m_fn_pfGetVariable("s") = 1.99f;
    *m_oLib.m_fn_pfGetVariable("two") = 2.0f;
    *m_oLib.m_fn_pfGetVariable("half") = 0.5f;
    *m_oLib.m_fn_pfGetVariable("w") = 3.0f;
    // The less obvious ones: "product" is 0.5 × (3 × 5) = 7.5, with the coefficient applied to the
    // operator's result. "if" reads 0 and so takes the false output, 8. "getbetween" uses its
    // first operand as the position between the other two: 3 + 0.5 × (5 - 3) = 4.
    const std::pair<const char*, float> aoCases[] = {
        {"none", 0.0f},        // no operator
        {"two", 8.0f},         // the first operator holds
        {"product", 7.5f},     {"min", 3.0f}, // the threshold never changes the result
        {"max", 5.0f},         {"if", 8.0f},
        {"switch", 7.0f},      // 1.99 is not 2
        {"switch2", 10.0f},    {"getbetween", 4.0f},
        {"ponderate", 4.5f},   // (1*3 + 3*5) / 4
        {"nested", 20.0f},     // 2 * (8 + 4*0.5)
        {"unwritten", 0.0f},
    };
    for (const auto& [szName, fExpected] : aoCases)
        EXPECT_FLOAT_EQ(m_oLib.m_fn_poGetFunction(szName)->m_fn_fEvaluate(), fExpected) << szName;
    // The surplus operator in "two" is dropped with a report, which is why 3 + 5 = 8 stands there
    // and not 15.
    EXPECT_EQ(m_oReports.m_fn_uiCount("Only one operator is allowed in <function> tag"), 1u);
}

// An operator with the wrong number of operands reports it and gives 0, with "if" as the
// exception: it goes on with its first operand. For "ponderate" the number of weights sets how
// many operands are required, so two weights with one operand is an error.
TEST_F(XmlFunctionLibTest, OperandCountsAreChecked)
{
    ASSERT_TRUE(fnLoad(m_oLib, R"(<lib>
        <function name="emptymin"><operator type="min"/></function>
        <function name="if2"><variable name="a"/><variable name="a"/><operator type="if"><true output="1"/></operator></function>
        <function name="getbetween2"><variable name="a"/><variable name="a"/><operator type="get_between"/></function>
        <function name="ponderate1"><variable name="a"/><operator type="ponderate"><weight value="1"/><weight value="1"/></operator></function>
        <function name="zeroweights"><variable name="a"/><operator type="ponderate"><weight value="0"/></operator></function></lib>)"));
    *m_oLib.m_fn_pfGetVariable("a") = 2.0f;
    // "zeroweights" has the right number of operands, but its weights add up to 0, and the average
    // would divide by that sum.
    const std::pair<const char*, const char*> aoCases[] = {
        {"emptymin", "No operand with Min operator"},
        {"getbetween2", "Operator Get Between can handle only three operands: current number=2"},
        {"ponderate1", "There must be 2 operands in the ponderate operator, current number=1"},
        {"zeroweights", "Sum of weights in ponderate operator = ZERO"},
    };
    for (const auto& [szName, szReport] : aoCases)
    {
        // Evaluate first and count afterwards: the function must have run once for the report to
        // be sure to exist.
        EXPECT_FLOAT_EQ(m_oLib.m_fn_poGetFunction(szName)->m_fn_fEvaluate(), 0.0f) << szName;
        EXPECT_EQ(m_oReports.m_fn_uiCount(szReport), 1u) << szName;
    }
    // Two operands: reported, and the first one decides.
    EXPECT_FLOAT_EQ(m_oLib.m_fn_poGetFunction("if2")->m_fn_fEvaluate(), 1.0f);
    EXPECT_EQ(m_oReports.m_fn_uiCount("Operator If can handle only one operand: current number=2"), 1u);
}

// These nodes take their values from the library's current rider and simulation settings, which
// the test changes between evaluations without loading again.
TEST_F(XmlFunctionLibTest, RiderCharacteristicsOrdersAndTactic)
{
    ASSERT_TRUE(fnLoad(m_oLib, R"(<lib>
        <function name="charac"><inrace_charac name="MO"/><inrace_charac name="ACC" coeff="2"/><inrace_charac name="XX"/><operator type="add"/></function>
        <function name="order"><inrace_order name="HELP_LEADER"/><inrace_order name="ATTACK" coeff="3"/><operator type="add"/></function>
        <function name="tactic"><inrace_tactic coeff="2"/><operator type="add"/></function>
        <function name="constant"><inrace_tactic/><operator type="switch" constant_table="STA_simulate_tactic">
            <case constant="LEADER" output="50"/><case constant="NOBODY" output="99"/><default output="1"/></operator></function></lib>)"));
    // Nothing has been evaluated yet, so the unknown name is reported while loading.
    EXPECT_EQ(m_oReports.m_fn_uiCount("charac XX not found in code"), 1u);
    XmlFunctionRider* poRider = m_oLib.m_fn_poGetCurrentRider();
    poRider->m_oCharacs.m_fMountain = 70.0f;
    poRider->m_oCharacs.m_fAcceleration = 10.0f;
    // The unknown characteristic XX counts as 0, so the sum is 70 + 2 × 10 = 90.
    EXPECT_FLOAT_EQ(m_oLib.m_fn_poGetFunction("charac")->m_fn_fEvaluate(), 90.0f);

    IRS2_CSimulationSettings* poSettings = m_oLib.m_fn_poGetSettings();
    EXPECT_FLOAT_EQ(m_oLib.m_fn_poGetFunction("order")->m_fn_fEvaluate(), 0.0f); // default orders {9}
    // An order node gives 1 times its coefficient when its order is in the list and 0 otherwise.
    // With both orders present the sum is 1 + 3 = 4, wherever they stand in the list.
    poSettings->m_vecOrders = {4, 1};
    EXPECT_FLOAT_EQ(m_oLib.m_fn_poGetFunction("order")->m_fn_fEvaluate(), 4.0f);

    // The tactic is never scaled; a coefficient is reported.
    poSettings->m_iTactic = 6;
    // Scaling by the node's coefficient would have given 12.
    EXPECT_FLOAT_EQ(m_oLib.m_fn_poGetFunction("tactic")->m_fn_fEvaluate(), 6.0f);
    EXPECT_EQ(m_oReports.m_fn_uiCount("It doesn't mean anything to put a coeff attribute in <inrace_tactic> tag"), 1u);
    // A case names the row whose CONSTANT matches; an unknown constant drops its case.
    EXPECT_FLOAT_EQ(m_oLib.m_fn_poGetFunction("constant")->m_fn_fEvaluate(), 50.0f);
    // Tactic 1 matches no remaining case, so the default output 1 applies.
    poSettings->m_iTactic = 1;
    EXPECT_FLOAT_EQ(m_oLib.m_fn_poGetFunction("constant")->m_fn_fEvaluate(), 1.0f);
}

// A name ending in "_CLASS" reads the rider's own characteristic, not the day's effective value
// (which the form, bonuses and the stage's terrain mix move): each name its own raw value.
TEST_F(XmlFunctionLibTest, ClassNamesReadTheRidersOwnCharacteristics)
{
    // Pairs a name with the place of its value in the raw array.
    struct SCase
    {
        const char* m_szName;
        int m_iRaw; // index of the raw characteristic it must read
    };
    const SCase aoCases[] = {{"PL_CLASS", 0},  {"MO_CLASS", 1},  {"SP_CLASS", 3},  {"ACC_CLASS", 8},
                             {"PAV_CLASS", 11}, {"BAR_CLASS", 7}, {"END_CLASS", 4}, {"RES_CLASS", 5}};
    std::string strLib = "<lib>";
    // Builds one function per name, called like the characteristic it reads. The coefficient 0.5
    // also checks that raw values are scaled as the others are.
    for (const SCase& roCase : aoCases)
        strLib += std::string("<function name=\"") + roCase.m_szName + "\"><inrace_charac name=\"" + roCase.m_szName +
                  "\" coeff=\"0.5\"/><operator type=\"add\"/></function>";
    strLib += "</lib>";
    ASSERT_TRUE(fnLoad(m_oLib, strLib.c_str()));
    XmlFunctionRider* poRider = m_oLib.m_fn_poGetCurrentRider();
    // Gives each raw place a value of its own, so reading the wrong index cannot go unnoticed.
    for (int i = 0; i < IRS2_SCyclistCharacs::s_iNumCharacs; ++i)
        poRider->m_oCharacs.m_afRaw[i] = 10.0f * static_cast<float>(i + 1);
    // The effective values differ from every raw one.
    poRider->m_oCharacs.m_fPlain = poRider->m_oCharacs.m_fMountain = poRider->m_oCharacs.m_fSprint = 1.0f;
    poRider->m_oCharacs.m_fAcceleration = poRider->m_oCharacs.m_fCobble = poRider->m_oCharacs.m_fBaroudeur = 1.0f;
    poRider->m_oCharacs.m_fEndurance = poRider->m_oCharacs.m_fResistance = 1.0f;
    // MO_CLASS reads index 1, which holds 20, and halves it to 10 = 5 × (1 + 1). Reading an
    // effective value of 1 by mistake would give 0.5, below all expected results.
    for (const SCase& roCase : aoCases)
        EXPECT_FLOAT_EQ(m_oLib.m_fn_poGetFunction(roCase.m_szName)->m_fn_fEvaluate(), 5.0f * static_cast<float>(roCase.m_iRaw + 1))
            << roCase.m_szName;
    EXPECT_EQ(m_oReports.m_fn_uiCountAll(), 0u);
}

TEST_F(XmlFunctionLibTest, TraceExample)
{
    {
        // The inner block destroys the library before the trace is read, so the file is closed and
        // its text complete.
        CScriptedLib oLib(1);
        ASSERT_TRUE(fnLoad(oLib, R"(<lib name="Example"><function name="Score" log="2" coeff="2">
            <variable name="x" log="2"/><random min="0" max="1"/><operator type="add"/></function></lib>)"));
        *oLib.m_fn_pfGetVariable("x") = 3.0f;
        // Replaces the draw of the <random> node, which makes both the result and the trace text
        // predictable.
        oLib.m_dequeDraws = {0.42f};
        // 2 × (3 + 0.42) = 6.84. The sum is rounded as a float, hence the tolerance.
        EXPECT_NEAR(oLib.m_fn_poGetFunction("Score")->m_fn_fEvaluate(), 6.84f, 1e-5f);
    }
    // The variable asks for its own log and gets an indented line before the function's sum; the
    // random node does not and appears only as 0.42 inside it. The function's coefficient stands
    // in braces in front. Spaces after the last line break belong to the expected text.
    EXPECT_EQ(fnReadFile("GamePlay/Simu/Simu_Example.log"),
              "[Score]=\n    [x]=(3.00)= <3.00>\n    {2.00}*(3.00+0.42)= <6.84>\n    ");

    // At log level 0 the library writes nothing, whatever its nodes ask.
    {
        CScriptedLib oLib(0);
        ASSERT_TRUE(fnLoad(oLib, R"(<lib name="Quiet"><function name="Score" log="2"><variable name="x" log="2"/>
            <operator type="add"/></function></lib>)"));
        oLib.m_fn_poGetFunction("Score")->m_fn_fEvaluate();
    }
    // The level given to the library overrules the log attributes of its nodes.
    EXPECT_EQ(fnReadFile("GamePlay/Simu/Simu_Quiet.log"), "");
}

// One function per kind of trace, all writing to the same file, so the text also fixes how one
// entry follows the other. The comparison is exact: spaces, brackets and the two decimals count.
TEST_F(XmlFunctionLibTest, OperatorTraces)
{
    {
        CScriptedLib oLib(1);
        ASSERT_TRUE(fnLoad(oLib, R"(<lib name="Ops">
            <function name="b" log="2"><variable name="x"/><operator type="between"><range min="0" max="10" min_output="0" max_output="1"/></operator></function>
            <function name="m" log="2"><variable name="x"/><variable name="x"/><operator type="min"><threshold output="1"/></operator></function>
            <function name="p" log="2"><random_proba coeff="2" log="2"><proba value="1" output="3"/></random_proba><operator type="add"/></function>
            <function name="s" log="2"><variable name="x"/><operator type="switch"><case value="5" output="1"/></operator></function>
            <function name="w" log="2"><variable name="x"/><operator type="ponderate"><weight value="2"/></operator></function></lib>)"));
        *oLib.m_fn_pfGetVariable("x") = 5.0f;
        // A single value is enough, because "p" is the only one of these functions that draws.
        oLib.m_dequeDraws = {0.5f};
        // The order of the evaluations is the order of the entries in the file.
        for (const char* szName : {"b", "m", "p", "s", "w"})
            oLib.m_fn_poGetFunction(szName)->m_fn_fEvaluate();
    }
    // "m" prints its threshold of 1 but still gives 5, the smaller operand. In "p" the draw 0.50
    // selects output 3, which the node's coefficient 2 turns into 6; the node's own line is
    // indented one step further than the function's. "w" shows the division by the sum of weights:
    // (2 × 5) / 2 = 5.
    EXPECT_EQ(fnReadFile("GamePlay/Simu/Simu_Ops.log"),
              "[b]=Between([0.00,10.00]->[0.00,1.00])= <0.50>\n    "
              "[m]=Min(5.00,5.00 seuil=1.00)= <5.00>\n    "
              "[p]=\n        [rand_proba]=2.00*[0.50->3.00])= <6.00>\n        (6.00)= <6.00>\n    "
              "[s]=switch(case=5.00)= <1.00>\n    "
              "[w]=(2.00*5.00)/2.00= <5.00>\n    ");
}

// A library inside another keeps its functions to itself, while the trace file depends on whether
// it has a name: a named child gets a file whose name joins the parent's and its own.
TEST_F(XmlFunctionLibTest, TraceFilesOfNamedAndUnnamedChildren)
{
    {
        CScriptedLib oLib(1);
        // With log="1" only the name and the result are written; the terms seen with log="2" are
        // left out. The variable v is not set, so the results are 0.00.
        ASSERT_TRUE(fnLoad(oLib, R"(<lib name="Parent">
            <function_lib name="Child"><function name="f" log="1"><variable name="v"/><operator type="add"/></function></function_lib>
            <function_lib><function name="g" log="1"><variable name="v"/><operator type="add"/></function></function_lib>
            <function name="h" log="1"><variable name="v"/><operator type="add"/></function></lib>)"));
        XmlFunctionLib* poChild = oLib.m_fn_poGetChildLib("Child");
        XmlFunctionLib* poUnnamed = oLib.m_fn_poGetChildLib("");
        // The pointers are used right below, so a missing child has to end the test here.
        ASSERT_NE(poChild, nullptr);
        ASSERT_NE(poUnnamed, nullptr);
        poChild->m_fn_poGetFunction("f")->m_fn_fEvaluate();
        poUnnamed->m_fn_poGetFunction("g")->m_fn_fEvaluate();
        oLib.m_fn_poGetFunction("h")->m_fn_fEvaluate();
        // Failed lookups return null and report the name asked for, so callers have to test the
        // pointer.
        EXPECT_EQ(oLib.m_fn_poGetChildLib("Nobody"), nullptr);
        EXPECT_EQ(oLib.m_fn_poGetFunction("f"), nullptr); // a child's function is not the parent's
        EXPECT_EQ(m_oReports.m_fn_uiCount("child lib Nobody not found in the xml lib"), 1u);
        EXPECT_EQ(m_oReports.m_fn_uiCount("function f not found in the xml lib"), 1u);
    }
    // The child library writes here although its function was evaluated between loading and use of
    // the parent's own; nothing of "g" or "h" may appear.
    EXPECT_EQ(fnReadFile("GamePlay/Simu/Simu_ParentChild.log"), "[f]= <0.00>\n    ");
    // The unnamed child writes into its parent's file.
    EXPECT_EQ(fnReadFile("GamePlay/Simu/Simu_Parent.log"), "[g]= <0.00>\n    [h]= <0.00>\n    ");
}

// A fault in one node costs that node, not the file: loading still succeeds, and the remaining
// functions can be used. The text holds one example of each fault, because the reports are
// expected exactly once.
TEST_F(XmlFunctionLibTest, BadFilesAreReportedAndWhatLoadedStays)
{
    // A constant_table name too long for the library. It is refused, so the later case with a
    // constant is treated as if no table had been given, and that leads to a second report.
    const std::string strLongTable(1001, 'T');
    ASSERT_TRUE(fnLoad(m_oLib, R"(<lib>
        <unknown/>
        <function name="keep"><variable name="v"/><operator type="add"/><comment>ignored</comment></function>
        <function name="notype"><operator/></function>
        <function name="badtype"><operator type="divide"/></function>
        <function name="novar"><variable/><operator type="add"/></function>
        <function name="badrandom"><random min="1"/><random_int max="4"/><operator type="add"/></function>
        <function name="proba"><random_proba><proba value="0.5" output="1"/><coin/></random_proba><operator type="add"/></function>
        <function name="ranges"><variable name="v"/><operator type="between"><range min="0" max="1"/><bucket/></operator></function>
        <function name="cases"><variable name="v"/><operator type="switch" constant_table=")" + strLongTable + R"(">
            <case value="1"/><case output="2"/><case constant="LEADER" output="3"/><default/><other/></operator></function>
        <function name="order"><inrace_order name="FLY"/><inrace_order/><operator type="add"/></function>
        <function name="keep">second</function></lib>)"));
    // Parts of the messages, looked up in the collected reports. Adding another faulty node of a
    // kind already listed would raise its count to 2 and fail the check.
    const char* const aszReports[] = {
        "tag <unknown> invalid as a <function_lib> child",
        "No type specified in the <operator> tag",
        "No operator found with the type divide",
        "'name' attribute not found in <variable> tag",
        "please check 'min' and 'max' attributes in <random> tag",
        "please check 'min' and 'max' attributes in <random_int> tag",
        "Invalid tag <coin> in rand_proba",
        "Sum of probabilities is 0.500 != 1, in select operator",
        "check the following attributes in <range> tag: min max min_output max_output",
        "Invalid tag <bucket> in Between operator",
        "constant_table string is too long",
        "no 'ouput' attribute in <case> tag",
        "no 'constant' or 'value' attribute in <case> tag",
        "'constant' attribute in <case> tag BUT no 'constant_table' attribute in switch operator",
        "No output attribute in <default> tag",
        "Invalid tag <other> in switch operator",
        "FLY was not found in STA_simulate_order table <inrace_order> tag",
        "'name' attribute not found in <inrace_order> tag",
    };
    for (const char* szReport : aszReports)
        EXPECT_EQ(m_oReports.m_fn_uiCount(szReport), 1u) << szReport;
    // The first of two functions of one name stays; the others evaluate to their fallbacks.
    *m_oLib.m_fn_pfGetVariable("v") = 1.0f;
    // The second "keep" has no operator and would give 0, so the 1 proves that the first one
    // answered.
    EXPECT_FLOAT_EQ(m_oLib.m_fn_poGetFunction("keep")->m_fn_fEvaluate(), 1.0f);
    EXPECT_FLOAT_EQ(m_oLib.m_fn_poGetFunction("badtype")->m_fn_fEvaluate(), 0.0f);
    // Its cases and its default were all refused, so the switch has nothing to choose from and
    // gives 0.
    EXPECT_FLOAT_EQ(m_oLib.m_fn_poGetFunction("cases")->m_fn_fEvaluate(), 0.0f);
    EXPECT_FLOAT_EQ(m_oLib.m_fn_poGetFunction("order")->m_fn_fEvaluate(), 0.0f);
    // Ten functions stand in the text, but the repeated "keep" is not added. Functions with
    // refused nodes still count.
    EXPECT_EQ(m_oLib.m_fn_iGetNumFunctions(), 9);
}

// Three ways for a file to fail as a whole: it does not exist, it holds no bytes, or its tags are
// not closed in order. In contrast to a bad node, nothing is kept.
TEST_F(XmlFunctionLibTest, UnreadableFilesLeaveAnEmptyLibrary)
{
    const std::pair<const char*, std::string> aoFiles[] = {
        {"missing.xml", ""},
        {"empty.xml", ""},
        {"broken.xml", "<lib><function name=\"f\"><operator type=\"add\"></lib>"},
    };
    for (const auto& [szPath, strText] : aoFiles)
    {
        XmlFunctionLib oLib(1);
        // The missing file must not be created; opening a stream for it would turn this case into
        // the empty one.
        if (std::string(szPath) != "missing.xml")
            std::ofstream(szPath, std::ios::binary) << strText;
        EXPECT_FALSE(oLib.m_fn_bLoadFile(szPath)) << szPath;
        EXPECT_EQ(m_oReports.m_fn_uiCount(std::string(szPath) + " can't be loaded"), 1u) << szPath;
        // In the broken file the function's opening tag is sound, yet it must not be left in the
        // library.
        EXPECT_EQ(oLib.m_fn_iGetNumFunctions(), 0);
    }
    // Where the trace file cannot be made (a file stands in place of its folder) the library
    // loads and evaluates, untraced.
    std::filesystem::remove_all("GamePlay");
    // A plain file under the folder's name makes it impossible to create anything below GamePlay.
    // The folder has to be removed first, since a file cannot take its place while it stands.
    std::ofstream("GamePlay") << "in the way";
    XmlFunctionLib oLib(1);
    EXPECT_TRUE(fnLoad(oLib, R"(<lib name="Lost"><function name="f" log="2"><variable name="v"/><operator type="add"/></function></lib>)"));
    // The failed trace file is reported once, and the load still returns true.
    EXPECT_EQ(m_oReports.m_fn_uiCount("Can't open log file"), 1u);
    EXPECT_FLOAT_EQ(oLib.m_fn_poGetFunction("f")->m_fn_fEvaluate(), 0.0f);
}

// Checks that damaged text can be loaded and evaluated without bringing the program down. The
// results are not compared, as there is no telling what a damaged formula should give; reaching
// the end of the loop is the test.
TEST_F(XmlFunctionLibTest, DamagedFilesCrashNothing)
{
    // The text combines the node and operator kinds, most with log="2", so damage can reach the
    // trace code as well. A new kind of node belongs here too, or it will not be tried with
    // damaged input.
    const std::string strText = R"(<lib name="Fuzz">
        <function_lib name="Child"><function name="c" log="2"><variable name="x"/><operator type="ponderate"><weight value="1"/></operator></function></function_lib>
        <function name="f" log="2" coeff="1.5"><variable name="x" log="2"/><random min="0" max="1"/><random_int min="1" max="3"/>
          <random_proba><proba value="0.25" output="1"/><proba value="0.75" output="2"/></random_proba>
          <inrace_charac name="MO"/><inrace_order name="ATTACK"/><inrace_tactic/><operator type="add"/></function>
        <function name="b" log="2"><variable name="x"/><operator type="between"><range min="0" max="10" min_output="0" max_output="1"/></operator></function>
        <function name="r" log="2"><variable name="x"/><operator type="random_between"><range min="0" max="10" min_output="0" max_output="1"/></operator></function>
        <function name="s" log="2"><variable name="x"/><operator type="switch" constant_table="STA_simulate_tactic"><case constant="LEADER" output="1"/><default output="2"/></operator></function>
        <function name="i" log="2"><function><variable name="x"/><operator type="max"><threshold output="3"/></operator></function><operator type="if"><true output="1"/></operator></function>
        <function name="g" log="2"><variable name="x"/><variable name="x"/><variable name="x"/><operator type="get_between"/></function></lib>)";
    const std::vector<std::uint8_t> oBytes(strText.begin(), strText.end());
    const std::uint32_t auiWords[] = {0x3C2F3E00u, 0x2222223Eu, 0xFFFFFFFFu, 0x0u};
    // The fixed seed gives the same sequence of numbers in each run, so a failure can be repeated.
    std::mt19937 oRandom(42);
    CReportCounter oCounter;
    // Reports go to a simple counter during the loop, and the hook that was active is kept for
    // later.
    Log_CHook* poPreviousHook = Log_fnSetHook(&oCounter);
    for (int i = 0; i < 300; ++i)
    {
        // Starts from the undamaged bytes in each round, so damage does not add up until nothing
        // loads any more.
        const std::vector<std::uint8_t> oDamaged = fnMutateFile(oBytes, oRandom, auiWords);
        // The temporary stream closes here, before the library opens the file.
        std::ofstream("fuzz.xml", std::ios::binary).write(reinterpret_cast<const char*>(oDamaged.data()),
                                                            static_cast<std::streamsize>(oDamaged.size()));
        // Level 1 turns tracing on, so the code that writes the logs runs on damaged formulas too.
        XmlFunctionLib oLib(1);
        if (!oLib.m_fn_bLoadFile("fuzz.xml"))
            continue;
        *oLib.m_fn_pfGetVariable("x") = 4.0f;
        // Damage may have changed a function's name or removed it, so a null result is normal here
        // and is passed over.
        for (const char* szName : {"f", "b", "r", "s", "i", "g"})
            if (XmlFunction* poFunction = oLib.m_fn_poGetFunction(szName))
                poFunction->m_fn_fEvaluate();
    }
    // The counter is a local object: the old hook has to return before it goes out of scope, or
    // later reports would go to a dead object.
    Log_fnSetHook(poPreviousHook);
    // Without a single report the damage would not have reached the loader, and the loop would
    // have shown nothing.
    EXPECT_GT(oCounter.m_iReports, 0);
}

} // namespace
