// Actors of actor sectors.
#include "mesh/Actor.h"

#include "core/basic/Assert.h"

#include <algorithm>

// Holds the values of one placed object, with the position copied in rather than kept as a
// pointer. Copying and comparing leave the scene pointer out.
Msh_CActor::Msh_CActor(Msh_Scene* _poScene) : m_poScene(_poScene)
{
    VZ_ASSERT(_poScene != nullptr, "wrong arg");
}

void Msh_CActor::SetPosition(const float* _afPosition)
{
    std::copy_n(_afPosition, 3, m_afPosition);
}

void Msh_CActor::SetPosition(float _fX, float _fY, float _fZ)
{
    const float afPosition[3] = {_fX, _fY, _fZ};
    SetPosition(afPosition);
}

void Msh_CActor::Copy(const Msh_CActor& _roOther)
{
    m_oName = _roOther.m_oName;
    // The index is taken over as it is, so it still refers to the other actor's scene;
    // Msh_CActorSector::Copy translates it afterwards.
    m_iTypeIndex = _roOther.m_iTypeIndex;
    SetPosition(_roOther.m_afPosition);
    m_fRadius = _roOther.m_fRadius;
}

bool Msh_CActor::operator==(const Msh_CActor& _roOther) const
{
    return m_oName == _roOther.m_oName && m_iTypeIndex == _roOther.m_iTypeIndex &&
           std::equal(m_afPosition, m_afPosition + 3, _roOther.m_afPosition) && m_fRadius == _roOther.m_fRadius;
}
