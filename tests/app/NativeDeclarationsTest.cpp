// The natives the scripts declare, held against the tables of the libraries the program links:
// every declared native is registered by one library with the parameters the declaration
// lists. The registered natives that no script declares are listed, not failed on.
#include "app/GameLibrary.h"
#include "core/natives/NetLibrary.h"
#include "core/natives/TimerLibrary.h"
#include "database/natives/ScriptLibrary.h"
#include "gui/GuiLibrary.h"
#include "script/compiler/Compiler.h"
#include "script/lib/StandardLibrary.h"
#include "script/lib/Stdio.h"
#include "script/table/Symbol.h"
#include "script/table/SymbolTable.h"
#include "script/table/Type.h"
#include "script/table/TypeTable.h"
#include "script/vm/Memory.h"
#include "script/vm/Parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace {

// One extern function a compiled project declares.
struct SDeclaration
{
    std::string m_strName;
    std::uint32_t m_uiNumParams;
    bool m_bVariadic;
};

// Every native of every library the program links, in the program's linking order.
std::vector<VM_SNative> fnRegisteredNatives()
{
    std::vector<VM_SNative> aoNatives;
    const std::vector<VM_SNative> aoDatabase = DBS_ScriptLibrary::s_fn_aoGetNatives();
    for (std::span<const VM_SNative> aoTable :
         {VM_CStandardLibrary::s_fn_aoGetNatives(), Net_CLibrary::s_fn_aoGetNatives(), std::span<const VM_SNative>(aoDatabase),
          VM_CStdio::s_fn_aoGetNatives(), Timer_CLibrary::s_fn_aoGetNatives(), Gui_fnGetNatives(),
          GameManager_Library::s_fn_aoGetNatives()})
        aoNatives.insert(aoNatives.end(), aoTable.begin(), aoTable.end());
    return aoNatives;
}

// The extern declarations the compiler's global scope holds after a pass.
std::vector<SDeclaration> fnDeclarations(const VM_CCompiler& _roCompiler)
{
    std::vector<SDeclaration> aoDeclarations;
    const VM_CSymbolTable& roGlobals = *_roCompiler.GetGlobalSymbols();
    for (std::uint32_t i = 0; i < roGlobals.GetCount(); ++i)
    {
        const VM_CSymbol* poSymbol = roGlobals.GetSymbol(i);
        if (poSymbol->GetReference() != refExternal)
            continue;
        const VM_CType* poType = _roCompiler.GetTypes()->GetById(poSymbol->GetType());
        aoDeclarations.push_back({poSymbol->GetName(), poSymbol->GetParameterNumber(), poType != nullptr && poType->IsVariadic()});
    }
    return aoDeclarations;
}

std::string fnDescribe(std::uint32_t _uiNumParams, bool _bVariadic)
{
    return std::to_string(_uiNumParams) + (_uiNumParams == 1 ? " parameter" : " parameters") +
           (_bVariadic ? " and \"..\"" : "");
}

// One line for each fault: a native registered twice, a declared native that no library
// registers, or one registered with other parameters than its declaration lists.
std::vector<std::string> fnFaults(const std::vector<SDeclaration>& _aoDeclarations, const std::vector<VM_SNative>& _aoNatives)
{
    std::vector<std::string> astrFaults;
    std::map<std::string, const VM_SNative*> oRegistered;
    for (const VM_SNative& roNative : _aoNatives)
        if (!oRegistered.emplace(roNative.m_szName, &roNative).second)
            astrFaults.push_back(std::string(roNative.m_szName) + ": registered twice");
    for (const SDeclaration& roDeclaration : _aoDeclarations)
    {
        const auto itFound = oRegistered.find(roDeclaration.m_strName);
        if (itFound == oRegistered.end())
        {
            astrFaults.push_back(roDeclaration.m_strName + ": declared, but no library registers it");
            continue;
        }
        const VM_SNative& roNative = *itFound->second;
        if (roNative.m_ucNumParams != roDeclaration.m_uiNumParams || roNative.m_bVariadic != roDeclaration.m_bVariadic)
            astrFaults.push_back(roDeclaration.m_strName + ": declared with " +
                                 fnDescribe(roDeclaration.m_uiNumParams, roDeclaration.m_bVariadic) + ", registered with " +
                                 fnDescribe(roNative.m_ucNumParams, roNative.m_bVariadic));
    }
    return astrFaults;
}

