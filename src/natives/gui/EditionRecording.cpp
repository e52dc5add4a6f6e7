// The script lines the placing natives record for the mouse edition.
#include "natives/gui/EditionRecording.h"

#include "gui/Component.h"
#include "gui/ComponentDebugData.h"
#include "gui/MouseEditionList.h"
#include "script/vm/DebugCall.h"

#include <string>

// The tests run from cheap to costly: component, editable record, script position, and only then
// the file. The source line is therefore read just for calls that will be recorded.
void Gui_fnRecordEditionCall(const VM_CMemory* _poMemory, Gui_CComponent* _poComponent, Gui_EEditionCall _eCall)
{
    if (_poComponent == nullptr)
        return;
    Gui_CComponentDebugData* poDebugData = _poComponent->m_fn_poGetDebugData();
    if (poDebugData == nullptr || !poDebugData->m_fn_bIsEditable())
        return;
    const char* szFile = VM_fnGetCurrentScriptFile(_poMemory);
    const int iLine = VM_fnGetCurrentScriptLine(_poMemory);
    if (szFile == nullptr || iLine <= 0)
        return;
    // A mount is recorded by file and line alone, so it returns before the source text is read.
    if (_eCall == Gui_eEditionCall_Mount)
    {
        poDebugData->m_fn_vRecordMount(iLine, szFile);
        return;
    }
    std::string strText;
    if (!Gui_fnReadScriptLine(szFile, iLine, &strText))
        return;
    // Mount has already returned, so whatever is not a move is recorded as a stretch; a new call
    // kind would need its own branch here.
    if (_eCall == Gui_eEditionCall_MoveTo)
        poDebugData->m_fn_vRecordMoveTo(iLine, szFile, strText.c_str());
    else
        poDebugData->m_fn_vRecordStretchTo(iLine, szFile, strText.c_str());
}
