// Critical sections: recursive locks, as the original's were, and their scoped guard.
#pragma once

#include <mutex>

class Plat_CCriticalSection
{
public:
    void m_fn_vEnter() { m_oMutex.lock(); }
    bool m_fn_bTryEnter() { return m_oMutex.try_lock(); }
    void m_fn_vLeave() { m_oMutex.unlock(); }

    // Lets the section serve std::lock_guard and std::scoped_lock.
    void lock() { m_fn_vEnter(); }
    bool try_lock() { return m_fn_bTryEnter(); }
    void unlock() { m_fn_vLeave(); }

private:
    std::recursive_mutex m_oMutex;
};

class Plat_CCriticalSectionLock
{
public:
    explicit Plat_CCriticalSectionLock(Plat_CCriticalSection& _roSection) : m_roSection(_roSection)
    {
        m_roSection.m_fn_vEnter();
    }
    ~Plat_CCriticalSectionLock() { m_roSection.m_fn_vLeave(); }
    Plat_CCriticalSectionLock(const Plat_CCriticalSectionLock&) = delete;
    Plat_CCriticalSectionLock& operator=(const Plat_CCriticalSectionLock&) = delete;

private:
    Plat_CCriticalSection& m_roSection;
};
