// Depth probes: points of a camera's frame whose drawn depth a caller wants to know, to tell
// whether something was drawn in front of a point. The caller asks under a key of its own; the
// main render pass reads the points asked for its camera once it has drawn the scene, and those
// answers hold until the camera's next pass reads the points asked again. A point not asked
// again before a pass loses its answer.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class Plat_CGpuDevice;
class Scene_CCamera;

class Render_CDepthProbes
{
public:
    // Asks for the depth drawn at a point of the frame (0 to 1 both ways, bottom up, as the
    // camera projects it) the next time the camera's scene is drawn; points outside the frame
    // are not asked.
    void m_fn_vAsk(const Scene_CCamera& _roCamera, unsigned _uiKey, float _fX, float _fY);
    // The depth (0 at the near plane, 1 at the far one or where nothing was drawn) that the
    // camera's last pass read under the key; false when it read none.
    bool m_fn_bGetAnswer(const Scene_CCamera& _roCamera, unsigned _uiKey, float& _rfDepth) const;
    // Reads the points asked for the camera from the frame the device has drawn so far, all in
    // one read of the device; a point the device cannot read gets no answer.
    void m_fn_vRead(const Scene_CCamera& _roCamera, Plat_CGpuDevice& _roDevice);
    // Forgets every question and answer.
    void m_fn_vClear();

private:
    // The camera is only compared, never reached through.
    using tdKey = std::pair<const Scene_CCamera*, unsigned>;
    std::map<tdKey, std::pair<float, float>> m_mapAsked;
    std::map<tdKey, float> m_mapAnswers;
    // The pixels of one read and what it gave, kept from one frame to the next.
    std::vector<int> m_vecX;
    std::vector<int> m_vecY;
    std::vector<float> m_vecDepths;
    std::unique_ptr<bool[]> m_abRead;
    std::size_t m_uiReadCapacity = 0;
};
