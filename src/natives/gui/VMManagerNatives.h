// Inside the GUI's script library: what its natives share (the components their arguments
// name, the one check that refuses a missing one, the menu engine's screen factors) and the
// natives of each group, which VMManager.cpp lists in one table in registration order.
#pragma once

#include "script/lib/NativeSupport.h"

#include <cstdint>

class Gui_CComponent;
class Gui_CContainer;
class Gui_CManager;
class Gui_CObject;
class Gui_CVMManager;

namespace Gui_Natives {

// What a native writes when it refuses its arguments: nothing (it has no result), the integer
// 0, the float 0, a null object or an empty text.
enum EResult
{
    eResult_None,
    eResult_Int,
    eResult_Float,
    eResult_Object,
    eResult_Text,
};

Gui_CVMManager* fnLibrary(void* _pContext);
// The library's manager; null (reported) when the library has none.
Gui_CManager* fnManager(void* _pContext);

// The live component a handle names: null for 0, a stale handle (the component was deleted,
// its handle renewed) or any other number.
Gui_CComponent* fnFind(std::int32_t _iHandle);
void fnWriteDefault(Net_CArgument* _poResult, EResult _eResult);
// The component of argument _uiIndex; null after the report (the expression names the
// argument, the message the native) and the default result.
Gui_CComponent* fnComponent(const VM_CNativeArgs& _roArgs, unsigned _uiIndex, Net_CArgument* _poResult,
                            EResult _eResult, const char* _szMessage, const char* _szExpression = "poComponent");
// The same for the natives of containers only and of objects only: a component of the other
// kind is reported as well.
Gui_CContainer* fnContainer(const VM_CNativeArgs& _roArgs, unsigned _uiIndex, Net_CArgument* _poResult,
                            EResult _eResult, const char* _szMessage);
Gui_CObject* fnObject(const VM_CNativeArgs& _roArgs, unsigned _uiIndex, Net_CArgument* _poResult, EResult _eResult,
                      const char* _szMessage, const char* _szExpression = "poObject");
// A component as the scripts hold it: its handle, or a null object.
void fnSetComponent(Net_CArgument* _poResult, const Gui_CComponent* _poComponent);

// Scripts place in menu units of a 1024 x 768 screen; the components hold GUI pixels. The
// menu engine's factors (viewport / design size) convert; without an engine they are 1.
struct SFactors
{
    float m_fX = 1.0f;
    float m_fY = 1.0f;

