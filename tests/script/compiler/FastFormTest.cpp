// The interpreter's two forms side by side: every conformance script that compiles, and
// damaged copies of its code, run through the reference step and through the fast form, each
// in a memory of its own loaded from the same file. After every call the results, the run
// log (reports included), the stack, the heap and the objects reachable from them must read
// the same.
#include "core/basic/Assert.h"
#include "core/basic/Log.h"
#include "core/value/NetArgument.h"
#include "script/compiler/ScriptCompiler.h"
#include "script/table/Type.h"
#include "script/vm/ExternalFunction.h"
#include "script/vm/Interface.h"
#include "script/vm/Memory.h"
#include "script/vm/Parser.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TBytes = std::vector<char>;

std::vector<std::string> fnFastFormSeeds()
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

// Collects what the run log is given, in place of the file.
class CLogText : public Log_CHook
{
public:
    void m_fn_vFilter(std::string_view _oText) override { m_strText += _oText; }
    bool m_fn_bConsumed() const override { return true; }
    std::string m_strText;
};

std::string fnShowValue(const Net_CArgument& _roValue)
{
    Net_CArgument oCopy(_roValue);
    switch (oCopy.GetType())
    {
    case szt:
        return std::string("\"") + oCopy.Get_szValue() + "\"";
    case dynamict:
        // An address differs from one memory to the other.
        return oCopy.m_pValue != nullptr ? "object" : "null";
    default:
        return std::to_string(oCopy.m_i32Value);
    }
}

// Every native logs its arguments and answers their count.
bool fnFastLoggingNative(void* _pContext, VM_CMemory*, unsigned _uiNumParam, Net_CArgument* _aoParams, Net_CArgument* _poResult)
{
    std::string strLine = std::string("native ") + static_cast<const char*>(_pContext) + "(";
    for (unsigned i = 0; i < _uiNumParam; ++i)
        strLine += (i > 0 ? ", " : "") + fnShowValue(_aoParams[i]);
    Log_fnText(strLine + ")");
    _poResult->Set_i32Value(static_cast<std::int32_t>(_uiNumParam));
    return true;
}

// A memory's state as text, objects named by the order in which they are first reached (their
// addresses differ from one memory to the other).
class CStateText
{
public:
    explicit CStateText(const VM_CMemory& _roMemory) : m_roMemory(_roMemory) {}

    std::string m_fn_strDescribe()
    {
        std::string strText = "sp " + std::to_string(m_roMemory.GetStackPointer()) + " frame " +
                              std::to_string(m_roMemory.GetFrameIndex()) + " pc " +
                              std::to_string(m_roMemory.GetTopOpcodePointer()) + " abandoned " +
                              std::to_string(m_roMemory.GetNumAbandonedCalls()) + "\n";
        for (std::uint32_t i = 0; i < m_roMemory.GetStackSize(); ++i)
            m_fn_vSlot(strText, "stack", i, *m_roMemory.GetStackSlot(i));
        VM_CMemory& roMemory = const_cast<VM_CMemory&>(m_roMemory);
        for (std::uint32_t i = 0; i < m_roMemory.GetHeapSize(); ++i)
            m_fn_vSlot(strText, "heap", i, *roMemory.GetHeapSlot(i));
        // Objects are described once each, in the order they were first named.
        for (std::size_t iObject = 0; iObject < m_apoObjects.size(); ++iObject)
        {
            Net_CArgument oHandle;
            oHandle.m_eType = dynamict;
            oHandle.m_doArgs = m_apoObjects[iObject];
            std::uint32_t uiCount = 0;
            const Net_CArgument* poSlots = m_roMemory.GetObjectSlots(oHandle, &uiCount);
            oHandle.m_eType = eNoType;
            for (std::uint32_t i = 0; i < uiCount; ++i)
                m_fn_vSlot(strText, ("object" + std::to_string(iObject)).c_str(), i, poSlots[i]);
        }
        return strText;
    }

private:
    void m_fn_vSlot(std::string& _rstrText, const char* _szWhere, std::uint32_t _uiIndex, const Net_CArgument& _roSlot)
    {
        if (_roSlot.m_eType == eNoType && _roSlot.m_pValue == nullptr && _roSlot.m_ucPointerKind == NET_POINTER_KIND_NONE &&
            _roSlot.m_usPointerInfo == 0)
            return;
        _rstrText += std::string(_szWhere) + "[" + std::to_string(_uiIndex) + "] type " +
                     std::to_string(_roSlot.m_eType) + " kind " + std::to_string(_roSlot.m_ucPointerKind) + " info " +
                     std::to_string(_roSlot.m_usPointerInfo) + " " + m_fn_strPayload(_roSlot) + "\n";
    }

