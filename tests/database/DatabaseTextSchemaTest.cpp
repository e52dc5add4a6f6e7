// vzdb's build against a schema: a folder whose tables, columns or foreign keys the schema does
// not allow is refused at the place of the fault, and no database is written.
#include "DatabaseTestSupport.h"

#include "DatabaseText.h"
#include "SchemaSource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Checks that a text folder is built into a database only if it agrees with a schema, first
// through the reading function and then through the command line tool. The tests start from one
// schema folder and one folder that fits it; a failing case replaces a single file of the good
// folder, so the expected message can have one cause. Messages give file, line and character
// column, and lines and columns count from 1. Folders are written relative to the current
// directory and some names are reused, so the loop over bad cases clears its folder before
// writing.
struct SFolderChange
{
    const char* m_szWhat;
    const char* m_szFile;
    const char* m_szText;
    const char* m_szError;
};

// A small schema: teams point to a country, a country lists its neighbours.
const CFolder g_oSchema = {
    {"tables.tsv", "id\tname\tmeaning\n"
                   "55\tDYN_team\tteams\n"
                   "96\tSTA_country\tcountries\n"
                   "12\tDYN_cyclist\triders\n"},
    {"DYN_team.tsv", "id\tname\ttype\treferences\tmeaning\n"
                     "0\tIDteam\tint\t\tkey\n"
                     "1\tgene_sz_name\tstring\t\tname\n"
                     "2\tfkIDcountry\tint\tSTA_country\tcountry\n"},
    {"STA_country.tsv", "id\tname\ttype\treferences\tmeaning\n"
                        "0\tIDcountry\tint\t\tkey\n"
                        "1\tgene_f_weight\tfloat\t\tweight\n"
                        "2\tgene_li_neighbours\tlist_int\tSTA_country\tneighbours\n"},
    {"DYN_cyclist.tsv", "id\tname\ttype\treferences\tmeaning\n"
                        "0\tIDcyclist\tint\t\tkey\n"
                        "1\tfkIDteam\tint\tDYN_team\tteam\n"},
    {"keys.tsv", "table\tname\tkey\tmeaning\n"},
};

// A folder that agrees with it.
const CFolder g_oContent = {
    {"_database.txt", "55\tDYN_team\n96\tSTA_country\n"},
    {"DYN_team.txt", "0:int\t1:string\t2:int\n"
                     "_IDteam\t_gene_sz_name\t_fkIDcountry\n"
                     "1\tAzur\t3\n"
                     "2\tNo country yet\t0\n"},
    {"STA_country.txt", "0:int\t1:float\t2:list_int\n"
                        "_IDcountry\t_gene_f_weight\t_gene_li_neighbours\n"
                        "3\t1.5\t(4)\n"
                        "4\t0\t(3)\n"},
};

// Writes the schema folder and reads it back, so the schema reader is exercised as well. EXPECT is
// used because ASSERT cannot be used in a function that returns a value.
Vzs_SSchema fnReadTestSchema()
{
    fnWriteFolder("Schema", g_oSchema);
    Vzs_SSchema oSchema;
    std::string strError;
    EXPECT_TRUE(Vzs_fnReadSchema("Schema", &oSchema, &strError)) << strError;
    return oSchema;
}

