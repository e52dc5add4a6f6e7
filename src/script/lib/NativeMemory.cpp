// The program-wide table of native memory areas named by scripts.
#include "script/lib/NativeMemory.h"

#include "core/basic/Assert.h"
#include "core/basic/HandleTable.h"

#include <memory>

namespace {

Basic_CHandleTable<VM_SNativeMemory>& fnAreas()
{
    static Basic_CHandleTable<VM_SNativeMemory> s_oAreas(Basic_eHandleKind_NativeMemory, "native memory");
    return s_oAreas;
}

} // namespace

std::int32_t VM_fnRegisterNativeMemory(void* _pData, std::size_t _uiSize)
{
    if (!VZ_CHECK(_pData != nullptr, "null native memory"))
        return 0;
    return fnAreas().m_fn_iAdd(std::make_unique<VM_SNativeMemory>(VM_SNativeMemory{_pData, _uiSize}));
}

void VM_fnUnregisterNativeMemory(std::int32_t _iHandle)
{
    fnAreas().m_fn_oRemove(_iHandle);
}

const VM_SNativeMemory* VM_fnGetNativeMemory(std::int32_t _iHandle)
{
    // Quiet: the natives that read native memory report in their own words.
    return fnAreas().m_fn_poFind(_iHandle);
}
