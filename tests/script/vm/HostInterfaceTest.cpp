// The host's side of the machine: natives bound by name, exported functions called by name,
// and VM_CParser's load-or-compile decision with a compiler plugged in.
#include "ProgramBuilder.h"

#include "platform/Endian.h"
#include "script/vm/Parser.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Answers the number its context points at.
bool fnAnswerContext(void* _pContext, VM_CMemory*, unsigned, Net_CArgument*, Net_CArgument* _poResult)
{
    // Reads through the context at call time, so the answer shows which link is in force. The int
    // behind the pointer must outlive the calls.
    _poResult->Set_i32Value(*static_cast<int*>(_pContext));
    return true;
}

// "call" returns what extern _szExtern answers; "sub"(a, b) returns a - b.
std::unique_ptr<VM_CMemory> fnProgramCalling(const char* _szExtern)
{
    ProgramBuilder oBuilder;
    const int iExtern = oBuilder.m_fn_iExtern(_szExtern);
    // A second extern that the tests leave without a native, so the check for unlinked externs has
    // something to list. It is declared after _szExtern, which therefore keeps index 0.
    oBuilder.m_fn_iExtern("Unlinked");
    VM_CSymbol* poCall = oBuilder.m_fn_poFunction("call", 0, 0);
    oBuilder.m_fn_vBegin(poCall);
    oBuilder.m_fn_uiCallExtern(iExtern, 0);
    oBuilder.m_fn_uiReturnValue(poCall);
    oBuilder.m_fn_vExport(poCall);
    VM_CSymbol* poSub = oBuilder.m_fn_poFunction("sub", 2, 2);
    oBuilder.m_fn_vBegin(poSub);
    // The left operand is pushed first: with 9 and 4 as arguments, subInt works on 9 then 4 and
    // leaves 5.
    oBuilder.m_fn_uiPushLocal(0);
    oBuilder.m_fn_uiPushLocal(1);
    oBuilder.m_fn_uiOp(VM_EOPCODE_subInt);
    oBuilder.m_fn_uiReturnValue(poSub);
    oBuilder.m_fn_vExport(poSub);
    return oBuilder.m_fn_poLoad();
}

std::int32_t fnCall(VM_CMemory& _roMemory)
{
    Net_CArgument oResult;
    _roMemory.CallFunction("call", 0, nullptr, &oResult);
    return oResult.m_i32Value;
}

} // namespace

TEST(HostInterface, LinkingANameTwiceReportsOnceAndTheSecondWins)
{
    LogCapture oLog;
    std::unique_ptr<VM_CMemory> poMemory = fnProgramCalling("Native");
    int iFirst = 1;
    int iSecond = 2;
    poMemory->LinkExternalFunction(&iFirst, "Native", fnAnswerContext);
    // The first link must be silent, otherwise the count of one further down could come from it.
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT !"));
    poMemory->LinkExternalFunction(&iSecond, "Native", fnAnswerContext);
    // The misspelling belongs to the logged message, so it has to stay the same here as in the
    // code that logs it.
    EXPECT_EQ(oLog.m_fn_uiCount("ASSERT ! external function aldready linked! : Native"), 1u);
    // The answer is 2, the value of iSecond: the later link replaced the context of the first.
    EXPECT_EQ(fnCall(*poMemory), 2);
}

