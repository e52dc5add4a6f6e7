// SharedPointer: the program's reference-counted pointer, over std::shared_ptr, with the
// checks its callers rely on reported through the assertion report.
#pragma once

#include "core/basic/Assert.h"

#include <memory>

template <class T> class SharedPointer
{
public:
    SharedPointer() = default;
    explicit SharedPointer(T* _poObject) { m_fn_vReset(_poObject); }

    // Takes ownership of _poObject, releasing the object held before. Handing back the object
    // already held is a caller's error: it is reported and nothing changes.
    void m_fn_vReset(T* _poObject)
    {
        if (!VZ_CHECK(_poObject == nullptr || _poObject != m_oPointer.get(), "self-Reset error"))
            return;
        m_oPointer.reset(_poObject);
    }
    void m_fn_vRelease() { m_oPointer.reset(); }

    // The object; null (reported) when none is held.
    T* m_fn_poGet() const
    {
        VZ_ASSERT(m_oPointer != nullptr, "Trying to access invalid pointer");
        return m_oPointer.get();
    }
    T* operator->() const { return m_fn_poGet(); }
    T& operator*() const { return *m_fn_poGet(); }

    bool m_fn_bIsNull() const { return m_oPointer == nullptr; }
    explicit operator bool() const { return m_oPointer != nullptr; }
    long m_fn_lGetUseCount() const { return m_oPointer.use_count(); }

private:
    std::shared_ptr<T> m_oPointer;
};
