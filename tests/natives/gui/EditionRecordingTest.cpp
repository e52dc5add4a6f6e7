// What the placing natives record for the mouse edition: the line of the script call in
// progress, read from its source, for an editable container only.
#include "gui/ComponentDebugData.h"
#include "gui/Container.h"
#include "gui/Manager.h"
#include "gui/MouseEditionList.h"
#include "natives/gui/EditionRecording.h"
#include "script/vm/DebugCall.h"
#include "script/vm/Parser.h"
#include "script/vm/ProgramBuilder.h"
#include "support/LogCapture.h"
#include "gui/FakeInterface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// fnDebugCompiler writes this path into the program, so it has to be set before the parser is
// initialised.
std::string g_strSource;
// The script's Record call passes no arguments, so the component and the kind of call reach
// fnRecord through these two globals.
Gui_CComponent* g_poComponent = nullptr;
Gui_EEditionCall g_eCall = Gui_eEditionCall_MoveTo;

// place(): line 3 calls Record(), as a script's MoveTo would be called there; the program is
// compiled for debugging so that the machine knows the line.
VM_ECompileStatus fnDebugCompiler(VM_CParser*, VM_CMemory* _poProgram)
{
    ProgramBuilder oBuilder(*_poProgram);
    VM_CMemory& roCode = oBuilder.m_fn_roCode();
    const int iRecord = oBuilder.m_fn_iExtern("Record");
    const std::int32_t iFile = roCode.AddSourceFile(g_strSource.c_str());
    VM_CSymbol* poPlace = oBuilder.m_fn_poFunction("place", 0, 0);
    // Taken before the first instruction is emitted, so that the symbol's address is that of
    // enterFunction.
    poPlace->SetAddress(static_cast<std::int32_t>(oBuilder.m_fn_uiHere()));
    poPlace->SetInitialized(1);
    roCode.EmitString(VM_EOPCODE_enterFunction, "place");
    roCode.EmitSized(VM_EOPCODE_functionLocation, 1, static_cast<std::uint32_t>(iFile));
    roCode.EmitSymbol(VM_EOPCODE_enter, poPlace);
    // Must come before the external call: this is the line in force while Record runs, and it
    // matches the line of the source below that holds MoveTo.
    roCode.Emit(VM_EOPCODE_line, 3);
    oBuilder.m_fn_uiCallExtern(iRecord, 0);
    roCode.Emit(VM_EOPCODE_leaveFunction);
    oBuilder.m_fn_uiReturnValue(poPlace);
    oBuilder.m_fn_vExport(poPlace);
    oBuilder.m_fn_vLink();
    return VM_eCompile_Ok;
}

bool fnRecord(void*, VM_CMemory* pMemory, unsigned, Net_CArgument*, Net_CArgument*)
{
    Gui_fnRecordEditionCall(pMemory, g_poComponent, g_eCall);
    return true;
}

} // namespace

TEST(EditionRecordingTest, AnEditableContainerRecordsTheLineOfTheCallInProgress)
{
    LogCapture oLog;
    g_strSource = (std::filesystem::current_path() / "screen.cn").string();
    {
        // The inner scope closes the stream, so the text is written out before anything reads the
        // file.
        std::ofstream oFile(g_strSource, std::ios::binary);
        oFile << "func void place(Gui_Component c)\n{\n    StretchTo(c, 100, 50); MoveTo(c, 10, 20);\n}\n";
    }
    // The compiler hook is static and would outlive this test; the old one is kept here and put
    // back at the end.
    const VM_tdfnCompileProject pfnOld = VM_CParser::s_fn_pfnSetCompiler(fnDebugCompiler);
    VM_CParser oParser;
    ASSERT_EQ(oParser.Init({}, "screen.cnd", "debug.cxe", 256, 16, 128, 1, 1, 0, 0, 0, nullptr), 1);
    oParser.LinkExternalFunction(nullptr, "Record", fnRecord);

    std::vector<std::string> astrJournal;
    FakeInterface oInterface("c", &astrJournal);
    Gui_CMouseEditionList oList;
    Gui_CManager oManager(1);
    oManager.m_fn_vSetMouseEditionList(&oList);
    Gui_CContainer* poContainer = oManager.m_fn_poNewContainer(&oInterface);
    Gui_CComponentDebugData& roData = *poContainer->m_fn_poGetDebugData();
    g_poComponent = poContainer;

    // Not editable yet: nothing recorded.
    oParser.CallFunction("place", 0, nullptr, nullptr);
    EXPECT_EQ(roData.m_fn_iGetPositionLine(), -1);

    roData.m_fn_vSetEditable(true);
    for (Gui_EEditionCall eCall : {Gui_eEditionCall_MoveTo, Gui_eEditionCall_StretchTo, Gui_eEditionCall_Mount})
    {
        g_eCall = eCall;
        oParser.CallFunction("place", 0, nullptr, nullptr);
    }
    EXPECT_EQ(roData.m_fn_iGetPositionLine(), 3);
    EXPECT_EQ(roData.m_fn_iGetSizeLine(), 3);
    EXPECT_EQ(roData.m_fn_iGetMountLine(), 3);
    EXPECT_EQ(roData.m_fn_strGetMountFile(), g_strSource);

    // The position is patched after the MoveTo call's first comma.
    poContainer->m_fn_vSetRelativePosition(12.0f, 22.0f);
    // Size and mount lines are recorded too, but just the position is marked as changed, hence a
    // single update below.
    roData.m_fn_vSetMoved();
    ASSERT_EQ(roData.m_fn_iComputeUpdates(), 1);
    Gui_SEditionUpdate oUpdate;
    ASSERT_TRUE(roData.m_fn_bPatchScriptLine(0, &oUpdate));
    // The arguments 10, 20 become 12.0,22.0, with one decimal and no blank after the commas; the
    // StretchTo call, the indent and the line's end stay as they were.
    EXPECT_EQ(oUpdate.strText, "    StretchTo(c, 100, 50); MoveTo(c,12.0,22.0);\n");

    // The source gone, nothing is recorded and the failure is reported.
    Gui_CContainer* poOther = oManager.m_fn_poNewContainer(&oInterface);
    poOther->m_fn_poGetDebugData()->m_fn_vSetEditable(true);
    g_poComponent = poOther;
    g_eCall = Gui_eEditionCall_MoveTo;
    std::filesystem::remove(g_strSource);
    oParser.CallFunction("place", 0, nullptr, nullptr);
    EXPECT_EQ(poOther->m_fn_poGetDebugData()->m_fn_iGetPositionLine(), -1);
    EXPECT_TRUE(oLog.m_fn_bContains("cannot read the script file"));
    g_poComponent = nullptr;
    VM_CParser::s_fn_pfnSetCompiler(pfnOld);
}
