// The constants code reaches the game's columns, tables and named rows with, and the registry
// they agree with.
#include "gamedata/Registry.h"
#include "gamedata/Schema.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One constant beside the number it must equal and the names the registry must give for that
// number. The number is written out rather than computed, so a constant that shifts in the schema
// header fails here.
struct SConstantCase
{
    std::int32_t m_iConstant;
    std::int32_t m_iValue;
    const char* m_szTable;
    const char* m_szColumn; // null for a whole table
};

// Splits each number back into its two parts and looks both up. For example 3076 is 12 * 256 + 4,
// column 4 of table 12, and 3327 is 12 * 256 + 255, table 12 as a whole.
TEST(SchemaConstants, ColumnAndTableConstantsAreTableIdTimes256PlusColumnId)
{
    const SConstantCase aoCases[] = {
        {DYN_cyclist_fkIDteam, 3076, "DYN_cyclist", "fkIDteam"},                           // intended literal
        {DYN_cyclist, 3327, "DYN_cyclist", nullptr},                                       // intended literal
        {STA_stage, 48127, "STA_stage", nullptr},                                          // intended literal
        {DYN_variant_stage, 17407, "DYN_variant_stage", nullptr},                          // intended literal
        {DYN_equipment_set_fkIDequipment_front_wheel, 4866, "DYN_equipment_set", "fkIDequipment_front_wheel"}, // intended literal
        {GAM_option_gene_f_value, 0x4A02, "GAM_option", "gene_f_value"},                   // intended literal
        {DYN_cyclist_rank_i_UCI, 3119, "DYN_cyclist", "rank_i_UCI"},                       // intended literal
        {DYN_cyclist_race_b_withdrawal, 3121, "DYN_cyclist", "race_b_withdrawal"},         // intended literal
        {DYN_team_gene_b_national, 14151, "DYN_team", "gene_b_national"},                  // intended literal
        {GAM_user_game_sz_login, 19969, "GAM_user", "game_sz_login"},                      // intended literal
        {STA_stage_gene_f_time_gap, 47887, "STA_stage", "gene_f_time_gap"},                // intended literal
        {STA_stage_gene_sz_stage_xml, 47902, "STA_stage", "gene_sz_stage_xml"},            // intended literal
        {DYN_team_IDteam, 14080, "DYN_team", "IDteam"},                                    // intended literal
    };
    for (const SConstantCase& roCase : aoCases)
    {
        SCOPED_TRACE(std::string(roCase.m_szTable) + "." + (roCase.m_szColumn ? roCase.m_szColumn : ""));
        EXPECT_EQ(roCase.m_iConstant, roCase.m_iValue);
        const GD_STableInfo* poTable = GD_Registry::FindTable(roCase.m_szTable);
        ASSERT_NE(poTable, nullptr);
        // The shift drops the column byte: 3119 and 3121 both give table 12, whatever their
        // column.
        EXPECT_EQ(poTable->m_iId, roCase.m_iValue >> 8);
        if (roCase.m_szColumn == nullptr)
        {
            // A low byte of 255 stands for the whole table, so the column lookup must find nothing
            // there. No table may therefore use 255 as a column id.
            EXPECT_EQ(roCase.m_iValue & 0xFF, 255);
            EXPECT_EQ(GD_Registry::GetColumn(roCase.m_iValue), nullptr);
            continue;
        }
        const GD_SColumnInfo* poColumn = GD_Registry::GetColumn(roCase.m_iValue);
        ASSERT_NE(poColumn, nullptr);
        EXPECT_STREQ(poColumn->m_szName, roCase.m_szColumn);
        // Compares addresses, not contents: the lookup by name and the lookup by number must end
        // at the same record.
        EXPECT_EQ(GD_Registry::FindColumn(*poTable, roCase.m_szColumn), poColumn);
    }
}

