// vzschema's reading of schema sources, the joins it resolves, what it generates, and the
// faults it refuses with their place, generating nothing.
#include "SchemaTestSupport.h"

#include "SchemaOutput.h"
#include "SchemaSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

// A small valid schema: two tables, a foreign key, a spare column, a named key.
const CFolder g_oSmall = {
    {"tables.tsv", "# two tables\nid\tname\tmeaning\n1\tDYN_a\trows of a\n2\tSTA_b\trows of b\n"},
    {"DYN_a.tsv", "id\tname\ttype\treferences\tmeaning\n"
                  "0\tIDa\tint\t\tkey\n"
                  "1\tfkIDb\tint\tSTA_b\tits b\n"
                  "2\tspare_2\tint\t\tspare\n"
                  "3\tgene_sz_name\tstring\t\tits name, \xC3\xA9t\xC3\xA9\n"},
    {"STA_b.tsv", "id\tname\ttype\treferences\tmeaning\r\n0\tIDb\tint\t\tkey\r\n1\tgene_lf_values\tlist_float\t\tvalues\r\n"},
    {"keys.tsv", "table\tname\tkey\tmeaning\nSTA_b\tFIRST\t1\tthe first b\n"},
};

// Checks the real schema through fixed facts, so adding or removing a table means changing the
// count here.
TEST(SchemaSource, TheGameSchemaReadsWithEveryTableInIdOrder)
{
    Vzs_SSchema oSchema;
    std::string strError;
    ASSERT_TRUE(Vzs_fnReadSchema(fnSourcePath("data/db/schema"), &oSchema, &strError)) << strError;
    EXPECT_EQ(oSchema.m_oTables.size(), 161u);
    // The comparison would let equal neighbours pass; that ids are unique is covered by the
    // refused schema with a table id given twice.
    EXPECT_TRUE(std::is_sorted(oSchema.m_oTables.begin(), oSchema.m_oTables.end(),
                               [](const Vzs_STable& _roA, const Vzs_STable& _roB) { return _roA.m_iId < _roB.m_iId; }));
    const Vzs_STable* poStage = oSchema.FindTable("STA_stage");
    ASSERT_NE(poStage, nullptr);
    // An id of 187 among 161 tables shows that table ids may have gaps, so an id must not be used
    // as an index into m_oTables. Column ids differ: they are positions.
    EXPECT_EQ(poStage->m_iId, 187);
    EXPECT_EQ(poStage->FindColumn("gene_f_time_gap")->m_eType, Vzs_eType_Float);
}

// A join alternates table and column, and each further table must be the one the column before it
// references. It may end on a column or on a table, as DYN_cyclist.fkIDteam.DYN_team does.
TEST(SchemaSource, JoinsStepFromTableToTableThroughForeignKeysOnly)
{
    Vzs_SSchema oSchema;
    std::string strError;
    ASSERT_TRUE(Vzs_fnReadSchema(fnSourcePath("data/db/schema"), &oSchema, &strError)) << strError;
    // The second member is the expected reason, null for a join that resolves. The roster case
    // steps through gene_li_roster, so what makes a foreign key is its reference and not an fkID
    // prefix.
    const std::pair<const char*, const char*> aoCases[] = {
        {"DYN_cyclist.fkIDcyclist_state.STA_cyclist_state.gene_b_canrace", nullptr},
        {"DYN_team_race.fkIDinvitation_state.STA_invitation_state.gene_b_dorace", nullptr},
        {"DYN_leader_program.fkIDrace.STA_race.fkIDlast_stage.STA_stage.gene_i_computed_date", nullptr},
        {"DYN_manager.fkIDxchange_manager.DYN_contract_manager.fkIDteam", nullptr},
        {"DYN_cyclist.fkIDteam.DYN_team", nullptr},
        {"DYN_team_race.gene_li_roster.DYN_cyclist.gene_sz_lastname", nullptr},
        {"DYN_cyclist." "fkIDteem", "table DYN_cyclist has no column fkIDteem"},
        {"DYN_cyclists." "fkIDteam", "no table is named DYN_cyclists"},
        {"DYN_cyclist.gene_i_age." "DYN_team.gene_sz_name", "DYN_cyclist.gene_i_age is no foreign key: the join cannot step into DYN_team"},
        {"DYN_cyclist.fkIDteam." "STA_race", "DYN_cyclist.fkIDteam points into DYN_team, not STA_race"},
    };
    // Faulty joins are split into two literals, which the schema check of this file reads apart.
    for (const auto& [szJoin, szReason] : aoCases)
    {
        SCOPED_TRACE(szJoin);
        std::string strReason;
        // The case's null reason doubles as the expected answer: no reason means the check must
        // return true.
        EXPECT_EQ(Vzs_fnCheckJoin(oSchema, szJoin, &strReason), szReason == nullptr);
        if (szReason != nullptr)
        {
            EXPECT_EQ(strReason, szReason);
        }
    }
}

