// Frames of scenes drawn through a camera into the default target, timed one per iteration once
// a first frame has uploaded everything; the draw calls of a frame as the "draw_calls" counter.
#pragma once

#include "render/Renderer.h"
#include "scene/Camera.h"
#include "support/OffscreenGpu.h"

#include <benchmark/benchmark.h>

#include <initializer_list>

inline void Bench_fnTimeSceneFrames(benchmark::State& _roState, Render_CRenderer& _roRenderer, const Bench_COffscreenGpu& _roGpu,
                                    std::initializer_list<Scene_CObject*> _lScenes, const Scene_CCamera& _roCamera)
{
    int iDraws = 0;
    const auto fnFrame = [&] {
        _roRenderer.BeginFrame();
        _roRenderer.BeginUsingDefaultRenderTarget(Render_CRenderer::s_uiClearAll);
        for (Scene_CObject* poScene : _lScenes)
            if (poScene != nullptr)
                _roRenderer.RenderScene(*poScene, _roCamera);
        _roRenderer.EndUsingRenderTarget();
        iDraws = _roRenderer.GetStatistics().m_iDraws;
        _roRenderer.EndFrame();
        _roGpu.m_fn_vFinish();
    };
    fnFrame();
    for (auto _ : _roState)
        fnFrame();
    _roState.counters["draw_calls"] = iDraws;
}
