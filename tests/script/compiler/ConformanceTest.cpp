// The conformance suite: every script under conformance/ is compiled as a project and checked
// against the expectations written in its "//!" lines. A case is one file "name.cn", or a
// folder "name/" whose project is "main.cn" (for includes). Expectations:
//   //! options: debug-compile assert keyword export=f,g include=dir
//   //! error: <the compile error's message>          (the compilation must fail with it)
//   //! error-has: <text within the compile error's message>
//   //! error-line: <line of the error>
//   //! call: f(1, 2.5, "x") == 3                       (results: 3, -1.5, "text", none; \n in texts)
//   //! warning: <text in a warning line>
//   //! no-warning
//   //! log: <text the run log holds after the calls>
//   //! no-log: <text the run log must not hold>
//   //! bytes: f 0B 00 00 00 00 ...                     (the first bytes of f's code)
// Every extern the script declares is bound to a native that logs "native NAME(a, b)" and
// answers the number of its arguments.
#include "ScriptHarness.h"
#include "support/LogCapture.h"

#include "core/basic/Format.h"
#include "script/vm/ExternalFunction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Turns each script or project folder into one parameterised test. The cases are gathered and
// named before the tests run; a test then copies its sources to the working folder, reads the
// expectations from the script, compiles with the options found there and links the externs to a
// logging native. Calls, warnings and code bytes are checked in the order of the script's lines,
// and the log in a last pass. The small helpers turn expectation text into values and values back
// into text, for comparing as well as for messages and log lines.
struct SCase
{
    std::string m_strName;
    fs::path m_oFolder;  // copied into the scratch folder
    std::string m_strProject;
};

// googletest finds this overload through the namespace of the type, so it has to stay beside the
// struct; without it a failing case would be printed as raw bytes.
void PrintTo(const SCase& _roCase, std::ostream* _poStream)
{
    *_poStream << _roCase.m_strName;
}

std::vector<SCase> fnFindCases()
{
    std::vector<SCase> aoCases;
    std::error_code oError;
    // Only the top level is walked, so a folder without a main.cn gives no case, whatever scripts
    // it holds.
    for (const fs::directory_entry& roEntry : fs::directory_iterator(VZV_CONFORMANCE_DIR, oError))
    {
        SCase oCase;
        oCase.m_strName = roEntry.path().stem().string();
        if (roEntry.is_directory() && fs::exists(roEntry.path() / "main.cn"))
        {
            oCase.m_oFolder = roEntry.path();
            // The test recognises a folder case by this name and then copies the whole folder
            // instead of one file.
            oCase.m_strProject = "main.cn";
        }
        else if (roEntry.path().extension() == ".cn")
        {
            oCase.m_oFolder = roEntry.path().parent_path();
            oCase.m_strProject = roEntry.path().filename().string();
        }
        else
        {
            continue;
        }
        // googletest accepts only letters, digits and underscores in the name of a parameterised
        // test, so "a-b" becomes "a_b". Names must also stay unique after this: "a-b" and "a_b"
        // side by side would clash.
        for (char& c : oCase.m_strName)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        aoCases.push_back(oCase);
    }
    // The order of a directory walk is unspecified; sorting keeps the order of the tests the same
    // everywhere.
    std::sort(aoCases.begin(), aoCases.end(), [](const SCase& a, const SCase& b) { return a.m_strName < b.m_strName; });
    return aoCases;
}

std::string fnTrim(const std::string& _strText)
{
    // The carriage return counts as blank, so scripts with Windows line ends give the same
    // expectations.
    const std::size_t uiFirst = _strText.find_first_not_of(" \t\r");
    // A text of blanks only has to leave here, as substr would throw on a start of npos.
    if (uiFirst == std::string::npos)
        return "";
    return _strText.substr(uiFirst, _strText.find_last_not_of(" \t\r") - uiFirst + 1);
}

