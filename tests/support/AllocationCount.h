// Test support: counts the program's allocations while g_bCounting is set, so that a test can
// show that a path allocates nothing. It replaces the global operator new and delete, so one
// source file of a test program includes it, and only one.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_bCounting{false};
std::atomic<int> g_iAllocations{0};
} // namespace

// Kept out of line: inlined, the compiler would take these frees for a mismatch with new.
__attribute__((noinline)) void* operator new(std::size_t _uiSize)
{
    if (g_bCounting)
        ++g_iAllocations;
    if (void* pMemory = std::malloc(_uiSize == 0 ? 1 : _uiSize))
        return pMemory;
    throw std::bad_alloc();
}
// The non-throwing form too (std::stable_sort's buffer): its memory comes back through the
// deletes below, which free it.
__attribute__((noinline)) void* operator new(std::size_t _uiSize, const std::nothrow_t&) noexcept
{
    if (g_bCounting)
        ++g_iAllocations;
    return std::malloc(_uiSize == 0 ? 1 : _uiSize);
}
__attribute__((noinline)) void operator delete(void* _pMemory) noexcept
{
    std::free(_pMemory);
}
__attribute__((noinline)) void operator delete(void* _pMemory, std::size_t) noexcept
{
    std::free(_pMemory);
}
