// The wind of a grass field: a controller on every grass mesh that keeps the field's wind time
// (growing with the update time scaled by the global wind speed) and, just before the mesh is
// drawn, writes the constants its program reads: the billboard corners and the fade on the
// mesh, the wind direction and time as global constants.
#pragma once

#include "scene/TimeController.h"
#include "scene/ValueExtraData.h"

class GrassEngine;
class Render_CRenderer;

class GFWindController : public Scene_CTimeController
{
public:
    static constexpr const char* s_szBillboardTable = "u_vBillboardTable";
    static constexpr const char* s_szLOD = "u_vLOD";
    static constexpr const char* s_szWindDirection = "g_vWindDirection";
    static constexpr const char* s_szTime = "g_vTime";

    // On a grass field (not owned); the constants go to that renderer, or the current one.
    explicit GFWindController(GrassEngine* _poGrass, Render_CRenderer* _poRenderer = nullptr);

    // The wind time grows by (time - last update time) x the global wind speed when the time
    // is later than the last update; otherwise nothing changes.
    void Update(float _fTime, Scene_CObject* _poTarget) override;
    // Finds the target's "u_vBillboardTable" (16 floats) and "u_vLOD" (2 floats), hanging zeroed
    // ones on it when it has none.
    void SetTarget(Scene_CObject* _poTarget) override;
    // Writes, per corner k, (2x, 2y, z, 0) into the table, (begin, range / 1.5) into the LOD
    // pair, and uploads the wind direction and (wind time, 1).
    void OnPreDisplay() override;
    // A controller on the same field with this one's members; its target is set by the clone.
    Scene_CTimeController* CreateClone() const override;
    // The engine's member copy into the clone, then the clone aimed at its own target.
    void CopyMembers(GFWindController& _roClone) const;
    // The target must be a geometry.
    bool TargetIsRequiredType(const Scene_CObject* _poTarget) const override;

    float GetWindTime() const { return m_fWindTime; }
    // The field goes: the controller writes nothing more.
    void ForgetGrass() { m_pGrass = nullptr; }
    Scene_CFloatsExtraData* GetBillboardTable() const { return m_spBillboardTable.get(); }
    Scene_CFloatsExtraData* GetLOD() const { return m_spLOD.get(); }

    // The speed every grass wind runs at (2.0 until changed); the race client sets it each
    // update, the landscape after building its grass.
    static float s_fn_fGetWindSpeed();
    static void s_fn_vSetWindSpeed(float _fSpeed);

private:
    GFWindController(const GFWindController&) = default;
    GFWindController& operator=(const GFWindController&) = default;
    // The float array extra data of that name on the target, hung there when missing.
    static Scene_CFloatsExtraData* s_fn_poFindOrAdd(Scene_CObject& _roTarget, const char* _szName, std::size_t _uiCount);

    Scene_TPointer<Scene_CFloatsExtraData> m_spBillboardTable;
    Scene_TPointer<Scene_CFloatsExtraData> m_spLOD;
    GrassEngine* m_pGrass;
    Render_CRenderer* m_poRenderer;
    float m_fWindTime = 0.0f;
};
