// What the generators share to write their tables: a table's generator seed, the tables of a
// world made empty with the schema's columns, and a row written cell by cell.
#pragma once

#include "gamedata/Schema.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class DBS_CDatabaseData;

// The characteristics in the order a new rider draws them: the rider-type table's minimum
// and maximum, the rider's column.
struct Vzw_SCaracDraw
{
    int m_iMin;
    int m_iMax;
    int m_iColumn;
};
inline constexpr Vzw_SCaracDraw Vzw_aoCaracDraws[] = {
    {STA_type_cyclist_gene_f_plain_min, STA_type_cyclist_gene_f_plain_max, DYN_cyclist_charac_f_plain},
    {STA_type_cyclist_gene_f_mountain_min, STA_type_cyclist_gene_f_mountain_max, DYN_cyclist_charac_f_mountain},
    {STA_type_cyclist_gene_f_downhilling_min, STA_type_cyclist_gene_f_downhilling_max, DYN_cyclist_charac_f_downhilling},
    {STA_type_cyclist_gene_f_cobble_min, STA_type_cyclist_gene_f_cobble_max, DYN_cyclist_charac_f_cobble},
    {STA_type_cyclist_gene_f_timetrial_min, STA_type_cyclist_gene_f_timetrial_max, DYN_cyclist_charac_f_timetrial},
    {STA_type_cyclist_gene_f_sprint_min, STA_type_cyclist_gene_f_sprint_max, DYN_cyclist_charac_f_sprint},
    {STA_type_cyclist_gene_f_acceleration_min, STA_type_cyclist_gene_f_acceleration_max, DYN_cyclist_charac_f_acceleration},
    {STA_type_cyclist_gene_f_baroudeur_min, STA_type_cyclist_gene_f_baroudeur_max, DYN_cyclist_charac_f_baroudeur},
    {STA_type_cyclist_gene_f_endurance_min, STA_type_cyclist_gene_f_endurance_max, DYN_cyclist_charac_f_endurance},
    {STA_type_cyclist_gene_f_resistance_min, STA_type_cyclist_gene_f_resistance_max, DYN_cyclist_charac_f_resistance},
    {STA_type_cyclist_gene_f_recuperation_min, STA_type_cyclist_gene_f_recuperation_max, DYN_cyclist_charac_f_recuperation},
    {STA_type_cyclist_gene_f_hill_min, STA_type_cyclist_gene_f_hill_max, DYN_cyclist_charac_f_hill},
};

// The seed of a table's generator: the world's seed and the table id, mixed so that
// neighbouring seeds do not share a sequence (the generator's own seeding ignores the lowest bit).
int Vzw_fnTableSeed(std::uint32_t _uiSeed, int _iColumnConstant);

// Adds the named tables, empty, with the schema's columns: their header lines are written into a
// scratch folder of this process and read as vzdb reads any folder. False, with the reason, when
// that fails.
bool Vzw_fnMakeTables(DBS_CDatabaseData& _roDatabase, std::span<const char* const> _aszTables, std::string* _pstrError);

// The cells of one new row, by column constant.
class Vzw_CRow
{
public:
    Vzw_CRow(DBS_CDatabaseData& _roDatabase, int _iKeyColumn, int _iKey);
    Vzw_CRow& i(int _iColumn, int _iValue);
    Vzw_CRow& f(int _iColumn, float _fValue);
    Vzw_CRow& s(int _iColumn, const std::string& _strValue);
    Vzw_CRow& l(int _iColumn, const std::vector<int>& _aiValues);

private:
    DBS_CDatabaseData& m_roDatabase;
    int m_iKey;
};

// A team's selections of each kind (road, time trial): a rider's choice indexes its list.
inline constexpr int Vzw_iNumEquipmentSelections = 3;

// A team's six equipment selections as the game's teams start with them: three for the road and
// three for the time trials, each the team-issue frame, wheels and helmet with the team's head
// (73 + its row in the world's team order mod 8), written as new DYN_equipment_set rows keyed
// from *_piLastSet + 1 on (*_piLastSet is left at the last one). The team's row gets the two
// lists, the head and its frame and wheel brands.
void Vzw_fnWriteTeamEquipment(DBS_CDatabaseData& _roDatabase, Vzw_CRow& _roTeam, int _iTeamRow, int* _piLastSet);
