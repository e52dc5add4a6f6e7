// The program-wide table of native memory areas named by scripts.
#include "script/lib/NativeMemory.h"

#include "core/basic/Assert.h"
#include "script/lib/HandleTable.h"

#include <memory>

namespace {

// The kind of native memory handles, apart from the file library's (1 to 3).
constexpr int g_iNativeMemoryKind = 4;

VM_CHandleTable<VM_SNativeMemory>& fnAreas()
{
    static VM_CHandleTable<VM_SNativeMemory> s_oAreas(g_iNativeMemoryKind);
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
    fnAreas().m_fn_poRemove(_iHandle);
}

const VM_SNativeMemory* VM_fnGetNativeMemory(std::int32_t _iHandle)
{
    return fnAreas().m_fn_poGet(_iHandle);
}
