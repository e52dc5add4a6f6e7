// The natives the scripts declare, held against the tables of the libraries the program links:
// every declared native is registered by one library with the parameters the declaration
// lists, and every registered native is declared, so that linking finds each one.
#include "natives/manager/GameLibrary.h"
#include "natives/core/NetLibrary.h"
#include "natives/core/TimerLibrary.h"
#include "natives/database/ScriptLibrary.h"
#include "natives/gui/MenuVMLib.h"
#include "natives/gui/ShellLibrary.h"
#include "natives/gui/VMManager.h"
#include "natives/raceclient/ClientLibrary.h"
#include "natives/race/RaceLibrary.h"
#include "natives/sound/SoundLibrary.h"
#include "script/compiler/Compiler.h"
#include "script/lib/StandardLibrary.h"
#include "script/lib/Stdio.h"
#include "script/table/Symbol.h"
#include "script/table/SymbolTable.h"
#include "script/table/Type.h"
#include "script/table/TypeTable.h"
#include "script/vm/Interface.h"
#include "script/vm/Memory.h"
#include "script/vm/Parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

// One extern function a compiled project declares.
struct SDeclaration
{
    std::string m_strName;
    // The fixed parameters only: a trailing ".." is not counted here but kept in m_bVariadic, so
    // "(szx text, ..)" gives 1 and true.
    std::uint32_t m_uiNumParams;
    bool m_bVariadic;
};

// Every native of every library the program links, in the program's linking order.
std::vector<VM_SNative> fnRegisteredNatives()
{
    std::vector<VM_SNative> aoNatives;
    // Kept in a named vector because the list below only views it through a span; the storage must
    // last until the loop has copied the entries.
    const std::vector<VM_SNative> aoDatabase = DBS_ScriptLibrary::s_fn_aoGetNatives();
    // Each table is viewed as a span, so libraries that hand out different containers can share
    // one loop. A library left out of this list would have its natives reported as declared but
    // registered by nobody.
    for (std::span<const VM_SNative> aoTable :
         {VM_CStandardLibrary::s_fn_aoGetNatives(), Net_CLibrary::s_fn_aoGetNatives(), std::span<const VM_SNative>(aoDatabase),
          VM_CStdio::s_fn_aoGetNatives(), Timer_CLibrary::s_fn_aoGetNatives(), Gui_fnGetNatives(),
          GameManager_Library::s_fn_aoGetNatives(), InRaceClient_Library::s_fn_aoGetNatives(),
          IRS2_Library::s_fn_aoGetNatives(), Sound_fnGetNatives(), Menu_fnGetNatives(), Gui_fnGetShellNatives()})
        aoNatives.insert(aoNatives.end(), aoTable.begin(), aoTable.end());
    return aoNatives;
}

// The extern declarations the compiler's global scope holds after a pass.
std::vector<SDeclaration> fnDeclarations(const VM_CCompiler& _roCompiler)
{
    std::vector<SDeclaration> aoDeclarations;
    // The pointer is dereferenced unchecked, so a compile must have run first; both tests that
    // call this assert a successful one beforehand.
    const VM_CSymbolTable& roGlobals = *_roCompiler.GetGlobalSymbols();
    for (std::uint32_t i = 0; i < roGlobals.GetCount(); ++i)
    {
        const VM_CSymbol* poSymbol = roGlobals.GetSymbol(i);
        // Functions and variables the scripts define themselves need no library, so only external
        // symbols are kept.
        if (poSymbol->GetReference() != refExternal)
            continue;
        // The parameter count comes from the symbol, but whether the function is variadic is known
        // only to its type. A type id that finds nothing counts as not variadic.
        const VM_CType* poType = _roCompiler.GetTypes()->GetById(poSymbol->GetType());
        aoDeclarations.push_back({poSymbol->GetName(), poSymbol->GetParameterNumber(), poType != nullptr && poType->IsVariadic()});
    }
    return aoDeclarations;
}

// Words a signature for the fault lines: 1 and true give 1 parameter and "..", while 3 and false
// give 3 parameters. The planted-fault test compares these words exactly, so a change here must be
// made there too.
std::string fnDescribe(std::uint32_t _uiNumParams, bool _bVariadic)
{
    return std::to_string(_uiNumParams) + (_uiNumParams == 1 ? " parameter" : " parameters") +
           (_bVariadic ? " and \"..\"" : "");
}

