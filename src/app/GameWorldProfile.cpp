// The game world's profile pictures: a stage's height profile, or the running race's, drawn
// into a menu texture of the draw device.
#include "app/GameWorld.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "gui/device/GameDevice.h"
#include "stage/RaceSpline.h"
#include "stage/StageData.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The altitudes the columns' height runs between.
constexpr float g_fLowestAltitude = -200.0f;
constexpr float g_fHighestAltitude = 2800.0f;
// The rows of a column's top that show its outline, and the height difference over which the
// outline turns from aqua to green or blue.
constexpr int g_iOutlineRows = 20;
constexpr float g_fSteepest = 5.0f;
// A stage's profile altitudes are drawn five times higher.
constexpr float g_fStageAltitudeScale = 5.0f;
constexpr float g_fStageTopFraction = 0.5f;
constexpr float g_fRaceTopFraction = 0.7f;

constexpr std::uint32_t g_uiTransparent = 0x00000000u;
constexpr std::uint32_t g_uiLightGrey = 0xFFC3C3C3u;
constexpr std::uint32_t g_uiWhite = 0xFFFFFFFFu;
constexpr std::uint32_t g_uiDarkGrey = 0xFF8F8F8Fu;
constexpr std::uint32_t g_uiFlatOutline = 0xFF00FFFFu;

float fnRatio(float _fValue, float _fLow, float _fHigh)
{
    return std::clamp((_fValue - _fLow) / (_fHigh - _fLow), 0.0f, 1.0f);
}

float fnColumnHeight(float _fAltitude, int _iHeight)
{
    return fnRatio(_fAltitude, g_fLowestAltitude, g_fHighestAltitude) * static_cast<float>(_iHeight);
}

std::uint32_t fnArgb(std::uint32_t _uiRed, std::uint32_t _uiGreen, std::uint32_t _uiBlue)
{
    return 0xFF000000u | (_uiRed << 16) | (_uiGreen << 8) | _uiBlue;
}

// The per-channel blend from light grey to white at t, each channel truncated.
std::uint32_t fnFillColor(float _fT)
{
    std::uint32_t uiColor = 0xFF000000u;
    for (int iShift = 0; iShift < 24; iShift += 8)
    {
        const float fFrom = static_cast<float>((g_uiLightGrey >> iShift) & 0xFF);
        const float fTo = static_cast<float>((g_uiWhite >> iShift) & 0xFF);
        uiColor |= static_cast<std::uint32_t>(fFrom + (fTo - fFrom) * _fT) << iShift;
    }
    return uiColor;
}

// The outline by the neighbours' heights: a higher column before turns it toward green, one
// after toward blue, whichever stands higher above it; flat ground and summits stay aqua.
std::uint32_t fnOutlineColor(float _fPrevious, float _fHeight, float _fNext)
{
    float fDifference = 0.0f;
    std::uint32_t uiColor = g_uiFlatOutline;
    if (_fPrevious > _fHeight)
    {
        fDifference = _fPrevious - _fHeight;
        uiColor = fnArgb(0, 221, static_cast<std::uint32_t>((1.0f - fnRatio(fDifference, 0.0f, g_fSteepest)) * 221.0f));
    }
    if (_fNext > _fHeight && _fNext - _fHeight > fDifference)
    {
        fDifference = _fNext - _fHeight;
        uiColor = fnArgb(0, static_cast<std::uint32_t>((1.0f - fnRatio(fDifference, 0.0f, g_fSteepest)) * 255.0f), 255);
    }
    return uiColor;
}

} // namespace