TEST(HostInterface, ANameTheProgramDoesNotDeclareChangesNothing)
{
    LogCapture oLog;
    std::unique_ptr<VM_CMemory> poMemory = fnProgramCalling("Native");
    int iValue = 3;
    // Names are compared with their case, so "native" does not match the declared "Native" and
    // slot 0 keeps its null callback.
    poMemory->LinkExternalFunction(&iValue, "native", fnAnswerContext);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! function native not found"));
    EXPECT_EQ(poMemory->GetExternalFunction(0)->m_fn_GetCallback(), nullptr);

    // A harness registering whole libraries for a program that declares part of them: the
    // other names are left out without a report, and a second link is still reported.
    poMemory->SetLinkDeclaredOnly(true);
    // "Undeclared" appears nowhere in the log so far, so finding it here would mean this link was
    // reported.
    poMemory->LinkExternalFunction(&iValue, "Undeclared", fnAnswerContext);
    EXPECT_FALSE(oLog.m_fn_bContains("Undeclared"));
    poMemory->LinkExternalFunction(&iValue, "Native", fnAnswerContext);
    EXPECT_EQ(fnCall(*poMemory), 3);
    poMemory->LinkExternalFunction(&iValue, "Native", fnAnswerContext);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! external function aldready linked! : Native"));
}

TEST(HostInterface, EveryNativeFindsItsExternWhateverTheOrderOfLinking)
{
    constexpr int iNumNatives = 920;
    ProgramBuilder oBuilder(16, 4);
    for (int i = 0; i < iNumNatives; ++i)
        oBuilder.m_fn_iExtern(Basic_fnFormat("Native_%d", i));
    std::unique_ptr<VM_CMemory> poMemory = oBuilder.m_fn_poLoad();
    // Sized in full before linking starts. The machine keeps the addresses of these elements, and
    // a vector that grew would move them.
    std::vector<int> aiContexts(iNumNatives);
    // Links from the last name to the first, the reverse of the declarations, so a lookup that
    // relied on matching order would fail.
    for (int i = iNumNatives - 1; i >= 0; --i)
        poMemory->LinkExternalFunction(&aiContexts[static_cast<std::size_t>(i)], Basic_fnFormat("Native_%d", i),
                                       fnAnswerContext);
    // Slot i must hold the address of element i. The contexts are compared by address, so their
    // values, all zero, do not matter. ASSERT stops at the first mismatch instead of printing
    // hundreds.
    for (int i = 0; i < iNumNatives; ++i)
        ASSERT_EQ(poMemory->GetExternalFunction(i)->m_fn_pGetContext(), &aiContexts[static_cast<std::size_t>(i)]) << i;
}

TEST(HostInterface, TheExternsWithoutANativeAreListedOnDemand)
{
    LogCapture oLog;
    std::unique_ptr<VM_CMemory> poMemory = fnProgramCalling("Native");
    int iValue = 0;
    poMemory->LinkExternalFunction(&iValue, "Native", fnAnswerContext);
    poMemory->CheckExternalFunctionsLinked();
    // The line ends right after the name, so the match covers the whole extern name and not just
    // its beginning.
    EXPECT_TRUE(oLog.m_fn_bContains("VM_CMemory: function not linked: Unlinked\n"));
    EXPECT_FALSE(oLog.m_fn_bContains("function not linked: Native"));
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! external functions not linked!"));
}

TEST(HostInterface, CallsByNameCheckTheArguments)
{
    LogCapture oLog;
    std::unique_ptr<VM_CMemory> poMemory = fnProgramCalling("Native");
    const Net_CArgument aoArgs[] = {Net_fnInt(9), Net_fnInt(4), Net_fnInt(100)};
    // Starts with a typed value so that eNoType after the refused call proves that the call
    // cleared the result, not that nobody wrote to it.
    Net_CArgument oResult = Net_fnInt(-1);

    poMemory->CallFunction("Sub", 2, aoArgs, &oResult);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! function 'Sub' is not an exported function"));
    EXPECT_EQ(oResult.GetType(), eNoType);

    // Typed again, because the refusal above left it at eNoType and the next check would pass by
    // itself.
    oResult = Net_fnInt(-1);
    poMemory->CallFunction("sub", 1, aoArgs, &oResult);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! expecting 2 parameters for function sub got 1"));
    EXPECT_EQ(oResult.GetType(), eNoType) << "fewer arguments than declared: refused";

    // The first two of 9, 4 and 100 are used, so the result is 9 - 4 = 5. Passing the last two
    // would give 4 - 100 = -96.
    poMemory->CallFunction("sub", 3, aoArgs, &oResult);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! expecting 2 parameters for function sub got 3"));
    EXPECT_EQ(oResult.m_i32Value, 5) << "more arguments: the declared ones are passed";
    // Neither the refused calls nor the surplus argument may leave anything on the stack, or it
    // would creep up with each such call.
    EXPECT_EQ(poMemory->GetStackPointer(), 0u);
}

