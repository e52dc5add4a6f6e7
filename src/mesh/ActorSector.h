// Msh_CActorSector: a named group of the actors a scene places, with the sphere that bounds them.
#pragma once

#include "mesh/MeshArray.h"
#include "mesh/MeshText.h"

class Chk_CLoad;
class Chk_CSave;
class Msh_CActor;
class Msh_Scene;

class Msh_CActorSector
{
public:
    // The scene must be given ("wrong arg").
    explicit Msh_CActorSector(Msh_Scene* _poScene);
    ~Msh_CActorSector();

    const char* GetName() const { return m_oName.m_fn_szGet(); }
    void SetName(const char* _szName) { m_oName.m_fn_vSet(_szName); }
    const float* GetPosition() const { return m_afPosition; }
    void SetPosition(const float* _afPosition);
    float GetRadius() const { return m_fRadius; }
    void SetRadius(float _fRadius) { m_fRadius = _fRadius; }

    int GetNumActors() const { return m_aoActors.m_fn_iGetCount(); }
    int GetActorCapacity() const { return m_aoActors.m_fn_iGetCapacity(); }
    // The actor of an index below the count; null after the report of another.
    Msh_CActor* GetActor(int _iIndex) const;
    // Capacity at least n.
    void ReserveActors(int _iNumActors);
    // Appends an empty actor; its index.
    int AddActor();

    // The sphere around the actors' spheres: the centre of their box, half its largest side.
    void ComputeBounds();
    // Adds copies of the other sector's actors (their type indices translated by type name from
    // the other scene to this sector's), takes its position and radius, and its name when this
    // sector has none.
    void Copy(const Msh_CActorSector& _roOther, const Msh_Scene& _roOtherScene);

    // Payload of item 96 of the actor sector section.
    void Load(Chk_CLoad& _roLoad);
    void Save(Chk_CSave& _roSave) const;
    // Frees the name and every actor.
    void Release();

    Msh_Scene* GetScene() const { return m_poScene; }
    bool operator==(const Msh_CActorSector& _roOther) const;

private:
    void m_fn_vLoadActors(Chk_CLoad& _roLoad);

    Msh_Scene* m_poScene;
    Msh_CText m_oName;
    float m_afPosition[3] = {0.0f, 0.0f, 0.0f};
    float m_fRadius = 0.0f;
    Msh_TItemArray<Msh_CActor> m_aoActors;
};
