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
    std::vector<float> m_vecNumbers;
    std::vector<Vzscn_SAttribute> m_vecAttributes;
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

// The scene of a library: a root whose children are the blocs.
Scene_TPointer<Scene_CNode> Vzscn_fnBuildLibrary(const Vzscn_SLibrary& _roLibrary);
// Saves a scene below the run folder (folders made). False, with the reason.
bool Vzscn_fnSaveScene(Scene_CObject* _poScene, const std::string& _strPath, std::string* _pstrError);
