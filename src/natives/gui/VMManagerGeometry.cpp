// The GUI natives of a component's looks and place: the sprite of a container and how it is
// aligned, coloured and scaled, the component's flags, its position and size in menu units,
// its z-order, and the pop-ups that make a screen modal.
#include "core/basic/Assert.h"
#include "gui/Container.h"
#include "gui/Manager.h"
#include "gui/Object.h"
#include "gui/menu/MenuEngine.h"
#include "gui/menu/MenuSprite.h"
#include "natives/gui/EditionRecording.h"
#include "natives/gui/VMManagerNatives.h"

namespace Gui_Natives {

namespace {

// The menu engine of the library's manager, or null.
Menu_CEngine* fnEngine(void* _pContext)
{
    // fnManager has already reported a missing manager when this gets null. A manager without a
    // menu engine gives null as well, but with no report from here, so callers check the engine
    // themselves.
    const Gui_CManager* poManager = fnManager(_pContext);
    return poManager != nullptr ? poManager->m_fn_poGetMenuEngine() : nullptr;
}

// A native that answers one integer read from a component: the value, or 0 after the report.
template <typename TGetter>
bool fnAnswerInt(const VM_CNativeArgs& _roArgs, Net_CArgument* _poResult, const char* _szMessage, TGetter _fnGet)
{
    // There is no else branch because fnComponent has by then reported the bad handle and written
    // the integer 0 that eResult_Int asks for. The getter runs only on a component that was found.
    if (const Gui_CComponent* poComponent = fnComponent(_roArgs, 0, _poResult, eResult_Int, _szMessage))
        _poResult->Set_i32Value(_fnGet(*poComponent));
    // A bad component still returns true: the failure shows in the report and the default answer,
    // not in the native's return value.
    return true;
}

// A native that answers one float read from a component.
template <typename TGetter>
bool fnAnswerFloat(const VM_CNativeArgs& _roArgs, Net_CArgument* _poResult, const char* _szMessage, TGetter _fnGet)
{
    // eResult_Float makes the default 0.0f, so a script gets the same value type whether or not
    // the component was found.
    if (const Gui_CComponent* poComponent = fnComponent(_roArgs, 0, _poResult, eResult_Float, _szMessage))
        _poResult->Set_f32Value(_fnGet(*poComponent));
    return true;
}

// A native that changes a component and answers 0.
template <typename TChange>
bool fnChange(const VM_CNativeArgs& _roArgs, Net_CArgument* _poResult, const char* _szMessage, TChange _fnChange)
{
    // The handle is resolved before the callback runs, so the lambdas below can take their
    // component by reference without a null check. They capture oArgs and the factors by
    // reference, which holds because the callback is called here and not kept.
    if (Gui_CComponent* poComponent = fnComponent(_roArgs, 0, _poResult, eResult_Int, _szMessage))
    {
        _fnChange(*poComponent);
        _poResult->Set_i32Value(0);
    }
    return true;
}

// The same for the natives of containers only.
template <typename TChange>
bool fnChangeContainer(const VM_CNativeArgs& _roArgs, Net_CArgument* _poResult, const char* _szMessage, TChange _fnChange)
{
    // fnContainer refuses in two steps: a handle to no component, then a component that is not a
    // container. Both report the same message and write 0, and the change is skipped.
    if (Gui_CContainer* poContainer = fnContainer(_roArgs, 0, _poResult, eResult_Int, _szMessage))
    {
        _fnChange(*poContainer);
        _poResult->Set_i32Value(0);
    }
    return true;
}

// A new size in GUI pixels, then the "StretchTo" announcement, which runs a script handler:
// the component may be gone once it returns.
void fnResize(Gui_CComponent& _roComponent, float _fWidth, float _fHeight)
{
    // Both sides are stored before the announcement, so a handler that reads the size finds the
    // new width and the new height together.
    _roComponent.m_fn_vSetWidth(_fWidth);
    _roComponent.m_fn_vSetHeight(_fHeight);
    // This has to stay the last statement, since _roComponent may refer to a deleted component
    // afterwards. The callers keep to the same rule and do nothing with their component after
    // fnResize.
    _roComponent.m_fn_iNotifyStretchTo();
}

} // namespace

// ---- Container visuals ---------------------------------------------------------------------

// "AttachSprite" (container, sprite) -> 0.
VM_NATIVE(fnAttachSprite)
{
    Gui_CContainer* poContainer = fnContainer(oArgs, 0, _poResult, eResult_Int, "Gui : Bad parameters (Gui_fnAttachSprite)");
    if (poContainer == nullptr)
        return true;
    // The answer is 0 from here on, for the sprite that is not found as well as for the one
    // attached, so the paths below need not write it.
    _poResult->Set_i32Value(0);
    Menu_CEngine* poEngine = fnEngine(_pContext);
    // The lookup is made under the sprite kind, which is what the cast to Menu_CSprite relies on.
    // Changing the kind means changing the cast with it.
    auto* poSprite = poEngine != nullptr
                         ? static_cast<Menu_CSprite*>(poEngine->m_fn_roGetHandles().m_fn_pFind(Menu_eHandle_Sprite, oArgs.m_fn_iGetHandle(1)))
                         : nullptr;
    // No engine and no sprite under the handle both end here. The container is left as it was, so
    // a failed call does not take away a sprite it already shows.
    if (poSprite == nullptr)
    {
        VZ_REPORT("poSprite", "Gui : bad parameters (Gui_fnAttachSprite)");
        return true;
    }
    poContainer->m_fn_vAttachSprite(poSprite);
    return true;
}

// "GetSprite" (container) -> the sprite it shows, or a null object.
VM_NATIVE(fnGetSprite)
{
    const Gui_CContainer* poContainer = fnContainer(oArgs, 0, _poResult, eResult_Object, "Gui : Bad parameters (Gui_fnGetSprite)");
    if (poContainer == nullptr)
        return true;
    // The engine is needed only to turn the sprite pointer into a script handle. Without a
    // manager, fnManager reports and the answer below is the null handle.
    Menu_CEngine* poEngine = fnEngine(_pContext);
    Menu_CSprite* poSprite = poContainer->m_fn_poGetSprite();
    // This is the reverse of the lookup in AttachSprite and uses the same handle kind. A container
    // without a sprite is a normal case: it answers 0 with no report.
    Net_fnSetHandleValue(_poResult, poEngine != nullptr && poSprite != nullptr
                                        ? poEngine->m_fn_roGetHandles().m_fn_iGet(Menu_eHandle_Sprite, poSprite)
                                        : 0);
    return true;
}

// "SetAlign" (container, horizontal, vertical) -> 0: codes 0 to 5.
VM_NATIVE(fnSetAlign)
{
    return fnChangeContainer(oArgs, _poResult, "Gui : Bad parameters (Gui_fnSetAlign)", [&](Gui_CContainer& _roContainer) {
        // Argument 1 is the horizontal code and argument 2 the vertical one; HAlign and VAlign
        // read them back separately.
        _roContainer.m_fn_vSetAlign(oArgs.m_fn_iGetInt(1), oArgs.m_fn_iGetInt(2));
    });
}

VM_NATIVE(fnHAlign)
{
    // A bad container answers 0, which is also a valid alignment code, so only the report tells
    // the two apart.
    if (const Gui_CContainer* poContainer = fnContainer(oArgs, 0, _poResult, eResult_Int, "Gui : Bad parameters (Gui_fnHAlign)"))
        _poResult->Set_i32Value(poContainer->m_fn_iGetAlignX());
    return true;
}

VM_NATIVE(fnVAlign)
{
    if (const Gui_CContainer* poContainer = fnContainer(oArgs, 0, _poResult, eResult_Int, "Gui : Bad parameters (Gui_fnVAlign)"))
        _poResult->Set_i32Value(poContainer->m_fn_iGetAlignY());
    return true;
}

// "SetColor" (component, ARGB) -> 0: a container's colour; an object passes it to its children.
VM_NATIVE(fnSetColor)
{
    return fnChange(oArgs, _poResult, "Gui : Bad parameters (Gui_fnSetColor)", [&](Gui_CComponent& _roComponent) {
        // Script integers are signed, so a colour whose alpha is 0x80 or more arrives negative.
        // The cast keeps the 32 bits: -65536 becomes 0xFFFF0000, opaque red.
        _roComponent.m_fn_vSetColor(static_cast<std::uint32_t>(oArgs.m_fn_iGetInt(1)));
    });
}

VM_NATIVE(fnGetColor)
{
    // Only a container can be asked for its colour, although SetColor takes any component: an
    // object handle is reported here and answers 0. The cast back to signed keeps the bits, so
    // 0xFFFFFFFF is answered as -1.
    if (const Gui_CContainer* poContainer = fnContainer(oArgs, 0, _poResult, eResult_Int, "Gui : Bad parameters (Gui_fnGetColor)"))
        _poResult->Set_i32Value(static_cast<std::int32_t>(poContainer->m_fn_uiGetColor()));
    return true;
}

// "SetModulateColor" (component, ARGB) -> 0: its own modulate colour.
VM_NATIVE(fnSetModulateColor)
{
    return fnChange(oArgs, _poResult, "Gui : Bad parameters (Gui_fnSetModulateColor)", [&](Gui_CComponent& _roComponent) {
        _roComponent.m_fn_vSetModulateColor(static_cast<std::uint32_t>(oArgs.m_fn_iGetInt(1)));
    });
}

VM_NATIVE(fnGetModulateColor)
{
    // Unlike GetColor, this works on objects and containers alike, since the modulate colour
    // belongs to the component itself.
    return fnAnswerInt(oArgs, _poResult, "Gui : Bad parameters (Gui_fnGetModulateColor)", [](const Gui_CComponent& _roComponent) {
        return static_cast<std::int32_t>(_roComponent.m_fn_uiGetModulateColor());
    });
}

// "SetScale" (container, scale) -> 0: the sprite's scale.
VM_NATIVE(fnSetScale)
{
    return fnChangeContainer(oArgs, _poResult, "Gui : Bad parameters (Gui_fnSetScale)", [&](Gui_CContainer& _roContainer) {
        // The scale is passed as given, with no screen factor: it is a ratio and not a length in
        // menu units.
        _roContainer.m_fn_vSetScale(oArgs.m_fn_fGetFloat(1));
    });
}

VM_NATIVE(fnGetScale)
{
    if (const Gui_CContainer* poContainer = fnContainer(oArgs, 0, _poResult, eResult_Float, "Gui : Bad parameters (Gui_fnGetScale)"))
        _poResult->Set_f32Value(poContainer->m_fn_fGetScale());
    return true;
}

// "SetHotspot" (container, x, y) -> 0, in menu units.
VM_NATIVE(fnSetHotspot)
{
    // fnFactors turns menu units into GUI pixels and differs per axis. With a horizontal factor of
    // 1.5, an x of 100 is stored as 150 pixels. Without an engine it gives the default SFactors
    // and reports nothing.
    const SFactors oFactors = fnFactors(_pContext);
    return fnChangeContainer(oArgs, _poResult, "Gui : Bad parameters (Gui_fnSetHotspot)", [&](Gui_CContainer& _roContainer) {
        _roContainer.m_fn_vSetHotSpot(oArgs.m_fn_fGetFloat(1) * oFactors.m_fX, oArgs.m_fn_fGetFloat(2) * oFactors.m_fY);
    });
}

VM_NATIVE(fnSetXHotspot)
{
    const SFactors oFactors = fnFactors(_pContext);
    return fnChangeContainer(oArgs, _poResult, "Gui : Bad parameters (Gui_fnSetXHotspot)", [&](Gui_CContainer& _roContainer) {
        // Only the horizontal factor applies here; SetYHotspot uses the vertical one. Mixing them
        // up would show only where the two factors differ.
        _roContainer.m_fn_vSetHotSpotX(oArgs.m_fn_fGetFloat(1) * oFactors.m_fX);
    });
}

VM_NATIVE(fnSetYHotspot)
{
    const SFactors oFactors = fnFactors(_pContext);
    return fnChangeContainer(oArgs, _poResult, "Gui : Bad parameters (Gui_fnSetYHotspot)", [&](Gui_CContainer& _roContainer) {
        _roContainer.m_fn_vSetHotSpotY(oArgs.m_fn_fGetFloat(1) * oFactors.m_fY);
    });
}

VM_NATIVE(fnGetXHotspot)
{
    // The container holds the hotspot in GUI pixels, so it is converted back to menu units, the
    // units the setters take.
    if (const Gui_CContainer* poContainer = fnContainer(oArgs, 0, _poResult, eResult_Float, "Gui : Bad parameters (Gui_fnGetXHotspot)"))
        _poResult->Set_f32Value(fnFactors(_pContext).m_fn_fToMenuX(poContainer->m_fn_fGetHotSpotX()));
    return true;
}

VM_NATIVE(fnGetYHotspot)
{
    if (const Gui_CContainer* poContainer = fnContainer(oArgs, 0, _poResult, eResult_Float, "Gui : Bad parameters (Gui_fnGetYHotspot)"))
        _poResult->Set_f32Value(fnFactors(_pContext).m_fn_fToMenuY(poContainer->m_fn_fGetHotSpotY()));
    return true;
}

// "SetOffset" (container, x, y) -> 0, in menu units.
VM_NATIVE(fnSetOffset)
{
    const SFactors oFactors = fnFactors(_pContext);
    return fnChangeContainer(oArgs, _poResult, "Gui : Bad parameters (Gui_fnSetOffset)", [&](Gui_CContainer& _roContainer) {
        // The offset is scaled per axis like the hotspot, so scripts give both in the same units.
        _roContainer.m_fn_vSetOffset(oArgs.m_fn_fGetFloat(1) * oFactors.m_fX, oArgs.m_fn_fGetFloat(2) * oFactors.m_fY);
    });
}

// ---- Flags -----------------------------------------------------------------------------------

VM_NATIVE(fnClip)
{
    return fnChange(oArgs, _poResult, "Gui : Bad parameters (Gui_fnClip)", [](Gui_CComponent& _roComponent) { _roComponent.m_fn_vClip(); });
}

VM_NATIVE(fnUnclip)
{
    return fnChange(oArgs, _poResult, "Gui : Bad parameters (Gui_fnUnclip)", [](Gui_CComponent& _roComponent) { _roComponent.m_fn_vUnclip(); });
}

VM_NATIVE(fnTransparent)
{
    // Transparent and Opaque write opposite values to one flag, so repeating either changes
    // nothing and the last call decides.
    return fnChange(oArgs, _poResult, "Gui : Bad parameters (Gui_fnTransparent)",
                    [](Gui_CComponent& _roComponent) { _roComponent.m_fn_vSetTransparent(true); });
}

VM_NATIVE(fnOpaque)
{
    return fnChange(oArgs, _poResult, "Gui : Bad parameters (Gui_fnOpaque)",
                    [](Gui_CComponent& _roComponent) { _roComponent.m_fn_vSetTransparent(false); });
}

VM_NATIVE(fnIsClipped)
{
    // The answer is made exactly 1 or 0, unlike IsHidden and IsFocused, which answer the bit
    // itself.
    return fnAnswerInt(oArgs, _poResult, "Gui : Bad parameters (Gui_fnIsClipped)",
                       [](const Gui_CComponent& _roComponent) { return _roComponent.m_fn_bIsClipped() ? 1 : 0; });
}

VM_NATIVE(fnIsTransparent)
{
    return fnAnswerInt(oArgs, _poResult, "Gui : Bad parameters (Gui_fnIsTransparent)",
                       [](const Gui_CComponent& _roComponent) { return _roComponent.m_fn_bIsTransparent() ? 1 : 0; });
}

// "IsHidden" -> the hidden flag's own value (16), "IsFocused" the focused flag's (2).
VM_NATIVE(fnIsHidden)
{
    // A script has to test this for non-zero: a hidden component answers 16 and a visible one 0,
    // so a comparison with 1 would fail in both cases.
    return fnAnswerInt(oArgs, _poResult, "Gui : Bad parameters (Gui_fnIsHidden)", [](const Gui_CComponent& _roComponent) {
        return static_cast<std::int32_t>(_roComponent.m_fn_uiGetFlags() & Gui_eFlag_Hidden);
    });
}

VM_NATIVE(fnIsEnabled)
{
    return fnAnswerInt(oArgs, _poResult, "Gui : Bad parameters (Gui_fnIsEnabled)",
                       [](const Gui_CComponent& _roComponent) { return _roComponent.m_fn_bIsEnabled() ? 1 : 0; });
}

VM_NATIVE(fnIsFocused)
{
    // The flag is masked and not reduced to 1, so a focused component answers 2 and one without
    // the focus 0.
    return fnAnswerInt(oArgs, _poResult, "Gui : Bad parameters (Gui_fnIsFocused)", [](const Gui_CComponent& _roComponent) {
        return static_cast<std::int32_t>(_roComponent.m_fn_uiGetFlags() & Gui_eFlag_Focused);
    });
}

// ---- Geometry --------------------------------------------------------------------------------

// "MoveTo" (component, x, y) -> 0: its position in its parent, in menu units.
VM_NATIVE(fnMoveTo)
{
    const SFactors oFactors = fnFactors(_pContext);
    return fnChange(oArgs, _poResult, "Gui : bad parameters (Gui_fnMoveTo)", [&](Gui_CComponent& _roComponent) {
        // The call is recorded before the position changes, and only for a component that was
        // found. Among the natives here that move or resize, only MoveTo and StretchTo record an
        // edition call.
        Gui_fnRecordEditionCall(pMemory, &_roComponent, Gui_eEditionCall_MoveTo);
        _roComponent.m_fn_vSetRelativePosition(oArgs.m_fn_fGetFloat(1) * oFactors.m_fX, oArgs.m_fn_fGetFloat(2) * oFactors.m_fY);
    });
}

// "Move" (component, dx, dy) -> 0; its report names MoveTo.
VM_NATIVE(fnMove)
{
    const SFactors oFactors = fnFactors(_pContext);
    return fnChange(oArgs, _poResult, "Gui : bad parameters (Gui_fnMoveTo)", [&](Gui_CComponent& _roComponent) {
        // The current position is already in GUI pixels, so only the step is scaled. From 30
        // pixels, a dx of 10 with a factor of 2 gives 30 + 20 = 50; scaling the sum would move the
        // component even for a step of 0.
        _roComponent.m_fn_vSetRelativePosition(_roComponent.m_fn_fGetRelativeX() + oArgs.m_fn_fGetFloat(1) * oFactors.m_fX,
                                               _roComponent.m_fn_fGetRelativeY() + oArgs.m_fn_fGetFloat(2) * oFactors.m_fY);
    });
}

// "UseStretchTo" (component, flag): whether size changes are announced by "StretchTo".
VM_NATIVE(fnUseStretchTo)
{
    // eResult_None means that this native writes no result, neither for a bad component nor after
    // the change. Any non-zero flag turns the announcement on.
    if (Gui_CComponent* poComponent = fnComponent(oArgs, 0, _poResult, eResult_None, "Gui : Bad parameters (Gui_fnUseStretchTo)"))
        poComponent->m_fn_vSetUseStretchTo(oArgs.m_fn_iGetInt(1) != 0);
    return true;
}

// "StretchTo" (component, width, height) -> 0, in menu units.
VM_NATIVE(fnStretchTo)
{
    Gui_CComponent* poComponent = fnComponent(oArgs, 0, _poResult, eResult_Int, "Gui : Bad parameters (Gui_fnStretchTo)");
    if (poComponent == nullptr)
        return true;
    // The answer is written before the resize because fnResize may run a script handler that
    // deletes the component; after it, the native only returns.
    _poResult->Set_i32Value(0);
    const SFactors oFactors = fnFactors(_pContext);
    Gui_fnRecordEditionCall(pMemory, poComponent, Gui_eEditionCall_StretchTo);
    // The arguments are read and scaled before fnResize is entered, so both new sides are fixed
    // before any handler runs.
    fnResize(*poComponent, oArgs.m_fn_fGetFloat(1) * oFactors.m_fX, oArgs.m_fn_fGetFloat(2) * oFactors.m_fY);
    return true;
}

// "StretchToPixX", "StretchToPixY" (component, pixels) -> 0: one side in GUI pixels.
VM_NATIVE(fnStretchToPixX)
{
    Gui_CComponent* poComponent = fnComponent(oArgs, 0, _poResult, eResult_Int, "Gui : Bad parameters (Gui_fnStretchToPixX)");
    if (poComponent == nullptr)
        return true;
    _poResult->Set_i32Value(0);
    // The value is taken as pixels, with no screen factor: 200 means 200 pixels at any resolution.
    // The current height is passed along unchanged, since fnResize sets both sides.
    fnResize(*poComponent, oArgs.m_fn_fGetFloat(1), poComponent->m_fn_fGetHeight());
    return true;
}

VM_NATIVE(fnStretchToPixY)
{
    Gui_CComponent* poComponent = fnComponent(oArgs, 0, _poResult, eResult_Int, "Gui : Bad parameters (Gui_fnStretchToPixY)");
    if (poComponent == nullptr)
        return true;
    _poResult->Set_i32Value(0);
    // The width is handed back as it is and only the height is new; the announcement goes out as
    // for a change of both.
    fnResize(*poComponent, poComponent->m_fn_fGetWidth(), oArgs.m_fn_fGetFloat(1));
    return true;
}

// "Stretch" (component, dw, dh) -> 0: the size grown by menu units.
VM_NATIVE(fnStretch)
{
    Gui_CComponent* poComponent = fnComponent(oArgs, 0, _poResult, eResult_Int, "Gui : Bad parameters (Gui_fnStretch)");
    if (poComponent == nullptr)
        return true;
    _poResult->Set_i32Value(0);
    const SFactors oFactors = fnFactors(_pContext);
    // As in Move, the current size is in pixels and only the growth is scaled. A width of 100
    // pixels with a dw of -10 and a factor of 2 becomes 100 - 20 = 80, so a negative value shrinks
    // the component.
    fnResize(*poComponent, poComponent->m_fn_fGetWidth() + oArgs.m_fn_fGetFloat(1) * oFactors.m_fX,
             poComponent->m_fn_fGetHeight() + oArgs.m_fn_fGetFloat(2) * oFactors.m_fY);
    return true;
}

VM_NATIVE(fnAbsPosX)
{
    const SFactors oFactors = fnFactors(_pContext);
    // This reads the component's own X, while RelPosX reads its position in its parent, the one
    // that MoveTo sets.
    return fnAnswerFloat(oArgs, _poResult, "Gui : Bad parameters (Gui_fnAbsPosX)",
                         [&](const Gui_CComponent& _roComponent) { return oFactors.m_fn_fToMenuX(_roComponent.m_fn_fGetX()); });
}

VM_NATIVE(fnAbsPosY)
{
    const SFactors oFactors = fnFactors(_pContext);
    return fnAnswerFloat(oArgs, _poResult, "Gui : Bad parameters (Gui_fnAbsPosY)",
                         [&](const Gui_CComponent& _roComponent) { return oFactors.m_fn_fToMenuY(_roComponent.m_fn_fGetY()); });
}

VM_NATIVE(fnRelPosX)
{
    // The factors are fetched before the component is checked, which is harmless for a bad handle:
    // the getter is then not called and the answer stays 0.0f.
    const SFactors oFactors = fnFactors(_pContext);
    return fnAnswerFloat(oArgs, _poResult, "Gui : Bad parameters (Gui_fnRelPosX)",
                         [&](const Gui_CComponent& _roComponent) { return oFactors.m_fn_fToMenuX(_roComponent.m_fn_fGetRelativeX()); });
}

VM_NATIVE(fnRelPosY)
{
    const SFactors oFactors = fnFactors(_pContext);
    return fnAnswerFloat(oArgs, _poResult, "Gui : Bad parameters (Gui_fnRelPosY)",
                         [&](const Gui_CComponent& _roComponent) { return oFactors.m_fn_fToMenuY(_roComponent.m_fn_fGetRelativeY()); });
}

VM_NATIVE(fnSizeX)
{
    const SFactors oFactors = fnFactors(_pContext);
    // The size is answered in menu units, also after StretchToPixX, which took pixels. The two
    // numbers differ whenever the horizontal factor is not 1.
    return fnAnswerFloat(oArgs, _poResult, "Gui : Bad parameters (Gui_fnSizeX)",
                         [&](const Gui_CComponent& _roComponent) { return oFactors.m_fn_fToMenuX(_roComponent.m_fn_fGetWidth()); });
}

VM_NATIVE(fnSizeY)
{
    const SFactors oFactors = fnFactors(_pContext);
    return fnAnswerFloat(oArgs, _poResult, "Gui : Bad parameters (Gui_fnSizeY)",
                         [&](const Gui_CComponent& _roComponent) { return oFactors.m_fn_fToMenuY(_roComponent.m_fn_fGetHeight()); });
}

// "GoToForeground", "GoToBackground" (object, slot id) -> 0.
VM_NATIVE(fnGoToForeground)
{
    // fnObject accepts objects only; a container handle is reported and answers 0. The second
    // argument is a plain integer, the slot id, and not a component handle.
    if (Gui_CObject* poObject = fnObject(oArgs, 0, _poResult, eResult_Int, "Gui : bad parameters (Gui_GoToForeground)"))
    {
        poObject->m_fn_vGoToForeground(oArgs.m_fn_iGetInt(1));
        _poResult->Set_i32Value(0);
    }
    return true;
}

VM_NATIVE(fnGoToBackground)
{
    if (Gui_CObject* poObject = fnObject(oArgs, 0, _poResult, eResult_Int, "Gui : bad parameters (Gui_GoToBackground)"))
    {
        poObject->m_fn_vGoToBackground(oArgs.m_fn_iGetInt(1));
        _poResult->Set_i32Value(0);
    }
    return true;
}

// ---- Pop-ups ---------------------------------------------------------------------------------

// "RegisterPopUp" (any, component): input goes only to the pop-ups from now on. The first
// argument is not read.
VM_NATIVE(fnRegisterPopUp)
{
    // The component comes from fnFind and not fnComponent, so a handle that finds nothing reaches
    // the manager as null with no report from here. No result is written.
    if (Gui_CManager* poManager = fnManager(_pContext); poManager != nullptr)
        poManager->m_fn_vRegisterPopUp(fnFind(oArgs.m_fn_iGetHandle(1)));
    return true;
}

VM_NATIVE(fnUnregisterPopups)
{
    // Like RegisterPopUp, this writes no result, and without a manager it does nothing beyond the
    // report that fnManager makes.
    if (Gui_CManager* poManager = fnManager(_pContext); poManager != nullptr)
        poManager->m_fn_vUnregisterPopups();
    return true;
}

} // namespace Gui_Natives
