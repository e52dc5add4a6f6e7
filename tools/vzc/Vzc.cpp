// vzc, the script compiler on the command line: compiles a script project to a compiled file
// as the game does, prints the errors in the compiler's own format, and can run one exported
// function of the result with the standard and file natives, so that scripts can be written
// and tried outside the game.
#include "CodeListing.h"

#include "core/basic/Assert.h"
#include "core/basic/Log.h"
#include "core/basic/Options.h"
#include "core/memory/MemBlock.h"
#include "core/value/NetArgument.h"
#include "script/compiler/ScriptCompiler.h"
#include "script/lib/StandardLibrary.h"
#include "script/lib/Stdio.h"
#include "script/vm/Memory.h"
#include "script/vm/Parser.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The bytes the file natives' buffers may take, as in the game.
constexpr int g_iStdioBlockSize = 2 * 1024 * 1024;

// The option letters repeat those tested in fnParseCommandLine and the exit codes those of EExit,
// so a change in either place has to be made here too.
constexpr const char* g_szUsage =
    "usage: vzc [options] project.cnd [-r function [arguments...]]\n"
    "  -I dir        a folder where the project and its includes are looked for (repeatable)\n"
    "  -o file       the compiled file (default: the project's name with .cxe)\n"
    "  -g            debug compile: debugger instructions, file name followed by _debug\n"
    "  -d            compile assert statements (the game's -debug)\n"
    "  -k            make print and println keywords\n"
    "  -O f,g,...    optimise: leave out what these exported functions cannot reach\n"
    "  -u            write the compiled file uncompressed\n"
    "  -l            print the code listing\n"
    "  -v            echo the run log (vzc.log) to the standard error stream\n"
    "  -r function   run an exported function with the arguments that follow\n"
    "                (integers, numbers with a point, anything else is a string)\n"
    "exit code: 0 compiled (and ran), 1 error in the sources, 2 project not found,\n"
    "           3 bad command line, 4 compiled file not written or not loaded\n";

// These values are the exit status of the process, which calling scripts may test, so they keep
// their numbers.
enum EExit
{
    eExit_Ok = 0,
    eExit_SourceError = 1,
    eExit_NotFound = 2,
    eExit_Usage = 3,
    eExit_File = 4,
};

// What the command line asks for, filled by fnParseCommandLine and only read by fnRun. The
// defaults are those of a plain compile: compressed, no listing, nothing run.
struct SCommandLine
{
    VM_SCompileSettings m_oSettings;
    std::string m_strCompiledFile;
    bool m_bCompress = true;
    bool m_bListing = false;
    bool m_bVerbose = false;
    std::string m_strFunction;
    std::vector<std::string> m_astrArguments;
};

// Cuts a comma-separated list into names and drops empty ones: "a,,b" gives "a" and "b", and an
// empty text gives no names.
std::vector<std::string> fnSplitNames(const std::string& _strNames)
{
    std::vector<std::string> astrNames;
    std::size_t uiStart = 0;
    while (uiStart <= _strNames.size())
    {
        // Without a further comma, find returns npos; the min turns it into the end of the text.
        // Otherwise uiEnd + 1 would wrap to 0 and the loop would start again from the beginning.
        const std::size_t uiEnd = std::min(_strNames.find(',', uiStart), _strNames.size());
        if (uiEnd > uiStart)
            astrNames.push_back(_strNames.substr(uiStart, uiEnd - uiStart));
        uiStart = uiEnd + 1;
    }
    return astrNames;
}

// Reads the options from left to right and returns false for a line that cannot be run: an unknown
// option, an option lacking its value, a second project name or no project at all. The caller then
// prints the usage.
bool fnParseCommandLine(int _iArgc, char** _aszArgv, SCommandLine* _poCommandLine)
{
    VM_SCompileSettings& roSettings = _poCommandLine->m_oSettings;
    for (int i = 1; i < _iArgc; ++i)
    {
        const std::string strArgument = _aszArgv[i];
        // An option that needs a value but stands last matches none of the branches below, and its
        // leading dash takes it to the final return false. A value is taken as it stands, even
        // when it begins with a dash.
        const bool bHasValue = i + 1 < _iArgc;
        if (strArgument == "-I" && bHasValue)
            roSettings.m_astrIncludeDirectories.push_back(_aszArgv[++i]);
        else if (strArgument == "-o" && bHasValue)
            _poCommandLine->m_strCompiledFile = _aszArgv[++i];
        else if (strArgument == "-g")
            roSettings.m_bDebugCompile = true;
        else if (strArgument == "-d")
            roSettings.m_bAssert = true;
        else if (strArgument == "-k")
            roSettings.m_iKeywordFlag = 1;
        else if (strArgument == "-O" && bHasValue)
        {
            // A second -O replaces the names of the first, whereas -I adds a folder each time.
            roSettings.m_bOptimise = true;
            roSettings.m_astrExportNames = fnSplitNames(_aszArgv[++i]);
        }
        else if (strArgument == "-u")
            _poCommandLine->m_bCompress = false;
        else if (strArgument == "-l")
            _poCommandLine->m_bListing = true;
        else if (strArgument == "-v")
            _poCommandLine->m_bVerbose = true;
        else if (strArgument == "-r" && bHasValue)
        {
            // Everything after the function name belongs to the function, even words that look
            // like options, so the project and vzc's own options must come before -r.
            _poCommandLine->m_strFunction = _aszArgv[++i];
            _poCommandLine->m_astrArguments.assign(_aszArgv + i + 1, _aszArgv + _iArgc);
            break;
        }
        else if (!strArgument.empty() && strArgument[0] != '-' && roSettings.m_strProjectFile.empty())
            roSettings.m_strProjectFile = strArgument;
        else
            return false;
    }
    if (roSettings.m_strProjectFile.empty())
        return false;
    // The default name is the project's with its extension replaced, in the same folder:
    // "a/race.cnd" gives "a/race.cxe".
    if (_poCommandLine->m_strCompiledFile.empty())
    {
        const std::string& rstrProject = roSettings.m_strProjectFile;
        const std::size_t uiSlash = rstrProject.find_last_of("/\\");
        const std::size_t uiDot = rstrProject.rfind('.');
        // A dot counts as an extension only after the last slash; "scripts.v2/race" has none and
        // becomes "scripts.v2/race.cxe" instead of losing part of its folder.
        const bool bExtension = uiDot != std::string::npos && (uiSlash == std::string::npos || uiDot > uiSlash);
        _poCommandLine->m_strCompiledFile = (bExtension ? rstrProject.substr(0, uiDot) : rstrProject) + ".cxe";
    }
    return true;
}