namespace {

// A compiler for the parser's tests: "get" returns the global counter, "set" stores into it,
// "call" returns what the extern "Native" answers. Counts its runs.
int g_iCompilations = 0;
// A copy taken while the compiler runs, since the parser empties its own list once the compilation
// is over.
std::vector<std::string> g_astrSeenExports;

VM_ECompileStatus fnTestCompiler(VM_CParser* _poParser, VM_CMemory* _poProgram)
{
    ++g_iCompilations;
    g_astrSeenExports = _poParser->GetExportNames();
    // The builder works on the program it is handed rather than on one of its own, so what is
    // emitted below ends up in the parser's memory.
    ProgramBuilder oBuilder(*_poProgram);
    // Global 0 starts at 1. A "get" that answers 1 therefore means a fresh program, and any other
    // value means that the global was stored or carried over.
    oBuilder.m_fn_iGlobalInt(1);
    const int iNative = oBuilder.m_fn_iExtern("Native");
    VM_CSymbol* poGet = oBuilder.m_fn_poFunction("get", 0, 0);
    oBuilder.m_fn_vBegin(poGet);
    oBuilder.m_fn_uiPushGlobal(0);
    oBuilder.m_fn_uiReturnValue(poGet);
    oBuilder.m_fn_vExport(poGet);
    VM_CSymbol* poSet = oBuilder.m_fn_poFunction("set", 1, 1);
    oBuilder.m_fn_vBegin(poSet);
    oBuilder.m_fn_uiPushLocal(0);
    oBuilder.m_fn_uiStoreGlobal(0);
    oBuilder.m_fn_uiReturn(poSet);
    oBuilder.m_fn_vExport(poSet);
    VM_CSymbol* poCall = oBuilder.m_fn_poFunction("call", 0, 0);
    oBuilder.m_fn_vBegin(poCall);
    oBuilder.m_fn_uiCallExtern(iNative, 0);
    oBuilder.m_fn_uiReturnValue(poCall);
    oBuilder.m_fn_vExport(poCall);
    // Comes after the last body, because linking replaces function symbols by addresses and each
    // function needs its address by then.
    oBuilder.m_fn_vLink();
    return VM_eCompile_Ok;
}

// Swaps fnTestCompiler in for the parser's compiler around each test. The compiler is set on the
// class, not on one parser, so it must be put back afterwards or it would leak into other tests.
// The tests write game.cxe into the working directory, and several of them count on it being
// absent when they start.
class ParserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These are globals and would otherwise carry the counts and names of the previous test
        // into this one.
        g_iCompilations = 0;
        g_astrSeenExports.clear();
        m_pfnOldCompiler = VM_CParser::s_fn_pfnSetCompiler(fnTestCompiler);
    }
    void TearDown() override { VM_CParser::s_fn_pfnSetCompiler(m_pfnOldCompiler); }

    // Init as the game calls it, with the choices a test varies.
    int m_fn_iInit(VM_CParser& _roParser, int _iForce, int _iDebug = 0, int _iCompress = 1,
                   const std::vector<std::string>* _pastrExports = nullptr)
    {
        // The empty folder is there to be dropped from the include directories. 256 is the stack
        // size, which a debug compile triples. The flag before the last argument is derived from
        // the pointer, so a list and its flag cannot disagree.
        return _roParser.Init({"", "scripts"}, "TQ/scripts/tq.cnd", "game.cxe", 1024, 64, 256, _iForce, _iDebug, 0,
                              _iCompress, _pastrExports != nullptr ? 1 : 0, _pastrExports);
    }
    static std::int32_t s_fn_iGet(VM_CParser& _roParser)
    {
        Net_CArgument oResult;
        _roParser.CallFunction("get", 0, nullptr, &oResult);
        return oResult.m_i32Value;
    }
    static std::uint32_t s_fn_uiFirstWord(const char* _szFile)
    {
        std::ifstream oFile(_szFile, std::ios::binary);
        // Zeroed first, so a file that is missing or too short does not yield leftover bytes. A
        // missing one reads as 0, which equals neither of the two markers the tests look for.
        std::uint8_t aucWord[4] = {};
        oFile.read(reinterpret_cast<char*>(aucWord), 4);
        return Plat_fnReadU32(aucWord);
    }

    // Lives as long as the fixture, so it also holds what earlier Init calls in the same test
    // logged.
    LogCapture m_oLog;
    VM_tdfnCompileProject m_pfnOldCompiler = nullptr;
};

} // namespace

