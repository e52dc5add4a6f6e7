// Damaged compiled files: the conformance scripts are compiled, their files mutated (mostly in
// the code, where the loader's checks leave the most to the interpreter) and loaded; a file is
// refused or its functions run, without a sanitizer report, and every call leaves the stack as
// it found it. Programs whose damage can loop (a jump or a call backwards, a call through a
// pointer) are loaded but not run: a loop is the script's own affair, not the machine's.
#include "core/basic/Assert.h"
#include "core/value/NetArgument.h"
#include "script/compiler/ScriptCompiler.h"
#include "script/table/Type.h"
#include "script/vm/Interface.h"
#include "script/vm/Memory.h"
#include "script/vm/Parser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TBytes = std::vector<char>;

// The scripts of the suite that compile.
std::vector<std::string> fnSeeds()
{
    std::vector<std::string> astrSeeds;
    std::error_code oError;
    for (const auto& roEntry : std::filesystem::recursive_directory_iterator(VZV_CONFORMANCE_DIR, oError))
    {
        if (roEntry.path().extension() != ".cn")
            continue;
        std::ifstream oFile(roEntry.path(), std::ios::binary);
        std::stringstream oText;
        oText << oFile.rdbuf();
        if (oText.str().find("//! error") == std::string::npos)
            astrSeeds.push_back(oText.str());
    }
    return astrSeeds;
}

bool fnCountingNative(void*, VM_CMemory*, unsigned _uiNumParam, Net_CArgument*, Net_CArgument* _poResult)
{
    _poResult->Set_i32Value(static_cast<std::int32_t>(_uiNumParam));
    return true;
}

// Whether running the code could go round for ever.
bool fnMayLoop(const VM_CMemory& _roMemory)
{
    for (std::uint32_t uiAt = 0; uiAt < _roMemory.GetCodeSize(); uiAt += _roMemory.GetInstructionLength(uiAt))
    {
        switch (_roMemory.GetOpcode(uiAt))
        {
        case VM_EOPCODE_jump:
        case VM_EOPCODE_jumpIfFalse:
        case VM_EOPCODE_jumpIfTrue:
        case VM_EOPCODE_call:
            if (_roMemory.GetOperand(uiAt) <= uiAt)
                return true;
            break;
        case VM_EOPCODE_callPointer:
            return true;
        default:
            break;
        }
    }
    return false;
}

// A value of each parameter's script type, as the host or the GUI would give it.
std::vector<Net_CArgument> fnArgumentsOf(const VM_CMessage& _roMessage)
{
    std::vector<Net_CArgument> aoArguments(static_cast<std::size_t>(_roMessage.m_fn_iGetFunctionNumParameters()));
    for (std::size_t i = 0; i < aoArguments.size(); ++i)
    {
        switch (_roMessage.GetParameterType(static_cast<std::uint32_t>(i)))
        {
        case VM_TYPE_SZX:
            aoArguments[i].Set_szValue("text");
            break;
        case VM_TYPE_F32X:
        case VM_TYPE_F64X:
            aoArguments[i].Set_f32Value(1.5f);
            break;
        default:
            aoArguments[i].Set_i32Value(2);
            break;
        }
    }
    return aoArguments;
}

// Runs every function of every interface twice, as the host and the GUI do.
void fnRunEverything(VM_CMemory& _roMemory)
{
    for (int i = 0; i < _roMemory.GetNumExternalFunctions(); ++i)
        _roMemory.LinkExternalFunction(nullptr, _roMemory.GetExternalFunction(i)->GetName(), fnCountingNative);
    for (int iInterface = 0; iInterface < _roMemory.GetNumInterfaces(); ++iInterface)
    {
        const VM_CInterface* poInterface = _roMemory.GetInterface(iInterface);
        for (int iMessage = 0; iMessage < poInterface->GetNumMessages(); ++iMessage)
        {
            const VM_CMessage* poMessage = poInterface->GetMessageAt(iMessage);
            const std::vector<Net_CArgument> aoArguments = fnArgumentsOf(*poMessage);
            for (int iRun = 0; iRun < 2; ++iRun)
            {
                Net_CArgument oResult;
                _roMemory.Execute(poMessage->GetFunctionAddress(), static_cast<std::uint32_t>(aoArguments.size()),
                                  aoArguments.data(), &oResult);
                ASSERT_EQ(_roMemory.GetStackPointer(), 0u) << poMessage->GetName();
                ASSERT_EQ(_roMemory.GetFrameIndex(), 0u) << poMessage->GetName();
            }
        }
    }
}

