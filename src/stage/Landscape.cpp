// The landscape data of a stage.
#include "stage/Landscape.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"

CLandscapeSettings::CLandscapeSettings(CStageData* _poOwner) : m_poOwner(_poOwner) {}

std::unique_ptr<CLandscapeSettings> CLandscapeSettings::m_fn_poCopy(CStageData* _poOwner) const
{
    std::unique_ptr<CLandscapeSettings> poCopy(new CLandscapeSettings(*this));
    poCopy->m_poOwner = _poOwner;
    return poCopy;
}

const std::string& CLandscapeSettings::fnGetTexture(int _iSlot) const
{
    static const std::string s_strNone;
    if (!VZ_CHECK(_iSlot >= 0 && _iSlot < CLandscape_eNumTextures, Basic_fnFormat("texture slot %d", _iSlot)))
        return s_strNone;
    return m_astrTextures[_iSlot];
}

void CLandscapeSettings::fnSetTexture(int _iSlot, const std::string& _strFile)
{
    if (VZ_CHECK(_iSlot >= 0 && _iSlot < CLandscape_eNumTextures, Basic_fnFormat("texture slot %d", _iSlot)))
        m_astrTextures[_iSlot] = _strFile;
}

namespace {

CLandscapeFactory& fnFactory()
{
    static CLandscapeFactory s_pfnFactory = nullptr;
    return s_pfnFactory;
}

} // namespace

void CLandscape_fnSetFactory(CLandscapeFactory _pfnFactory)
{
    fnFactory() = _pfnFactory;
}

std::unique_ptr<CLandscapeSettings> CLandscape_fnCreate(CStageData* _poOwner)
{
    if (fnFactory() != nullptr)
        return fnFactory()(_poOwner);
    return std::make_unique<CLandscapeSettings>(_poOwner);
}
