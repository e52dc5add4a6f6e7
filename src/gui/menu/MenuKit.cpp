// The kit base and the single material.
#include "gui/menu/MenuKit.h"

#include "core/basic/Assert.h"
#include "core/memory/MemBlock.h"

#include <cstring>

Menu_CKit::Menu_CKit(Menu_CEngine* _poEngine, Menu_EKitKind _eKind, std::int32_t _iId, std::int32_t _iLoadMode,
                     std::int32_t _bOnDemand)
    : m_poEngine(_poEngine), m_iId(_iId), m_iLoadTextureMode(_iLoadMode), m_bOnDemand(_bOnDemand), m_eKind(_eKind)
{
}

bool Menu_CKit::m_fn_bLoad(const char* _szName)
{
    m_strName = _szName != nullptr ? _szName : "";
    m_eState = Menu_EKit_Read;
    return true;
}

Menu_CSingleMaterial::Menu_CSingleMaterial(Menu_CEngine* _poEngine, Mem_CBlock* _poBlock, std::int32_t _iId, const char* _szFileName,
                                           std::int32_t _iWidth, std::int32_t _iHeight, float _fLeft, float _fTop,
                                           float _fRight, float _fBottom, std::int32_t _iLoadMode)
    : m_poBlock(_poBlock), m_iId(_iId), m_iWidth(_iWidth), m_iHeight(_iHeight), m_iLoadMode(_iLoadMode),
      m_oSpriteMap(_poEngine, nullptr, this)
{
    const char* szName = _szFileName != nullptr ? _szFileName : "";
    const std::size_t uiLength = std::strlen(szName);
    m_szFileName = static_cast<char*>(m_poBlock->m_fn_pAlloc(static_cast<int>(uiLength + 1)));
    if (m_szFileName != nullptr)
        std::memcpy(m_szFileName, szName, uiLength + 1);
    Menu_CSpriteArea oArea;
    oArea.m_fLeft = _fLeft;
    oArea.m_fTop = _fTop;
    oArea.m_fRight = _fRight;
    oArea.m_fBottom = _fBottom;
    oArea.m_fDu = _fRight - _fLeft;
    oArea.m_fDv = _fBottom - _fTop;
    m_oSpriteMap.m_fn_rvecGetAreas().push_back(oArea);
}

Menu_CSingleMaterial::~Menu_CSingleMaterial()
{
    m_poBlock->m_fn_vFree(m_szFileName);
}
