// Random and mutated sources through the whole compiler (lexer, parser, type checks, code
// generation): every one must end in a result, compiled or refused with an error, without a
// crash, a sanitizer report or a hang. The seeds are the conformance scripts.
#include "core/basic/Assert.h"
#include "script/compiler/ScriptCompiler.h"
#include "script/vm/Memory.h"
#include "script/vm/Parser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Feeds damaged scripts, runs of random tokens, raw bytes and extreme nesting to the compiler and
// counts how each compile ends. The generators take the test's random engine by reference, so the
// fixed seed of each random test settles its whole series of draws. All tests go through the
// fixture's compile step, which derives its settings from the case number and checks the status.
// The fixture also turns assert reports off for the test and then puts the earlier mode back.
const char* const g_aszVocabulary[] = {
    "var",  "typedef", "func", "extern", "export", "struct", "class", "new", "delete", "if", "else", "while",
    "return", "FOO", "true", "false", "assert", "include", "message", "interface", "i32x", "f32x", "szx", "boolx",
    "void", "Interface", "Gui_Component", "Gui_Post", "a", "b", "f", "S", "C", "x", "0", "1", "2.5", ".5", "1e3",
    "\"s\"", "'c'", "(", ")", "{", "}", "[", "]", ".", "..", ",", ";", "=", "==", "!=", "<", "<=", ">", ">=",
    "<<", ">>", "+", "-", "*", "/", "%", "|", "&", "^", "~", "!", "||", "&&", "#trace_on\n", "//c\n", "/*c*/",
};

// Scripts written to fail are kept too: a mutant of a broken script is as good a source as one of
// a valid script.
std::vector<std::string> fnCompilerSeeds()
{
    std::vector<std::string> astrSeeds;
    std::error_code oError;
    // With the error code a folder that cannot be opened gives an empty range instead of an
    // exception; the test's check for empty seeds then reports it.
    for (const auto& roEntry : std::filesystem::recursive_directory_iterator(VZV_CONFORMANCE_DIR, oError))
    {
        if (roEntry.path().extension() != ".cn")
            continue;
        std::ifstream oFile(roEntry.path(), std::ios::binary);
        std::stringstream oText;
        oText << oFile.rdbuf();
        astrSeeds.push_back(oText.str());
    }
    return astrSeeds;
}

std::string fnMutate(std::string _strText, std::mt19937& _roRandom)
{
    std::uniform_int_distribution<int> oKind(0, 5);
    // One to four changes, each made on the result of the one before.
    const int iMutations = 1 + static_cast<int>(_roRandom() % 4);
    for (int i = 0; i < iMutations; ++i)
    {
        // The position may equal the size, which insert, erase and resize all accept. It is drawn
        // anew in each round, because an earlier change may have shortened the text.
        const std::size_t uiAt = _strText.empty() ? 0 : _roRandom() % (_strText.size() + 1);
        switch (oKind(_roRandom))
        {
        case 0: // a random byte
            _strText.insert(uiAt, 1, static_cast<char>(_roRandom() & 0xFF));
            break;
        case 1: // a token of the language
            _strText.insert(uiAt, std::string(" ") + g_aszVocabulary[_roRandom() % std::size(g_aszVocabulary)] + " ");
            break;
        case 2: // a cut
            _strText.erase(uiAt, _roRandom() % 40);
            break;
        case 3: // a repeated piece
            // substr returns a copy, so the text can be inserted into itself.
            _strText.insert(uiAt, _strText.substr(_roRandom() % (_strText.size() + 1), _roRandom() % 60));
            break;
        case 4: // the end of the file anywhere
            _strText.resize(uiAt);
            break;
        default: // a flipped bit
            // The position can be one past the last byte, which the modulo turns into the first;
            // on an empty text the modulo would divide by zero.
            if (!_strText.empty())
                _strText[uiAt % _strText.size()] ^= static_cast<char>(1 << (_roRandom() % 8));
            break;
        }
    }
    return _strText;
}

std::string fnRandomTokens(std::mt19937& _roRandom)
{
    std::string strText;
    // From 0 to 199 tokens, so an empty source can occur. The line comment and the directive in
    // the vocabulary bring their own line feed and do not swallow the tokens after them.
    const int iTokens = static_cast<int>(_roRandom() % 200);
    for (int i = 0; i < iTokens; ++i)
        strText += std::string(g_aszVocabulary[_roRandom() % std::size(g_aszVocabulary)]) + " ";
    return strText;
}