// A command-line argument as a script value: an integer, a number with a point, or a string.
Net_CArgument fnArgument(const std::string& _strText)
{
    Net_CArgument oValue;
    const char* pBegin = _strText.data();
    const char* pEnd = pBegin + _strText.size();
    std::int32_t iValue = 0;
    float fValue = 0.0f;
    // Each reading must use up the whole text. "12" is an integer; "1.5" stops the integer reading
    // at the point and becomes a float; "12abc" fails both and stays a string. An integer too
    // large for 32 bits, such as 3000000000, also becomes a float, and so do "inf" and "nan",
    // which from_chars accepts.
    if (const auto oResult = std::from_chars(pBegin, pEnd, iValue); oResult.ec == std::errc() && oResult.ptr == pEnd)
        oValue.Set_i32Value(iValue);
    else if (const auto oFloat = std::from_chars(pBegin, pEnd, fValue); oFloat.ec == std::errc() && oFloat.ptr == pEnd)
        oValue.Set_f32Value(fValue);
    else
        oValue.Set_szValue(_strText.c_str());
    return oValue;
}

// Strings are built apart from the 64-character buffer, so their length is not limited by it; the
// buffer holds only short numbers and the type note.
std::string fnShow(Net_CArgument& _roValue)
{
    char szText[64];
    switch (_roValue.GetType())
    {
    case i32t:
        std::snprintf(szText, sizeof szText, "%d", _roValue.m_i32Value);
        return szText;
    case f32t:
        std::snprintf(szText, sizeof szText, "%g", static_cast<double>(_roValue.m_f32Value));
        return szText;
    case szt:
        return std::string("\"") + _roValue.Get_szValue() + "\"";
    case eNoType:
        return "(nothing)";
    default:
        std::snprintf(szText, sizeof szText, "(value of type %d)", static_cast<int>(_roValue.GetType()));
        return szText;
    }
}

// While a function runs, the lines a script author looks for reach the console without the
// log's location column: what FOO prints on the standard output, the reports of failed asserts
// and of faults on the standard error; everything still goes to vzc.log.
class CRunOutput : public Log_CHook
{
public:
    void m_fn_vFilter(std::string_view _oText) override
    {
        // The marks are tried in this order, not by their place in the text, and the first one
        // found decides the stream; the text before it, the location column, is cut off. Text
        // without a mark prints nothing.
        for (const char* szMark : {"Sortie: ", "ASSERT", "WARNING"})
        {
            const std::size_t uiAt = _oText.find(szMark);
            if (uiAt == std::string_view::npos)
                continue;
            std::string strLine(_oText.substr(uiAt));
            if (strLine.empty() || strLine.back() != '\n')
                strLine += '\n';
            std::fputs(strLine.c_str(), std::strcmp(szMark, "Sortie: ") == 0 ? stdout : stderr);
            return;
        }
    }
    bool m_fn_bConsumed() const override { return false; }
};