TEST_F(ParserTest, ACallBeforeInitIsReported)
{
    VM_CParser oParser;
    Net_CArgument oResult;
    // Without a program the call answers 0 and logs the function's name.
    EXPECT_EQ(oParser.CallFunction("get", 0, nullptr, &oResult), 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("ASSERT ! no program compiled for function get"));
}

TEST_F(ParserTest, InitCompilesWhenThereIsNoCompiledFileAndLoadsItAfterwards)
{
    {
        // The inner scope destroys this parser before the next one is made, so the second one can
        // get its program only from the file.
        VM_CParser oParser;
        EXPECT_EQ(m_fn_iInit(oParser, 0), 1);
        EXPECT_EQ(g_iCompilations, 1);
        EXPECT_EQ(s_fn_iGet(oParser), 1);
        // The first word tells the two forms of the file apart: 0xFFFFFFFF when compressed,
        // 0xAAAAAAAA when written plain.
        EXPECT_EQ(s_fn_uiFirstWord("game.cxe"), 0xFFFFFFFFu) << "compressed by default";
        EXPECT_EQ(oParser.GetIncludeDirectories(), std::vector<std::string>{"scripts"}) << "empty folders dropped";
    }
    VM_CParser oParser;
    EXPECT_EQ(m_fn_iInit(oParser, 0), 1);
    EXPECT_EQ(g_iCompilations, 1) << "a usable compiled file is loaded as it is";
    EXPECT_EQ(s_fn_iGet(oParser), 1);
    // The same parser and a usable file, so only the force argument can explain the second
    // compilation.
    EXPECT_EQ(m_fn_iInit(oParser, 1), 1);
    EXPECT_EQ(g_iCompilations, 2) << "forced";
}

TEST_F(ParserTest, ADebugCompileHasItsOwnFileAndThreeTimesTheStack)
{
    VM_CParser oParser;
    EXPECT_EQ(m_fn_iInit(oParser, 0, 1), 1);
    EXPECT_EQ(VM_CParser::IsDebugCompile(), 1);
    EXPECT_TRUE(std::filesystem::exists("game.cxe_debug"));
    EXPECT_FALSE(std::filesystem::exists("game.cxe"));
    // The 256 passed to Init times three.
    EXPECT_EQ(oParser.GetMemory()->GetStackSize(), 768u);
    EXPECT_NE(oParser.GetMemory()->GetDebugCall(), nullptr);
    // The debug state is shared by all parsers, not held by one. This plain Init on the same
    // parser shows that it is switched off again, and leaves it off for later tests.
    EXPECT_EQ(m_fn_iInit(oParser, 0, 0), 1);
    EXPECT_EQ(VM_CParser::IsDebugCompile(), 0);
}

