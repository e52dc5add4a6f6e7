// The GUI script library's natives.
#include "gui/GuiLibrary.h"

#include "core/basic/Assert.h"
#include "core/value/NetMessage.h"
#include "gui/Component.h"
#include "script/vm/Parser.h"

// Lets a script send a message straight to a component given by its handle, and registers that
// native under the name Gui_Post. Bad parameters return false with result 0, while a message that
// nobody handles returns true with result 0.
bool Gui_fnPostMessage(void* /*_pContext*/, VM_CMemory* /*pMemory*/, unsigned uiNumParam, Net_CArgument* _doParams,
                       Net_CArgument* _poResult)
{
    auto* poComponent =
        uiNumParam >= 1
            ? dynamic_cast<Gui_CComponent*>(Net_CMessageTarget::s_fn_poFromHandle(_doParams[0].Get_i32Value()))
            : nullptr;
    // The name and the values make the message; a message holds at most NET_MAX_ARGS - 1.
    if (poComponent == nullptr || uiNumParam < 2 || uiNumParam - 1 >= NET_MAX_ARGS || _doParams[1].GetType() != szt)
    {
        VZ_REPORT("_poComponent", "Gui : bad parameters (Gui_fnPostMessage)");
        _poResult->Set_i32Value(0);
        return false;
    }
    Net_CMessage oMessage;
    oMessage.m_fn_vSetArgCount(uiNumParam - 1);
    for (unsigned i = 1; i < uiNumParam; ++i)
        *oMessage.m_fn_poGetArg(static_cast<int>(i - 1)) = _doParams[i];
    // The count leaves out the handle and the name: a handle, a name and two values are 4
    // parameters, which make a message of 3 arguments and a count of 2.
    const bool bHandled = poComponent->m_fn_bDispatchMessage(&oMessage, static_cast<int>(uiNumParam) - 2);
    _poResult->Set_i32Value(bHandled ? 1 : 0);
    return true;
}

void Gui_fnLinkNatives(VM_CParser* _poParser)
{
    _poParser->LinkExternalFunction(nullptr, "Gui_Post", Gui_fnPostMessage);
}
