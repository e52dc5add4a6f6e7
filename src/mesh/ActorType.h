// Msh_CActorType: a kind of object a scene places (an actor sample): a name, nothing more.
#pragma once

#include "mesh/MeshText.h"

class Msh_Scene;

class Msh_CActorType
{
public:
    // Both the scene and the name must be given ("wrong arg").
    Msh_CActorType(Msh_Scene* _poScene, const char* _szDesc);

    const char* GetName() const { return m_oName.m_fn_szGet(); }
    Msh_Scene* GetScene() const { return m_poScene; }
    bool operator==(const Msh_CActorType& _roOther) const { return m_oName == _roOther.m_oName; }

private:
    Msh_Scene* m_poScene;
    Msh_CText m_oName;
};