TEST_F(ParserTest, AnExportListForcesAnOptimisedCompile)
{
    {
        VM_CParser oParser;
        // Leaves a usable compiled file behind. Without it the compilation below would happen
        // anyway and say nothing about the export list.
        EXPECT_EQ(m_fn_iInit(oParser, 0), 1);
    }
    const std::vector<std::string> astrExports = {"get", "set"};
    VM_CParser oParser;
    // Force is 0 here, so the second compilation comes from the export list alone.
    EXPECT_EQ(m_fn_iInit(oParser, 0, 0, 0, &astrExports), 1);
    EXPECT_EQ(g_iCompilations, 2);
    // The compiler saw the names during its run, while the parser no longer has them after Init.
    EXPECT_EQ(g_astrSeenExports, astrExports);
    EXPECT_TRUE(oParser.GetExportNames().empty()) << "the roots serve one compilation";
    EXPECT_EQ(s_fn_uiFirstWord("game.cxe"), 0xAAAAAAAAu) << "compress 0 writes it plain";
}

TEST_F(ParserTest, ARequestedRecompilationWaitsForTheHostAndKeepsGlobalsAndNatives)
{
    VM_CParser oParser;
    ASSERT_EQ(m_fn_iInit(oParser, 1), 1);
    int iAnswer = 12;
    oParser.LinkExternalFunction(&iAnswer, "Native", fnAnswerContext);
    const Net_CArgument oValue = Net_fnInt(9);
    // Moves the global from its initial 1 to 9, so that a recompilation that reset it would show.
    oParser.CallFunction("set", 1, &oValue, nullptr);

    // Only notes the request: the count stays at 1 until the host calls CompileIfRequested, which
    // gives it control over when the program is replaced.
    oParser.RequestCompile();
    EXPECT_EQ(g_iCompilations, 1);
    oParser.CompileIfRequested();
    EXPECT_EQ(g_iCompilations, 2);
    // The request was used up by the first call, so this one must not compile again.
    oParser.CompileIfRequested();
    EXPECT_EQ(g_iCompilations, 2);

    // The new program's own initial value is 1, so 9 can only have been carried over from the old
    // one.
    EXPECT_EQ(s_fn_iGet(oParser), 9);
    Net_CArgument oResult;
    // Nothing links "Native" again after the recompilation. The answer 12 shows that the earlier
    // link, with its context, was handed to the new program.
    oParser.CallFunction("call", 0, nullptr, &oResult);
    EXPECT_EQ(oResult.m_i32Value, 12);
}

// A program that compiled but whose compiled file cannot be written (a folder holds its name)
// runs from memory, says so, and recompiles as the host asks, keeping its globals.
TEST_F(ParserTest, AProgramWhoseFileCannotBeWrittenRunsFromMemory)
{
    // A folder of that name can be neither loaded nor overwritten as a file, so Init has to
    // compile and the write has to fail.
    std::filesystem::create_directory("game.cxe");
    VM_CParser oParser;
    ASSERT_EQ(m_fn_iInit(oParser, 0), 1);
    EXPECT_TRUE(oParser.IsRunningFromMemory());
    EXPECT_TRUE(m_oLog.m_fn_bContains("compiled script game.cxe could not be written (2): the program runs from memory"))
        << m_oLog.m_fn_strText();
    EXPECT_EQ(s_fn_iGet(oParser), 1);
    int iAnswer = 12;
    oParser.LinkExternalFunction(&iAnswer, "Native", fnAnswerContext);
    const Net_CArgument oValue = Net_fnInt(9);
    oParser.CallFunction("set", 1, &oValue, nullptr);

    oParser.RequestCompile();
    oParser.CompileIfRequested();
    EXPECT_EQ(g_iCompilations, 2);
    // The folder is still in the way, so the recompiled program stays in memory too.
    EXPECT_TRUE(oParser.IsRunningFromMemory());
    EXPECT_EQ(s_fn_iGet(oParser), 9);
    Net_CArgument oResult;
    oParser.CallFunction("call", 0, nullptr, &oResult);
    EXPECT_EQ(oResult.m_i32Value, 12);
    // Nothing left beside the folder.
    EXPECT_TRUE(std::filesystem::is_directory("game.cxe"));
    // The trailing dot in the search text matters: the folder itself is named "game.cxe" and does
    // not match, while a leftover such as "game.cxe.x" would.
    for (const auto& roEntry : std::filesystem::directory_iterator("."))
        EXPECT_EQ(roEntry.path().filename().string().find("game.cxe."), std::string::npos) << roEntry.path();

    // Once the file can be written again, the program comes from it.
    std::filesystem::remove("game.cxe");
    VM_CParser oAgain;
    // A new parser with force set, so this Init compiles and gets to write the file.
    ASSERT_EQ(m_fn_iInit(oAgain, 1), 1);
    EXPECT_FALSE(oAgain.IsRunningFromMemory());
    EXPECT_TRUE(std::filesystem::is_regular_file("game.cxe"));
}

