// IRC2_CCyclistManager: the per-frame level of detail of the riders. The riders with a model
// node are ranked by their apparent distance to the camera; each gets a level of detail from
// the program-wide distances, and the nearest 30 the fullest crowd class, the next 50 the
// middle one, the rest the lightest.
#pragma once

#include <initializer_list>

class IRC2_CPeloton;
class Scene_CCamera;

class IRC2_CCyclistManager
{
public:
    static constexpr int s_iNumLodDistances = 5;
    static constexpr int s_iNumNearest = 30;
    static constexpr int s_iNumMiddle = 50;

    // One frame over the peloton's riders seen from the camera.
    static void m_fn_vUpdate(IRC2_CPeloton& _roPeloton, const Scene_CCamera& _roCamera);
    // Up to five increasing distances; the levels beyond them are never reached.
    static void m_fn_vSetLodDistances(std::initializer_list<float> _lstDistances);
    static float m_fn_fGetLodDistance(int _iLevel);
};
