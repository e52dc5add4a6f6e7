// The scoped lock of a mutex.
#include "core/signal/Mutex.h"

#include "core/basic/Assert.h"

CMutexLock::CMutexLock(CMutex* _poMutex) : m_poMutex(_poMutex)
{
    if (VZ_CHECK(m_poMutex != nullptr, "Reg : locking a null mutex"))
        m_poMutex->m_fn_vEnter();
}