// One line for each fault: a native registered twice, a declared native that no library
// registers, one registered with other parameters than its declaration lists, or a registered
// native that no script declares (linking it is reported: the scripts cannot call it).
std::vector<std::string> fnFaults(const std::vector<SDeclaration>& _aoDeclarations, const std::vector<VM_SNative>& _aoNatives)
{
    std::vector<std::string> astrFaults;
    // Holds pointers into _aoNatives, which must therefore stay unchanged while the map is in use.
    std::map<std::string, const VM_SNative*> oRegistered;
    // emplace keeps the first entry of a name and refuses later ones, so a name registered three
    // times gives two lines, and the comparison below uses the first registration.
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
        // Both parts must agree: a declaration with 2 parameters against a native with 2
        // parameters and ".." has equal counts and is still a fault.
        if (roNative.m_ucNumParams != roDeclaration.m_uiNumParams || roNative.m_bVariadic != roDeclaration.m_bVariadic)
            astrFaults.push_back(roDeclaration.m_strName + ": declared with " +
                                 fnDescribe(roDeclaration.m_uiNumParams, roDeclaration.m_bVariadic) + ", registered with " +
                                 fnDescribe(roNative.m_ucNumParams, roNative.m_bVariadic));
    }
    // The names gathered for the opposite direction, from the registered natives back to the
    // declarations.
    std::set<std::string> oDeclared;
    for (const SDeclaration& roDeclaration : _aoDeclarations)
        oDeclared.insert(roDeclaration.m_strName);
    // Walking the map rather than the vector reports an undeclared name once, even if it was
    // registered twice, and in alphabetical order.
    for (const auto& [rstrName, poNative] : oRegistered)
        if (oDeclared.count(rstrName) == 0)
            astrFaults.push_back(rstrName + ": registered, but no script declares it");
    return astrFaults;
}

// A compile pass over the game's scripts, with the include folders the program gives.
class NativeDeclarationsTest : public ::testing::Test
{
protected:
    // Static because it initialises a member while the fixture is still being constructed.
    static VM_SCompileSettings s_fn_oSettings()
    {
        VM_SCompileSettings oSettings;
        oSettings.m_astrIncludeDirectories = {VZV_SCRIPTS_DIR "/", VZV_SCRIPTS_DIR "/Database/"};
        oSettings.m_strProjectFile = "tq.cnd";
        return oSettings;
    }

    // The order of these members matters: the compiler and the memory take the owner's address and
    // read the settings, so both must be constructed before them and are destroyed after them.
    // GoogleTest builds a new fixture for each test, so no compile sees another's symbols.
    VM_CParser m_oOwner;
    const VM_SCompileSettings m_oSettings = s_fn_oSettings();
    VM_CCompiler m_oCompiler{&m_oOwner, m_oSettings};
    VM_CMemory m_oProgram{&m_oOwner, m_oSettings.m_uiCodeSize, m_oSettings.m_uiHeapSize};
};

} // namespace

TEST_F(NativeDeclarationsTest, EveryNativeTheScriptsDeclareIsRegisteredWithItsParametersAndEveryRegisteredOneDeclared)
{
    // An assertion rather than an expectation: after a failed compile the symbol table would not
    // be worth comparing.
    ASSERT_EQ(m_oCompiler.CompileProject(&m_oProgram), VM_eCompile_Ok) << m_oCompiler.GetError().m_fn_strFormat();
    EXPECT_THAT(fnFaults(fnDeclarations(m_oCompiler), fnRegisteredNatives()), ::testing::IsEmpty());
}

TEST_F(NativeDeclarationsTest, EveryFunctionTheProgramCallsByNameIsExportedWithTheArgumentsItPasses)
{
    ASSERT_EQ(m_oCompiler.CompileProject(&m_oProgram), VM_eCompile_Ok) << m_oCompiler.GetError().m_fn_strFormat();
    // The start and the end, the state machine's steps, the race's events and end, a debug race.
    const struct
    {
        const char* m_szName;
        int m_iNumArguments;
    } aoCalls[] = {
        {"CreateLocalDatabaseJoins", 4}, {"DI5Constructor", 6},         {"SetGameSaveToLoad", 2},
        {"DI5Destructor", 0},            {"DestroyLocalDatabaseJoins", 0}, {"GameManager_FireStateLeave", 1},
        {"GameManager_FireStateEnter", 1}, {"GameManager_FireDoAction", 1}, {"NotifyRaceStop", 0},
        {"SendEvent", 6},                {"SendEvent2", 12},            {"SendEvent2ClientOnly", 12},
        {"SendSoundEvent", 2},           {"fnLaunchDebugRace_Init", 1}, {"fnLaunchDebugRace_Loop", 0},
    };
    // Read only after the compile, which is given this memory to write the program into.
    const VM_CInterface* poExports = m_oProgram.GetExportInterface();
    ASSERT_NE(poExports, nullptr);
    for (const auto& roCall : aoCalls)
    {
        // A missing export ends the test here, since the next line needs the message; a wrong
        // argument count only records a failure and the loop goes on to the other calls.
        const VM_CMessage* poMessage = poExports->GetMessage(roCall.m_szName);
        ASSERT_NE(poMessage, nullptr) << roCall.m_szName << " is not exported";
        EXPECT_EQ(poMessage->m_fn_iGetFunctionNumParameters(), roCall.m_iNumArguments) << roCall.m_szName;
    }
}

