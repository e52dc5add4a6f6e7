// The special pieces of a road: the monuments a race can start or finish at, and the bridges,
// tunnels and avalanche barriers. A road point carries their kind as an index into these
// tables; the names compose the bloc file names, the lengths cut the road's sections.
#pragma once

constexpr int STAGE_NUM_MONUMENTS = 7;
constexpr int STAGE_NUM_BRIDGE_KINDS = 18;

// Display names (Windows-1252, for messages) and the stems of the monuments' bloc files.
inline constexpr const char* g_MonumentNames[STAGE_NUM_MONUMENTS] = {
    "none", "Bruges", "Champs Elys\xe9" "es", "Compi\xe8" "gne", "Li\xe8" "ge", "Noirmoutier", "Velodrome de Roubaix"};
inline constexpr const char* g_MonumentFileNames[STAGE_NUM_MONUMENTS] = {
    "none", "Bruges", "ChampsElysees", "Compiegne", "Liege", "Noirmoutier", "Velodrome"};
// The type of road each monument stands on: 0 Nationale, 1 Departementale.
inline constexpr int g_aiMonumentRoadTypes[STAGE_NUM_MONUMENTS] = {0, 1, 0, 1, 0, 0, 1};

// The kinds as the stage description names them, and the stems of their bloc files.
inline constexpr const char* g_BridgeNames[STAGE_NUM_BRIDGE_KINDS] = {
    "none",              "Bridge_Mountain",   "Bridge_River0_80",  "Tunnel_60",        "AvalancheBarrier_Right",
    "AvalancheBarrier_Left", "Bridge_River0_128", "Tunnel_120",     "Bridge_River1_80", "Bridge_River2_80",
    "Bridge_River3_80",  "Bridge_River3_160", "Bridge_River4_80",  "Bridge_River4_120", "Bridge_River5_80",
    "Bridge_River5_120", "Bridge_River6_80",  "Bridge_River7_60"};
inline constexpr const char* g_BridgeFileNames[STAGE_NUM_BRIDGE_KINDS] = {
    "none",           "MountainBridge", "Bridge000_80m",  "Tunnel_60m",     "Paravalanche",   "Paravalanche",
    "Bridge000_128m", "Tunnel_120m",    "Bridge001_80m",  "Bridge002_80m",  "Bridge003_80m",  "Bridge003_160m",
    "Bridge004_80m",  "Bridge004_120m", "Bridge005_80m",  "Bridge005_120m", "Bridge006_80m",  "Bridge007_60m"};
// Length of each bridge or tunnel kind along the road, in profile units.
inline constexpr float g_afBridgeLengths[STAGE_NUM_BRIDGE_KINDS] = {
    0.0f, 60.0f, 80.0f, 60.0f, 60.0f, 60.0f, 128.0f, 120.0f, 80.0f, 80.0f, 80.0f, 160.0f, 80.0f, 120.0f, 80.0f, 120.0f, 80.0f, 60.0f};

struct CMonument
{
    int m_iIndex;
    const char* m_szName; // Windows-1252
    const char* m_szFileStem;
    float m_fLength;        // what the race runs of it at a start or finish, profile units
    float m_fTopViewLength; // the piece of road it replaces, profile units
    int m_iRoadType;        // the type of road it must stand on
};

// The monument of an index, or null (reported) for an index outside the table.
const CMonument* Stage_fnGetMonument(int _iIndex);
// The length of a start or finish monument: 200 where there is none (index 0 or unknown).
float Stage_fnGetEndMonumentLength(int _iIndex);
