// What a race view drawn for real starts from: the offscreen window and its device, the client's
// context reset with assertions reported without stopping, a renderer over the device with the
// run folder's shader library and data path, and the test kit's stage of 1 km to a flat-stage
// finish (its road running on past it when asked) with its race spline. What the test builds over them goes before them; the renderer goes
// before the window.
#pragma once

#include "core/basic/Assert.h"
#include "raceclient/race/ClientContext.h"
#include "render/Renderer.h"
#include "stage/RaceSpline.h"
#include "stage/StageBuilder.h"
#include "stage/testkit/RacePath.h"
#include "support/GlTestWindow.h"
#include "world/scenery/ShaderLib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

class CRaceDisplayBench
{
public:
    CRaceDisplayBench() = default;
    CRaceDisplayBench(const CRaceDisplayBench&) = delete;
    CRaceDisplayBench& operator=(const CRaceDisplayBench&) = delete;
    ~CRaceDisplayBench()
    {
        m_upSpline.reset();
        m_spStage = nullptr;
        m_upRenderer.reset();
    }

    // A failure when the window or the run folder's shader library cannot be had. The road runs
    // on past the finish to _fRoadLength when that is longer.
    ::testing::AssertionResult m_fn_oOpen(const char* _szName, int _iWidth, int _iHeight,
                                          const Scene_CColor& _roBackground = {0.0f, 0.0f, 0.0f, 1.0f}, float _fRoadLength = 1000.0f)
    {
        if (::testing::AssertionResult oOpen = m_oWindow.m_fn_oOpen(_szName, _iWidth, _iHeight); !oOpen)
            return oOpen;
        IRC2_fnGetClientContext().m_fn_vReset();
        Basic_fnSetAssertMode(Assert_eMode_Off);
        m_upRenderer = std::make_unique<Render_CRenderer>(m_oWindow.m_fn_roGetDevice());
        m_upRenderer->SetBackgroundColor(_roBackground);
        if (!TQ_ShaderLib_Init(std::string(VZV_GAME_DIR) + "/"))
            return ::testing::AssertionFailure() << "no shader library in " << VZV_GAME_DIR;
        StageBuilder_SetDataPath(std::string(VZV_GAME_DIR) + "/");
        CTestRoute oRoute;
        oRoute.m_fLength = std::max(_fRoadLength, 1000.0f);
        oRoute.m_vecSprints = {{"finish_flatstage", "", 1000.0f}};
        m_spStage = StageTestkit_fnBuildStage(oRoute);
        m_upSpline = std::make_unique<CRaceSpline>(*m_spStage, false, RACESPLINE_MINI_RACE_LENGTH);
        return ::testing::AssertionSuccess();
    }

    Plat_CGlGpuDevice& m_fn_roGetDevice() { return m_oWindow.m_fn_roGetDevice(); }
    Render_CRenderer& m_fn_roGetRenderer() { return *m_upRenderer; }
    const Scene_TPointer<CStageData>& m_fn_spGetStage() const { return m_spStage; }
    const CRaceSpline& m_fn_roGetSpline() const { return *m_upSpline; }

private:
    GlTestWindow m_oWindow;
    std::unique_ptr<Render_CRenderer> m_upRenderer;
    Scene_TPointer<CStageData> m_spStage;
    std::unique_ptr<CRaceSpline> m_upSpline;
};