// A literal of an expectation: an integer, a float (with a '.' or an 'e'), a "string" or none.
Net_CArgument fnParseValue(const std::string& _strText)
{
    Net_CArgument oValue;
    const std::string strText = fnTrim(_strText);
    // Tested before the numbers, because the 'e' in "none" would send it to the float branch,
    // where stof throws.
    if (strText == "none")
        return oValue;
    // Quoted texts also come before the numbers, since they may hold a '.' or an 'e' themselves.
    if (strText.size() >= 2 && strText.front() == '"' && strText.back() == '"')
    {
        // "\n" stands for a line feed.
        std::string strString;
        for (std::size_t i = 1; i + 1 < strText.size(); ++i)
        {
            if (strText[i] == '\\' && strText[i + 1] == 'n' && i + 2 < strText.size())
            {
                strString += '\n';
                // Skips the backslash; the loop's own step then skips the 'n'.
                ++i;
                continue;
            }
            strString += strText[i];
        }
        oValue.Set_szValue(strString.c_str());
    }
    else if (strText.find_first_of(".e") != std::string::npos)
        oValue.Set_f32Value(std::stof(strText));
    else
        oValue.Set_i32Value(std::stoi(strText));
    return oValue;
}

std::string fnShow(const Net_CArgument& _roValue)
{
    Net_CArgument oCopy(_roValue);
    switch (oCopy.GetType())
    {
    case eNoType:
        return "none";
    case i32t:
        return std::to_string(oCopy.m_i32Value);
    case f32t:
        // %g drops trailing zeros, so the float 3.0 is shown as 3, just like the integer; a log
        // expectation cannot tell them apart.
        return Basic_fnFormatStd("%g", static_cast<double>(oCopy.m_f32Value));
    case szt:
        // The quotes keep the text "3" distinct from the number 3 in messages and log lines.
        return std::string("\"") + oCopy.Get_szValue() + "\"";
    default:
        return Basic_fnFormatStd("<type %d>", static_cast<int>(oCopy.GetType()));
    }
}

bool fnSameValue(const Net_CArgument& _roExpected, const Net_CArgument& _roActual)
{
    // The types must agree first: a script that returns the float 3.0 does not meet an expected 3,
    // which is parsed as an integer.
    if (_roExpected.GetType() != _roActual.GetType())
        return false;
    // The tolerance is relative above 1 and absolute below it: an expected 1000 allows 0.01, an
    // expected 0.5 allows 0.00001.
    if (_roExpected.GetType() == f32t)
        return std::fabs(_roExpected.m_f32Value - _roActual.m_f32Value) <= 1e-5f * std::max(1.0f, std::fabs(_roExpected.m_f32Value));
    // The types are equal here, so equal text means equal value for integers and strings. For a
    // type that fnShow does not know, only the type number is compared.
    return fnShow(_roExpected) == fnShow(_roActual);
}

// Splits "a, "b, c", 3" at the commas outside quotes.
std::vector<std::string> fnSplitArguments(const std::string& _strText)
{
    std::vector<std::string> astrArguments;
    std::string strCurrent;
    bool bQuoted = false;
    for (char c : _strText)
    {
        // The quote itself is kept in the piece, because fnParseValue recognises a string by it. A
        // backslash does not shield a quote.
        if (c == '"')
            bQuoted = !bQuoted;
        if (c == ',' && !bQuoted)
        {
            astrArguments.push_back(fnTrim(strCurrent));
            strCurrent.clear();
            continue;
        }
        strCurrent.push_back(c);
    }
    // The last piece has no comma after it. It is dropped when blank, so the empty brackets of
    // "f()" give no argument at all.
    if (!fnTrim(strCurrent).empty())
        astrArguments.push_back(fnTrim(strCurrent));
    return astrArguments;
}

// The context is the extern's name, given when the function is linked. A call of g(1, "x") logs
// native g(1, "x") and answers 2.
bool fnLoggingNative(void* _pContext, VM_CMemory*, unsigned _uiNumParam, Net_CArgument* _aoParams, Net_CArgument* _poResult)
{
    std::string strLine = std::string("native ") + static_cast<const char*>(_pContext) + "(";
    for (unsigned i = 0; i < _uiNumParam; ++i)
        strLine += (i > 0 ? ", " : "") + fnShow(_aoParams[i]);
    Log_fnText(strLine + ")");
    _poResult->Set_i32Value(static_cast<std::int32_t>(_uiNumParam));
    return true;
}