// Works in up to three stages: compile and save, load the saved file again for -l or -r, then call
// the function. Each failing stage returns its own exit code and the later ones do not run.
int fnRun(const SCommandLine& _roCommandLine)
{
    const VM_SCompileSettings& roSettings = _roCommandLine.m_oSettings;
    std::string strCompiledFile = _roCommandLine.m_strCompiledFile;
    // The suffixed name serves the save and the messages; Init further down gets the plain name
    // and the debug flag separately.
    if (roSettings.m_bDebugCompile)
        strCompiledFile += VM_CParser::s_szDebugSuffix;

    // The compiler's own driver: a program with an error in its sources is never saved.
    VM_CParser oOwner;
    {
        // The inner block destroys this program before the saved one is loaded. Its owner is
        // declared outside, so it outlives the program that points to it.
        VM_CMemory oProgram(&oOwner, roSettings.m_uiCodeSize, roSettings.m_uiHeapSize);
        const VM_ECompileStatus eStatus = VM_CScriptCompiler::s_fn_eCompile(&oOwner, roSettings, &oProgram);
        // Printed before the status is looked at, so warnings appear even when the compile fails.
        for (const std::string& rstrWarning : VM_CScriptCompiler::s_fn_roGetLastWarnings())
            std::fputs(rstrWarning.c_str(), stderr);
        if (eStatus == VM_eCompile_NotFound)
        {
            std::fprintf(stderr, "vzc: project %s not found\n", roSettings.m_strProjectFile.c_str());
            return eExit_NotFound;
        }
        if (eStatus == VM_eCompile_Error)
        {
            std::fputs(VM_CScriptCompiler::s_fn_roGetLastError().m_fn_strFormat().c_str(), stderr);
            return eExit_SourceError;
        }
        // Save returns 0 on success.
        if (oProgram.Save(strCompiledFile.c_str(), _roCommandLine.m_bCompress ? 1 : 0) != 0)
        {
            std::fprintf(stderr, "vzc: %s could not be written\n", strCompiledFile.c_str());
            return eExit_File;
        }
    }

    // A plain compile ends here; loading the file again serves only the listing and the run.
    if (!_roCommandLine.m_bListing && _roCommandLine.m_strFunction.empty())
        return eExit_Ok;

    // The program as the game loads it.
    VM_CParser oParser;
    oParser.Init({}, roSettings.m_strProjectFile.c_str(), _roCommandLine.m_strCompiledFile.c_str(), roSettings.m_uiCodeSize,
                 roSettings.m_uiHeapSize, 4096, 0, roSettings.m_bDebugCompile ? 1 : 0, roSettings.m_iKeywordFlag,
                 _roCommandLine.m_bCompress ? 1 : 0, 0, nullptr);
    // Init's outcome is judged by what it leaves behind: no memory, or memory without code, means
    // that the file was not loaded.
    if (oParser.GetMemory() == nullptr || oParser.GetMemory()->GetCodeSize() == 0)
    {
        std::fprintf(stderr, "vzc: %s could not be loaded\n", strCompiledFile.c_str());
        return eExit_File;
    }
    if (_roCommandLine.m_bListing)
        std::fputs(Vzc_fnListCode(*oParser.GetMemory()).c_str(), stdout);
    if (_roCommandLine.m_strFunction.empty())
        return eExit_Ok;

    // The standard and file natives, linked as the game links them, so that a script runs
    // here as it runs there.
    Mem_CBlock oStdioBlock(MEM_eBlockMode_WithFree, g_iStdioBlockSize, "StdioLib block");
    // Declared after the parser and the block they use, so both libraries are destroyed before
    // them.
    VM_CStandardLibrary oStandardLibrary(&oParser);
    VM_CStdio oStdio(&oParser, &oStdioBlock);

    std::vector<Net_CArgument> aoArguments;
    for (const std::string& rstrArgument : _roCommandLine.m_astrArguments)
        aoArguments.push_back(fnArgument(rstrArgument));
    Net_CArgument oResult;
    CRunOutput oOutput;
    // With -v the log is already echoed to the console, and the hook would show the same lines
    // twice, so it is set only without it.
    Log_CHook* poPrevious = _roCommandLine.m_bVerbose ? nullptr : Log_fnSetHook(&oOutput);
    oParser.CallFunction(_roCommandLine.m_strFunction.c_str(), static_cast<std::uint32_t>(aoArguments.size()),
                         aoArguments.data(), &oResult);
    // The hook is a local object, so the previous one must be back before this function returns,
    // or the log would keep a pointer to a dead object.
    if (!_roCommandLine.m_bVerbose)
        Log_fnSetHook(poPrevious);
    std::printf("%s = %s\n", _roCommandLine.m_strFunction.c_str(), fnShow(oResult).c_str());
    return eExit_Ok;
}

} // namespace

int main(int _iArgc, char** _aszArgv)
{
    // The command line is checked before the log is started, so a usage error leaves vzc.log
    // alone.
    SCommandLine oCommandLine;
    if (!fnParseCommandLine(_iArgc, _aszArgv, &oCommandLine))
    {
        std::fputs(g_szUsage, stderr);
        return eExit_Usage;
    }
    Basic_fnSetAssertMode(Assert_eMode_Log);
    Basic_fnSetOption(Basic_eOption_Console, oCommandLine.m_bVerbose ? 1 : 0);
    Log_fnStart("vzc", Log_eMode_KeepOpen, 1);
    // The status is kept so that every outcome of fnRun passes through Log_fnEnd, after the
    // parsers and libraries local to fnRun are gone.
    const int iExit = fnRun(oCommandLine);
    Log_fnEnd();
    return iExit;
}