class CompilerFuzz : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The mode is global: without the saved value it would stay off for later tests in the
        // same process.
        m_iAssertMode = Assert_aiMode[Assert_eType_Assert];
        // Reports are expected by the thousand here; only the outcome matters.
        Assert_aiMode[Assert_eType_Assert] = Assert_eMode_Off;
    }
    void TearDown() override { Assert_aiMode[Assert_eType_Assert] = m_iAssertMode; }

    // Compiles the text into a small memory, so that full code and heap are met as well.
    void m_fn_vCompile(const std::string& _strText, int _iCase)
    {
        VM_SCompileSettings oSettings;
        // The four low bits of the case number choose the settings, so any 16 consecutive cases
        // meet each combination once. Case 13, binary 1101, has debug code, the keyword flag and
        // optimisation, but no asserts.
        oSettings.m_bDebugCompile = (_iCase & 1) != 0;
        oSettings.m_bAssert = (_iCase & 2) != 0;
        oSettings.m_iKeywordFlag = (_iCase & 4) != 0 ? 1 : 0;
        if ((_iCase & 8) != 0)
        {
            oSettings.m_bOptimise = true;
            oSettings.m_astrExportNames = {"f", "main"};
        }
        oSettings.m_uiCodeSize = 512;
        oSettings.m_uiHeapSize = 32;
        VM_CMemory oProgram(&m_oParser, oSettings.m_uiCodeSize, oSettings.m_uiHeapSize);
        const VM_ECompileStatus eStatus = VM_CScriptCompiler::s_fn_eCompileText(&m_oParser, oSettings, &oProgram, "fuzz.cn", _strText);
        EXPECT_TRUE(eStatus == VM_eCompile_Ok || eStatus == VM_eCompile_NotFound || eStatus == VM_eCompile_Error);
        if (eStatus == VM_eCompile_Error)
        {
            EXPECT_FALSE(VM_CScriptCompiler::s_fn_roGetLastError().m_strMessage.empty()) << _strText;
        }
        // The status value is the index, so a further accepted status needs a larger array.
        ++m_aiOutcomes[eStatus];
    }

    VM_CParser m_oParser;
    int m_iAssertMode = 0;
    int m_aiOutcomes[3] = {};
};

TEST_F(CompilerFuzz, MutatedScriptsEndInAResult)
{
    const std::vector<std::string> astrSeeds = fnCompilerSeeds();
    ASSERT_FALSE(astrSeeds.empty());
    std::mt19937 oRandom(20261212);
    // 20000 cases over 16 combinations of settings give 1250 mutants to each.
    for (int i = 0; i < 20000; ++i)
        m_fn_vCompile(fnMutate(astrSeeds[oRandom() % astrSeeds.size()], oRandom), i);
    // Mutants that still compile drive the code generator, not only the error paths.
    EXPECT_GT(m_aiOutcomes[VM_eCompile_Ok], 1000);
}

TEST_F(CompilerFuzz, RandomTokensEndInAResult)
{
    std::mt19937 oRandom(7);
    for (int i = 0; i < 10000; ++i)
        m_fn_vCompile(fnRandomTokens(oRandom), i);
}

TEST_F(CompilerFuzz, RandomBytesEndInAResult)
{
    std::mt19937 oRandom(11);
    for (int i = 0; i < 5000; ++i)
    {
        std::string strText(oRandom() % 300, '\0');
        for (char& c : strText)
            c = static_cast<char>(oRandom() & 0xFF);
        m_fn_vCompile(strText, i);
    }
}

TEST_F(CompilerFuzz, DeepNestingIsRefusedNotOverflowed)
{
    // The brackets are never closed, nor are the blocks below; the depth must be what the compiler
    // complains about, not the missing end.
    const std::string strOpen(100000, '(');
    m_fn_vCompile("export func i32x f() { return " + strOpen + "1; }", 0);
    EXPECT_NE(VM_CScriptCompiler::s_fn_roGetLastError().m_strMessage.find("nested too deeply"), std::string::npos);
    std::string strBlocks = "export func void f() ";
    for (int i = 0; i < 100000; ++i)
        strBlocks += "{ if (1) ";
    m_fn_vCompile(strBlocks, 0);
    EXPECT_NE(VM_CScriptCompiler::s_fn_roGetLastError().m_strMessage.find("nested too deeply"), std::string::npos);
}

} // namespace