    std::string m_fn_strPayload(const Net_CArgument& _roSlot)
    {
        const bool bObject = _roSlot.m_eType == dynamict ||
                             (_roSlot.m_eType == pointert && _roSlot.m_ucPointerKind == VM_REFERENCE_OBJECT);
        if (_roSlot.m_eType == szt)
            return fnShowValue(_roSlot);
        if (!bObject)
        {
            char szCell[32];
            std::snprintf(szCell, sizeof szCell, "%016" PRIx64, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(_roSlot.m_pValue)));
            return szCell;
        }
        if (_roSlot.m_pValue == nullptr)
            return "null";
        Net_CArgument oHandle;
        oHandle.m_eType = dynamict;
        oHandle.m_doArgs = _roSlot.m_doArgs;
        std::uint32_t uiCount = 0;
        const bool bLive = m_roMemory.GetObjectSlots(oHandle, &uiCount) != nullptr;
        oHandle.m_eType = eNoType;
        if (!bLive)
            return "not a live object";
        const auto oFound = m_oNames.find(_roSlot.m_doArgs);
        if (oFound != m_oNames.end())
            return "object" + std::to_string(oFound->second);
        m_oNames[_roSlot.m_doArgs] = m_apoObjects.size();
        m_apoObjects.push_back(_roSlot.m_doArgs);
        return "object" + std::to_string(m_apoObjects.size() - 1);
    }

    const VM_CMemory& m_roMemory;
    std::map<const Net_CArgument*, std::size_t> m_oNames;
    std::vector<Net_CArgument*> m_apoObjects;
};

// A value of each parameter's script type.
std::vector<Net_CArgument> fnFastArgumentsOf(const VM_CMessage& _roMessage)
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
            aoArguments[i].Set_i32Value(3);
            break;
        }
    }
    return aoArguments;
}

// Whether running the code could go round for ever (a jump or call backwards, a call through
// a pointer).
bool fnFastMayLoop(const VM_CMemory& _roMemory)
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

class CSide
{
public:
    CSide(VM_CParser* _poParser, VM_ERunMode _eMode) : m_oMemory(_poParser, 512) { m_oMemory.SetRunMode(_eMode); }

    bool m_fn_bLoad(const char* _szFile)
    {
        if (m_oMemory.Load(_szFile) != VM_LOAD_OK)
            return false;
        for (int i = 0; i < m_oMemory.GetNumExternalFunctions(); ++i)
            m_oMemory.LinkExternalFunction(const_cast<char*>(m_oMemory.GetExternalFunction(i)->GetName()),
                                           m_oMemory.GetExternalFunction(i)->GetName(), fnFastLoggingNative);
        return true;
    }

    // Runs the call; what it left, as text.
    std::string m_fn_strRun(std::uint32_t _uiAddress, const std::vector<Net_CArgument>& _aoArguments)
    {
        CLogText oLog;
        Log_CHook* poPrevious = Log_fnSetHook(&oLog);
        Net_CArgument oResult;
        m_oMemory.Execute(_uiAddress, static_cast<std::uint32_t>(_aoArguments.size()), _aoArguments.data(), &oResult);
        Log_fnSetHook(poPrevious);
        CStateText oState(m_oMemory);
        return "result type " + std::to_string(oResult.m_eType) + " " + fnShowValue(oResult) + "\nlog:\n" +
               oLog.m_strText + "state:\n" + oState.m_fn_strDescribe();
    }

    VM_CMemory m_oMemory;
};

class FastForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_iAssertMode = Assert_aiMode[Assert_eType_Assert];
        // Reports go to the log, where both forms must write the same.
        Assert_aiMode[Assert_eType_Assert] = Assert_eMode_Log;
    }
    void TearDown() override { Assert_aiMode[Assert_eType_Assert] = m_iAssertMode; }

    // Loads the file into both forms and runs every function of every interface twice, the
    // second time with an argument too many; the number of calls compared, or -1 when the file
    // does not load.
    int m_fn_iCompare(const char* _szFile, bool _bMayLoop)
    {
        CSide oReference(&m_oParser, VM_eRun_Reference);
        CSide oFast(&m_oParser, VM_eRun_Fast);
        const bool bLoaded = oReference.m_fn_bLoad(_szFile);
        EXPECT_EQ(oFast.m_fn_bLoad(_szFile), bLoaded);
        if (!bLoaded || (_bMayLoop && fnFastMayLoop(oReference.m_oMemory)))
            return -1;
        int iCalls = 0;
        const VM_CMemory& roMemory = oReference.m_oMemory;
        for (int iInterface = 0; iInterface < roMemory.GetNumInterfaces(); ++iInterface)
        {
            const VM_CInterface* poInterface = roMemory.GetInterface(iInterface);
            for (int iMessage = 0; iMessage < poInterface->GetNumMessages(); ++iMessage)
            {
                const VM_CMessage* poMessage = poInterface->GetMessageAt(iMessage);
                std::vector<Net_CArgument> aoArguments = fnFastArgumentsOf(*poMessage);
                // The second run passes one argument more than the function declares: its frame
                // is then not the one its depths were checked with.
                for (int iRun = 0; iRun < 2; ++iRun)
                {
                    if (iRun == 1)
                        aoArguments.push_back(Net_fnInt(7));
                    const std::string strReference = oReference.m_fn_strRun(poMessage->GetFunctionAddress(), aoArguments);
                    const std::string strFast = oFast.m_fn_strRun(poMessage->GetFunctionAddress(), aoArguments);
                    EXPECT_EQ(strFast, strReference) << poMessage->GetName();
                    if (strFast != strReference)
                        return iCalls;
                    ++iCalls;
                }
            }
        }
        return iCalls;
    }

    // Compiles one source into the compiled file _szFile.
    bool m_fn_bCompile(const char* _szSource, const char* _szFile)
    {
        VM_SCompileSettings oSettings;
        oSettings.m_uiCodeSize = 0x1000;
        oSettings.m_uiHeapSize = 0x100;
        VM_CMemory oProgram(&m_oParser, oSettings.m_uiCodeSize, oSettings.m_uiHeapSize);
        if (VM_CScriptCompiler::s_fn_eCompileText(&m_oParser, oSettings, &oProgram, "test.cn", _szSource) != VM_eCompile_Ok)
        {
            ADD_FAILURE() << VM_CScriptCompiler::s_fn_roGetLastError().m_fn_strFormat();
            return false;
        }
        return oProgram.Save(_szFile, 0) == 0;
    }

    VM_CParser m_oParser;
    int m_iAssertMode = 0;
    LogCapture m_oLogFile;
};

TBytes fnFastReadFile(const char* _szName)
{
    std::ifstream oFile(_szName, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
}

void fnFastWriteFile(const char* _szName, const TBytes& _racBytes)
{
    std::ofstream oFile(_szName, std::ios::binary | std::ios::trunc);
    oFile.write(_racBytes.data(), static_cast<std::streamsize>(_racBytes.size()));
}

TEST_F(FastForm, AgreesWithTheReferenceOnTheConformanceScriptsAndTheirDamagedCode)
{
    const std::vector<std::string> astrSeeds = fnFastFormSeeds();
    ASSERT_FALSE(astrSeeds.empty());
    std::mt19937 oRandom(20261213);
    int iSoundCalls = 0;
    int iDamagedCalls = 0;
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
            iSoundCalls += std::max(0, m_fn_iCompare("seed.cxe", false));
            if (HasFailure())
                return;

            const TBytes acFile = fnFastReadFile("seed.cxe");
            const std::string strCode(reinterpret_cast<const char*>(oProgram.GetCode()), oProgram.GetTopOpcodePointer());
            const std::size_t uiCode = std::string(acFile.begin(), acFile.end()).find(strCode);
            if (strCode.empty() || uiCode == std::string::npos)
                continue;
            for (int iMutant = 0; iMutant < 30; ++iMutant)
            {
                TBytes acMutant = acFile;
                const int iChanges = 1 + static_cast<int>(oRandom() % 3);
                for (int i = 0; i < iChanges; ++i)
                {
                    const std::size_t uiAt = uiCode + oRandom() % strCode.size();
                    switch (oRandom() % 3)
                    {
                    case 0:
                        acMutant[uiAt] = static_cast<char>(oRandom());
                        break;
                    case 1:
                        acMutant[uiAt] = static_cast<char>(acMutant[uiAt] ^ (1 << (oRandom() % 8)));
                        break;
                    default: // another opcode
                        acMutant[uiAt] = static_cast<char>(oRandom() % VM_EOPCODE_Count);
                        break;
                    }
                }
                fnFastWriteFile("damaged.cxe", acMutant);
                iDamagedCalls += std::max(0, m_fn_iCompare("damaged.cxe", true));
                if (HasFailure())
                    return;
            }
        }
    }
    // Enough calls to put both forms to the test.
    EXPECT_GT(iSoundCalls, 300);
    EXPECT_GT(iDamagedCalls, 1000);
}

