// Depth probes: the points asked and the depths read after a camera's scene is drawn.
#include "render/DepthProbes.h"

#include "devices/gl/GpuDevice.h"

#include <algorithm>
#include <cmath>

namespace {

// The entries of one camera in a map keyed by (camera, key).
template <typename TMap>
auto fnRangeOf(TMap& _roMap, const Scene_CCamera& _roCamera)
{
    return std::make_pair(_roMap.lower_bound({&_roCamera, 0u}), _roMap.upper_bound({&_roCamera, ~0u}));
}

} // namespace

void Render_CDepthProbes::m_fn_vAsk(const Scene_CCamera& _roCamera, unsigned _uiKey, float _fX, float _fY)
{
    if (!(_fX >= 0.0f && _fX <= 1.0f && _fY >= 0.0f && _fY <= 1.0f))
        return;
    m_mapAsked[{&_roCamera, _uiKey}] = {_fX, _fY};
}

bool Render_CDepthProbes::m_fn_bGetAnswer(const Scene_CCamera& _roCamera, unsigned _uiKey, float& _rfDepth) const
{
    auto it = m_mapAnswers.find({&_roCamera, _uiKey});
    if (it == m_mapAnswers.end())
        return false;
    _rfDepth = it->second;
    return true;
}

void Render_CDepthProbes::m_fn_vRead(const Scene_CCamera& _roCamera, Plat_CGpuDevice& _roDevice)
{
    auto [itFirstAnswer, itLastAnswer] = fnRangeOf(m_mapAnswers, _roCamera);
    m_mapAnswers.erase(itFirstAnswer, itLastAnswer);
    const int iWidth = _roDevice.m_fn_iGetWidth();
    const int iHeight = _roDevice.m_fn_iGetHeight();
    auto [itFirst, itLast] = fnRangeOf(m_mapAsked, _roCamera);
    if (iWidth > 0 && iHeight > 0 && itFirst != itLast)
    {
        // All the camera's points in one read: the device waits for its drawing once.
        m_vecX.clear();
        m_vecY.clear();
        for (auto it = itFirst; it != itLast; ++it)
        {
            // The frame's pixels count from its top left.
            m_vecX.push_back(std::clamp(static_cast<int>(std::floor(it->second.first * static_cast<float>(iWidth))), 0, iWidth - 1));
            m_vecY.push_back(std::clamp(static_cast<int>(std::floor((1.0f - it->second.second) * static_cast<float>(iHeight))), 0, iHeight - 1));
        }
        const std::size_t uiCount = m_vecX.size();
        m_vecDepths.assign(uiCount, 1.0f);
        if (m_uiReadCapacity < uiCount)
        {
            m_abRead = std::make_unique<bool[]>(uiCount);
            m_uiReadCapacity = uiCount;
        }
        std::fill_n(m_abRead.get(), uiCount, false);
        _roDevice.m_fn_vReadDepths(static_cast<int>(uiCount), m_vecX.data(), m_vecY.data(), m_vecDepths.data(), m_abRead.get());
        std::size_t i = 0;
        for (auto it = itFirst; it != itLast; ++it, ++i)
            if (m_abRead[i])
                m_mapAnswers[it->first] = m_vecDepths[i];
    }
    m_mapAsked.erase(itFirst, itLast);
}

void Render_CDepthProbes::m_fn_vClear()
{
    m_mapAsked.clear();
    m_mapAnswers.clear();
}