void App_fnDrawProfile(Gui_SDeviceTexture& _roTexture, float _fLength, const App_tdfnProfileSample& _fnSample, float _fTopFraction)
{
    if (_roTexture.m_fn_iGetTexelSize() == 2)
    {
        VZ_REPORT("false", "Use only 32 bits textures");
        return;
    }
    const int iWidth = _roTexture.m_iWidth;
    const int iHeight = _roTexture.m_iHeight;
    if (_roTexture.m_fn_iGetTexelSize() != 4 || iWidth <= 0 || iHeight <= 0 ||
        _roTexture.m_vecPixels.size() != static_cast<std::size_t>(iWidth) * static_cast<std::size_t>(iHeight))
        return;
    const Gui_SPixelFormat& roFormat = _roTexture.m_oFormat;
    const std::uint32_t uiTransparent = Gui_CGameDevice::m_fn_uiConvertPixel(g_uiTransparent, GUI_PIXEL_A8R8G8B8, roFormat);
    const std::uint32_t uiDarkGrey = Gui_CGameDevice::m_fn_uiConvertPixel(g_uiDarkGrey, GUI_PIXEL_A8R8G8B8, roFormat);
    // The fill's colours by row, from the bottom: the same for every column.
    std::vector<std::uint32_t> vecFill(static_cast<std::size_t>(iHeight));
    for (int r = 0; r < iHeight; ++r)
        vecFill[static_cast<std::size_t>(r)] = Gui_CGameDevice::m_fn_uiConvertPixel(
            fnFillColor(fnRatio(static_cast<float>(r) / static_cast<float>(iHeight), 0.0f, _fTopFraction)), GUI_PIXEL_A8R8G8B8, roFormat);

    // Every column's height and mark first: each column's outline needs its neighbours'.
    std::vector<float> vecHeights(static_cast<std::size_t>(iWidth));
    std::vector<char> vecMarked(static_cast<std::size_t>(iWidth));
    const float fStep = _fLength / static_cast<float>(iWidth);
    float fDistance = 0.0f;
    for (int i = 0; i < iWidth; ++i)
    {
        float fAltitude = 0.0f;
        bool bMarked = false;
        _fnSample(i, fDistance, fAltitude, bMarked);
        vecHeights[static_cast<std::size_t>(i)] = fnColumnHeight(fAltitude, iHeight);
        vecMarked[static_cast<std::size_t>(i)] = bMarked ? 1 : 0;
        fDistance += fStep;
    }

    std::uint32_t* puiPixels = _roTexture.m_vecPixels.data();
    for (int i = 0; i < iWidth; ++i)
    {
        const float fHeight = vecHeights[static_cast<std::size_t>(i)];
        const float fPrevious = i > 0 ? vecHeights[static_cast<std::size_t>(i - 1)] : fHeight;
        const float fNext = i + 1 < iWidth ? vecHeights[static_cast<std::size_t>(i + 1)] : fHeight;
        const int iFilled = std::min(static_cast<int>(fHeight), iHeight);
        const std::uint32_t uiOutline =
            Gui_CGameDevice::m_fn_uiConvertPixel(fnOutlineColor(fPrevious, fHeight, fNext), GUI_PIXEL_A8R8G8B8, roFormat);
        const int iOutlineFrom = iFilled >= g_iOutlineRows ? iFilled - g_iOutlineRows : 1;
        const bool bMarked = vecMarked[static_cast<std::size_t>(i)] != 0;
        // Row r from the bottom is texel row height - 1 - r: the texture's rows run from the top.
        for (int r = 0; r < iHeight; ++r)
        {
            std::uint32_t uiColor = uiTransparent;
            if (r < iFilled)
                uiColor = r >= iOutlineFrom ? uiOutline : bMarked ? uiDarkGrey : vecFill[static_cast<std::size_t>(r)];
            puiPixels[static_cast<std::size_t>(iHeight - 1 - r) * static_cast<std::size_t>(iWidth) + static_cast<std::size_t>(i)] = uiColor;
        }
    }
}

int GameWorld::m_fn_iDrawStageProfile(Gui_CGameDevice* _poDevice, const char* _szStageFile, std::int32_t _iTexture)
{
    Gui_SDeviceTexture* poTexture = _poDevice != nullptr ? _poDevice->m_fn_poGetTexture(_iTexture) : nullptr;
    if (poTexture == nullptr)
        return 0;
    // The stage stays loaded: the menus ask for the same stage's profile again and again.
    CStageData* poStage = _szStageFile != nullptr && *_szStageFile != '\0' ? StageBuilder_GetStageData(_szStageFile) : nullptr;
    const float fLength = poStage != nullptr ? poStage->fnGetProfileLengthWithMonument() : 0.0f;
    if (!VZ_CHECK(fLength > 0.0f, Basic_fnFormat("the stage '%s' gives no profile to draw", _szStageFile != nullptr ? _szStageFile : "")))
        return 0;
    // The cobbled sections mark whole columns.
    const int iWidth = poTexture->m_iWidth;
    std::vector<char> vecMarked(static_cast<std::size_t>(std::max(iWidth, 0)));
    for (const CStageSection& roSection : poStage->fnGetPavementSections())
    {
        const int iFirst = static_cast<int>(static_cast<float>(iWidth) * roSection.first / fLength);
        const int iLast = static_cast<int>(static_cast<float>(iWidth) * roSection.second / fLength);
        for (int i = std::max(iFirst, 0); i <= std::min(iLast, iWidth - 1); ++i)
            vecMarked[static_cast<std::size_t>(i)] = 1;
    }
    App_fnDrawProfile(
        *poTexture, fLength,
        [&](int _iColumn, float _fDistance, float& _rfAltitude, bool& _rbMarked) {
            float fHorizontal = 0.0f;
            poStage->fnGetProfileAltitude(_fDistance, fHorizontal, _rfAltitude);
            _rfAltitude *= g_fStageAltitudeScale;
            _rbMarked = vecMarked[static_cast<std::size_t>(_iColumn)] != 0;
        },
        g_fStageTopFraction);
    _poDevice->m_fn_vTextureChanged(_iTexture);
    return 0;
}

void GameWorld::m_fn_vDrawRaceProfile(Gui_CGameDevice* _poDevice, std::int32_t _iTexture)
{
    if (!VZ_CHECK(m_poSpline != nullptr, "Spline undefined"))
        return;
    Gui_SDeviceTexture* poTexture = _poDevice != nullptr ? _poDevice->m_fn_poGetTexture(_iTexture) : nullptr;
    if (poTexture == nullptr)
        return;
    const CRaceSpline& roSpline = *m_poSpline;
    App_fnDrawProfile(
        *poTexture, roSpline.fnGetLength(),
        [&](int, float _fDistance, float& _rfAltitude, bool& _rbMarked) {
            Scene_CPoint3 oRight;
            Scene_CPoint3 oLeft;
            roSpline.fnGetBorders(_fDistance, &oRight, &oLeft, false);
            _rfAltitude = 0.5f * (oRight.z + oLeft.z);
            _rbMarked = roSpline.fnGetSampleTag(_fDistance) == 1;
        },
        g_fRaceTopFraction);
    _poDevice->m_fn_vTextureChanged(_iTexture);
}
