// What the race's end-to-end tests share: a career begun through the menus on the world
// database with a fixed seed, played on to its first race of the team, the race watched in 3D on
// a short stage ("-minirace") in the window a new player's first start chooses, and the input a
// player gives the view (a click on a rider, a key held while the mouse drags) posted to the
// game's window.
#pragma once

#include "RaceWalk.h"
#include "play/PlayWalk.h"

#include "app/GameVazuvav.h"
#include "devices/video/Keys.h"
#include "devices/video/Messages.h"
#include "devices/video/Windows.h"
#include "raceclient/cameras/CameraManager.h"
#include "raceclient/race/RaceAbstract.h"
#include "race/common/NetActor.h"
#include "stage/RaceSpline.h"
#include "scene/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The least window a new player's first start chooses on a display of 1024 x 768 or more.
constexpr int g_iEndToEndLeastWidth = 1024; // pixels: an intended literal
constexpr int g_iEndToEndLeastHeight = 768;
constexpr std::uint32_t g_uiEndToEndSeed = 11;
constexpr int g_iKeyControl = 0x11;
constexpr int g_iKeyAlt = 0x12;
constexpr int g_iKeyF6 = 0x75;
constexpr int g_iKeyF9 = 0x78;
constexpr int g_iKeyF10 = 0x79;
// The race clock counts tenths of a second.
constexpr int g_iTenthsPerSecond = 10;

// A life of the program on a run folder the lives share, its frames under the artefacts'
// "race-end-to-end/<life>".
inline AppTestkit_SHarnessSetup fnEndToEndSetup(const std::filesystem::path& _oScratch, const std::string& _strRunFolder,
                                         const std::string& _strLife)
{
    AppTestkit_SHarnessSetup oSetup;
    oSetup.m_strInstallFolder = VZV_GAME_DIR;
    oSetup.m_strScriptsFolder = fnPlayScripts(_oScratch / ("scripts-" + _strLife));
    oSetup.m_strRunFolder = _strRunFolder;
    oSetup.m_strArtefactsFolder = std::string(VZV_ARTEFACTS_DIR) + "/race-end-to-end/" + _strLife;
    oSetup.m_uiSeed = g_uiEndToEndSeed;
    oSetup.m_astrArguments = {"-noassert", "-english", "-minirace"};
    oSetup.m_iMaxFrames = 60000;
    return oSetup;
}

// ---- Input posted to the game's window, as a hand gives it ---------------------------------------

inline Plat_HWindow fnEndToEndWindow(AppTestkit_CProgramHarness& _roRun)
{
    Game_Vazuvav* poGame = _roRun.m_fn_roGetParts().m_poGame;
    return poGame != nullptr ? poGame->m_fn_roGetWindow().GetRenderHWnd() : nullptr;
}

inline void fnPostMouse(AppTestkit_CProgramHarness& _roRun, unsigned _uiMessage, int _iX, int _iY, bool _bButtonHeld)
{
    Plat_fnPostInputMessage(fnEndToEndWindow(_roRun), _uiMessage, Plat_WParam(_bButtonHeld ? unsigned(Plat_eMK_LButton) : 0u),
                            Plat_fnMakeLParam(_iX, _iY));
}

inline void fnPostKey(AppTestkit_CProgramHarness& _roRun, int _iVirtualKey, bool _bDown)
{
    const Plat_SKey* poKey = Plat_fnFindKeyByVirtualKey(_iVirtualKey);
    const unsigned uiScanCode = poKey != nullptr ? poKey->m_uiScanCode : 0;
    const bool bExtended = poKey != nullptr && poKey->m_bExtended;
    Plat_fnPostInputMessage(fnEndToEndWindow(_roRun), _bDown ? unsigned(Plat_eWM_KeyDown) : unsigned(Plat_eWM_KeyUp), Plat_WParam(_iVirtualKey),
                            Plat_fnKeyLParam(1, uiScanCode, bExtended, false, !_bDown, !_bDown));
}

// A click of the left button at a point of the window.
inline void fnPostClick(AppTestkit_CProgramHarness& _roRun, int _iX, int _iY)
{
    fnPostMouse(_roRun, Plat_eWM_MouseMove, _iX, _iY, false);
    fnPostMouse(_roRun, Plat_eWM_LButtonDown, _iX, _iY, false);
    fnPostMouse(_roRun, Plat_eWM_LButtonUp, _iX, _iY, true);
}

