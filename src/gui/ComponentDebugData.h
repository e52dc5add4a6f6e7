// Gui_CComponentDebugData: the edition record a component carries in edition mode. For now it
// only marks the component whose handler calls are checked before they run.
#pragma once

class Gui_CMouseEditionList;

class Gui_CComponentDebugData
{
public:
    explicit Gui_CComponentDebugData(Gui_CMouseEditionList* _poList) : m_poList(_poList) {}
    Gui_CMouseEditionList* m_fn_poGetList() const { return m_poList; }

private:
    Gui_CMouseEditionList* m_poList;
};
