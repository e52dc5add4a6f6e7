// Gui_CVMManager: the GUI's script library. It links the natives that create, delete and post
// to components; the components themselves are the GUI manager's (its pools), and the script
// interfaces set on them are kept here, one per interface of the program.
#pragma once

#include "natives/gui/ScriptInterface.h"
#include "script/lib/NativeSupport.h"

#include <memory>
#include <span>
#include <vector>

class Gui_CComponent;
class Gui_CManager;
class Gui_CMouseEditionList;
class VM_CParser;

class Gui_CVMManager
{
public:
    // Links the GUI's natives (Gui_fnGetNatives), with this library as their context; the
    // components come from _poManager's pools.
    Gui_CVMManager(VM_CParser* _poParser, Gui_CManager* _poManager);
    ~Gui_CVMManager();
    Gui_CVMManager(const Gui_CVMManager&) = delete;
    Gui_CVMManager& operator=(const Gui_CVMManager&) = delete;

    // A new object or container of the manager with the program's interface _iInterface set;
    // null when there is no program, manager or such interface.
    Gui_CComponent* m_fn_poNewObject(int _iInterface);
    Gui_CComponent* m_fn_poNewContainer(int _iInterface);
    // The program's interface _iInterface as the GUI sees it; null (reported) when there is no
    // program or no such interface.
    Gui_CInterface* m_fn_poGetInterface(int _iInterface);
    // Gives a component back to the manager's pools.
    void m_fn_vDeleteComponent(Gui_CComponent* _poComponent);
    Gui_CManager* m_fn_poGetManager() const { return m_poManager; }
    // The program-wide list of the mouse edition, which the manager is given too.
    Gui_CMouseEditionList* m_fn_poGetMouseEditionList() const { return m_poMouseEditionList; }

private:
    VM_CParser* m_poParser;
    Gui_CManager* m_poManager;
    Gui_CMouseEditionList* m_poMouseEditionList = nullptr;
    Gui_CScriptInterfaces m_oInterfaces;
};

// The 117 natives of the GUI script library in registration order: creating and deleting
// components, the registered messages, interfaces and data, focus and neighbours, mounting,
// looks and geometry, pop-ups, mouse and keys, and the mouse edition; "Gui_Post" is what every
// script send to a component compiles to. Their context is the Gui_CVMManager that links them.
std::span<const VM_SNative> Gui_fnGetNatives();
