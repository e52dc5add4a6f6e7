// Road paintings: the names and slogans fans paint on the climbs, and the sponsor banner painted
// across the road at the finish. Texts are drawn once into textures; each painting is a flat
// textured quad 0.03 above the road, and all paintings of one texture on one climb make one
// shape of at most 50 quads. The world (World.h) builds them during its scene build; the steps
// below are its parts.
#pragma once

#include "core/tools/Random.h"
#include "scene/Color.h"
#include "scene/GeometryData.h"
#include "scene/Point3.h"
#include "scene/RefObject.h"

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

class Render_CFont;
class Scene_CTriShape;

// Room for 50 quads.
struct IRC2_STagBuffer
{
    static constexpr int s_iMaxQuads = 50;
    std::array<Scene_CPoint3, 4 * s_iMaxQuads> m_aoPositions{};
    std::array<Scene_CPoint3, 4 * s_iMaxQuads> m_aoNormals{};
    std::array<Scene_CTexCoord, 4 * s_iMaxQuads> m_aoUVs{};
    std::array<std::uint16_t, 6 * s_iMaxQuads> m_auwIndices{};
};

// Where a painting goes: its distance along the race spline and its texture.
struct IRC2_STagPlacement
{
    float m_fDistance = 0.0f;
    int m_iTexture = 0;
    bool operator==(const IRC2_STagPlacement&) const = default;
};

// What placing paintings reads of the road at a distance: its width and its bend (half the
// absolute sum of the left and right curvatures).
struct IRC2_STagRoad
{
    std::function<float(float)> m_fnRoadWidth;
    std::function<float(float)> m_fnBend;
};

// The road width of the client's current race spline at a distance (0 without one).
float IRC2_fn_fGetTagRoadWidth(float _fDistance);
// The road of the client's current race spline (no spline: width 0, no bend).
IRC2_STagRoad IRC2_fn_oGetCurrentTagRoad();

// Quad _iQuad (below 50) of a buffer: a painting at distance _fDistance on line _fLine, its width
// across the road the road width times min(size ratio, twice the room to the nearer border), at
// least 2.5 with the minimum flag, shrunk by 0.8 while aspect x width passes 15; its length along
// the road twice width x aspect; turned half a turn when mirrored. A quad past the 50th is
// refused (reported) and nothing is written.
void IRC2_fn_vAddTagQuad(IRC2_STagBuffer& _roBuffer, float _fDistance, float _fLine, float _fSizeRatio, int _iQuad, float _fAspect,
                         bool _bMinimumWidth, bool _bMirror);
// The shape of the first _iQuads quads (white vertex colours); null for none.
Scene_TPointer<Scene_CTriShape> IRC2_fn_spCreateTagShape(const IRC2_STagBuffer& _roBuffer, int _iQuads);

// The ten painted names: favourites 1 to 5, then 6 or 7, then 8, 9 or 10, then three riders of the
// host country drawn with repetition, or favourites 1 to 3 when the race has none of them.
std::array<std::string, 10> IRC2_fn_aGetTagNames(const std::array<std::string, 10>& _raFavourites,
                                                 const std::vector<std::string>& _vecHostRiders, CRandom& _roRandom);

// The text of a painting in its style: -1 and 2 to 5 one line; 0 a staircase and 1 a column of its
// letters after a line break; 6 and above a random prefix (when there is one and it is not empty)
// over the text.
std::string IRC2_fn_strLayoutTagText(const std::string& _strText, int _iStyle, const std::set<std::string>* _psetPrefixes,
                                     CRandom& _roRandom);
// The colour of a style (red, green, blue), alpha 0.9.
Scene_CColor IRC2_fn_oTagStyleColor(int _iStyle);
// Text of the program's code page from UTF-8 (a text that is no UTF-8 is taken as it is); "?" for
// an empty one.
std::string IRC2_fn_strTagTextTo1252(const std::string& _strText);
// Accents folded, upper case, every character but a line break that the font lacks replaced by
// its first glyph.
std::string IRC2_fn_strFoldTagText(const std::string& _strText, const Render_CFont& _roFont);
// The smallest power of two, from 1, not below the value.
int IRC2_fn_iTagTextureSide(float _fSize);

// The paintings of one climb from _fStart to _fEnd (stopped 100 before the finish), from its top
// down; _vecAspects holds the aspect of each texture of the list.
void IRC2_fn_vPlaceClimbTags(const IRC2_STagRoad& _roRoad, float _fStart, float _fEnd, float _fRaceLength,
                             const std::vector<float>& _vecAspects, CRandom& _roRandom, std::vector<IRC2_STagPlacement>& _rvecPlacements);