// Takes one small schema through all three generators, so the same column can be followed from the
// header to the registry to the table files.
TEST(SchemaSource, TheOutputsHoldEveryColumnWithItsConstant)
{
    fnWriteFolder("Small", g_oSmall);
    Vzs_SSchema oSchema;
    std::string strError;
    ASSERT_TRUE(Vzs_fnReadSchema("Small", &oSchema, &strError)) << strError;
    // Ids 0 to 3 give four columns: the spare one is kept when reading, since dropping it would
    // shift the columns behind it.
    ASSERT_EQ(oSchema.m_oTables[0].m_oColumns.size(), 4u);
    // The source file is UTF-8, but texts are held in Windows-1252: the two bytes C3 A9 become the
    // single byte E9. The header expected below has the UTF-8 bytes again.
    EXPECT_EQ(oSchema.m_oTables[0].m_oColumns[3].m_strMeaning, "its name, \xE9t\xE9");

    const std::string strHeader = Vzs_fnMakeHeader(oSchema);
    // DYN_a has id 1, so the table itself is 1 * 256 + 255 = 511, fkIDb is 256 + 1 = 257 and
    // gene_sz_name is 256 + 3 = 259. A named key is not encoded this way: STA_b_FIRST is the plain
    // key 1.
    for (const char* szLine : {"inline constexpr std::int32_t DYN_a = 511;\n", "inline constexpr std::int32_t DYN_a_fkIDb = 257; // its b\n",
                               "inline constexpr std::int32_t DYN_a_gene_sz_name = 259; // its name, \xC3\xA9t\xC3\xA9\n",
                               "inline constexpr std::int32_t STA_b_FIRST = 1; // the first b\n"})
        EXPECT_NE(strHeader.find(szLine), std::string::npos) << szLine;
    // A spare column gets no constant, so code cannot name it, while the registry and the table
    // files still list it to keep the positions.
    EXPECT_EQ(strHeader.find("spare_2"), std::string::npos);

    // A column row ends with the id of the table it references: 2 for fkIDb, which points into
    // STA_b, and 0 for none, a value no table can have. A key row holds table id, name and key.
    const std::string strRegistry = Vzs_fnMakeRegistry(oSchema);
    for (const char* szLine : {"    {1, \"fkIDb\", EDATATYPE_Int, 2},\n", "    {2, \"spare_2\", EDATATYPE_Int, 0},\n",
                               "    {1, \"DYN_a\", g_aoColumns_DYN_a, 4},\n", "    {2, \"FIRST\", 1},\n"})
        EXPECT_NE(strRegistry.find(szLine), std::string::npos) << szLine;

    // A table file has a line of id:type pairs and then a line of names, each with an underscore
    // in front.
    const CFolder oTables = {
        {"_database.txt", "1\tDYN_a\n2\tSTA_b\n"},
        {"DYN_a.txt", "0:int\t1:int\t2:int\t3:string\n_IDa\t_fkIDb\t_spare_2\t_gene_sz_name\n"},
        {"STA_b.txt", "0:int\t1:list_float\n_IDb\t_gene_lf_values\n"},
    };
    // The whole folder is compared, so an extra file fails as well: keys.tsv must leave no trace
    // here.
    EXPECT_EQ(Vzs_fnMakeTableFolder(oSchema), oTables);
}

// One change to the small schema and the fault it must cause. The rest of the schema stays valid,
// so the reported fault can only come from that change.
struct SBadSchemaCase
{
    const char* m_szWhat;
    // May also name a file the small schema does not have, as STA_c.tsv does; it is then added.
    const char* m_szFile;
    const char* m_szText; // the file's new text; null to remove it
    const char* m_szError;
};

