// The base of render properties: state hung on an object that applies to every geometry below
// it, unless an object nearer the geometry carries one of the same type.
#pragma once

#include "scene/Kind.h"
#include "scene/RefObject.h"

class Scene_CProperty : public Scene_CRefObject
{
public:
    // One slot per type in a property state, in this order.
    enum EType
    {
        eAlpha,
        eFog,
        eMaterial,
        eSpecular,
        eStencil,
        eTexturing,
        eVertexColor,
        eWireframe,
        eZBuffer,
        eTypeCount,
    };

    virtual EType GetType() const = 0;
    static const Scene_CKind s_oKind;
    virtual const Scene_CKind& GetKind() const { return s_oKind; }
    // A copy of the property (properties are plain values).
    virtual Scene_CProperty* CreateClone() const = 0;
    // Whether another property is of the same type and holds the same values.
    virtual bool IsEqual(const Scene_CProperty& _roOther) const = 0;
};

// The body of a concrete property class T of slot TYPE.
#define SCENE_PROPERTY_BODY(T, TYPE)                                                                         \
    SCENE_DECLARE_KIND                                                                                       \
    static constexpr EType s_eType = TYPE;                                                                   \
    EType GetType() const override { return TYPE; }                                                          \
    Scene_CProperty* CreateClone() const override { return new T(*this); }                                  \
    bool IsEqual(const Scene_CProperty& _roOther) const override                                             \
    {                                                                                                        \
        const T* poOther = dynamic_cast<const T*>(&_roOther);                                                \
        return poOther != nullptr && *this == *poOther;                                                      \
    }