TEST(DatabaseTextSchema, AFolderThatAgreesWithTheSchemaBuilds)
{
    const Vzs_SSchema oSchema = fnReadTestSchema();
    // A table the folder leaves out, and the columns a table leaves out, are not missed; a key of
    // 0 says "none"; a reference into a table the folder does not hold is left for later.
    CFolder oFolder = g_oContent;
    // Adds a third table with rider 7 in team 2, a key that DYN_team holds.
    oFolder["_database.txt"] += "12\tDYN_cyclist\n";
    oFolder["DYN_cyclist.txt"] = "0:int\t1:int\n_IDcyclist\t_fkIDteam\n7\t2\n";
    // Leaves out column 1 and lists (4,0): 4 is a row, and 0 is accepted inside a list just as in
    // a single key.
    oFolder["STA_country.txt"] = "0:int\t2:list_int\n_IDcountry\t_gene_li_neighbours\n3\t(4,0)\n4\t()\n";
    fnWriteFolder("Good", oFolder);
    DBS_CDatabaseData oDatabase(nullptr);
    std::string strError;
    EXPECT_TRUE(Vzdb_fnReadFolder("Good", oDatabase, &strError, &oSchema)) << strError;
    EXPECT_EQ(oDatabase.GetNumTables(), 3);

    CFolder oPartial = g_oContent;
    // STA_country.txt is still in the folder but no longer listed, so its table is not built, and
    // team 1's reference to country 3 has nothing to be checked against.
    oPartial["_database.txt"] = "55\tDYN_team\n";
    fnWriteFolder("Partial", oPartial);
    DBS_CDatabaseData oPartialDatabase(nullptr);
    EXPECT_TRUE(Vzdb_fnReadFolder("Partial", oPartialDatabase, &strError, &oSchema)) << strError;
}

TEST(DatabaseTextSchema, WhatTheSchemaDoesNotAllowIsRefusedAtItsPlace)
{
    const Vzs_SSchema oSchema = fnReadTestSchema();
    // The column in a message points at the faulty value. In the line "2, tab, Nord, tab, 5" the 5
    // is character 8. In "3, tab, 1, tab, (4,9)" the bad element 9 is also character 8, so a list
    // is reported at the element and not at its opening parenthesis.
    const SFolderChange aoCases[] = {
        {"a key to no row", "DYN_team.txt", "0:int\t1:string\t2:int\n_IDteam\t_gene_sz_name\t_fkIDcountry\n1\tAzur\t3\n2\tNord\t5\n",
         "DYN_team.txt:4:8: column fkIDcountry: 5 is no key of STA_country"},
        {"a listed key to no row", "STA_country.txt", "0:int\t1:float\t2:list_int\n_IDcountry\t_gene_f_weight\t_gene_li_neighbours\n3\t1\t(4,9)\n4\t0\t()\n",
         "STA_country.txt:3:8: column gene_li_neighbours: 9 is no key of STA_country"},
        {"a table of no schema", "_database.txt", "55\tDYN_team\n96\tSTA_country\n80\tDYN_unknown\n",
         "_database.txt:3: table DYN_unknown is no table of the schema"},
        {"a table id", "_database.txt", "56\tDYN_team\n96\tSTA_country\n", "_database.txt:1: table DYN_team has the id 55 in the schema, not 56"},
        {"a column type", "STA_country.txt", "0:int\t1:double\n_IDcountry\t_gene_f_weight\n3\t1\n",
         "STA_country.txt:1:7: column 1 is float in the schema, not double"},
        {"a column name", "STA_country.txt", "0:int\t1:float\n_IDcountry\t_gene_f_weigth\n3\t1\n",
         "STA_country.txt:2:12: column 1 is named gene_f_weight in the schema, not gene_f_weigth"},
        {"a column id", "STA_country.txt", "0:int\t3:float\n_IDcountry\t_gene_f_weight\n3\t1\n",
         "STA_country.txt:1:7: column 3 is no column of STA_country in the schema"},
        // The faults of the text form itself are still found, with their column.
        {"a cell short", "DYN_team.txt", "0:int\t1:string\t2:int\n_IDteam\t_gene_sz_name\t_fkIDcountry\n1\tAzur\n",
         "DYN_team.txt:3:7: 2 cells for 3 columns"},
        {"a value not of its type", "DYN_team.txt", "0:int\t1:string\t2:int\n_IDteam\t_gene_sz_name\t_fkIDcountry\n1\tAzur\tFR\n",
         "DYN_team.txt:3:8: column fkIDcountry: 'FR' is not a int"},
        {"a key twice", "DYN_team.txt", "0:int\t1:string\t2:int\n_IDteam\t_gene_sz_name\t_fkIDcountry\n1\tAzur\t3\n1\tNord\t3\n",
         "DYN_team.txt:4:1: key 1 is not positive, too large or given twice"},
        {"a key below 1", "DYN_team.txt", "0:int\t1:string\t2:int\n_IDteam\t_gene_sz_name\t_fkIDcountry\n0\tAzur\t3\n",
         "DYN_team.txt:3:1: key 0 is not positive, too large or given twice"},
    };
    for (const SFolderChange& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szWhat);
        // Without this, files from the previous case would stay and could hide or cause a fault.
        std::filesystem::remove_all("Bad");
        CFolder oFolder = g_oContent;
        oFolder[roCase.m_szFile] = roCase.m_szText;
        fnWriteFolder("Bad", oFolder);
        DBS_CDatabaseData oDatabase(nullptr);
        std::string strError;
        EXPECT_FALSE(Vzdb_fnReadFolder("Bad", oDatabase, &strError, &oSchema));
        // The whole message must match, not just a part of it.
        EXPECT_EQ(strError, roCase.m_szError);
        // Even a fault found late, such as a key without a row, must leave the database with no
        // tables.
        EXPECT_EQ(oDatabase.GetNumTables(), 0);
    }
}

