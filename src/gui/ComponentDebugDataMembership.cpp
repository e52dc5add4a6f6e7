// The edition record's membership of the mouse edition list: here, so that the record's own
// code (ComponentDebugData.cpp) needs nothing of the list that holds it.
#include "gui/ComponentDebugData.h"

#include "core/basic/Assert.h"
#include "gui/MouseEditionList.h"

#include <cstdint>

Gui_CComponentDebugData::~Gui_CComponentDebugData()
{
    if (!m_bEditable)
        return;
    if (VZ_CHECK(m_poMouseEditionList != nullptr, "no editable component list!"))
        m_poMouseEditionList->m_fn_vRemove(this);
}

void Gui_CComponentDebugData::m_fn_vSetEditable(bool _bEditable)
{
    const std::int32_t bEditable = _bEditable ? 1 : 0;
    if (bEditable == m_bEditable)
        return;
    if (!VZ_CHECK(m_poMouseEditionList != nullptr, "no editable component list!"))
        return;
    if (bEditable)
        m_poMouseEditionList->m_fn_vAdd(this);
    else
        m_poMouseEditionList->m_fn_vRemove(this);
    m_bEditable = bEditable;
}