TEST(SchemaConstants, StatedTypesAndForeignKeysAreKept)
{
    struct SCase
    {
        std::int32_t m_iConstant;
        EDATATYPE m_eType;
        const char* m_szReferences; // null for no foreign key
    };
    const SCase aoCases[] = {
        {DYN_cyclist_fkIDteam, EDATATYPE_Int, "DYN_team"},
        {DYN_cyclist_gene_f_total_carac, EDATATYPE_Float, nullptr},
        {DYN_cyclist_gene_lf_moral_history, EDATATYPE_ListFloat, nullptr},
        {DYN_cyclist_fkIDcyclist_state, EDATATYPE_Int, "STA_cyclist_state"},
        {STA_cyclist_state_gene_b_canrace, EDATATYPE_Bool, nullptr},
        {STA_stage_gene_b_HasCobble, EDATATYPE_Bool, nullptr},
        {DYN_team_gene_li_equipment_road, EDATATYPE_ListInt, "DYN_equipment_set"},
        {DYN_manager_fkIDxchange_manager, EDATATYPE_Int, "DYN_contract_manager"},
        {STA_simulate_tactic_CONSTANT, EDATATYPE_String, nullptr},
        {STA_stage_gene_sz_stage_xml, EDATATYPE_String, nullptr},
    };
    for (const SCase& roCase : aoCases)
    {
        const GD_SColumnInfo* poColumn = GD_Registry::GetColumn(roCase.m_iConstant);
        // Checked before the trace below reads the column's name through the pointer. A failure
        // here leaves the test, so the cases after it do not run.
        ASSERT_NE(poColumn, nullptr) << roCase.m_iConstant;
        SCOPED_TRACE(poColumn->m_szName);
        EXPECT_EQ(poColumn->m_eType, roCase.m_eType);
        const GD_STableInfo* poReferenced = GD_Registry::GetTable(poColumn->m_iReferencedTableId);
        // EXPECT_STREQ takes two null pointers as equal and a null against a text as a failure, so
        // this one line covers both kinds of case: a column with no foreign key must lead to no
        // table, the others to the table named.
        EXPECT_STREQ(poReferenced != nullptr ? poReferenced->m_szName : nullptr, roCase.m_szReferences);
    }
}

TEST(SchemaConstants, NamedRowsHaveTheKeysTheRulesGive)
{
    EXPECT_EQ(DYN_team_LOOSER_TEAM, 61);
    EXPECT_EQ(DYN_team_YOUNG_FREE_RIDERS, 62);
    EXPECT_EQ(DYN_staff_NO_TRAINER, 2018);
    EXPECT_EQ(STA_relief_MOUNTAIN, 4);
    EXPECT_EQ(STA_staff_role_Supervisor, 14);
    EXPECT_EQ(STA_team_state_RETIRED, 2);
    EXPECT_EQ(STA_classification_source_vab5_RACE_FINAL, 4);
    int iNumKeys = 0;
    // Keys carry the plain table id, while the constant has 255 in its low byte, so it is shifted
    // first: DYN_team becomes 55, as 14080 for its column 0 is 55 * 256.
    for (const GD_SKeyInfo& roKey : GD_fnSchemaKeys())
        if (roKey.m_iTableId == DYN_team >> 8)
            ++iNumKeys;
    // The two are the DYN_team rows checked at the top; naming another row of that table means
    // raising this count.
    EXPECT_EQ(iNumKeys, 2);
}

TEST(SchemaConstants, EveryColumnIdIsItsPositionAndColumnZeroIsTheIntKey)
{
    int iLastId = 0;
    for (const GD_STableInfo& roTable : GD_fnSchemaTables())
    {
        SCOPED_TRACE(roTable.m_szName);
        // Strictly rising ids, starting above 0, rule out duplicates as well as a table out of
        // order.
        EXPECT_GT(roTable.m_iId, iLastId);
        iLastId = roTable.m_iId;
        // Must stop the test when it fails, because the next lines read column 0.
        ASSERT_GE(roTable.m_iNumColumns, 1);
        EXPECT_EQ(roTable.m_poColumns[0].m_eType, EDATATYPE_Int);
        // With a start position of 0, rfind can only match at the very front: "IDteam" gives 0,
        // while "fkIDteam" gives npos and fails.
        EXPECT_EQ(std::string(roTable.m_poColumns[0].m_szName).rfind("ID", 0), 0u);
        // Ids run from 0 without gaps, so a column's id is also its index in m_poColumns; a column
        // inserted in the middle shifts the constants of those behind it.
        for (int c = 0; c < roTable.m_iNumColumns; ++c)
            EXPECT_EQ(roTable.m_poColumns[c].m_iId, c);
    }
}

} // namespace
