// The landscape data of a stage.
#include "stage/Landscape.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"

CLandscape::CLandscape(CStageData* _poOwner) : m_poOwner(_poOwner) {}

std::unique_ptr<CLandscape> CLandscape::m_fn_poCopy(CStageData* _poOwner) const
{
    auto poCopy = std::make_unique<CLandscape>(*this);
    poCopy->m_poOwner = _poOwner;
    return poCopy;
}

const std::string& CLandscape::fnGetTexture(int _iSlot) const
{
    static const std::string s_strNone;
    if (!VZ_CHECK(_iSlot >= 0 && _iSlot < CLandscape_eNumTextures, Basic_fnFormat("texture slot %d", _iSlot)))
        return s_strNone;
    return m_astrTextures[_iSlot];
}

void CLandscape::fnSetTexture(int _iSlot, const std::string& _strFile)
{
    if (VZ_CHECK(_iSlot >= 0 && _iSlot < CLandscape_eNumTextures, Basic_fnFormat("texture slot %d", _iSlot)))
        m_astrTextures[_iSlot] = _strFile;
}

bool ForestDesc::GetKitOfTree(const std::string& _strTree, int& _riKit, int& _riTreeIndex) const
{
    const auto oTree = m_mapTrees.find(_strTree);
    if (oTree == m_mapTrees.end())
        return false;
    _riKit = oTree->second.first;
    _riTreeIndex = oTree->second.second;
    return true;
}
