// The grass field as the stage sees it: built once from the landscape's blades and a
// configuration file (LoadConfig), hung under the landscape's node as a texture node, a
// material node and the grass root with its meshes; then, every update of the race view, turned
// toward the camera, culled to what it can see and swayed by the wind.
//
// The configuration file ("GamePlay/StageBuilder/Grass/Default_Land.xml" when the one asked for
// is missing or damaged) holds a root element, its first child the settings (the atlas, the
// blades' sizes, the random switches, the fade, the alpha test) and the next one the maps of the
// atlas, in texels.
#pragma once

#include "framework/grass/GrassMeshPool.h"

#include "scene/Camera.h"
#include "scene/Node.h"

#include <cstdint>
#include <string>
#include <vector>

class Render_CRenderer;
class TiXmlElement;

class GrassScene : public GrassMeshPool
{
public:
    static constexpr const char* s_szDefaultConfig = "GamePlay/StageBuilder/Grass/Default_Land.xml";
    // The most meshes a caller may ask for at the start (a mesh holds 32768 vertices).
    static constexpr int s_iMaxInitialMeshes = 256;

    GrassScene();
    // On the renderer the meshes draw with, the branch hung under the parent node.
    GrassScene(Render_CRenderer* _poRenderer, Scene_CNode* _poParentNode, std::uint8_t _ucFlag);
    ~GrassScene() override;

    // Reads the configuration and builds the grass of the blades (modified in place: their
    // maps and factors are drawn), cut into regions of the given size over the blades' bounds
    // widened to the corners given; a mesh count of 0 sizes the first pool from the fade and
    // the regions. An empty path builds nothing; a configuration or atlas that cannot be read
    // is reported and builds no grass.
    virtual void LoadConfig(const std::string& _strConfigPath, const std::string& _strTextureFolder, std::vector<GrassLayer>& _rvecBlades,
                            float _fRegionSize, const float* _pfMin = nullptr, const float* _pfMax = nullptr, int _iMeshCount = 0);
    // The mesh draws with "FieldGrass" and gets a wind controller on this field.
    void AttachMeshExtras(GrassMesh& _roMesh) override;

    void SetRenderer(Render_CRenderer* _poRenderer) { m_poRenderer = _poRenderer; }
    void SetParentNode(Scene_CNode* _poParentNode) { m_spParentNode = _poParentNode; }
    // The camera of the next update.
    void SetCamera(Scene_CCamera* _poCamera) { m_spCamera = _poCamera; }
    void SetWindDirection(float _fX, float _fY, float _fZ);
    // Turns the field toward the camera, culls its regions and fills the meshes of those in
    // view; nothing without a camera.
    void UpdateFromCamera();

    Scene_CNode* GetTextureNode() const { return m_spTextureNode.get(); }
    int GetAlphaTestValue() const { return m_iAlphaTestValue; }
    bool IsAlphaBlending() const { return m_iAlphaBlend != 0; }

private:
    // Reads the settings' and maps' attributes over an atlas of _iWidth x _iHeight texels.
    void m_fn_vReadSettings(const TiXmlElement& _roSettings, const TiXmlElement& _roMaps, int _iWidth, int _iHeight);
    // The texture (filtered with mip-maps or not), material and grass root nodes under the
    // parent; the meshes already made move under the new root.
    void m_fn_vBuildBranch(const std::string& _strTexturePath, int _iWidth, int _iHeight, bool _bMipmapped);

    Render_CRenderer* m_poRenderer = nullptr;
    Scene_TPointer<Scene_CNode> m_spParentNode;
    Scene_TPointer<Scene_CCamera> m_spCamera;
    std::uint8_t m_ucFlag = 0;
    Scene_TPointer<Scene_CNode> m_spTextureNode;
    int m_iAlphaTestValue = 0;
    int m_iAlphaBlend = 0;
};