// ---- The race client, read beside the screen ------------------------------------------------------

inline IRC2_CRace_Abstract* fnRaceClient(AppTestkit_CProgramHarness& _roRun)
{
    Game_Vazuvav* poGame = _roRun.m_fn_roGetParts().m_poGame;
    return poGame != nullptr ? poGame->m_fn_poGetRaceClient() : nullptr;
}

// Where a click in the view picks each rider: the view's free part (between the screen's top,
// the speeds and cameras on the left, the riders and the orders at the bottom, in its 1024 x 768
// layout) looked over point by point, as the picking natives see it; for each rider the point
// among his that lies nearest to their middle, in window pixels.
inline std::map<int, std::pair<int, int>> fnRidersOnView(AppTestkit_CProgramHarness& _roRun)
{
    constexpr int iStep = 6;
    std::map<int, std::vector<std::pair<int, int>>> oHits;
    for (int iY = 140; iY < 490; iY += iStep)
        for (int iX = 150; iX < 1010; iX += iStep)
        {
            const int iRider = _roRun.m_fn_iCallScript("UiTest_RaceRiderAt", {std::to_string(iX), std::to_string(iY)});
            if (iRider >= 0)
                oHits[iRider].emplace_back(iX, iY);
        }
    std::map<int, std::pair<int, int>> oPoints;
    for (const auto& [iRider, aoPoints] : oHits)
    {
        // A rider seen on a few points only stands behind others: his outline moves them by
        // the next frame.
        if (aoPoints.size() < 4)
            continue;
        long lX = 0;
        long lY = 0;
        for (const auto& [iX, iY] : aoPoints)
        {
            lX += iX;
            lY += iY;
        }
        const long lMidX = lX / static_cast<long>(aoPoints.size());
        const long lMidY = lY / static_cast<long>(aoPoints.size());
        const auto oNearest = std::min_element(aoPoints.begin(), aoPoints.end(), [&](const auto& _roA, const auto& _roB) {
            return std::labs(_roA.first - lMidX) + std::labs(_roA.second - lMidY) < std::labs(_roB.first - lMidX) + std::labs(_roB.second - lMidY);
        });
        oPoints[iRider] = {oNearest->first * _roRun.m_fn_iGetWidth() / 1024, oNearest->second * _roRun.m_fn_iGetHeight() / 768};
    }
    return oPoints;
}

// A frame of a real display differs from its most frequent colour (at most the clear colour's
// share of it) in at least a fifth of its pixels.
inline AppTestkit_CProgramHarness::FCheck fnFrameFilled()
{
    return [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        if (!_roRun.m_fn_bIsReal())
            return "";
        // The window the options name, as the first start chose it for the display.
        Game_Vazuvav* poGame = _roRun.m_fn_roGetParts().m_poGame;
        const int iWidth = poGame != nullptr ? static_cast<int>(poGame->m_fn_fGetOption(11)) : 0;
        const int iHeight = poGame != nullptr ? static_cast<int>(poGame->m_fn_fGetOption(12)) : 0;
        if (_roRun.m_fn_iGetWidth() != iWidth || _roRun.m_fn_iGetHeight() != iHeight || iWidth < g_iEndToEndLeastWidth ||
            iHeight < g_iEndToEndLeastHeight)
            return "the frame is " + std::to_string(_roRun.m_fn_iGetWidth()) + " x " + std::to_string(_roRun.m_fn_iGetHeight()) +
                   ", the options name " + std::to_string(iWidth) + " x " + std::to_string(iHeight);
        AppTestkit_SFrameRect oWhole;
        oWhole.m_iWidth = _roRun.m_fn_iGetWidth();
        oWhole.m_iHeight = _roRun.m_fn_iGetHeight();
        const int iLit = _roRun.m_fn_iLitPixels(oWhole, 8);
        const int iAll = oWhole.m_iWidth * oWhole.m_iHeight;
        return iLit * 5 >= iAll ? "" : "the frame differs from its background in " + std::to_string(iLit) + " pixels of " + std::to_string(iAll);
    };
}

