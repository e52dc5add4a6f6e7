// DBS_ScriptLibrary: the registration of the database natives.
#include "natives/database/ScriptLibrary.h"

#include "core/basic/Assert.h"
#include "natives/database/NativeTables.h"

DBS_ScriptLibrary::DBS_ScriptLibrary(VM_CParser* _poParser, DBS_CManager* _poManager) : m_poManager(_poManager)
{
    // Without a manager every native would have nothing to work on: none is linked.
    if (!VZ_CHECK(_poManager != nullptr, "no database manager") || _poParser == nullptr)
        return;
    const std::vector<VM_SNative> aoNatives = s_fn_aoGetNatives();
    VM_fnLinkNatives(_poParser, this, aoNatives);
}

std::vector<VM_SNative> DBS_ScriptLibrary::s_fn_aoGetNatives()
{
    std::vector<VM_SNative> aoNatives;
    for (std::span<const VM_SNative> aoTable : {DBS_fnGetDatabaseNatives(), DBS_fnGetSyncNatives(), DBS_fnGetJoinNatives(),
                                                DBS_fnGetQueryNatives()})
        aoNatives.insert(aoNatives.end(), aoTable.begin(), aoTable.end());
    return aoNatives;
}