    float m_fn_fToMenuX(float _fPixels) const { return m_fX != 0.0f ? _fPixels / m_fX : 0.0f; }
    float m_fn_fToMenuY(float _fPixels) const { return m_fY != 0.0f ? _fPixels / m_fY : 0.0f; }
};
SFactors fnFactors(void* _pContext);

// ---- Creation, tree, interfaces and data (VMManagerTree.cpp) -------------------------------
VM_NATIVE(fnNewObject);
VM_NATIVE(fnNewContainer);
VM_NATIVE(fnDeleteComponent);
VM_NATIVE(fnSetInterface);
VM_NATIVE(fnGetNumInterface);
VM_NATIVE(fnAddInterface);
VM_NATIVE(fnRemoveInterface);
VM_NATIVE(fnSetComponentNumber);
VM_NATIVE(fnSetData);
VM_NATIVE(fnGetData);
VM_NATIVE(fnGetPrimaryData);
VM_NATIVE(fnGetDataFromInterface);
VM_NATIVE(fnManagerComponent);
VM_NATIVE(fnGetManagerComponent);
VM_NATIVE(fnMountComponent);
VM_NATIVE(fnMountComponentWithId);
VM_NATIVE(fnUnmountComponent);
VM_NATIVE(fnDebugComponent);
VM_NATIVE(fnIsObject);
VM_NATIVE(fnIsContainer);
VM_NATIVE(fnIsAncestor);
VM_NATIVE(fnGetParent);
VM_NATIVE(fnGetThis);
VM_NATIVE(fnGetComponentNumber);
VM_NATIVE(fnGetActiveComponentNumber);
VM_NATIVE(fnGetComponentName);
VM_NATIVE(fnGetComponent);
VM_NATIVE(fnGetId);

// ---- Focus, events and neighbours (VMManagerTree.cpp) -------------------------------------
VM_NATIVE(fnGiveFocus);
VM_NATIVE(fnLockFocus);
VM_NATIVE(fnUnlockFocus);
VM_NATIVE(fnUseFocus);
VM_NATIVE(fnGetFocusComponent);
VM_NATIVE(fnForceCallback);
VM_NATIVE(fnCatchEvent);
VM_NATIVE(fnSetUpComponent);
VM_NATIVE(fnSetDownComponent);
VM_NATIVE(fnSetLeftComponent);
VM_NATIVE(fnSetRightComponent);
VM_NATIVE(fnGetUpComponent);
VM_NATIVE(fnGetDownComponent);
VM_NATIVE(fnGetLeftComponent);
VM_NATIVE(fnGetRightComponent);
VM_NATIVE(fnSetCanReceiptDrop);

// ---- Looks, flags, geometry and pop-ups (VMManagerGeometry.cpp) ---------------------------
VM_NATIVE(fnAttachSprite);
VM_NATIVE(fnGetSprite);
VM_NATIVE(fnSetAlign);
VM_NATIVE(fnHAlign);
VM_NATIVE(fnVAlign);
VM_NATIVE(fnSetColor);
VM_NATIVE(fnGetColor);
VM_NATIVE(fnSetModulateColor);
VM_NATIVE(fnGetModulateColor);
VM_NATIVE(fnSetScale);
VM_NATIVE(fnGetScale);
VM_NATIVE(fnSetHotspot);
VM_NATIVE(fnSetXHotspot);
VM_NATIVE(fnSetYHotspot);
VM_NATIVE(fnGetXHotspot);
VM_NATIVE(fnGetYHotspot);
VM_NATIVE(fnSetOffset);
VM_NATIVE(fnClip);
VM_NATIVE(fnUnclip);
VM_NATIVE(fnTransparent);
VM_NATIVE(fnOpaque);
VM_NATIVE(fnIsClipped);
VM_NATIVE(fnIsTransparent);
VM_NATIVE(fnIsHidden);
VM_NATIVE(fnIsEnabled);
VM_NATIVE(fnIsFocused);
VM_NATIVE(fnMoveTo);
VM_NATIVE(fnMove);
VM_NATIVE(fnUseStretchTo);
VM_NATIVE(fnStretchTo);
VM_NATIVE(fnStretchToPixX);
VM_NATIVE(fnStretchToPixY);
VM_NATIVE(fnStretch);
VM_NATIVE(fnAbsPosX);
VM_NATIVE(fnAbsPosY);
VM_NATIVE(fnRelPosX);
VM_NATIVE(fnRelPosY);
VM_NATIVE(fnSizeX);
VM_NATIVE(fnSizeY);
VM_NATIVE(fnGoToForeground);
VM_NATIVE(fnGoToBackground);
VM_NATIVE(fnRegisterPopUp);
VM_NATIVE(fnUnregisterPopups);

// ---- Mouse, keys, edition and diagnostics (VMManagerInput.cpp) ----------------------------
VM_NATIVE(fnGetMouseCoordX);
VM_NATIVE(fnGetMouseCoordY);
VM_NATIVE(fnPickComponent);
VM_NATIVE(fnPickDroppableComponent);
VM_NATIVE(fnSetCursorPos);
VM_NATIVE(fnLockCursor);
VM_NATIVE(fnUnlockCursor);
VM_NATIVE(fnGetKeyState);
VM_NATIVE(fnVirtualKeyToScanCode);
VM_NATIVE(fnScanCodeToVirtualKey);
VM_NATIVE(fnScanCodeToKeyname);
VM_NATIVE(fnAllowMouseEdition);
VM_NATIVE(fnSetAvailableUpdate);
VM_NATIVE(fnRecordEditionUpdates);
VM_NATIVE(fnSaveEditionUpdates);
VM_NATIVE(fnPrintGuiComponentNumber);

} // namespace Gui_Natives
