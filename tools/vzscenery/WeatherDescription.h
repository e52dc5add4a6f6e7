// The weather descriptions of vzscenery (README.md documents the lines): sky domes coloured from
// the horizon to the zenith with their environment maps, dome lights (a sun and rings of sky
// lights) and the procedural textures of the weather (rain streaks, cloud puffs). The reader
// names the file and line of the first line it cannot take; the writer makes the scene files and
// pictures below the run folder. The light presets ("lights.xml") are checked against the skies
// and dome lights described before they are copied.
#pragma once

#include "scene/Node.h"

#include <cstdint>
#include <string>
#include <vector>

struct Vzscn_SRgb
{
    float m_fRed = 0.0f;
    float m_fGreen = 0.0f;
    float m_fBlue = 0.0f;
};

struct Vzscn_SSky
{
    std::string m_strFile; // below "Blocs/Sky/", ending ".nif"
    Vzscn_SRgb m_oZenith;
    Vzscn_SRgb m_oHorizon;
    Vzscn_SRgb m_oGround;
};

struct Vzscn_SDomeLight
{
    std::string m_strName; // "MainLight" for the sun
    Vzscn_SRgb m_oColour;
    float m_fDimmer = 1.0f;
    float m_fElevation = 0.0f; // degrees above the horizon of the place the light comes from
    float m_fAzimuth = 0.0f;   // degrees from x towards y
};

struct Vzscn_SDome
{
    std::string m_strFile; // below "DomeLights/"
    std::vector<Vzscn_SDomeLight> m_vecLights;
};

enum class Vzscn_ETexture
{
    Streak, // a thin soft vertical line, white, its alpha fading to the ends
    Puff,   // a soft round cloud, white, its alpha fading to the rim
};

struct Vzscn_STexture
{
    std::string m_strFile; // below the run folder, ending ".dds"
    Vzscn_ETexture m_eKind = Vzscn_ETexture::Puff;
    int m_iWidth = 0;
    int m_iHeight = 0;
};

struct Vzscn_SWeather
{
    std::vector<Vzscn_SSky> m_vecSkies;
    std::vector<Vzscn_SDome> m_vecDomes;
    std::vector<Vzscn_STexture> m_vecTextures;
};

// Adds the statements of a description to _poWeather. False with "<file>:<line>: <what>".
bool Vzscn_fnParseWeather(const std::string& _strText, const std::string& _strFile, Vzscn_SWeather* _poWeather, std::string* _pstrError);
bool Vzscn_fnReadWeather(const std::string& _strFile, Vzscn_SWeather* _poWeather, std::string* _pstrError);

// The sky scene: a root named after the file over the dome "ciel", whose vertex colours run from
// the ground colour below the horizon to the horizon colour and up to the zenith colour at 20
// degrees, which holds to the top.
Scene_TPointer<Scene_CNode> Vzscn_fnBuildSky(const Vzscn_SSky& _roSky);
// The sky's environment map for the water ("<stem>_R.dds"): a sphere map, zenith in the centre,
// horizon at the rim, 64 pixels a side.
std::vector<std::uint8_t> Vzscn_fnEncodeSkyEnvironment(const Vzscn_SSky& _roSky);
// The dome-light scene: a root "DomeLight" over its directional lights.
Scene_TPointer<Scene_CNode> Vzscn_fnBuildDome(const Vzscn_SDome& _roDome);
// A texture's DDS bytes (32 bits a pixel, one level).
std::vector<std::uint8_t> Vzscn_fnEncodeWeatherTexture(const Vzscn_STexture& _roTexture);

// Checks the light presets: an XML document whose `light` elements each name a weather, a sky
// and a dome light described here. False with the reason.
bool Vzscn_fnCheckLightPresets(const std::string& _strText, const std::string& _strFile, const Vzscn_SWeather& _roWeather,
                               std::string* _pstrError);