// A compile pass over the game's scripts, with the include folders the program gives.
class NativeDeclarationsTest : public ::testing::Test
{
protected:
    static VM_SCompileSettings s_fn_oSettings()
    {
        VM_SCompileSettings oSettings;
        oSettings.m_astrIncludeDirectories = {VZV_SCRIPTS_DIR "/", VZV_SCRIPTS_DIR "/Database/"};
        oSettings.m_strProjectFile = "tq.cnd";
        return oSettings;
    }

    VM_CParser m_oOwner;
    const VM_SCompileSettings m_oSettings = s_fn_oSettings();
    VM_CCompiler m_oCompiler{&m_oOwner, m_oSettings};
    VM_CMemory m_oProgram{&m_oOwner, m_oSettings.m_uiCodeSize, m_oSettings.m_uiHeapSize};
};

} // namespace

TEST_F(NativeDeclarationsTest, EveryNativeTheScriptsDeclareIsRegisteredWithItsParameters)
{
    ASSERT_EQ(m_oCompiler.CompileProject(&m_oProgram), VM_eCompile_Ok) << m_oCompiler.GetError().m_fn_strFormat();
    const std::vector<SDeclaration> aoDeclarations = fnDeclarations(m_oCompiler);
    ASSERT_FALSE(aoDeclarations.empty());
    const std::vector<VM_SNative> aoNatives = fnRegisteredNatives();
    EXPECT_THAT(fnFaults(aoDeclarations, aoNatives), ::testing::IsEmpty());

    std::set<std::string> oDeclared;
    for (const SDeclaration& roDeclaration : aoDeclarations)
        oDeclared.insert(roDeclaration.m_strName);
    std::vector<std::string> astrUndeclared;
    for (const VM_SNative& roNative : aoNatives)
        if (oDeclared.count(roNative.m_szName) == 0)
            astrUndeclared.push_back(roNative.m_szName);
    std::string strLine;
    std::cout << astrUndeclared.size() << " of the " << aoNatives.size() << " registered natives are declared by no script:\n";
    for (const std::string& strName : astrUndeclared)
    {
        if (strLine.size() + strName.size() > 100)
        {
            std::cout << "   " << strLine << "\n";
            strLine.clear();
        }
        strLine += " " + strName;
    }
    std::cout << "   " << strLine << "\n";
}

TEST_F(NativeDeclarationsTest, APlantedDeclarationOfAnUnregisteredOrMisdeclaredNativeIsAFault)
{
    const char* szPlanted = "include \"natives.cn\"\n"
                            "extern func i32x Vzv_RegisteredByNobody(i32x value);\n"
                            "extern func i32x strlen(szx text, szx more);\n"
                            "extern func i32x Join(i32x database, i32x constant);\n"
                            "extern func i32x Join_iFind(i32x join, i32x type, i32x value);\n"
                            "extern func szx substring(szx text, ..);\n";
    ASSERT_EQ(m_oCompiler.CompileText(&m_oProgram, "planted.cn", szPlanted), VM_eCompile_Ok)
        << m_oCompiler.GetError().m_fn_strFormat();
    EXPECT_THAT(fnFaults(fnDeclarations(m_oCompiler), fnRegisteredNatives()),
                ::testing::UnorderedElementsAre(
                    "Vzv_RegisteredByNobody: declared, but no library registers it",
                    "strlen: declared with 2 parameters, registered with 1 parameter",
                    "Join: declared with 2 parameters, registered with 2 parameters and \"..\"",
                    "Join_iFind: declared with 3 parameters, registered with 3 parameters and \"..\"",
                    "substring: declared with 1 parameter and \"..\", registered with 3 parameters"));
}

TEST(NativeTablesTest, ANativeRegisteredByTwoLibrariesIsAFault)
{
    std::vector<VM_SNative> aoNatives = fnRegisteredNatives();
    aoNatives.push_back(aoNatives.front());
    EXPECT_THAT(fnFaults({}, aoNatives),
                ::testing::ElementsAre(std::string(aoNatives.front().m_szName) + ": registered twice"));
}