// The reports of a run's log ("ASSERT !" and "WARNING !" lines) that none of the expected ones
// names.
inline std::vector<std::string> fnUnexpectedReports(const std::string& _strLog, const std::vector<std::string>& _astrExpected)
{
    std::vector<std::string> astrFound;
    std::istringstream oLines(_strLog);
    std::string strLine;
    while (std::getline(oLines, strLine))
    {
        if (strLine.find("ASSERT !") == std::string::npos && strLine.find("WARNING !") == std::string::npos)
            continue;
        const bool bExpected = std::any_of(_astrExpected.begin(), _astrExpected.end(),
                                           [&](const std::string& _strWhat) { return strLine.find(_strWhat) != std::string::npos; });
        if (!bExpected)
            astrFound.push_back(strLine);
    }
    return astrFound;
}

inline int fnCountOf(const std::string& _strText, const std::string& _strWhat)
{
    int iCount = 0;
    for (std::size_t uiAt = _strText.find(_strWhat); uiAt != std::string::npos; uiAt = _strText.find(_strWhat, uiAt + 1))
        ++iCount;
    return iCount;
}

// ---- The podium ------------------------------------------------------------------------------------

// A team's jersey colour, 0xRRGGBB: the main colour the jersey painter gave it, read from the
// table it writes beside the jerseys; -1 for a team the table does not hold.
inline long fnTeamJerseyColour(int _iTeam)
{
    std::ifstream oTable(VZV_JERSEY_COLOURS);
    std::string strLine;
    while (std::getline(oTable, strLine))
    {
        if (strLine.empty() || strLine[0] == '#')
            continue;
        std::istringstream oLine(strLine);
        int iKey = 0;
        std::string strCode;
        std::string strMain;
        if (oLine >> iKey >> strCode >> strMain && iKey == _iTeam && strMain.size() == 7 && strMain[0] == '#')
            return std::stol(strMain.substr(1), nullptr, 16);
    }
    return -1;
}

// The rider the podium honours stands there in his team's jersey: its colour, within 12 per
// channel, on his torso as the podium's camera sees it.
inline AppTestkit_CProgramHarness::FCheck fnPodiumJerseyShown()
{
    return [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        if (!_roRun.m_fn_bIsReal())
            return "";
        IRC2_CRace_Abstract* poClient = fnRaceClient(_roRun);
        if (poClient == nullptr)
            return "no race client";
        const IRC2_SPodium& roPodium = poClient->m_fn_roGetPodium();
        if (roPodium.m_poCyclist == nullptr || !roPodium.m_spCyclistModel || roPodium.m_spCyclistModel->GetAppCulled())
            return "nobody stands on the podium";
        const IRC2_CTeam* poTeam = roPodium.m_poCyclist->m_fn_poGetTeam();
        const long lWanted = poTeam != nullptr ? fnTeamJerseyColour(poTeam->m_fn_iGetID()) : -1;
        if (lWanted < 0)
            return "the honoured rider's team has no jersey colour";
        // The torso from the spine's foot to the neck, as the podium's camera sees it, and a
        // little either side: the light falls from above, so its lit part shows the jersey's own
        // colour where the front may stand in shade.
        const Scene_CObject* poSpine = roPodium.m_spCyclistModel->GetObjectByName("Bip01 Spine");
        const Scene_CObject* poNeck = roPodium.m_spCyclistModel->GetObjectByName("Bip01 Neck");
        const Scene_CCamera* poCamera = poClient->m_fn_roGetCameraManager().m_fn_poGetCamera();
        float afX[2] = {};
        float afY[2] = {};
        if (poSpine == nullptr || poNeck == nullptr || poCamera == nullptr ||
            !poCamera->WorldPtToScreenPt(poSpine->GetWorldTranslate(), afX[0], afY[0]) ||
            !poCamera->WorldPtToScreenPt(poNeck->GetWorldTranslate(), afX[1], afY[1]))
            return "the podium's camera does not see the honoured rider's torso";
        const int iWidth = _roRun.m_fn_iGetWidth();
        const int iHeight = _roRun.m_fn_iGetHeight();
        const auto fnPixelX = [iWidth](float _f) { return static_cast<int>(_f * static_cast<float>(iWidth)); };
        const auto fnPixelY = [iHeight](float _f) { return static_cast<int>((1.0f - _f) * static_cast<float>(iHeight)); };
        const int iTop = std::max(0, std::min(fnPixelY(afY[0]), fnPixelY(afY[1])));
        const int iBottom = std::min(iHeight - 1, std::max(fnPixelY(afY[0]), fnPixelY(afY[1])));
        const int iMiddle = (fnPixelX(afX[0]) + fnPixelX(afX[1])) / 2;
        const int iReach = std::max(8, (iBottom - iTop) / 2);
        for (int iY = iTop; iY <= iBottom; ++iY)
            for (int iX = std::max(0, iMiddle - iReach); iX <= std::min(iWidth - 1, iMiddle + iReach); ++iX)
            {
                const std::uint32_t uiShown = _roRun.m_fn_uiGetPixel(iX, iY) & 0xFFFFFFu;
                bool bMatches = true;
                for (int iShift : {0, 8, 16})
                    bMatches = bMatches &&
                               std::abs(static_cast<int>((uiShown >> iShift) & 0xFFu) - static_cast<int>((lWanted >> iShift) & 0xFF)) <= 12;
                if (bMatches)
                    return "";
            }
        char szColours[96];
        std::snprintf(szColours, sizeof(szColours), "between (%d, %d) and (%d, %d), the jersey is #%06lX", iMiddle - iReach, iTop,
                      iMiddle + iReach, iBottom, lWanted);
        return std::string("the honoured rider's torso shows nowhere his jersey's colour ") + szColours;
    };
}

