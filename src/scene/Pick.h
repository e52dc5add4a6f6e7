// Picking: the geometry a world ray hits under a target object, with the distance along the
// ray, the point and the unit face normal of each hit. Either the first hit found or every hit,
// nearest first; faces hit from behind count or not; application-culled subtrees are skipped
// or not.
#pragma once

#include "scene/Object.h"

#include <vector>

class Scene_CGeometry;

class Scene_CPickRecord
{
public:
    Scene_CGeometry* m_poObject = nullptr;
    float m_fDistance = 0.0f;
    Scene_CPoint3 m_oIntersection;
    Scene_CPoint3 m_oNormal;
};

class Scene_CPick
{
public:
    enum EMode
    {
        eFindFirst,
        eFindAllSorted,
    };

    void SetTarget(Scene_CObject* _poTarget) { m_spTarget = _poTarget; }
    void SetMode(EMode _eMode) { m_eMode = _eMode; }
    void SetFrontOnly(bool _bFrontOnly) { m_bFrontOnly = _bFrontOnly; }
    void SetObserveAppCull(bool _bObserve) { m_bObserveAppCull = _bObserve; }

    // Casts the ray (a unit direction) from the origin; true when something was hit.
    bool PickObjects(const Scene_CPoint3& _roOrigin, const Scene_CPoint3& _roDirection);
    const std::vector<Scene_CPickRecord>& GetResults() const { return m_vecResults; }

private:
    bool m_fn_bPick(Scene_CObject& _roObject, const Scene_CPoint3& _roOrigin, const Scene_CPoint3& _roDirection);
    void m_fn_vPickGeometry(Scene_CGeometry& _roGeometry, const Scene_CPoint3& _roOrigin, const Scene_CPoint3& _roDirection);

    Scene_TPointer<Scene_CObject> m_spTarget;
    EMode m_eMode = eFindAllSorted;
    bool m_bFrontOnly = true;
    bool m_bObserveAppCull = true;
    std::vector<Scene_CPickRecord> m_vecResults;
};
