// A lock object over the platform's recursive critical section, and its scoped guard.
#pragma once

#include "platform/CriticalSection.h"

class CMutex
{
public:
    CMutex() = default;
    virtual ~CMutex() = default;
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    void m_fn_vEnter() { m_oCriticalSection.m_fn_vEnter(); }
    void m_fn_vLeave() { m_oCriticalSection.m_fn_vLeave(); }

private:
    Plat_CCriticalSection m_oCriticalSection;
};

// Enters the mutex for the life of the lock; a null mutex is reported and locks nothing.
class CMutexLock
{
public:
    explicit CMutexLock(CMutex* _poMutex);
    ~CMutexLock()
    {
        if (m_poMutex)
            m_poMutex->m_fn_vLeave();
    }
    CMutexLock(const CMutexLock&) = delete;
    CMutexLock& operator=(const CMutexLock&) = delete;

private:
    CMutex* m_poMutex;
};
