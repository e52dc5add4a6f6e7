// The properties that reach one geometry: for every type, the one nearest the geometry on the
// path from the root (or none).
#pragma once

#include "scene/Property.h"

class Scene_CPropertyState
{
public:
    Scene_CProperty* Get(Scene_CProperty::EType _eType) const { return m_aspProperties[_eType].get(); }
    template <class T>
    T* Get() const
    {
        return static_cast<T*>(m_aspProperties[T::s_eType].get());
    }
    // Puts the property in its slot, replacing what the slot held.
    void Set(Scene_CProperty* _poProperty)
    {
        if (_poProperty != nullptr)
            m_aspProperties[_poProperty->GetType()] = _poProperty;
    }

private:
    Scene_TPointer<Scene_CProperty> m_aspProperties[Scene_CProperty::eTypeCount];
};
