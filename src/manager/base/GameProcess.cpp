// The process base: name, enabled flag, log lines and the list of handlers by name.
#include "manager/base/GameProcess.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"

#include <cstring>

void GM2_CGameProcess::m_fn_vSetName(const char* _szName)
{
    if (!VZ_CHECK(_szName != nullptr, "process name null"))
        _szName = "";
    std::strncpy(m_szName, _szName, GM2_PROCESS_NAME_SIZE - 1);
    // strncpy writes no terminator when the name fills the count, so the last byte is set by hand.
    m_szName[GM2_PROCESS_NAME_SIZE - 1] = '\0';
}

void GM2_CGameProcess::m_fn_vLogStart() const
{
    Log_fnPrintf("starting process '%s'...\n", m_szName);
}

void GM2_CGameProcess::m_fn_vLogEnd() const
{
    Log_fnPrintf("process '%s' has ended\n", m_szName);
}

// Only the name's pointer is kept, so the text must outlive the process; GM2_BIND_HANDLER passes a
// literal. Past the limit the handler is reported and left out, and a lookup then gives null.
void GM2_CGameProcess::m_fn_vListHandler(const char* _szHandler, GM2_ETurnKind _eKind, Reg_CBase* _poSlot)
{
    if (!VZ_CHECK(m_iNumHandlers < GM2_MAX_PROCESS_HANDLERS,
                  Basic_fnFormat("process %s: too many handlers (%s)", m_szName, _szHandler)))
        return;
    m_aoHandlers[m_iNumHandlers++] = {_szHandler, _eKind, _poSlot};
}

Reg_CBase* GM2_CGameProcess::m_fn_poFindHandler(const char* _szHandler, GM2_ETurnKind _eKind) const
{
    for (int i = 0; i < m_iNumHandlers; ++i)
    {
        const SHandler& roHandler = m_aoHandlers[i];
        if (std::strcmp(roHandler.m_szName, _szHandler) != 0)
            continue;
        // The kind must match before the slot is handed out, because m_fn_poGetHandler casts it to
        // the asked signature unchecked. The first handler of that name decides: a mismatch ends
        // the search.
        if (!VZ_CHECK(roHandler.m_eKind == _eKind,
                      Basic_fnFormat("process %s: handler %s serves other arguments", m_szName, _szHandler)))
            return nullptr;
        return roHandler.m_poSlot;
    }
    return nullptr;
}