const SBadSchemaCase g_aoBadCases[] = {
    {"a table id twice", "tables.tsv", "id\tname\tmeaning\n1\tDYN_a\ta\n1\tSTA_b\tb\n", "tables.tsv:3: table id 1 is given twice"},
    {"a table name twice", "tables.tsv", "id\tname\tmeaning\n1\tDYN_a\ta\n2\tdyn_A\tb\n", "tables.tsv:3: table name dyn_A is given twice"},
    {"a table id of 0", "tables.tsv", "id\tname\tmeaning\n0\tDYN_a\ta\n", "tables.tsv:2: table id '0' is not 1 to 65535"},
    {"a table name that is no identifier", "tables.tsv", "id\tname\tmeaning\n1\tDYN a\ta\n", "tables.tsv:2: table name 'DYN a'"},
    {"a column id twice", "DYN_a.tsv", "id\tname\ttype\treferences\tmeaning\n0\tIDa\tint\t\tk\n1\tx\tint\t\tx\n1\ty\tint\t\ty\n",
     "DYN_a.tsv:4: column id 1 is given twice"},
    {"a column name twice", "DYN_a.tsv", "id\tname\ttype\treferences\tmeaning\n0\tIDa\tint\t\tk\n1\tx\tint\t\tx\n2\tx\tint\t\ty\n",
     "DYN_a.tsv:4: column name x is given twice"},
    {"an unknown type", "DYN_a.tsv", "id\tname\ttype\treferences\tmeaning\n0\tIDa\tint\t\tk\n1\tx\ttext\t\tx\n",
     "DYN_a.tsv:3: type 'text' is none of int, float"},
    {"a column id above 254", "DYN_a.tsv", "id\tname\ttype\treferences\tmeaning\n0\tIDa\tint\t\tk\n255\tx\tint\t\tx\n",
     "DYN_a.tsv:3: column id 255 is above 254"},
    {"a gap in the column ids", "DYN_a.tsv", "id\tname\ttype\treferences\tmeaning\n0\tIDa\tint\t\tk\n2\tx\tint\t\tx\n",
     "DYN_a.tsv:3: column id 2 follows 0: ids are positions"},
    {"a foreign key to no table", "DYN_a.tsv", "id\tname\ttype\treferences\tmeaning\n0\tIDa\tint\t\tk\n1\tfkIDc\tint\tSTA_c\tc\n",
     "DYN_a.tsv:3: foreign key fkIDc references STA_c, which is no table"},
    {"a foreign key without table", "DYN_a.tsv", "id\tname\ttype\treferences\tmeaning\n0\tIDa\tint\t\tk\n1\tfkIDb\tint\t\tb\n",
     "DYN_a.tsv:3: foreign key fkIDb names no table it references"},
    {"a float foreign key", "DYN_a.tsv", "id\tname\ttype\treferences\tmeaning\n0\tIDa\tint\t\tk\n1\tgene_f_b\tfloat\tSTA_b\tb\n",
     "DYN_a.tsv:3: foreign key gene_f_b must hold int or list_int keys"},
    {"a key column that is not int", "DYN_a.tsv", "id\tname\ttype\treferences\tmeaning\n0\tIDa\tint16\t\tk\n", "DYN_a.tsv:2: column 0 holds the keys"},
    {"a column without meaning", "DYN_a.tsv", "id\tname\ttype\treferences\tmeaning\n0\tIDa\tint\t\t\n", "DYN_a.tsv:2: column IDa says nothing"},
    {"a line without its fields", "DYN_a.tsv", "id\tname\ttype\treferences\tmeaning\n0\tIDa\tint\tk\n", "DYN_a.tsv:2: 4 fields, expected 5"},
    {"no header", "DYN_a.tsv", "0\tIDa\tint\t\tk\n", "DYN_a.tsv:1: expected the header line"},
    {"no table file", "STA_b.tsv", nullptr, "STA_b.tsv:0: cannot be read"},
    {"a table file of no table", "STA_c.tsv", "id\tname\ttype\treferences\tmeaning\n0\tIDc\tint\t\tk\n", "STA_c.tsv:0: no table of tables.tsv is named STA_c"},
    {"a key of no table", "keys.tsv", "table\tname\tkey\tmeaning\nSTA_c\tX\t1\tx\n", "keys.tsv:2: 'STA_c' is no table"},
    {"a key named twice", "keys.tsv", "table\tname\tkey\tmeaning\nSTA_b\tX\t1\tx\nSTA_b\tX\t2\ty\n", "keys.tsv:3: key STA_b_X is given twice"},
    {"a key of 0", "keys.tsv", "table\tname\tkey\tmeaning\nSTA_b\tX\t0\tx\n", "keys.tsv:2: key '0' is not a positive number"},
    {"a constant made twice", "keys.tsv", "table\tname\tkey\tmeaning\nDYN_a\tfkIDb\t3\tx\n",
     "keys.tsv:2: the constant DYN_a_fkIDb is also made at DYN_a.tsv:3"},
    {"a character outside Windows-1252", "STA_b.tsv", "id\tname\ttype\treferences\tmeaning\n0\tIDb\tint\t\tthe \xCE\xA9 key\n",
     "STA_b.tsv:2:16: '\xCE\xA9' (U+03A9) is not a Windows-1252 character"},
    {"a byte that is not UTF-8", "tables.tsv", "id\tname\tmeaning\n1\tDYN_a\ta \xE9\n2\tSTA_b\tb\n", "tables.tsv:2:11: byte 0xE9 is not UTF-8"},
};

