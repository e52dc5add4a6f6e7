// A level-of-detail node: child i is drawn while the camera's distance to the node's centre
// lies in range i ([near, far)). A global level of detail of 0 or more draws that child
// alone (0 the finest); -1 goes back to distances.
#pragma once

#include "scene/Node.h"

#include <vector>

class Scene_CLODRange
{
public:
    bool operator==(const Scene_CLODRange&) const = default;
    float m_fNear = 0.0f;
    float m_fFar = 0.0f;
};

class Scene_CLODNode : public Scene_CNode
{
public:
    SCENE_DECLARE_KIND

    // The centre, in the node's own space, that distances are measured from.
    const Scene_CPoint3& GetCenter() const { return m_oCenter; }
    void SetCenter(const Scene_CPoint3& _roCenter) { m_oCenter = _roCenter; }
    // The range of child _iIndex (growing the list); a child without range is never drawn.
    void SetRange(int _iIndex, float _fNear, float _fFar);
    const std::vector<Scene_CLODRange>& GetRanges() const { return m_vecRanges; }

    static int s_fn_iGetGlobalLOD() { return s_iGlobalLOD; }
    static void s_fn_vSetGlobalLOD(int _iLOD) { s_iGlobalLOD = _iLOD < 0 ? -1 : _iLOD; }

protected:
    void m_fn_vOnVisible(Scene_CCuller& _roCuller) override;
    Scene_CObject* m_fn_poCreateCopy() const override { return new Scene_CLODNode(*this); }

private:
    static int s_iGlobalLOD;
    Scene_CPoint3 m_oCenter;
    std::vector<Scene_CLODRange> m_vecRanges;
};