TEST_F(FastForm, AgreesWithTheReferenceWhereARecursionFillsTheStack)
{
    // Each call checks its frame's room on entry; the last ones find too little, and the one
    // that overflows is abandoned with its report.
    const char* szSource = "export func i32x down(i32x n)\n"
                           "{\n"
                           "    var i32x a, b, c;\n"
                           "    a = n; b = a + 1; c = b * 2;\n"
                           "    return down(n + 1) + c;\n"
                           "}\n";
    ASSERT_TRUE(m_fn_bCompile(szSource, "down.cxe"));
    EXPECT_EQ(m_fn_iCompare("down.cxe", false), 2);
}

TEST_F(FastForm, AgreesWithTheReferenceOnLoopStepsAndSumsWhatEverTheirOperands)
{
    // Counting loops whose step, jump back and head run as one operation, and sums taken
    // further by a constant: with integers, and where a counter starts empty, a head compares
    // with a local never set or a division by zero is reported, so that the fused forms hand
    // their instructions back.
    const char* szSource = "export func i32x sums(i32x n)\n"
                           "{\n"
                           "    var i32x i, j, s, e, w, z;\n"
                           "    s = 0; i = 0;\n"
                           "    while (i < n) { s = (s + i) % 7; i = i + 1; }\n"
                           "    j = n;\n"
                           "    while (j >= 0) { s = s + (s + j) * 3; j = j - 2; }\n"
                           "    i = 1;\n"
                           "    while (i <= 64) { if ((s + i) < 40) s = s + 1; i = i + i; }\n"
                           "    while (e < n) { e = e + 1; }\n"
                           "    while (i != e) { i = i - 1; }\n"
                           "    while (i > w) { i = i - 1; }\n"
                           "    while (z > 0 - n) { z = z - 1; }\n"
                           "    s = (s + e) / 0;\n"
                           "    return s + i + e + z;\n"
                           "}\n";
    ASSERT_TRUE(m_fn_bCompile(szSource, "sums.cxe"));
    EXPECT_EQ(m_fn_iCompare("sums.cxe", false), 2);
}

TEST_F(FastForm, AgreesWithTheReferenceOnALocalOperatedWithAnotherLocalAndAConstant)
{
    // a op (b op k) runs as one operation: integer and float operations in both places, a
    // local never set, and divisions by zero inside and outside, which hand the instructions
    // back to be run one at a time.
    const char* szSource = "export func i32x mixes(i32x n)\n"
                           "{\n"
                           "    var i32x i, h, e, z;\n"
                           "    var f32x x, y;\n"
                           "    h = 17; i = 0; x = 1.5;\n"
                           "    while (i < n) {\n"
                           "        h = (h * 31 + (i ^ (h & 1023))) % 1000003;\n"
                           "        h = h + (i - (h / 3)) + (i * (h - 2)) + (i | (h % 5)) + (h & (i + 4));\n"
                           "        y = x + (y * 0.5); x = y / (x - 0.25);\n"
                           "        i = i + 1;\n"
                           "    }\n"
                           "    e = z - (e * 2);\n"
                           "    h = i + (h / 0);\n"
                           "    h = i % (z * 0);\n"
                           "    return h + e + z;\n"
                           "}\n";
    ASSERT_TRUE(m_fn_bCompile(szSource, "mixes.cxe"));
    EXPECT_EQ(m_fn_iCompare("mixes.cxe", false), 2);
}

} // namespace
