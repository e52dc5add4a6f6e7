// The landscape data of a stage.
#include "stage/Landscape.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"

// Guards the texture slots: an index outside 0 to 10 is reported, writes nothing and reads as an
// empty string, static so that the returned reference outlives the call.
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
