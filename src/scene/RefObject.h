// The reference-counted base of scene objects and of the stage items shared between their
// holders, and the smart pointer that holds one reference. An object is deleted when its last
// reference goes; a copy of an object starts with no reference of its own.
#pragma once

#include <cstddef>
#include <utility>

class Scene_CRefObject
{
public:
    Scene_CRefObject() = default;
    Scene_CRefObject(const Scene_CRefObject&) {}
    Scene_CRefObject& operator=(const Scene_CRefObject&) { return *this; }
    virtual ~Scene_CRefObject() = default;

    void IncRefCount() const { ++m_uiRefCount; }
    // Deletes the object when the count reaches 0.
    void DecRefCount() const
    {
        if (--m_uiRefCount == 0)
            delete this;
    }
    unsigned GetRefCount() const { return m_uiRefCount; }

private:
    mutable unsigned m_uiRefCount = 0;
};

// One reference to a Scene_CRefObject (or null).
template <class T>
class Scene_TPointer
{
public:
    Scene_TPointer() = default;
    Scene_TPointer(std::nullptr_t) {}
    Scene_TPointer(T* _poObject) : m_poObject(_poObject)
    {
        if (m_poObject != nullptr)
            m_poObject->IncRefCount();
    }
    Scene_TPointer(const Scene_TPointer& _roOther) : Scene_TPointer(_roOther.m_poObject) {}
    Scene_TPointer(Scene_TPointer&& _roOther) noexcept : m_poObject(std::exchange(_roOther.m_poObject, nullptr)) {}
    template <class U>
    Scene_TPointer(const Scene_TPointer<U>& _roOther) : Scene_TPointer(_roOther.get())
    {
    }
    ~Scene_TPointer()
    {
        if (m_poObject != nullptr)
            m_poObject->DecRefCount();
    }

    Scene_TPointer& operator=(Scene_TPointer _oOther) noexcept
    {
        std::swap(m_poObject, _oOther.m_poObject);
        return *this;
    }

    T* get() const { return m_poObject; }
    T* operator->() const { return m_poObject; }
    T& operator*() const { return *m_poObject; }
    explicit operator bool() const { return m_poObject != nullptr; }
    bool operator==(const Scene_TPointer& _roOther) const { return m_poObject == _roOther.m_poObject; }
    bool operator==(const T* _poOther) const { return m_poObject == _poOther; }

private:
    T* m_poObject = nullptr;
};
