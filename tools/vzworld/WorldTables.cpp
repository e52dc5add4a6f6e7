// The generators' shared writing tools.
#include "WorldTables.h"

#include "DatabaseText.h"

#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "database/Table.h"
#include "gamedata/Registry.h"
#include "platform/TemporaryFolder.h"

#include <filesystem>
#include <fstream>

namespace {

// The team-issue equipment of every selection; heads 73 + t mod 8.
constexpr int g_iFrame = 91;
// Used for both the front and the rear wheel of a set.
constexpr int g_iWheel = 96;
constexpr int g_iHelmet = 119;
constexpr int g_iFirstHead = 73;
constexpr int g_iNumHeads = 8;
// Frame brands 1 to 6, wheel brands 7 to 10.
constexpr int g_iNumFrameBrands = 6;
constexpr int g_iFirstWheelBrand = 7;
constexpr int g_iNumWheelBrands = 4;

} // namespace

// Any column constant of a table will do as the second argument: only the table part of it enters
// the seed.
int Vzw_fnTableSeed(std::uint32_t _uiSeed, int _iColumnConstant)
{
    // A column constant is the table id times 256 plus the column, so the division drops the
    // column: 3 * 256 + 5 = 773 gives table 3.
    const std::uint32_t uiTable = static_cast<std::uint32_t>(_iColumnConstant) / 256u;
    // The shift keeps the world's seed out of the lowest bit: seeds 1 and 2 become 2 and 4. The
    // multiplier is even, so that bit stays 0 for each table. The arithmetic is unsigned, so
    // overflow wraps.
    return static_cast<int>((_uiSeed << 1) + uiTable * 0x9E3779B8u);
}

bool Vzw_fnMakeTables(DBS_CDatabaseData& _roDatabase, std::span<const char* const> _aszTables, std::string* _pstrError)
{
    // Declared at function scope so that it outlives the read at the end.
    const Plat_CTemporaryFolder oScratch("vzworld-tables");
    if (!oScratch.m_fn_bIsMade())
    {
        *_pstrError = oScratch.m_fn_strGetError();
        return false;
    }
    const std::filesystem::path oFolder = oScratch.m_fn_strGetPath();
    std::ofstream oList(oFolder / VZDB_TABLE_LIST);
    for (const char* szTable : _aszTables)
    {
        const GD_STableInfo* poTable = GD_Registry::FindTable(szTable);
        oList << poTable->m_iId << '\t' << poTable->m_szName << '\n';
        std::ofstream oFile(oFolder / (std::string(szTable) + ".txt"));
        // First header line: id and type of each column, parted by tabs. The second line gives the
        // names in the same order, each behind an underscore.
        for (int c = 0; c < poTable->m_iNumColumns; ++c)
            oFile << (c > 0 ? "\t" : "") << poTable->m_poColumns[c].m_iId << ':' << Vzdb_fnTypeName(poTable->m_poColumns[c].m_eType);
        oFile << '\n';
        for (int c = 0; c < poTable->m_iNumColumns; ++c)
            oFile << (c > 0 ? "\t_" : "_") << poTable->m_poColumns[c].m_szName;
        oFile << '\n';
    }
    // The list is still in scope when the folder is read, so it is closed here to flush its
    // buffer; each table's file closes at the end of its loop pass.
    oList.close();
    return Vzdb_fnReadFolder(oFolder.string(), _roDatabase, _pstrError);
}

// The row is added at once; the setters then find it by its key and return the object so that
// calls can be chained.
Vzw_CRow::Vzw_CRow(DBS_CDatabaseData& _roDatabase, int _iKeyColumn, int _iKey) : m_roDatabase(_roDatabase), m_iKey(_iKey)
{
    m_roDatabase.GetTable(_iKeyColumn)->AddRow(EROW_Key, _iKey);
}

Vzw_CRow& Vzw_CRow::i(int _iColumn, int _iValue)
{
    DBS_CAccessor(&m_roDatabase, _iColumn).iSet(EROW_Key, m_iKey, _iValue);
    return *this;
}

Vzw_CRow& Vzw_CRow::f(int _iColumn, float _fValue)
{
    DBS_CAccessor(&m_roDatabase, _iColumn).fSet(EROW_Key, m_iKey, _fValue);
    return *this;
}

Vzw_CRow& Vzw_CRow::s(int _iColumn, const std::string& _strValue)
{
    DBS_CAccessor(&m_roDatabase, _iColumn).szSet(EROW_Key, m_iKey, _strValue.c_str());
    return *this;
}

Vzw_CRow& Vzw_CRow::l(int _iColumn, const std::vector<int>& _aiValues)
{
    DBS_CAccessor oList(&m_roDatabase, _iColumn);
    // The list gets its size before its elements are set by index; an empty vector gives size 0.
    oList.SetListSize(EROW_Key, m_iKey, static_cast<int>(_aiValues.size()));
    for (std::size_t k = 0; k < _aiValues.size(); ++k)
        oList.iListSet(EROW_Key, m_iKey, static_cast<int>(k), _aiValues[k]);
    return *this;
}

void Vzw_fnWriteTeamEquipment(DBS_CDatabaseData& _roDatabase, Vzw_CRow& _roTeam, int _iTeamRow, int* _piLastSet)
{
    const int iHead = g_iFirstHead + _iTeamRow % g_iNumHeads;
    std::vector<int> aiRoad;
    std::vector<int> aiTimeTrial;
    for (int j = 0; j < Vzw_iNumEquipmentSelections; ++j)
        for (std::vector<int>* paiList : {&aiRoad, &aiTimeTrial})
        {
            // Keys alternate between the two lists: from a last key of 0, road gets 1, 3, 5 and
            // time trial 2, 4, 6. The counter ends at 6, where the next team goes on.
            paiList->push_back(++*_piLastSet);
            Vzw_CRow(_roDatabase, DYN_equipment_set_IDequipment_set, *_piLastSet)
                .i(DYN_equipment_set_fkIDequipment_frame, g_iFrame)
                .i(DYN_equipment_set_fkIDequipment_front_wheel, g_iWheel)
                .i(DYN_equipment_set_fkIDequipment_helmet, g_iHelmet)
                .i(DYN_equipment_set_fkIDequipment_rear_wheel, g_iWheel)
                .i(DYN_equipment_set_fkIDequipment_head, iHead);
        }
    // Brands cycle with the team's row: row 10 gets frame brand 1 + 4 = 5 and wheel brand 7 + 2 =
    // 9.
    _roTeam.i(DYN_team_fkIDequipment_marques_frame, 1 + _iTeamRow % g_iNumFrameBrands)
        .i(DYN_team_fkIDequipment_marques_wheel, g_iFirstWheelBrand + _iTeamRow % g_iNumWheelBrands)
        .l(DYN_team_gene_li_equipment_road, aiRoad)
        .l(DYN_team_gene_li_equipment_tt, aiTimeTrial)
        .i(DYN_team_fkIDequipment_head, iHead);
}
