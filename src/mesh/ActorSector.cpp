// Actor sectors: their actors, bounding sphere, merge copy and stored form.
#include "mesh/ActorSector.h"

#include "mesh/Actor.h"
#include "mesh/ActorType.h"
#include "mesh/MeshChunk.h"
#include "mesh/Scene.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/chunk/ChunkLoad.h"
#include "core/chunk/ChunkSave.h"

#include <algorithm>
#include <memory>

namespace {

// Chunk ids of the actor sector payload.
constexpr unsigned int g_uiPositionChunk = 97;
constexpr unsigned int g_uiRadiusChunk = 98;
constexpr unsigned int g_uiActorsChunk = 99;
// One entry of the actors array. The three ids below are children of such an entry, while those
// above sit directly in the sector's payload.
constexpr unsigned int g_uiActorChunk = 112;
constexpr unsigned int g_uiActorTypeChunk = 113;
constexpr unsigned int g_uiActorPositionChunk = 114;
constexpr unsigned int g_uiActorRadiusChunk = 115;

} // namespace

Msh_CActorSector::Msh_CActorSector(Msh_Scene* _poScene) : m_poScene(_poScene)
{
    VZ_ASSERT(_poScene != nullptr, "wrong arg");
}

// Defined here because the header only forward-declares Msh_CActor, and destroying the array's
// items needs the complete type.
Msh_CActorSector::~Msh_CActorSector() = default;

void Msh_CActorSector::SetPosition(const float* _afPosition)
{
    std::copy_n(_afPosition, 3, m_afPosition);
}

Msh_CActor* Msh_CActorSector::GetActor(int _iIndex) const
{
    if (!m_aoActors.m_fn_bIsValid(_iIndex))
    {
        VZ_REPORT("_iIndex>=0 && _iIndex<m_iNumActors",
                  Basic_fnFormat("wrong arg in %s", GetName() != nullptr ? GetName() : ""));
        return nullptr;
    }
    return m_aoActors.m_fn_poGet(_iIndex);
}

void Msh_CActorSector::ReserveActors(int _iNumActors)
{
    m_aoActors.m_fn_vReserve(_iNumActors);
}

int Msh_CActorSector::AddActor()
{
    // The new actor gets the sector's own scene, the one its type index will be looked up in.
    return m_aoActors.m_fn_iAdd(std::make_unique<Msh_CActor>(m_poScene));
}

void Msh_CActorSector::ComputeBounds()
{
    // Without an actor the box corners below would never be set. The sector then keeps its old
    // position and radius.
    if (!VZ_CHECK(GetNumActors() > 0, "actor sector with no actor"))
        return;
    float afMin[3];
    float afMax[3];
    bool bFirst = true;
    for (const auto& poActor : m_aoActors)
    {
        for (int k = 0; k < 3; ++k)
        {
            const float fLow = poActor->GetPosition()[k] - poActor->GetRadius();
            const float fHigh = poActor->GetPosition()[k] + poActor->GetRadius();
            // The first actor sets both corners. Starting from zero instead would pull the origin
            // into the box of a sector placed far from it.
            afMin[k] = bFirst ? fLow : std::min(afMin[k], fLow);
            afMax[k] = bFirst ? fHigh : std::max(afMax[k], fHigh);
        }
        bFirst = false;
    }
    float fLargest = 0.0f;
    for (int k = 0; k < 3; ++k)
    {
        // Actors at x = 0 with radius 1 and x = 10 with radius 2 span -1 to 12, so the centre is
        // at 5.5. If 13 is the largest side, the radius becomes 6.5.
        m_afPosition[k] = (afMin[k] + afMax[k]) / 2.0f;
        fLargest = std::max(fLargest, afMax[k] - afMin[k]);
    }
    m_fRadius = fLargest / 2.0f;
}

void Msh_CActorSector::Copy(const Msh_CActorSector& _roOther, const Msh_Scene& _roOtherScene)
{
    // A name already set wins, so a sector that merges several others keeps its own or the first
    // one it took.
    if (!m_oName.m_fn_bIsSet())
        m_oName = _roOther.m_oName;
    SetPosition(_roOther.m_afPosition);
    m_fRadius = _roOther.m_fRadius;
    // The copies are added behind the actors already here: 2 actors plus 3 copied make 5. The
    // source must be another sector, since the loop walks its actors while this array grows.
    ReserveActors(GetNumActors() + _roOther.GetNumActors());
    for (const auto& poOtherActor : _roOther.m_aoActors)
    {
        Msh_CActor* poActor = m_aoActors.m_fn_poGet(AddActor());
        // This also brings the source's type index, which means nothing in this scene until it is
        // replaced at the end of the loop body.
        poActor->Copy(*poOtherActor);
        const Msh_CActorType* poType = _roOtherScene.GetActorType(poOtherActor->GetTypeIndex());
        const char* szTypeName = poType != nullptr ? poType->GetName() : nullptr;
        // Type indices belong to one scene, so the name is the link: a type at index 2 over there
        // may be at index 5 here. A missing type is reported, and the actor stays in the sector
        // with type index -1.
        const int iActorTypeIndex = szTypeName != nullptr ? m_poScene->FindActorType(szTypeName) : -1;
        if (iActorTypeIndex == -1)
            VZ_REPORT("iActorTypeIndex!=-1",
                      Basic_fnFormat("actor type %s not found", szTypeName != nullptr ? szTypeName : "(none)"));
        poActor->SetTypeIndex(iActorTypeIndex);
    }
}

