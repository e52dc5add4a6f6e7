// The material record's defaults and its counted reference.
#include "gui/draw/Records.h"

// Keeps a material's stages numbered by position and its texture owner counted, with construction,
// copying, assignment and destruction of the reference all ending in m_fn_vSetTextureOwner.
MultiAPI_CMaterial::MultiAPI_CMaterial()
{
    for (int i = 0; i < MULTIAPI_MAX_STAGES; ++i)
    {
        m_aoStages[i].m_iStageIndex = i;
        m_aoStages[i].m_iStageIndex2 = i;
    }
}

MultiAPI_CMaterial::~MultiAPI_CMaterial()
{
    m_fn_vSetTextureOwner(nullptr);
}

// The member defaults leave the owner null before the assignment, so there is no old reference to
// drop.
MultiAPI_CMaterial::MultiAPI_CMaterial(const MultiAPI_CMaterial& _roOther)
{
    *this = _roOther;
}

MultiAPI_CMaterial& MultiAPI_CMaterial::operator=(const MultiAPI_CMaterial& _roOther)
{
    if (this == &_roOther)
        return *this;
    for (int i = 0; i < MULTIAPI_MAX_STAGES; ++i)
        m_aoStages[i] = _roOther.m_aoStages[i];
    m_iAlphaReference = _roOther.m_iAlphaReference;
    m_iBlend = _roOther.m_iBlend;
    m_oDepth = _roOther.m_oDepth;
    m_iCull = _roOther.m_iCull;
    m_iBufferSlot = _roOther.m_iBufferSlot;
    m_iFlags = _roOther.m_iFlags;
    m_iStageCount = _roOther.m_iStageCount;
    m_fn_vSetTextureOwner(_roOther.m_poTextureOwner);
    return *this;
}

void MultiAPI_CMaterial::m_fn_vSetTextureOwner(MultiAPI_CTextureOwner* _poOwner)
{
    if (_poOwner == m_poTextureOwner)
        return;
    // The new reference is taken before the old one is dropped, and the member is switched in
    // between, because the release may delete the old owner.
    if (_poOwner != nullptr)
        _poOwner->m_fn_vAddRef();
    MultiAPI_CTextureOwner* poOld = m_poTextureOwner;
    m_poTextureOwner = _poOwner;
    if (poOld != nullptr)
        poOld->m_fn_vRelease();
}
