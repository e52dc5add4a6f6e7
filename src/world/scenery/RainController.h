// Rain: up to 400 textured streaks drawn around the camera. The controller drives one tri-shape,
// "Rain FX", four vertices per drop; it keeps a ring of 3000 random places in the camera's view
// volume and, every update, turns the next active-drop-count places of the ring into slightly
// tilted streaks in front of the camera. Strength only changes how many are drawn; the ring is
// made again only when the camera's projection changes.
#pragma once

#include "core/tools/Random.h"
#include "scene/Camera.h"
#include "scene/TimeController.h"
#include "scene/TriShape.h"

#include <array>

class RainController : public Scene_CTimeController
{
public:
    static const char* const s_szTypeName;
    static constexpr unsigned s_uiNumTilts = 11;
    static constexpr unsigned s_uiRingSize = 3000;
    static constexpr unsigned s_uiMaxDrops = 400;
    // The texture of a streak, below the stage builder's data folder.
    static const char* const s_szTexture;

    RainController() = default;
    ~RainController() override = default;

    const char* GetTypeName() const { return s_szTypeName; }
    // Follows the camera: copies its frustum and placement, fills the ring and builds the
    // "Rain FX" shape, which this controller then drives.
    void SetCamera(Scene_CCamera* _poCamera);
    Scene_CCamera* GetCamera() const { return m_spCamera.get(); }
    // The streaks' length and width (each divided by the divisor), the strength (0 none, 1 the
    // 400 drops; more is held at 400) and the divisor, which also narrows the ring's scatter.
    void SetRainParameters(float _fLength, float _fWidth, float _fIntensity, float _fDivisor);

    // The camera's placement taken again, the ring made again when the projection changed, the
    // active drops written and drawn.
    void Update(float _fTime, Scene_CObject* _poTarget) override;
    Scene_CTimeController* CreateClone() const override { return new RainController(*this); }
    bool TargetIsRequiredType(const Scene_CObject* _poTarget) const override;

    // Fills the ring: 3000 places in camera space (x forward, y up, z right), between the near
    // plane (at least 1) and near + far (far at most 15), scattered up and across by up to
    // 1 / divisor.
    void GeneratePositions();
    // Writes the active drops' four corners into the vertex array (4 x 400 entries).
    void UpdateDrops(std::vector<Scene_CPoint3>& _rvecVertices);

    // The "Rain FX" shape. It holds this controller and the controller holds it: Release, when
    // the rain is no longer wanted, lets both go once nothing else holds them.
    Scene_CTriShape* GetGeometry() const { return m_spGeometry.get(); }
    void Release() { m_spGeometry = nullptr; }
    const std::array<Scene_CPoint3, s_uiRingSize>& GetRing() const { return m_aoRing; }
    unsigned GetActiveDrops() const { return m_uiActiveDrops; }
    float GetHalfLength() const { return m_fHalfLength; }
    float GetHalfWidth() const { return m_fHalfWidth; }

private:
    void m_fn_vCreateRainGeometry();
    void m_fn_vCopyCamera();
    bool m_fn_bProjectionChanged() const;

    CRandomUnique m_oRandom;
    std::array<Scene_CMatrix3, s_uiNumTilts> m_aoTilts;
    unsigned m_uiTilt = 0;
    std::array<Scene_CPoint3, s_uiRingSize> m_aoRing;
    unsigned m_uiRing = 0;
    Scene_TPointer<Scene_CTriShape> m_spGeometry;
    float m_fLength = 0.02f;
    float m_fWidth = 5.0f;
    float m_fIntensity = 1.0f;
    float m_fDivisor = 1.0f;
    float m_fHalfLength = 0.01f;
    float m_fHalfWidth = 0.25f;
    Scene_CFrustum m_oFrustum;
    Scene_TPointer<Scene_CCamera> m_spCamera;
    unsigned m_uiActiveDrops = s_uiMaxDrops;
    Scene_CTransform m_oCameraWorld;
};