TEST(SchemaSource, AFaultySchemaIsRefusedWithFileAndLine)
{
    for (const SBadSchemaCase& roCase : g_aoBadCases)
    {
        SCOPED_TRACE(roCase.m_szWhat);
        // Without this a file added by one case, such as STA_c.tsv, would stay and put a second
        // fault into the cases after it.
        std::filesystem::remove_all("Bad");
        fnWriteFolder("Bad", g_oSmall);
        // The small schema is already in place, so the new text overwrites or adds a single file;
        // a null text takes the file away instead.
        if (roCase.m_szText != nullptr)
            fnWriteFolder("Bad", {{roCase.m_szFile, roCase.m_szText}});
        else
            std::filesystem::remove(std::string("Bad/") + roCase.m_szFile);
        Vzs_SSchema oSchema;
        std::string strError;
        EXPECT_FALSE(Vzs_fnReadSchema("Bad", &oSchema, &strError));
        // rfind from position 0 can match only at the very start, which makes this a prefix test.
        EXPECT_EQ(strError.rfind(roCase.m_szError, 0), 0u) << strError;
        // A refused schema leaves the caller's object without tables, even when the fault comes
        // after tables that were read well.
        EXPECT_TRUE(oSchema.m_oTables.empty());
    }
}

// Exit statuses of the tool: 0 for success, 1 for a faulty schema, 2 for a command line it does
// not accept.
TEST(SchemaSource, TheToolGeneratesNothingFromAFaultySchema)
{
    fnWriteFolder("Good", g_oSmall);
    ASSERT_EQ(fnRunTool(VZSCHEMA_PATH, "header Good Out/Schema.h"), 0);
    const std::filesystem::file_time_type oWritten = std::filesystem::last_write_time("Out/Schema.h");
    // Taken before the faulty runs and compared after them, to show that they touched nothing in
    // the folder.
    const CFolder oOut = fnReadFolder("Out");
    // The same sources leave the header alone, so that nothing recompiles.
    ASSERT_EQ(fnRunTool(VZSCHEMA_PATH, "header Good Out/Schema.h"), 0);
    EXPECT_EQ(std::filesystem::last_write_time("Out/Schema.h"), oWritten);

    fnWriteFolder("Bad", g_oSmall);
    // Replaces one file of the valid schema, so the missing table STA_c is the only fault.
    fnWriteFolder("Bad", {{"DYN_a.tsv", "id\tname\ttype\treferences\tmeaning\n0\tIDa\tint\t\tk\n1\tfkIDc\tint\tSTA_c\tc\n"}});
    for (const char* szCommand : {"header Bad Out/Schema.h", "registry Bad Out/Registry.cpp", "tables Bad Out/Tables"})
    {
        SCOPED_TRACE(szCommand);
        std::string strErrors;
        EXPECT_EQ(fnRunTool(VZSCHEMA_PATH, szCommand, &strErrors), 1);
        // The reader names only the file; the tool puts the schema folder in front, giving
        // Bad/DYN_a.tsv.
        EXPECT_NE(strErrors.find("Bad/DYN_a.tsv:3: foreign key fkIDc references STA_c, which is no table"), std::string::npos) << strErrors;
    }
    // Schema.h keeps the text made from the good schema, and neither Registry.cpp nor a table file
    // has appeared.
    EXPECT_EQ(fnReadFolder("Out"), oOut);
    // The output path is missing here; in the next call the command itself is unknown.
    EXPECT_EQ(fnRunTool(VZSCHEMA_PATH, "header Good"), 2);
    EXPECT_EQ(fnRunTool(VZSCHEMA_PATH, "make Good Out"), 2);
}

} // namespace
