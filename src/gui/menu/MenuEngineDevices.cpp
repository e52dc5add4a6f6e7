// The menu engine's cursor and video: records the device reads, and the single commands that
// hand them over.
#include "gui/menu/MenuEngine.h"

#include "gui/menu/MenuSpriteMap.h"

#include "core/basic/Assert.h"

#include <cstring>

// Keeps the cursor and video records up to date and hands them to the draw device, one command per
// change. A cursor area goes through the material call first, then writes texture coordinates
// straight into the device's cursor quad. For the video, the texture pointer in the record doubles
// as the "open" mark: opening sets it, closing clears it, and play, stop and the end test are
// refused without it. The end test is the one call that reads an answer back from its record.
void Menu_CEngine::m_fn_vSetMouseMaterial(Menu_CSpriteMap* _poMap)
{
    if (!VZ_CHECK(m_poMouse != nullptr && m_poDevice != nullptr, "MenuEngine : Bad parameters"))
        return;
    Menu_CCursor& roMouse = *m_poMouse;
    // Setting the same map again changes nothing, so one cursor holds at most one acquisition of a
    // map.
    if (roMouse.m_poMap == _poMap)
        return;
    // Only a map the cursor acquired is released; a single material's map was borrowed, and
    // releasing it would unbalance its count.
    if (roMouse.m_bAcquired != 0 && roMouse.m_poMap != nullptr)
        roMouse.m_poMap->m_fn_vRelease();
    roMouse.m_bAcquired = 0;
    roMouse.m_poMap = _poMap;
    roMouse.m_poMaterial = nullptr;
    if (_poMap == nullptr)
        return;
    // A single material's map is its own: used without acquisition.
    if (_poMap->m_fn_poGetSingle() == nullptr)
    {
        _poMap->m_fn_vAcquire();
        roMouse.m_bAcquired = 1;
    }
    MultiAPI_CMaterial* poMaterial = _poMap->m_fn_poGetMaterial();
    roMouse.m_poMaterial = poMaterial;
    // These settings go into the map's own material, so anything else drawing with that material
    // gets them too.
    poMaterial->m_aoStages[0].m_iColorOp = MultiAPI_EStageOp_SelectTexture;
    poMaterial->m_aoStages[0].m_iAlphaOp = MultiAPI_EStageOp_SelectTexture;
    poMaterial->m_iBlend = MultiAPI_EBlend_Alpha;
    m_poDevice->m_fn_iCommand(MultiAPI_ECommand_SetCursorMaterial, &roMouse, nullptr);
}

void Menu_CEngine::m_fn_vSetMouseArea(Menu_CSpriteMap* _poMap, std::int32_t _iArea)
{
    if (!VZ_CHECK(_poMap != nullptr && m_poMouse != nullptr && m_poDevice != nullptr, "MenuEngine : Bad parameters"))
        return;
    // The map stays changed even when the area index is then refused; in that case the quad keeps
    // its previous coordinates.
    m_fn_vSetMouseMaterial(_poMap);
    if (_iArea < 0 || static_cast<std::uint32_t>(_iArea) >= _poMap->m_fn_uiGetNumAreas())
        return;
    const Menu_CSpriteArea& roArea = *_poMap->m_fn_poGetArea(_iArea);
    MultiAPI_CVertex2D* poQuad = m_poDevice->m_fn_poGetCursorVertices();
    // Corners run top-left, top-right, bottom-left, bottom-right. An area from (0.25, 0) to (0.5,
    // 0.125) gives (0.25, 0), (0.5, 0), (0.25, 0.125), (0.5, 0.125).
    const float afU[4] = {roArea.m_fLeft, roArea.m_fRight, roArea.m_fLeft, roArea.m_fRight};
    const float afV[4] = {roArea.m_fTop, roArea.m_fTop, roArea.m_fBottom, roArea.m_fBottom};
    for (int i = 0; i < 4; ++i)
    {
        poQuad[i].u = afU[i];
        poQuad[i].v = afV[i];
    }
}