TBytes fnReadFile(const char* _szName)
{
    std::ifstream oFile(_szName, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
}

void fnWriteFile(const char* _szName, const TBytes& _racBytes)
{
    std::ofstream oFile(_szName, std::ios::binary | std::ios::trunc);
    oFile.write(_racBytes.data(), static_cast<std::streamsize>(_racBytes.size()));
}

class CompiledFileFuzz : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_iAssertMode = Assert_aiMode[Assert_eType_Assert];
        // Damaged programs report by the thousand; only the outcome matters here.
        Assert_aiMode[Assert_eType_Assert] = Assert_eMode_Off;
    }
    void TearDown() override { Assert_aiMode[Assert_eType_Assert] = m_iAssertMode; }

    VM_CParser m_oParser;
    int m_iAssertMode = 0;
};

TEST_F(CompiledFileFuzz, DamagedFilesAreRefusedOrRunWithoutHarm)
{
    const std::vector<std::string> astrSeeds = fnSeeds();
    ASSERT_FALSE(astrSeeds.empty());
    std::mt19937 oRandom(20261213);
    int iRun = 0;
    for (const std::string& rstrSeed : astrSeeds)
    {
        for (const bool bDebugCompile : {false, true})
        {
            VM_SCompileSettings oSettings;
            oSettings.m_bDebugCompile = bDebugCompile;
            oSettings.m_bAssert = true;
            oSettings.m_uiCodeSize = 0x4000;
            oSettings.m_uiHeapSize = 0x400;
            VM_CMemory oProgram(&m_oParser, oSettings.m_uiCodeSize, oSettings.m_uiHeapSize);
            if (VM_CScriptCompiler::s_fn_eCompileText(&m_oParser, oSettings, &oProgram, "seed.cn", rstrSeed) !=
                VM_eCompile_Ok)
                continue;
            ASSERT_EQ(oProgram.Save("seed.cxe", 0), 0);
            const TBytes acFile = fnReadFile("seed.cxe");
            // Where the code lies in the file: most damage goes there.
            const std::string strCode(reinterpret_cast<const char*>(oProgram.GetCode()), oProgram.GetTopOpcodePointer());
            const std::size_t uiCode = std::string(acFile.begin(), acFile.end()).find(strCode);
            ASSERT_NE(uiCode, std::string::npos);

            for (int iMutant = 0; iMutant < 40; ++iMutant)
            {
                TBytes acMutant = acFile;
                const int iChanges = 1 + static_cast<int>(oRandom() % 4);
                for (int i = 0; i < iChanges; ++i)
                {
                    const bool bInCode = !strCode.empty() && oRandom() % 4 != 0;
                    const std::size_t uiAt =
                        bInCode ? uiCode + oRandom() % strCode.size() : oRandom() % acMutant.size();
                    switch (oRandom() % 4)
                    {
                    case 0:
                        acMutant[uiAt] = static_cast<char>(oRandom());
                        break;
                    case 1:
                        acMutant[uiAt] = static_cast<char>(acMutant[uiAt] ^ (1 << (oRandom() % 8)));
                        break;
                    case 2: // another opcode
                        acMutant[uiAt] = static_cast<char>(oRandom() % VM_EOPCODE_Count);
                        break;
                    default:
                        acMutant.resize(uiAt + 1);
                        break;
                    }
                }
                fnWriteFile("damaged.cxe", acMutant);
                VM_CMemory oMemory(&m_oParser, 4096);
                if (oMemory.Load("damaged.cxe") != VM_LOAD_OK || fnMayLoop(oMemory))
                    continue;
                ++iRun;
                fnRunEverything(oMemory);
                if (HasFatalFailure())
                    return;
            }
        }
    }
    // Enough damaged programs pass the loader to put the interpreter to the test.
    EXPECT_GT(iRun, 500);
}

} // namespace