TEST_F(ParserTest, SourcesWithAnErrorNeverReplaceTheCompiledFile)
{
    {
        VM_CParser oParser;
        ASSERT_EQ(m_fn_iInit(oParser, 1), 1);
    }
    std::ifstream oBefore("game.cxe", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string strBefore((std::istreambuf_iterator<char>(oBefore)), std::istreambuf_iterator<char>());
    // Closed before Init runs, since a file held open cannot be replaced on some platforms and the
    // comparison would then prove nothing.
    oBefore.close();

    // Replaces the fixture's compiler for the rest of this test; TearDown puts the original one
    // back either way.
    VM_CParser::s_fn_pfnSetCompiler([](VM_CParser*, VM_CMemory*) { return VM_eCompile_Error; });
    VM_CParser oParser;
    // Init fails even though a good file from the first parser exists: with force set and errors
    // in the sources, the old program is not loaded in its place.
    EXPECT_EQ(m_fn_iInit(oParser, 1), 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("has errors: nothing compiled"));
    std::ifstream oAfter("game.cxe", std::ios::binary);
    const std::string strAfter((std::istreambuf_iterator<char>(oAfter)), std::istreambuf_iterator<char>());
    EXPECT_EQ(strAfter, strBefore);
}

TEST_F(ParserTest, WithoutACompilerOnlyACompiledFileCanBeLoaded)
{
    // Init with force 0 would normally fall back on compiling when there is no file. With neither
    // file nor compiler it answers 0 and writes nothing.
    VM_CParser::s_fn_pfnSetCompiler(nullptr);
    VM_CParser oParser;
    EXPECT_EQ(m_fn_iInit(oParser, 0), 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("ASSERT ! no script compiler in this program: nothing compiled"));
    EXPECT_FALSE(std::filesystem::exists("game.cxe"));
}

TEST_F(ParserTest, TheCompiledFileIsUpToDateWhenItIsNewerThanEverySource)
{
    std::filesystem::create_directories("src");
    std::ofstream("src/tq.cnd") << "project";
    std::ofstream("src/notes.txt") << "not a source";
    VM_CParser oParser;
    EXPECT_FALSE(oParser.IsCompiledFileUpToDate("src")) << "before Init: no compiled file";
    ASSERT_EQ(m_fn_iInit(oParser, 1), 1);
    // The source times are set relative to the compiled file's own time, not the clock. Ten
    // seconds either way is well above the resolution of file times.
    const auto oCompiled = std::filesystem::last_write_time("game.cxe");
    std::filesystem::last_write_time("src/tq.cnd", oCompiled - std::chrono::seconds(10));
    // Newer than the compiled file but still ignored, because a .txt file does not count as a
    // source.
    std::filesystem::last_write_time("src/notes.txt", oCompiled + std::chrono::seconds(10));
    EXPECT_TRUE(oParser.IsCompiledFileUpToDate("src"));
    // The same file moved from ten seconds older to ten seconds newer, which alone turns the
    // answer to false.
    std::filesystem::last_write_time("src/tq.cnd", oCompiled + std::chrono::seconds(10));
    EXPECT_FALSE(oParser.IsCompiledFileUpToDate("src"));
}