void Menu_CEngine::m_fn_vSetMousePosition(std::int32_t _iX, std::int32_t _iY)
{
    if (!VZ_CHECK(m_poMouse != nullptr && m_poDevice != nullptr, "MenuEngine : Bad parameters"))
        return;
    m_poMouse->x = _iX;
    m_poMouse->y = _iY;
    m_poDevice->m_fn_iCommand(MultiAPI_ECommand_SetCursorPosition, m_poMouse.get(), nullptr);
}

void Menu_CEngine::m_fn_vShowMouse()
{
    if (VZ_CHECK(m_poDevice != nullptr, "MenuEngine : Bad parameters"))
        m_poDevice->m_fn_iCommand(MultiAPI_ECommand_ShowCursor, nullptr, nullptr);
}

void Menu_CEngine::m_fn_vHideMouse()
{
    if (VZ_CHECK(m_poDevice != nullptr, "MenuEngine : Bad parameters"))
        m_poDevice->m_fn_iCommand(MultiAPI_ECommand_HideCursor, nullptr, nullptr);
}

void Menu_CEngine::m_fn_vInitVideo(MultiAPI_CTexture* _poTexture, const char* _szFileName)
{
    // The tests run in order and stop at the first failure, so the record is known to exist before
    // its texture is read. A refused call leaves an open video untouched.
    if (!VZ_CHECK(m_poVideo != nullptr && m_poDevice != nullptr, "MenuEngine : Bad parameters") ||
        !VZ_CHECK(m_poVideo->m_poTexture == nullptr, "MenuEngine : Video already initialized !") ||
        !VZ_CHECK(_szFileName != nullptr && _poTexture != nullptr, "MenuEngine : Bad parameters"))
        return;
    Menu_CVideo& roVideo = *m_poVideo;
    roVideo.m_dPosition = 0.0;
    roVideo.m_bEnded = 0;
    roVideo.m_poTexture = _poTexture;
    // A name longer than the buffer is cut, never written past it.
    std::strncpy(roVideo.m_szName, _szFileName, MENU_VIDEO_NAME_SIZE - 1);
    // strncpy adds no terminator when the name has 1023 characters or more, so the last byte is
    // set by hand.
    roVideo.m_szName[MENU_VIDEO_NAME_SIZE - 1] = '\0';
    m_poDevice->m_fn_iCommand(MultiAPI_ECommand_OpenVideo, &roVideo, nullptr);
}

bool Menu_CEngine::m_fn_bCheckVideo() const
{
    return VZ_CHECK(m_poVideo != nullptr && m_poDevice != nullptr && m_poVideo->m_poTexture != nullptr,
                    "MenuEngine : Video not initialized !");
}

void Menu_CEngine::m_fn_vCloseVideo()
{
    if (!m_fn_bCheckVideo())
        return;
    // The command goes out while the record still holds its texture; clearing the pointer
    // afterwards lets another video be opened.
    m_poDevice->m_fn_iCommand(MultiAPI_ECommand_CloseVideo, m_poVideo.get(), nullptr);
    m_poVideo->m_dPosition = 0.0;
    m_poVideo->m_poTexture = nullptr;
}

void Menu_CEngine::m_fn_vPlayVideo()
{
    if (m_fn_bCheckVideo())
        m_poDevice->m_fn_iCommand(MultiAPI_ECommand_PlayVideo, m_poVideo.get(), nullptr);
}

void Menu_CEngine::m_fn_vStopVideo()
{
    if (m_fn_bCheckVideo())
        m_poDevice->m_fn_iCommand(MultiAPI_ECommand_StopVideo, m_poVideo.get(), nullptr);
}

bool Menu_CEngine::m_fn_bIsVideoEnded()
{
    if (!m_fn_bCheckVideo())
        return false;
    // The device refreshes m_bEnded during this command, so the flag must be read after it. False
    // is also the answer when no video is open.
    m_poDevice->m_fn_iCommand(MultiAPI_ECommand_UpdateVideoState, m_poVideo.get(), nullptr);
    return m_poVideo->m_bEnded != 0;
}
