// The scenery descriptions of vzscenery (README.md documents the lines): libraries of named
// blocs, each a tree of nodes holding boxes, quads, strips, roofs and gables with their material and texture,
// and typed attributes. The reader names the file and line of the first line it cannot take; an
// attribute whose value is not of its type is reported and left out. The writer makes the scene
// of a library and saves it with the scene stream.
#pragma once

#include "scene/Node.h"

#include <array>
#include <string>
#include <vector>

enum class Vzscn_EShape
{
    Box,   // centre and size
    Quad,  // four corners, texture corners (0,0) (1,0) (1,1) (0,1)
    Strip, // along y from 0 to its length, its width across x, texture repeated every width
    Roof,  // a pitched roof's two slopes, seen from above and below, its ridge along y
    Gable, // the two triangular walls under a pitched roof, at its ends along y
    Path,  // a strip following its steps (straight on, bends), banked, a wall under a raised edge
};

// One step of a path: straight on over a length, or a bend of a radius (of the path's middle
// line) through degrees, counter-clockwise (left) when positive; the bank (how much higher the
// right edge stands than the left, the left's when negative) runs evenly over the step from
// where the step before left it to its own.
struct Vzscn_SPathStep
{
    bool m_bBend = false;
    float m_fLength = 0.0f; // a straight step's
    float m_fRadius = 0.0f; // a bend's
    float m_fDegrees = 0.0f;
    float m_fBank = 0.0f;
};

enum class Vzscn_EValue
{
    None,
    Integer,
    Float,
    String,
};

struct Vzscn_SAttribute
{
    std::string m_strName;
    Vzscn_EValue m_eType = Vzscn_EValue::None;
    int m_iValue = 0;
    float m_fValue = 0.0f;
    std::string m_strValue;
};

struct Vzscn_SShape
{
    Vzscn_EShape m_eKind = Vzscn_EShape::Box;
    std::string m_strName;
    std::string m_strMaterial; // also the geometry's material name
    std::string m_strTexture;  // below the run folder, or empty
    std::vector<float> m_vecNumbers; // a path's: width, x, y, z, heading (degrees from +y, counter-clockwise), bank
    std::vector<Vzscn_SAttribute> m_vecAttributes;
    std::vector<Vzscn_SPathStep> m_vecSteps; // a path's
    // A route: a path not drawn, whose two edges are written as this curve file (below the run
    // folder), in the frame of the bloc it stands in.
    std::string m_strCurveFile;
};

struct Vzscn_SNode
{
    std::string m_strName;
    std::array<float, 3> m_afAt{0.0f, 0.0f, 0.0f};
    // A point the node looks at along its -z, its x level (a camera point); none: no rotation.
    bool m_bLooking = false;
    std::array<float, 3> m_afLooking{0.0f, 0.0f, 0.0f};
    // Otherwise a turn about z, degrees counter-clockwise seen from above.
    float m_fTurn = 0.0f;
    std::vector<Vzscn_SAttribute> m_vecAttributes;
    std::vector<Vzscn_SShape> m_vecShapes;
    std::vector<Vzscn_SNode> m_vecNodes;
};

struct Vzscn_SLibrary
{
    std::string m_strFile; // below the run folder
    bool m_bPrepared = false;
    Vzscn_SNode m_oRoot;   // its nodes are the blocs
};

struct Vzscn_SDescription
{
    std::string m_strFile;
    std::vector<Vzscn_SLibrary> m_vecLibraries;
    // "<file>:<line>: <what>" for each attribute left out.
    std::vector<std::string> m_vecWarnings;
};

// The type of an attribute name of the bloc vocabulary; false for a name outside it.
bool Vzscn_fnAttributeType(const std::string& _strName, Vzscn_EValue* _peType);

bool Vzscn_fnParseDescription(const std::string& _strText, const std::string& _strFile, Vzscn_SDescription* _poDescription,
                              std::string* _pstrError);
bool Vzscn_fnReadDescription(const std::string& _strFile, Vzscn_SDescription* _poDescription, std::string* _pstrError);
// The sources of a folder with an extension (".bloc"), in name order; none for a missing folder.
std::vector<std::string> Vzscn_fnFilesOf(const std::string& _strFolder, const std::string& _strExtension);

// The two edges of a path, (left, right) pairs across its middle line about every 2 metres from
// its start to its end, in the frame of the node holding it.
std::vector<std::array<Scene_CPoint3, 2>> Vzscn_fnPathEdges(const Vzscn_SShape& _roPath);
// The curve file of a route: a root holding its left edge's and its right edge's "curve"
// elements, each of "point" x, y, z, shifted by the bloc's position.
std::string Vzscn_fnCurveText(const Vzscn_SShape& _roRoute, const std::array<float, 3>& _rafShift);

// The scene of a library: a root whose children are the blocs.
Scene_TPointer<Scene_CNode> Vzscn_fnBuildLibrary(const Vzscn_SLibrary& _roLibrary);
// Saves a scene below the run folder (folders made). False, with the reason.
bool Vzscn_fnSaveScene(Scene_CObject* _poScene, const std::string& _strPath, std::string* _pstrError);
