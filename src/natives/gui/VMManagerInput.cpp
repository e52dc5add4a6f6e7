// The GUI natives of the mouse and the keyboard (the system cursor through the window manager,
// picking, the platform's key tables), of the mouse edition, and the count of components.
#include "core/basic/Assert.h"
#include "core/basic/Log.h"
#include "devices/video/Keys.h"
#include "gui/Component.h"
#include "gui/ComponentDebugData.h"
#include "gui/Manager.h"
#include "gui/MouseEditionList.h"
#include "gui/menu/MenuEngine.h"
#include "natives/gui/VMManager.h"
#include "natives/gui/VMManagerNatives.h"

namespace Gui_Natives {

namespace {

// The system cursor's screen position, which the manager keeps as its mouse position until
// the next mouse move; (0, 0) without a window manager.
Plat_SPoint fnCursorPos(void* _pContext)
{
    Gui_CManager* poManager = fnManager(_pContext);
    const Plat_SPoint* poPoint = poManager != nullptr ? poManager->m_fn_poGetCursorPos() : nullptr;
    return poPoint != nullptr ? *poPoint : Plat_SPoint{};
}

// PickComponent and PickDroppableComponent: the point in menu units, scaled, tested from the
// root down; a null object without a root.
template <bool bDroppable>
bool fnPick(void* _pContext, const VM_CNativeArgs& _roArgs, Net_CArgument* _poResult)
{
    const Gui_CManager* poManager = fnManager(_pContext);
    Gui_CComponent* poRoot = poManager != nullptr ? poManager->m_fn_poGetObject() : nullptr;
    if (poRoot == nullptr)
    {
        fnSetComponent(_poResult, nullptr);
        return true;
    }
    const SFactors oFactors = fnFactors(_pContext);
    const float fX = _roArgs.m_fn_fGetFloat(0) * oFactors.m_fX;
    const float fY = _roArgs.m_fn_fGetFloat(1) * oFactors.m_fY;
    fnSetComponent(_poResult, bDroppable ? poRoot->m_fn_poHitTestDroppable(fX, fY) : poRoot->m_fn_poHitTest(fX, fY));
    return true;
}

// The edition record of argument 0's container; null (nothing to do) outside edition mode.
Gui_CComponentDebugData* fnDebugData(const VM_CNativeArgs& _roArgs, Net_CArgument* _poResult, const char* _szMessage)
{
    Gui_CComponent* poComponent = fnComponent(_roArgs, 0, _poResult, eResult_Int, _szMessage);
    if (poComponent == nullptr)
        return nullptr;
    _poResult->Set_i32Value(0);
    return poComponent->m_fn_poGetDebugData();
}

} // namespace

// ---- Mouse -----------------------------------------------------------------------------------

// "GetMouseCoord_X", "GetMouseCoord_Y" () -> the system cursor in screen pixels.
VM_NATIVE(fnGetMouseCoordX)
{
    _poResult->Set_i32Value(fnCursorPos(_pContext).m_iX);
    return true;
}

VM_NATIVE(fnGetMouseCoordY)
{
    _poResult->Set_i32Value(fnCursorPos(_pContext).m_iY);
    return true;
}

// "PickComponent" (x, y) -> the deepest enabled, visible component under the point.
VM_NATIVE(fnPickComponent)
{
    return fnPick<false>(_pContext, oArgs, _poResult);
}

// "PickDroppableComponent" (x, y) -> the same among those that can receive drops.
VM_NATIVE(fnPickDroppableComponent)
{
    return fnPick<true>(_pContext, oArgs, _poResult);
}

// "SetCursorPos" (x, y) -> 0: the system cursor to a pixel of the window; the move this causes
// is not input.
VM_NATIVE(fnSetCursorPos)
{
    if (Gui_CManager* poManager = fnManager(_pContext); poManager != nullptr)
        poManager->m_fn_vSetCursorPos(oArgs.m_fn_iGetInt(0), oArgs.m_fn_iGetInt(1));
    _poResult->Set_i32Value(0);
    return true;
}

// "LockCursor" () -> 0: the cursor held at (100, 100); mouse moves then give deltas.
VM_NATIVE(fnLockCursor)
{
    if (Gui_CManager* poManager = fnManager(_pContext); poManager != nullptr)
    {
        poManager->m_fn_vLockCursor(true);
        poManager->m_fn_vSetCursorPos(100, 100);
    }
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnUnlockCursor)
{
    if (Gui_CManager* poManager = fnManager(_pContext); poManager != nullptr)
        poManager->m_fn_vLockCursor(false);
    _poResult->Set_i32Value(0);
    return true;
}

// ---- Keys ------------------------------------------------------------------------------------

// "GetKeyState" (virtual key) -> 1 while the key is down.
VM_NATIVE(fnGetKeyState)
{
    Gui_CManager* poManager = fnManager(_pContext);
    _poResult->Set_i32Value(poManager != nullptr ? poManager->m_fn_iGetKeyState(oArgs.m_fn_iGetInt(0)) : 0);
    return true;
}

// "VirtualKeyToScanCode" (virtual key) -> its scan code, 0 for a key the keyboard lacks.
VM_NATIVE(fnVirtualKeyToScanCode)
{
    _poResult->Set_i32Value(static_cast<std::int32_t>(Plat_fnScanCodeFromVirtualKey(oArgs.m_fn_iGetInt(0))));
    return true;
}

// "ScanCodeToVirtualKey" (scan code) -> its virtual key, 0 when none.
VM_NATIVE(fnScanCodeToVirtualKey)
{
    _poResult->Set_i32Value(Plat_fnVirtualKeyFromScanCode(static_cast<unsigned>(oArgs.m_fn_iGetInt(0)), false));
    return true;
}

// "ScanCodeToKeyname" (scan code, extended) -> the key's name, at most 31 characters; asked as
// a key message would: the scan code in bits 16 to 23, a repeat count of 1, bit 24 for an
// extended key.
VM_NATIVE(fnScanCodeToKeyname)
{
    const auto uiScanCode = static_cast<unsigned>(oArgs.m_fn_iGetInt(0)) & 0xFFu;
    const Plat_LParam lParam = Plat_fnKeyLParam(1, uiScanCode, oArgs.m_fn_iGetInt(1) != 0, false, false, false);
    char szName[32] = {};
    Plat_fnGetKeyNameText(lParam, szName, sizeof(szName));
    _poResult->Set_szValue(szName);
    return true;
}

// ---- Edition and diagnostics -------------------------------------------------------------

// "AllowMouseEdition" (component, flag) -> 0: with an edition record only, the container may be
// moved and resized; allowing it also catches its mouse moves.
VM_NATIVE(fnAllowMouseEdition)
{
    Gui_CComponentDebugData* poDebugData = fnDebugData(oArgs, _poResult, "Gui : Bad parameters (Gui_fnAllowMouseEdition)");
    if (poDebugData == nullptr)
        return true;
    const bool bEditable = oArgs.m_fn_iGetInt(1) != 0;
    poDebugData->m_fn_vSetEditable(bEditable);
    if (bEditable)
        fnFind(oArgs.m_fn_iGetHandle(0))->m_fn_vSetEventBits(Gui_eEvent_MouseMove, GUI_EVENT_CAUGHT, true);
    return true;
}

// "SetAvailableUpdate" (component, mask, flag) -> 0: mask 1 position, 2 size, -1 both.
VM_NATIVE(fnSetAvailableUpdate)
{
    Gui_CComponentDebugData* poDebugData = fnDebugData(oArgs, _poResult, "Gui : Bad parameters (Gui_fnSetAvailableUpdate)");
    if (poDebugData == nullptr)
        return true;
    const std::int32_t iMask = oArgs.m_fn_iGetInt(1);
    poDebugData->m_fn_vSetEditMask(iMask == -1 ? 3 : iMask, oArgs.m_fn_iGetInt(2) != 0);
    return true;
}

// "RecordEditionUpdates" (): the patched lines of the editable containers are collected.
VM_NATIVE(fnRecordEditionUpdates)
{
    if (Gui_CMouseEditionList* poList = fnLibrary(_pContext)->m_fn_poGetMouseEditionList(); poList != nullptr)
        poList->m_fn_vRecordUpdates();
    return true;
}

// "SaveEditionUpdates" (): the collected lines are written into the script sources.
VM_NATIVE(fnSaveEditionUpdates)
{
    if (Gui_CMouseEditionList* poList = fnLibrary(_pContext)->m_fn_poGetMouseEditionList(); poList != nullptr)
        poList->m_fn_vSaveUpdates();
    return true;
}

// "PrintGuiComponentNumber" () -> 0: the manager's components and the menu engine's sprites,
// kits and materials, in the log.
VM_NATIVE(fnPrintGuiComponentNumber)
{
    const Gui_CManager* poManager = fnManager(_pContext);
    const Menu_CEngine* poEngine = poManager != nullptr ? poManager->m_fn_poGetMenuEngine() : nullptr;
    Log_fnPrintf("***************************\n");
    Log_fnPrintf("GUI component number -> %i\n", poManager != nullptr ? poManager->m_fn_iGetComponentCount() : 0);
    Log_fnPrintf("\tsprites : %i\n", poEngine != nullptr ? poEngine->m_fn_iGetNumSprites() : 0);
    Log_fnPrintf("\tkits : %i\n", poEngine != nullptr ? poEngine->m_fn_iGetNumKits() : 0);
    Log_fnPrintf("\tmaterials : %i\n", poEngine != nullptr ? poEngine->m_fn_iGetNumSingles() : 0);
    Log_fnPrintf("\n");
    Log_fnPrintf("***************************\n");
    _poResult->Set_i32Value(0);
    return true;
}

} // namespace Gui_Natives
