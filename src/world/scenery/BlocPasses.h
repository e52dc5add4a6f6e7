// The passes that put loaded blocs into the shape the renderer expects: road materials, shader
// maps (normalisation cube map, shadow map), the fixed-function shader, vertex colours and
// prelighting; each a functor applied by a depth-first walk. Also the small conversions the
// stage builder shares.
#pragma once

#include "scene/Node.h"

#include <string>
#include <vector>

// Visits an object, then, when the functor answers true and the object is a node, each child.
template <class TFunctor>
void VisitNodes(Scene_CObject* _poObject, TFunctor& _roFunctor)
{
    if (_poObject == nullptr || !_roFunctor(*_poObject))
        return;
    if (Scene_CNode* poNode = _poObject->AsNode())
        for (int i = 0; i < poNode->GetChildCount(); ++i)
            VisitNodes(poNode->GetAt(i), _roFunctor);
}

// Whether the graphic configuration's pixel-shader model is "ps_1_4" (the normalisation cube map).
bool StageBuilder_IsCubeMapConfigured();
// The program's normalisation cube map as a texture of the scene (made once per cube map); null
// when there is none.
Scene_CTexture* StageBuilder_GetNormalizationCubeMapTexture();

// The texturing slots the program's shaders read.
inline constexpr int StageBuilder_iCubeMapSlot = 2;
inline constexpr int StageBuilder_iShadowMapSlot = 20;

// Road materials. Asphalt: a material named "..._asphalte" loses its alpha property and glows
// with its base texture (opaque and self-lit). Bank (bridges, tunnels): "..._asphalte_m" and
// "x_berge_..." lose their alpha property. The material name is the geometry's.
struct FixRoadMaterials
{
    enum EMode
    {
        eAsphalt,
        eBank,
    };
    EMode m_eMode = eAsphalt;
    bool operator()(Scene_CObject& _roObject) const;
};
void FixRoadMaterialsTree(Scene_CObject* _poTree, FixRoadMaterials::EMode _eMode = FixRoadMaterials::eAsphalt);

// Shader maps: with the cube-map flag the normalisation cube map in slot 2 (refreshed in place
// when the slot holds a map); a shadow-map placeholder in slot 20 when it is empty.
struct ShaderMapSetter
{
    bool m_bCubeMap = false;
    bool operator()(Scene_CObject& _roObject) const;
};

// Every geometry without a shader gets "FixedFunction".
struct FixedFunctionShaderSetter
{
    bool operator()(Scene_CObject& _roObject) const;
};

// Every geometry with data but without vertex colours gets opaque white ones.
struct CorrectVertexColors
{
    bool operator()(Scene_CObject& _roObject) const;
};
void CorrectVertexColorsTree(Scene_CObject* _poTree);

// A sun for prelighting: its world direction, ambient and diffuse colours.
struct StageBuilder_SSun
{
    Scene_CPoint3 m_oDirection{0.0f, 0.0f, -1.0f};
    Scene_CPoint3 m_oAmbient{0.0f, 0.0f, 0.0f};
    Scene_CPoint3 m_oDiffuse{1.0f, 1.0f, 1.0f};
    // When set, the sky's irradiance (a dome light's constants: cAr, cAg, cAb, cBr, cBg, cBb,
    // cC) at a vertex's normal is that vertex's ambient, in place of m_oAmbient: a face in the
    // shade is lit as the sky lights it.
    bool m_bSkyIrradiance = false;
    float m_aafSky[7][4] = {};
    // The directional light's world direction, with its colour times its dimmer as diffuse.
    static StageBuilder_SSun s_fn_oFromLight(const Scene_CLight& _roLight, const Scene_CPoint3& _roAmbient);
};

// Bakes the sun into the vertex colours: emissive-only lighting from the vertex colours,
// textures modulated; colour × (ambient + max(0, −n·d) × diffuse), clamped to [0, 1]; the
// ambient is the sky's irradiance at n when the sun carries it.
struct PrelightVertexColors
{
    StageBuilder_SSun m_oSun;
    bool operator()(Scene_CObject& _roObject) const;
};
void PrelightVertexColorsTree(Scene_CObject* _poTree, const StageBuilder_SSun& _roSun);
// Updates the node at time 0, then prelights its tree.
void StageBuilder_PrelightNode(Scene_CNode* _poNode, const StageBuilder_SSun& _roSun);

// Every object hidden by the application becomes visible.
void StageBuilder_ShowAll(Scene_CObject* _poTree);
// The alpha-test reference of every alpha property of the tree.
void StageBuilder_SetAlphaTestRef(Scene_CObject* _poTree, std::uint8_t _ucReference);
// The objects of the tree that carry an "instance" attribute, in walk order, each marked to be
// kept by the optimiser.
std::vector<Scene_CObject*> StageBuilder_CollectInstances(Scene_CObject* _poTree);
// "parent path/name", "?" for a missing name.
std::string StageBuilder_GetObjectPath(const Scene_CObject* _poObject);

namespace ConvertDetails
{
std::string Right(int _iCount, const std::string& _strText);
std::string Mid(int _iCount, int _iStart, const std::string& _strText);
float ToFloat(const std::string& _strText);
std::string ToString(float _fValue);
} // namespace ConvertDetails

// x snapped to the 0.005 grid; to the 0.1 grid: floor(x / step + 0.5) × step.
float StageBuilder_fnFloor(float _fValue);
float StageBuilder_SnapToTenth(float _fValue);
// One run-log line of a format with one byte value.
void StageBuilder_LogFormatted(const char* _szFormat, std::uint8_t _ucValue);