class Conformance : public ::testing::TestWithParam<SCase>
{
};

// Options and the expected error are collected in a pass of their own, since the compile needs
// them wherever they stand in the script. A missing error expectation means that the script has to
// compile.
TEST_P(Conformance, ScriptGivesItsExpectedOutcome)
{
    const SCase& roCase = GetParam();
    // The case's sources are copied here, so that includes resolve from the working folder.
    if (roCase.m_strProject == "main.cn")
        fs::copy(roCase.m_oFolder, ".", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    else
        fs::copy_file(roCase.m_oFolder / roCase.m_strProject, roCase.m_strProject, fs::copy_options::overwrite_existing);

    std::ifstream oSource(roCase.m_strProject);
    std::vector<std::pair<std::string, std::string>> aoExpectations;
    for (std::string strLine; std::getline(oSource, strLine);)
    {
        // The marker must open the line; an indented one is ignored.
        if (strLine.rfind("//!", 0) != 0)
            continue;
        const std::string strBody = fnTrim(strLine.substr(3));
        // Only the first colon divides, so "warning: a: b" has the value "a: b". Without a colon,
        // as in "no-warning", the whole body is the kind and the value is empty.
        const std::size_t uiColon = strBody.find(':');
        aoExpectations.emplace_back(fnTrim(strBody.substr(0, uiColon)),
                                    uiColon == std::string::npos ? "" : fnTrim(strBody.substr(uiColon + 1)));
    }

    ScriptOptions oOptions;
    std::string strError;
    bool bErrorIsPart = false;
    for (const auto& [rstrKind, rstrValue] : aoExpectations)
    {
        if (rstrKind == "error" || rstrKind == "error-has")
        {
            strError = rstrValue;
            bErrorIsPart = rstrKind == "error-has";
        }
        if (rstrKind != "options")
            continue;
        // Words end at blanks, so a list of exports must be written without them: "export=f, g"
        // would leave "g" as an unknown option, which fails the test.
        std::istringstream oWords(rstrValue);
        for (std::string strWord; oWords >> strWord;)
        {
            if (strWord == "debug-compile")
                oOptions.m_bDebugCompile = true;
            else if (strWord == "assert")
                oOptions.m_bAssert = true;
            else if (strWord == "keyword")
                oOptions.m_iKeywordFlag = 1;
            else if (strWord.rfind("export=", 0) == 0)
                oOptions.m_astrExports = fnSplitArguments(strWord.substr(7));
            else if (strWord.rfind("include=", 0) == 0)
                oOptions.m_astrIncludeDirectories.push_back(strWord.substr(8));
            else
                ADD_FAILURE() << "unknown option " << strWord;
        }
    }

    LogCapture oLog;
    ScriptHarness oHarness;
    const VM_ECompileStatus eStatus = oHarness.m_fn_eCompileProject(roCase.m_strProject, oOptions);
    if (!strError.empty())
    {
        ASSERT_EQ(eStatus, VM_eCompile_Error) << "expected the error: " << strError;
        if (bErrorIsPart)
        {
            EXPECT_NE(ScriptHarness::s_fn_strError().find(strError), std::string::npos) << ScriptHarness::s_fn_strError();
        }
        else
        {
            EXPECT_EQ(ScriptHarness::s_fn_strError(), strError);
        }
    }
    else
    {
        ASSERT_EQ(eStatus, VM_eCompile_Ok) << VM_CScriptCompiler::s_fn_roGetLastError().m_fn_strFormat();
        VM_CMemory& roMemory = oHarness.m_fn_roMemory();
        // The name serves as the native's context as well, so its storage must outlive the calls
        // below. The const_cast only fits the untyped context parameter; the native reads the name
        // and does not write to it.
        for (int i = 0; i < roMemory.GetNumExternalFunctions(); ++i)
            oHarness.m_fn_roParser().LinkExternalFunction(const_cast<char*>(roMemory.GetExternalFunction(i)->GetName()),
                                                          roMemory.GetExternalFunction(i)->GetName(), fnLoggingNative);
    }

    const std::vector<std::string>& astrWarnings = VM_CScriptCompiler::s_fn_roGetLastWarnings();
    for (const auto& [rstrKind, rstrValue] : aoExpectations)
    {
        // Needs an error or error-has line beside it, as the script is otherwise required to
        // compile.
        if (rstrKind == "error-line")
        {
            EXPECT_EQ(VM_CScriptCompiler::s_fn_roGetLastError().m_iLine, std::stoi(rstrValue));
        }
        else if (rstrKind == "call")
        {
            // For "f(1, 2.5) == 3" the brackets are at 1 and 8 and the equals signs at 10, so the
            // arguments are "1, 2.5" and the result is read from position 12. The last bracket of
            // the line counts, so an expected text must not hold a ')'.
            const std::size_t uiOpen = rstrValue.find('(');
            const std::size_t uiClose = rstrValue.rfind(')');
            const std::size_t uiEquals = rstrValue.find("==", uiClose);
            ASSERT_TRUE(uiOpen != std::string::npos && uiClose != std::string::npos && uiEquals != std::string::npos)
                << "bad call expectation: " << rstrValue;
            std::vector<Net_CArgument> aoArguments;
            for (const std::string& rstrArgument : fnSplitArguments(rstrValue.substr(uiOpen + 1, uiClose - uiOpen - 1)))
                aoArguments.push_back(fnParseValue(rstrArgument));
            const Net_CArgument oExpected = fnParseValue(rstrValue.substr(uiEquals + 2));
            const Net_CArgument oActual = oHarness.m_fn_oCall(fnTrim(rstrValue.substr(0, uiOpen)).c_str(), aoArguments);
            EXPECT_TRUE(fnSameValue(oExpected, oActual))
                << rstrValue << ": got " << fnShow(oActual) << ", expected " << fnShow(oExpected);
        }
        else if (rstrKind == "warning")
        {
            EXPECT_TRUE(std::any_of(astrWarnings.begin(), astrWarnings.end(),
                                    [&](const std::string& s) { return s.find(rstrValue) != std::string::npos; }))
                << "no warning holds: " << rstrValue;
        }
        else if (rstrKind == "no-warning")
        {
            // The message is evaluated only when the check fails, so front() is not reached on an
            // empty list.
            EXPECT_TRUE(astrWarnings.empty()) << astrWarnings.front();
        }
        else if (rstrKind == "bytes")
        {
            std::istringstream oWords(rstrValue);
            std::string strFunction;
            oWords >> strFunction;
            std::vector<std::uint8_t> aucExpected;
            // The bytes are read as hexadecimal, with or without a leading zero: "0B" gives 11.
            for (std::string strByte; oWords >> strByte;)
                aucExpected.push_back(static_cast<std::uint8_t>(std::stoul(strByte, nullptr, 16)));
            // Asks for as many bytes as the expectation lists, so code after them is not compared.
            EXPECT_EQ(oHarness.m_fn_aucCodeOf(strFunction.c_str(), aucExpected.size()), aucExpected) << strFunction;
        }
    }
    // The log is read last, once every call has written what it writes.
    const std::string strLog = oLog.m_fn_strText();
    for (const auto& [rstrKind, rstrValue] : aoExpectations)
    {
        if (rstrKind == "log")
        {
            EXPECT_NE(strLog.find(rstrValue), std::string::npos) << "the log lacks: " << rstrValue;
        }
        else if (rstrKind == "no-log")
        {
            EXPECT_EQ(strLog.find(rstrValue), std::string::npos) << "the log holds: " << rstrValue;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, Conformance, ::testing::ValuesIn(fnFindCases()),
                         [](const ::testing::TestParamInfo<SCase>& _roInfo) { return _roInfo.param.m_strName; });

} // namespace
