// A light (ambient, directional or point), and the nodes whose subtrees it lights. The nodes
// are not held: a node that goes away is detached from its lights first. A directional light
// shines along its direction; a point light fades with distance by its attenuation.
#pragma once

#include "scene/Object.h"

#include <vector>

class Scene_CLight : public Scene_CObject
{
public:
    SCENE_DECLARE_KIND

    enum EType
    {
        eAmbient,
        eDirectional,
        ePoint,
    };
    explicit Scene_CLight(EType _eType = eDirectional) : m_eType(_eType) {}

    EType GetType() const { return m_eType; }
    void SetType(EType _eType) { m_eType = _eType; }
    // Colour (red, green, blue) and, for a directional light, the direction it shines along.
    const Scene_CPoint3& GetColor() const { return m_oColor; }
    void SetColor(const Scene_CPoint3& _roColor) { m_oColor = _roColor; }
    const Scene_CPoint3& GetDirection() const { return m_oDirection; }
    void SetDirection(const Scene_CPoint3& _roDirection) { m_oDirection = _roDirection; }
    float GetDimmer() const { return m_fDimmer; }
    void SetDimmer(float _fDimmer) { m_fDimmer = _fDimmer; }
    // Point lights: the light at distance d is divided by constant + linear d + quadratic d².
    float m_fConstant = 1.0f;
    float m_fLinear = 0.0f;
    float m_fQuadratic = 0.0f;

    // Adds a node once; removes it. False when nothing changed.
    bool AttachAffectedNode(Scene_CNode* _poNode);
    bool DetachAffectedNode(Scene_CNode* _poNode);
    const std::vector<Scene_CNode*>& GetAffectedNodes() const { return m_vecAffectedNodes; }

    Scene_CLight* AsLight() override { return this; }

protected:
    // A copy lights no node: the clone's nodes are not the source's.
    Scene_CObject* m_fn_poCreateCopy() const override;

private:
    EType m_eType;
    Scene_CPoint3 m_oColor{1.0f, 1.0f, 1.0f};
    Scene_CPoint3 m_oDirection{0.0f, 0.0f, -1.0f};
    float m_fDimmer = 1.0f;
    std::vector<Scene_CNode*> m_vecAffectedNodes;
};
