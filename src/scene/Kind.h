// The run-time kind of a scene class: a name and the kind it derives from. Kinds are static
// objects; other subsystems register kinds of their own ("CRiver") by declaring one, and the
// scene stream finds its readers by kind name.
#pragma once

#include <string>

class Scene_CKind
{
public:
    // Registers the kind under its name (the first kind of a name stays the one found by name).
    Scene_CKind(const char* _szName, const Scene_CKind* _poParent);
    Scene_CKind(const Scene_CKind&) = delete;
    Scene_CKind& operator=(const Scene_CKind&) = delete;

    const char* GetName() const { return m_szName; }
    const Scene_CKind* GetParent() const { return m_poParent; }
    // True when this kind is _roKind or derives from it.
    bool IsKindOf(const Scene_CKind& _roKind) const;

    // The registered kind of that name, or null.
    static const Scene_CKind* s_fn_poFind(const std::string& _strName);

private:
    const char* m_szName;
    const Scene_CKind* m_poParent;
};

// Declares the kind of a class inside its body; the class's file defines it with
// SCENE_DEFINE_KIND.
#define SCENE_DECLARE_KIND                                                                                   \
    static const Scene_CKind s_oKind;                                                                        \
    const Scene_CKind& GetKind() const override { return s_oKind; }

#define SCENE_DEFINE_KIND(CLASS, NAME, PARENT) const Scene_CKind CLASS::s_oKind(NAME, &PARENT::s_oKind)

// The object as a T when it is of kind T or derives from it, else null.
template <class T, class U>
T* Scene_fn_poDynamicCast(U* _poObject)
{
    return _poObject != nullptr && _poObject->GetKind().IsKindOf(T::s_oKind) ? static_cast<T*>(_poObject) : nullptr;
}
