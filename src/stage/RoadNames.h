// The words the road builders and the bloc library compose their file, node and material names
// from: road types, intersection types and shapes, road-marking textures and road materials.
#pragma once

constexpr int STAGE_NUM_ROAD_TYPES = 7;
constexpr int STAGE_NUM_INTERSECTION_TYPES = 3;
constexpr int STAGE_NUM_INTERSECTION_SHAPES = 7;
constexpr int STAGE_NUM_ROAD_TYPE_PREFIXES = 5;
constexpr int STAGE_NUM_MARKING_NAMES = 7;
constexpr int STAGE_NUM_LATERAL_MARKING_NAMES = 3;

// Road types 0 to 6: bloc names and the texts of messages.
inline constexpr const char* g_RoadTypeNames[STAGE_NUM_ROAD_TYPES] = {
    "Nationale", "Departementale", "Locale", "Speciale", "SmallRiver", "MediumRiver", "LargeRiver"};
inline constexpr const char* g_RoadTypeDisplayNames[STAGE_NUM_ROAD_TYPES] = {
    "Nationale", "Departementale", "Locale", "Speciale", "Small River", "Medium River", "Large River"};
// Intersection types X, T_Minor, T_Major and shapes 0 to 6.
inline constexpr const char* g_IntersectionTypeNames[STAGE_NUM_INTERSECTION_TYPES] = {"X", "T", "T"};
inline constexpr const char* g_IntersectionShapeNames[STAGE_NUM_INTERSECTION_SHAPES] = {"SW", "W", "NW", "N", "NE", "E", "SE"};
inline constexpr const char* g_RoundaboutSuffix = "_RondPoint_A";
// The optional prefix of a road material name; the first that matches is removed.
inline constexpr const char* g_RoadTypePrefixes[STAGE_NUM_ROAD_TYPE_PREFIXES] = {"N_", "D_", "L_", "S1_", "S2_"};
// Road-marking textures: entry k of the first set is replaced by entry k of the second; the
// third set is the one the texture set-up recognises.
inline constexpr const char* g_MarkingNames1[STAGE_NUM_MARKING_NAMES] = {
    "marquage01", "marquage02", "marquage08", "marquage04", "marquage05", "marquage07", "marquage19"};
inline constexpr const char* g_MarkingNames2[STAGE_NUM_MARKING_NAMES] = {
    "marquage10", "marquage10", "marquage10", "marquage20", "marquage06", "marquage06", "marquage06"};
inline constexpr const char* g_MarkingNames3[STAGE_NUM_MARKING_NAMES] = {
    "marquage11", "marquage13", "marquage15", "marquage17", "marquage20", "marquage22", "marquage04"};
// The marking of a road, by road type (Nationale in a town, Nationale in the open,
// Departementale, Locale, Speciale) and the road's id modulo 3.
inline constexpr const char* g_LateralMarkingNamesN1[STAGE_NUM_LATERAL_MARKING_NAMES] = {"N_marquage10_d", "N_marquage06_d", "N_marquage18_d"};
inline constexpr const char* g_LateralMarkingNamesN2[STAGE_NUM_LATERAL_MARKING_NAMES] = {"N_marquage01_d", "N_marquage19_d", "N_marquage03_d"};
inline constexpr const char* g_LateralMarkingNamesD[STAGE_NUM_LATERAL_MARKING_NAMES] = {"N_marquage10_d", "N_marquage06_d", "N_marquage18_d"};
inline constexpr const char* g_LateralMarkingNamesL[STAGE_NUM_LATERAL_MARKING_NAMES] = {"N_marquage06_d", "N_marquage12_d", "N_marquage16_d"};
inline constexpr const char* g_LateralMarkingNamesS[STAGE_NUM_LATERAL_MARKING_NAMES] = {"N_marquage06_d", "N_marquage12_d", "N_marquage14_d"};
// Materials of road blocs.
inline constexpr const char* g_TransitionMaterialName = "transition";
inline constexpr const char* g_AsphaltMaterialName = "asphalte";
inline constexpr const char* g_BankMaterialName = "berge";
inline constexpr const char* g_TownBankMaterialName = "berge_ville";