void Msh_CActorSector::Load(Chk_CLoad& _roLoad)
{
    // Each case fills its own member, so these children may come in any order. An absent chunk
    // leaves its member as it was, and unknown ids are passed over.
    Msh_fnReadChildren(_roLoad, [&](unsigned int _uiId) {
        switch (_uiId)
        {
        case g_uiPositionChunk: Msh_fnReadFloats(_roLoad, m_afPosition, 3); break;
        case g_uiRadiusChunk: m_fRadius = Msh_fnReadFloat(_roLoad); break;
        case g_uiActorsChunk: m_fn_vLoadActors(_roLoad); break;
        default: break;
        }
    });
}

void Msh_CActorSector::m_fn_vLoadActors(Chk_CLoad& _roLoad)
{
    // Loaded actors are added to those already present, which is why the reserve includes the
    // current count. Nothing is cleared first.
    Msh_fnReadChunkArray(
        _roLoad, "actors", [&](int _iCount) { ReserveActors(GetNumActors() + _iCount); },
        [&](int) {
            Msh_CActor* poActor = m_aoActors.m_fn_poGet(AddActor());
            // The name is not a child chunk: it is the description of the actor's own chunk, where
            // Save puts it.
            poActor->SetName(_roLoad.szGetCurrentChunkDesc());
            Msh_fnReadChildren(_roLoad, [&](unsigned int _uiId) {
                switch (_uiId)
                {
                case g_uiActorTypeChunk: poActor->SetTypeIndex(Msh_fnReadInt(_roLoad)); break;
                case g_uiActorPositionChunk:
                {
                    // Read into a local first, because the actor gives only const access to its
                    // position.
                    float afPosition[3];
                    Msh_fnReadFloats(_roLoad, afPosition, 3);
                    poActor->SetPosition(afPosition);
                    break;
                }
                case g_uiActorRadiusChunk: poActor->SetRadius(Msh_fnReadFloat(_roLoad)); break;
                default: break;
                }
            });
        });
}

void Msh_CActorSector::Save(Chk_CSave& _roSave) const
{
    Msh_fnWriteFloatsChunk(_roSave, g_uiPositionChunk, m_afPosition, 3);
    // A radius of 0 is not written. A newly built sector starts at 0, so loading gives the same
    // value back.
    if (m_fRadius > 0.0f)
        Msh_fnWriteFloatsChunk(_roSave, g_uiRadiusChunk, &m_fRadius, 1);
    _roSave.vOpenChunk(g_uiActorsChunk);
    // The announced count must match the number of actor chunks written by the loop. Chunks and
    // array are closed in the reverse order of their opening.
    _roSave.vOpenArray(static_cast<unsigned int>(GetNumActors()));
    for (const auto& poActor : m_aoActors)
    {
        _roSave.vOpenChunk(g_uiActorChunk, poActor->GetName());
        Msh_fnWriteIntChunk(_roSave, g_uiActorTypeChunk, poActor->GetTypeIndex());
        Msh_fnWriteFloatsChunk(_roSave, g_uiActorPositionChunk, poActor->GetPosition(), 3);
        const float fRadius = poActor->GetRadius();
        Msh_fnWriteFloatsChunk(_roSave, g_uiActorRadiusChunk, &fRadius, 1);
        _roSave.vCloseChunk(g_uiActorChunk);
    }
    _roSave.vCloseArray();
    _roSave.vCloseChunk(g_uiActorsChunk);
}

void Msh_CActorSector::Release()
{
    // Position and radius keep their values; only the name and the actors go.
    m_oName.m_fn_vClear();
    m_aoActors.m_fn_vClear();
}

bool Msh_CActorSector::operator==(const Msh_CActorSector& _roOther) const
{
    // The counts are compared here so that the loop below can use one index for both arrays.
    if (!(m_oName == _roOther.m_oName) || !std::equal(m_afPosition, m_afPosition + 3, _roOther.m_afPosition) ||
        m_fRadius != _roOther.m_fRadius || GetNumActors() != _roOther.GetNumActors())
        return false;
    // Actors are compared index by index, so the same actors in another order make the sectors
    // differ.
    for (int i = 0; i < GetNumActors(); ++i)
        if (!(*m_aoActors.m_fn_poGet(i) == *_roOther.m_aoActors.m_fn_poGet(i)))
            return false;
    return true;
}
