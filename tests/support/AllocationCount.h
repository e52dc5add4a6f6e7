// Counts every allocation of the program, so that a test or a benchmark can show that a path
// allocates nothing: read g_lAllocations before and after the work. It replaces the global
// operator new and delete in all their forms, so that each allocation meets its own release
// (std::stable_sort's buffer takes the nothrow form, a GL driver the array forms). Include it in
// exactly one source file of an executable.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

inline std::atomic<long> g_lAllocations{0};

// Kept out of line: inlined, the compiler would take these frees for a mismatch with new.
__attribute__((noinline)) void* operator new(std::size_t _uiSize)
{
    ++g_lAllocations;
    if (void* pMemory = std::malloc(_uiSize != 0 ? _uiSize : 1))
        return pMemory;
    throw std::bad_alloc();
}

__attribute__((noinline)) void* operator new[](std::size_t _uiSize)
{
    return ::operator new(_uiSize);
}

__attribute__((noinline)) void* operator new(std::size_t _uiSize, const std::nothrow_t&) noexcept
{
    ++g_lAllocations;
    return std::malloc(_uiSize != 0 ? _uiSize : 1);
}

__attribute__((noinline)) void* operator new[](std::size_t _uiSize, const std::nothrow_t&) noexcept
{
    return ::operator new(_uiSize, std::nothrow);
}

__attribute__((noinline)) void operator delete(void* _pMemory) noexcept
{
    std::free(_pMemory);
}

__attribute__((noinline)) void operator delete(void* _pMemory, std::size_t) noexcept
{
    std::free(_pMemory);
}

__attribute__((noinline)) void operator delete[](void* _pMemory) noexcept
{
    std::free(_pMemory);
}

__attribute__((noinline)) void operator delete[](void* _pMemory, std::size_t) noexcept
{
    std::free(_pMemory);
}

__attribute__((noinline)) void operator delete(void* _pMemory, const std::nothrow_t&) noexcept
{
    std::free(_pMemory);
}

__attribute__((noinline)) void operator delete[](void* _pMemory, const std::nothrow_t&) noexcept
{
    std::free(_pMemory);
}