TEST(DatabaseTextSchema, TheToolWritesNoDatabaseForAFolderTheSchemaRefuses)
{
    fnWriteFolder("Schema", g_oSchema);
    CFolder oBad = g_oContent;
    // The countries have keys 3 and 4, so 5 refers to nothing.
    oBad["DYN_team.txt"] = "0:int\t1:string\t2:int\n_IDteam\t_gene_sz_name\t_fkIDcountry\n1\tAzur\t5\n";
    fnWriteFolder("Bad", oBad);
    fnWriteFolder("Good", g_oContent);
    // The quotes keep a tool path with spaces in one piece for the shell.
    const std::string strTool = std::string("\"") + VZDB_PATH + "\"";
    EXPECT_NE(std::system((strTool + " build Bad Bad.cdb --schema Schema 2>Errors.txt").c_str()), 0);
    // Must be checked before the build without a schema below, which succeeds with the same output
    // name.
    EXPECT_FALSE(std::filesystem::exists("Bad.cdb"));
    const std::vector<std::uint8_t> oErrors = fnReadFileBytes("Errors.txt");
    // The tool puts the folder in front of the place that the reading function reports.
    EXPECT_NE(std::string(oErrors.begin(), oErrors.end()).find("Bad/DYN_team.txt:3:8: column fkIDcountry: 5 is no key of STA_country"),
              std::string::npos);
    // Without the schema the same folder is a valid text form.
    EXPECT_EQ(std::system((strTool + " build Bad Bad.cdb 2>/dev/null").c_str()), 0);

    // Both options together, with the schema's value after the second.
    EXPECT_EQ(std::system((strTool + " build Good Good.cdb --plain --schema Schema").c_str()), 0);
    DBS_CDatabaseData oDatabase(nullptr);
    EXPECT_TRUE(oDatabase.Load("Good.cdb"));
    // A schema folder that is not one, and options given twice or half, are refused.
    EXPECT_NE(std::system((strTool + " build Good Other.cdb --schema Missing 2>/dev/null").c_str()), 0);
    // The shell takes the redirection away, so --schema is the last argument and has no value.
    EXPECT_NE(std::system((strTool + " build Good Other.cdb --schema 2>/dev/null").c_str()), 0);
    EXPECT_NE(std::system((strTool + " build Good Other.cdb --plain --plain 2>/dev/null").c_str()), 0);
    // One check covers the three refused calls, as they share the output name.
    EXPECT_FALSE(std::filesystem::exists("Other.cdb"));
}

} // namespace
