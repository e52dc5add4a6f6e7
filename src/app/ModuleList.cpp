// The ordered start, native linking and reverse stop of the program's modules.
#include "app/ModuleList.h"

#include <utility>

App_CModuleList::App_CModuleList(std::vector<App_SModule> _aoModules) : m_aoModules(std::move(_aoModules))
{
}

App_CModuleList::~App_CModuleList()
{
    m_fn_vStop();
}

bool App_CModuleList::m_fn_bStart()
{
    while (m_uiNumStarted < m_aoModules.size())
    {
        const App_SModule& roModule = m_aoModules[m_uiNumStarted];
        // Counted before it runs: a module that gives up half-way is stopped with the others.
        ++m_uiNumStarted;
        if (roModule.m_fnStart && !roModule.m_fnStart())
            return false;
    }
    return true;
}

void App_CModuleList::m_fn_vLinkNatives()
{
    for (std::size_t i = 0; i < m_uiNumStarted; ++i)
        if (m_aoModules[i].m_fnLinkNatives)
            m_aoModules[i].m_fnLinkNatives();
}

void App_CModuleList::m_fn_vStop()
{
    while (m_uiNumStarted > 0)
    {
        // Counted down before it runs: a stop is never run twice.
        const App_SModule& roModule = m_aoModules[--m_uiNumStarted];
        if (roModule.m_fnStop)
            roModule.m_fnStop();
    }
}
