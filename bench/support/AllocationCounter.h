// Counts every allocation of the program: the replaced operator new and delete, in all their
// forms, so that each allocation meets its own release (a GL driver allocates with the nothrow
// and array forms). Include it in exactly one source file of a benchmark executable; read
// g_lBenchAllocations before and after the work.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

inline std::atomic<long> g_lBenchAllocations{0};

// Kept out of line: inlined, the compiler would take these frees for a mismatch with new.
__attribute__((noinline)) void* operator new(std::size_t _uiSize)
{
    ++g_lBenchAllocations;
    void* p_vData = std::malloc(_uiSize != 0 ? _uiSize : 1);
    if (p_vData == nullptr)
        std::abort();
    return p_vData;
}

__attribute__((noinline)) void* operator new[](std::size_t _uiSize)
{
    return ::operator new(_uiSize);
}

__attribute__((noinline)) void* operator new(std::size_t _uiSize, const std::nothrow_t&) noexcept
{
    ++g_lBenchAllocations;
    return std::malloc(_uiSize != 0 ? _uiSize : 1);
}

__attribute__((noinline)) void* operator new[](std::size_t _uiSize, const std::nothrow_t&) noexcept
{
    return ::operator new(_uiSize, std::nothrow);
}

__attribute__((noinline)) void operator delete(void* _p_vData) noexcept
{
    std::free(_p_vData);
}

__attribute__((noinline)) void operator delete(void* _p_vData, std::size_t) noexcept
{
    std::free(_p_vData);
}

__attribute__((noinline)) void operator delete[](void* _p_vData) noexcept
{
    std::free(_p_vData);
}

__attribute__((noinline)) void operator delete[](void* _p_vData, std::size_t) noexcept
{
    std::free(_p_vData);
}

__attribute__((noinline)) void operator delete(void* _p_vData, const std::nothrow_t&) noexcept
{
    std::free(_p_vData);
}

__attribute__((noinline)) void operator delete[](void* _p_vData, const std::nothrow_t&) noexcept
{
    std::free(_p_vData);
}