TEST_F(NativeDeclarationsTest, APlantedFaultInTheDeclarationsIsNamed)
{
    // The project's declarations with one of each fault planted: a native no library registers,
    // a parameter too many, a ".." missing or misplaced, a declaration left out.
    const std::vector<std::pair<std::string, std::string>> aoEdits = {
        {"extern func void println(szx text);",
         "extern func void println(szx text);\nextern func i32x Vzv_RegisteredByNobody(i32x value);"},
        {"extern func i32x strlen(szx text);", "extern func i32x strlen(szx text, szx more);"},
        {"extern func szx substring(szx text, i32x start, i32x count);", "extern func szx substring(szx text, ..);"},
        {"extern func szx strcat(szx a, szx b);", ""},
        {"extern func i32x Join(i32x database, i32x constant, ..);", "extern func i32x Join(i32x database, i32x constant);"},
        {"extern func i32x Join_iFind(i32x join, i32x returnType, i32x value, ..);",
         "extern func i32x Join_iFind(i32x join, i32x returnType, i32x value);"},
    };
    // Both declaration files are joined into one text, so an edit applies whichever file holds its
    // declaration.
    std::string strText;
    for (const char* szFile : {VZV_SCRIPTS_DIR "/natives.cn", VZV_SCRIPTS_DIR "/Database/database.cn"})
    {
        std::ifstream oFile(szFile);
        ASSERT_TRUE(oFile) << szFile;
        std::stringstream oContent;
        oContent << oFile.rdbuf();
        strText += oContent.str();
    }
    for (const auto& [rstrDeclaration, rstrPlanted] : aoEdits)
    {
        // The declaration must match character for character. If a script's declaration is
        // reworded or respaced, the test stops here instead of compiling a text without its
        // planted fault.
        const std::size_t uiAt = strText.find(rstrDeclaration);
        ASSERT_NE(uiAt, std::string::npos) << rstrDeclaration;
        strText.replace(uiAt, rstrDeclaration.size(), rstrPlanted);
    }
    // The compile is expected to succeed despite the planted faults: they are disagreements with
    // the libraries' tables, which only fnFaults looks at.
    ASSERT_EQ(m_oCompiler.CompileText(&m_oProgram, "planted.cn", strText), VM_eCompile_Ok)
        << m_oCompiler.GetError().m_fn_strFormat();
    // Six edits must give exactly these six lines, in any order. One more would mean that a native
    // is at fault without having been planted, for instance one that neither of the two files
    // declares.
    EXPECT_THAT(fnFaults(fnDeclarations(m_oCompiler), fnRegisteredNatives()),
                ::testing::UnorderedElementsAre(
                    "Vzv_RegisteredByNobody: declared, but no library registers it",
                    "strlen: declared with 2 parameters, registered with 1 parameter",
                    "substring: declared with 1 parameter and \"..\", registered with 3 parameters",
                    "strcat: registered, but no script declares it",
                    "Join: declared with 2 parameters, registered with 2 parameters and \"..\"",
                    "Join_iFind: declared with 3 parameters, registered with 3 parameters and \"..\""));
}

// Works on the tables alone, so it needs neither the fixture nor a compile.
TEST(NativeTablesTest, ANativeRegisteredByTwoLibrariesIsAFault)
{
    std::vector<VM_SNative> aoNatives = fnRegisteredNatives();
    aoNatives.push_back(aoNatives.front());
    // With no declarations every registered native is also reported as undeclared, so the check
    // below looks for the one line among many instead of comparing the whole list.
    const std::vector<std::string> astrFaults = fnFaults({}, aoNatives);
    EXPECT_THAT(astrFaults, ::testing::Contains(std::string(aoNatives.front().m_szName) + ": registered twice"));
}
