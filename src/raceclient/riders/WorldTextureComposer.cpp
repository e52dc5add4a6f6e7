/*
 * Gives each composition its own copy of the base shirt, since the world draws straight onto the
 * pixels it is handed. A team's request goes to the world without a rider, a race or a special
 * jersey. A rider's request first looks for his team's finished texture, so it saves work only
 * when the team's shirt was made and set earlier.
 */
#include "raceclient/riders/WorldTextureComposer.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "raceclient/riders/Cyclist.h"
#include "raceclient/riders/Team.h"
#include "raceclient/world/World.h"
#include "render/ImageReader.h"
#include "render/PictureReader.h"

Render_PPixelData IRC2_CWorldTextureComposer::m_fn_poCopyBase(const char* _szBase)
{
    // A failed read is remembered as well: the same name is not opened again until the cache is
    // cleared or another base is asked for.
    if (!m_bBaseRead || m_strBase != _szBase)
    {
        m_bBaseRead = true;
        m_strBase = _szBase;
        m_poBase = nullptr;
        if (Render_CImageStream oStream = Render_CImageStream::m_fn_oOpen(m_strBase); oStream.m_fn_bIsOpen())
            m_poBase = Render_CPictureReader().m_fn_poReadFile(oStream);
        if (m_poBase && !(m_poBase->m_fn_roGetFormat() == Render_SPixelFormat::m_fn_oRGBA32()))
            m_poBase = nullptr;
        VZ_CHECK(m_poBase != nullptr, Basic_fnFormat("the riders' base image '%s' does not read as 32-bit pixels", _szBase));
    }
    return m_poBase ? std::make_shared<Render_CPixelData>(*m_poBase) : nullptr;
}

Scene_TPointer<Scene_CTexture> IRC2_CWorldTextureComposer::m_fn_spComposeTeamTexture(const char* _szBase, int _iTeamID, int _iRow,
                                                                                     int _iVariant)
{
    const Render_PPixelData poBase = m_fn_poCopyBase(_szBase);
    if (!poBase)
        return nullptr;
    // The -1 stands for no rider, and the two zeros for the plain jersey and no race.
    return m_roWorld.m_fn_spGenerateTeamTextures(*poBase, -1, _iTeamID, _iRow, 0, _iVariant, 0);
}

Scene_TPointer<Scene_CTexture> IRC2_CWorldTextureComposer::m_fn_spComposeCyclistTexture(const char* _szBase, const IRC2_CCyclist& _roCyclist,
                                                                                        int _iNumber, int _iRaceID, int _iVariant)
{
    const IRC2_CTeam* poTeam = _roCyclist.m_fn_poGetTeam();
    if (poTeam == nullptr)
        return nullptr;
    if (poTeam->m_fn_rspGetTexture() && _roCyclist.m_fn_iGetJerseyKind() == 0)
        return poTeam->m_fn_rspGetTexture();
    const Render_PPixelData poBase = m_fn_poCopyBase(_szBase);
    if (!poBase)
        return nullptr;
    return m_roWorld.m_fn_spGenerateTeamTextures(*poBase, _roCyclist.m_fn_iGetID(), poTeam->m_fn_iGetID(), _iNumber,
                                                 _roCyclist.m_fn_iGetJerseyKind(), _iVariant, _iRaceID);
}

void IRC2_CWorldTextureComposer::m_fn_vClearImageCache()
{
    m_roWorld.m_fn_vClearImageCache();
    m_poBase = nullptr;
    // Needed along with dropping the image: the name is kept, so with the flag still set the next
    // request for the same base would get null instead of a new read.
    m_bBaseRead = false;
}
