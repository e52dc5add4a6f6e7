// Objects the race builds in its named memory block: a pointer that owns such an object and
// gives its memory back to the block, and the function that builds one.
#pragma once

#include "core/basic/Assert.h"
#include "core/memory/MemBlock.h"

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

struct IRS2_SBlockDeleter
{
    Mem_CBlock* m_poBlock = nullptr;

    template <class T>
    void operator()(T* _poObject) const
    {
        // The block gave out the address of the whole object, which a base pointer may not be.
        void* pAddress = _poObject;
        if constexpr (std::is_polymorphic_v<T>)
            pAddress = dynamic_cast<void*>(_poObject);
        _poObject->~T();
        m_poBlock->m_fn_vFree(pAddress);
    }
};

template <class T>
using IRS2_TBlockPointer = std::unique_ptr<T, IRS2_SBlockDeleter>;

// Builds an object in the block; null (reported) when the block has no room for it.
template <class T, class... TArgs>
IRS2_TBlockPointer<T> IRS2_fnNewInBlock(Mem_CBlock& _roBlock, TArgs&&... _args)
{
    static_assert(alignof(T) <= MEM_GRANULE, "the block aligns its allocations to MEM_GRANULE");
    void* pMemory = _roBlock.m_fn_pAlloc(static_cast<int>(sizeof(T)));
    if (!VZ_CHECK(pMemory != nullptr, "the race's memory block is full"))
        return IRS2_TBlockPointer<T>(nullptr, IRS2_SBlockDeleter{&_roBlock});
    return IRS2_TBlockPointer<T>(new (pMemory) T(std::forward<TArgs>(_args)...), IRS2_SBlockDeleter{&_roBlock});
}