// ---- Displayed places along the race, by race clock --------------------------------------------------

// The displayed places of some riders (pre-race indices) at the race times a run showed: the
// race's time live, the replay's clock in a replay.
struct SRacePlaces
{
    std::vector<int> m_aiRiders;
    std::map<float, std::vector<float>> m_oByClock;
    // The finish line's distance on the race path; 0 until known.
    float m_fFinish = 0.0f;
    // The frames looked at, and those without a client or without one of the riders.
    int m_iFrames = 0;
    int m_iNoClient = 0;
    int m_iNoRider = 0;
    int m_iClientRiders = 0;
};

inline void fnSamplePlaces(AppTestkit_CProgramHarness& _roRun, SRacePlaces* _poPlaces)
{
    ++_poPlaces->m_iFrames;
    IRC2_CRace_Abstract* poClient = fnRaceClient(_roRun);
    if (poClient == nullptr || _poPlaces->m_aiRiders.empty() || !(poClient->m_fn_iGetReceivedMask() & (1 << eRacePacketID_Position)))
    {
        ++_poPlaces->m_iNoClient;
        return;
    }
    _poPlaces->m_iClientRiders = poClient->m_fn_iGetNumCyclists();
    if (const CRaceSpline* poSpline = poClient->m_fn_poGetSpline(); poSpline != nullptr && !poSpline->fnGetSprintDistances().empty())
        _poPlaces->m_fFinish = poSpline->fnGetSprintDistances().back();
    std::vector<float> afPlaces;
    for (int iRider : _poPlaces->m_aiRiders)
    {
        const IRC2_CCyclist* poRider = poClient->m_fn_poGetCyclist(iRider);
        if (poRider == nullptr)
        {
            ++_poPlaces->m_iNoRider;
            return;
        }
        afPlaces.push_back(poRider->m_fn_fGetDisplayedPosition());
    }
    _poPlaces->m_oByClock[poClient->m_fn_bIsReplay() ? poClient->m_fn_fGetDisplayClock() : poClient->m_fn_fGetRaceTime()] = afPlaces;
}

// A rider's place at a clock, between the two samples around it; false outside the samples.
inline bool fnPlaceAt(const SRacePlaces& _roPlaces, std::size_t _uiRider, float _fClock, float* _pfPlace)
{
    auto oAfter = _roPlaces.m_oByClock.lower_bound(_fClock);
    if (oAfter == _roPlaces.m_oByClock.end())
        return false;
    if (oAfter->first == _fClock)
    {
        *_pfPlace = oAfter->second[_uiRider];
        return true;
    }
    if (oAfter == _roPlaces.m_oByClock.begin())
        return false;
    auto oBefore = std::prev(oAfter);
    const float fShare = (_fClock - oBefore->first) / (oAfter->first - oBefore->first);
    *_pfPlace = oBefore->second[_uiRider] + fShare * (oAfter->second[_uiRider] - oBefore->second[_uiRider]);
    return true;
}

} // namespace
