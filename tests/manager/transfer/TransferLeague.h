// A generated league for the transfer market, written in the database's text form into a
// folder and read back: computer teams 1..N (team 5 the player's, the first user's), the
// pseudo teams 61 and 62, riders spread over them with their four ranks (a permutation per
// rider type), contracts ending this year (2007) and in the two next ones, and next-season
// records for the contracts that run beyond 2007. The same seed gives the same league.
#pragma once

#include "DatabaseText.h"
#include "core/timer/SystemTime.h"
#include "database/DatabaseData.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

// The writer turns one seeded random sequence into tab-separated tables, one text file per table,
// and the loader then reads the folder into a fresh database. Teams are written first, then each
// rider's team, age and class are drawn, then the ranks, and last the rider, contract and
// next-season rows together, since a rider row carries the keys of the other two. Each draw moves
// the shared sequence on, so adding, removing or reordering one changes everything drawn after it
// for the same seed.
constexpr int g_iLeagueYear = 2007;
// Written as the team of the only GAM_user row; the league needs at least this many teams for that
// key to exist.
constexpr int g_iLeaguePlayerTeam = 5;

// The size and seed of a league; the defaults give 30 riders to team 61 and 15 to team 62, and
// leave 255 with the computer teams and the player's.
struct STransferLeague
{
    // Must be at least 1, as riders are dealt out modulo this number, and below 61, where the keys
    // of the pseudo teams begin.
    int m_iNumTeams = 8;
    int m_iNumRiders = 300;
    unsigned m_uiSeed = 53;
};

// Writes the league's text tables into the folder (created when missing).
inline void fnWriteTransferLeague(const std::filesystem::path& _roFolder, const STransferLeague& _roLeague)
{
    std::filesystem::create_directories(_roFolder);
    std::mt19937 oDraw(_roLeague.m_uiSeed);
    // Both bounds are included: 0 to 2 takes the draw modulo 3. The maximum must not be below the
    // minimum. The plain modulo keeps a seed's league the same with every standard library, which
    // the standard distributions do not promise.
    auto fnDraw = [&](int _iMin, int _iMax) { return _iMin + static_cast<int>(oDraw() % unsigned(_iMax - _iMin + 1)); };
    // Opening truncates, so a folder used before gets its tables replaced. Where the stream is
    // used as a temporary, the file is closed at the end of that statement.
    auto fnOpen = [&](const char* _szTable) { return std::ofstream(_roFolder / (std::string(_szTable) + ".txt")); };

    // The index gives each table's number and name; a table added below needs its line here as
    // well.
    fnOpen("_database") << "10\tDYN_contract_cyclist\n12\tDYN_cyclist\n14\tDYN_team_history\n15\tDYN_next_year\n"
                           "33\tDYN_transfer_news\n55\tDYN_team\n61\tDYN_precontact\n62\tDYN_search_list\n"
                           "63\tDYN_transfer_team_to_cyclist\n64\tDYN_transfer_team_to_team\n78\tGAM_user\n"
                           "81\tSTA_salary_scale\n106\tSTA_cyclist_statut\n210\tSTA_type_cyclist\n";
    // A table starts with a line of column numbers and types, then a line of column names, then
    // its rows. The three must keep the same columns in the same order.
    fnOpen("GAM_user") << "0:int\t11:int\n_ID\t_fkIDteam\n1\t" << g_iLeaguePlayerTeam << "\n";
    // The next-season records draw their status from these keys, so the two lists have to agree.
    fnOpen("STA_cyclist_statut") << "0:int\t4:string\n_IDcyclist_statut\t_gene_sz_name\n1\tLeader absolu\n"
                                    "4\tProtege\n5\tLuxe\n6\tJeune\n8\tEquipier\n";
    fnOpen("STA_type_cyclist") << "0:int\t1:string\n_IDtype_cyclist\t_gene_sz_name\n1\tGrimpeur\n2\tBaroudeur\n"
                                  "3\tFlahute\n4\tSprinter\n5\tRouleur\n6\tPuncheur\n7\tPolyvalent\n";
    fnOpen("STA_salary_scale") << "0:int\t2:string\n_IDsalary_scale\t_gene_sz_name\n1\tTres riche\n2\tRiche\n"
                                  "3\tAise\n4\tMoyen\n5\tModeste\n6\tPauvre\n";
    // From here to the transfer news the tables get their headers but no rows: the league starts
    // with no history, search lists, offers or buy-outs.
    fnOpen("DYN_team_history") << "0:int\t1:int\t2:int\t3:int\n_IDteam_history\t_fkIDcyclist\t_fkIDteam\t_gene_i_year\n";
    fnOpen("DYN_precontact") << "0:int\t1:int\t2:int\n_IDprecontact\t_gene_i_answer_date\t_fkIDcyclist\n";
    fnOpen("DYN_search_list")
        << "0:int\t1:int\t2:int\t3:int\t4:int\t5:int\t7:int\t8:int\t9:int\t10:int\t12:int\n"
           "_IDsearch_list\t_fkIDteam\t_fkIDstatut\t_gene_i_rider_type\t_gene_i_affiliation\t_gene_i_activation_date\t"
           "_gene_i_signature_date\t_gene_i_renewal\t_gene_i_reactivation_mark\t_fkIDcyclist_signed\t"
           "_gene_i_riders_counted\n";
    fnOpen("DYN_transfer_team_to_cyclist")
        << "0:int\t1:int\t2:int\t3:int\t4:int\t5:int\t6:int\t7:float\t8:int\t9:int\t10:int\t11:float\n"
           "_IDtransfer_team_to_cyclist\t_fkIDsearch_list\t_gene_i_position\t_fkIDcyclist\t_gene_i_contact_date\t"
           "_gene_i_decision_date\t_fkIDtransfer_team_to_team\t_finan_f_salary\t_gene_i_length\t"
           "_gene_i_sprinter_place\t_gene_i_relegation_clause\t_finan_f_extra_amount\n";
    fnOpen("DYN_transfer_team_to_team")
        << "0:int\t1:float\t2:int\t3:int\t4:int\t5:int\t6:float\t7:int\n"
           "_IDtransfer_team_to_team\t_finan_f_amount\t_fkIDtransfer_team_to_cyclist\t_gene_i_temporary_answer_date\t"
           "_gene_i_final_answer_date\t_gene_i_send_date\t_finan_f_asked_price\t_gene_i_accepted\n";
    fnOpen("DYN_transfer_news")
        << "0:int\t1:list_int\t2:list_int\t3:list_int\t4:list_int\t5:list_int\t6:list_int\t7:list_int\t8:list_int\t"
           "9:list_int\t10:list_int\n_IDtransfer_news\t_gene_li_renewal_proposals\t_gene_li_renewals_signed\t"
           "_gene_li_free_offer_cyclists\t_gene_li_free_offer_teams\t_gene_li_contracted_offer_cyclists\t"
           "_gene_li_contracted_offer_teams\t_gene_li_signed_elsewhere_cyclists\t_gene_li_signed_elsewhere_teams\t"
           "_gene_li_leaver_cyclists\t_gene_li_leaver_teams\n";

    // Teams: the first half in division 10, the others in 11, ranked in their division; the
    // budgets come in equal pairs (1-2, 3-4...), richest first.
    const int iNumTeams = _roLeague.m_iNumTeams;
    // Rounded up, so an odd count puts the extra team in division 10: 7 teams split into 4 and 3.
    const int iFirstDivision = (iNumTeams + 1) / 2;
    std::ofstream oTeams = fnOpen("DYN_team");
    oTeams << "0:int\t1:string\t2:string\t3:string\t4:int\t6:int\t8:int\t35:int\t41:int\t49:float\t50:float\t"
              "51:float\t58:float\t71:int\t101:int\t102:int\t103:int\t104:int\t105:int\t106:int\t114:float\t117:int\t"
              "124:list_int\n"
              "_IDteam\t_gene_sz_name\t_gene_sz_name_2\t_gene_sz_name_3\t_fkIDcountry\t_fkIDdivision\t"
              "_gene_i_division_previous\t_rank_i_UCI_previous\t_gene_i_transfer_level\t_finan_f_transfer_money\t"
              "_finan_f_salary_mass\t_finan_f_to_buy_cyclists\t_finan_f_transfer_purchases_month\t_gene_b_national\t"
              "_gene_i_orientation_type_1\t_gene_i_orientation_type_2\t_gene_i_orientation_type_3\t"
              "_fkIDcyclist_leader_1\t_fkIDcyclist_leader_2\t_fkIDcyclist_leader_3\t_finan_f_budget\t"
              "_fkIDsalary_scale\t_gene_li_favoured_countries\n";
    // Only types 1, 4, 5 and 6 appear, the four for which a rider has a rank column.
    constexpr int aaiTypes[4][3] = {{5, 6, 1}, {4, 1, 5}, {1, 5, 6}, {6, 4, 1}};
    for (int t = 1; t <= iNumTeams; ++t)
    {
        const bool bFirst = t <= iFirstDivision;
        const int iRank = bFirst ? t : t - iFirstDivision;
        // Levels of the second division start at 21: with 8 teams, team 4 has level 4 and team 5,
        // first of its division, level 21.
        const int iLevel = bFirst ? iRank : iRank + 20;
        const int* piTypes = aaiTypes[t % 4];
        oTeams << t << "\tEquipe " << t << "\tE" << t << "\tEQ" << t << "\t" << 1 + t % 5 << "\t" << (bFirst ? 10 : 11)
               << "\t" << (bFirst ? 10 : 11) << "\t" << iRank << "\t" << iLevel << "\t900000\t300000\t4000000\t0\t0\t"
               << piTypes[0] << "\t" << piTypes[1] << "\t" << piTypes[2] << "\t0\t0\t0\t"
               << 20000000 - ((t + 1) / 2) * 100000 << "\t" << 2 + t % 5 << "\t()\n";
    }
    // The pseudo teams have no division, money or orientation types; their level is 40 and their
    // salary scale the last one, 6.
    oTeams << "61\tSans equipe\tSans equipe\tSEQ\t0\t0\t0\t0\t40\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t6\t()\n";
    oTeams << "62\tJeunes libres\tJeunes libres\tJLI\t0\t0\t0\t0\t40\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t6\t()\n";
    // The other named streams are closed when the function returns, which is still before the
    // loader reads the folder.
    oTeams.close();

    // Riders: one in ten without a team, one in twenty a young rider without a team. Each
    // rider has a class (the young ones a low one) and his rank for a type follows his class
    // and a draw of that type; the ranks of a type are a permutation.
    const int iNumRiders = _roLeague.m_iNumRiders;
    std::vector<int> aiTeams(iNumRiders), aiAges(iNumRiders), aiClass(iNumRiders);
    for (int c = 1; c <= iNumRiders; ++c)
    {
        int iTeam = 1 + (c - 1) % iNumTeams;
        // The two tests cannot both hold, since a number that leaves 5 modulo 20 is no multiple of
        // 10. Rider 10 goes to team 61, riders 5 and 25 to team 62.
        if (c % 10 == 0)
            iTeam = 61;
        else if (c % 20 == 5)
            iTeam = 62;
        aiTeams[c - 1] = iTeam;
        aiAges[c - 1] = iTeam == 62 ? fnDraw(18, 20) : fnDraw(20, 35);
        // The low class goes by age, so riders of 20 or 21 who have a team get it too.
        aiClass[c - 1] = aiAges[c - 1] <= 21 ? fnDraw(0, 300) : fnDraw(0, 1000);
    }
    std::vector<std::vector<int>> aaiRanks(4, std::vector<int>(iNumRiders));
    // Each pass ranks all riders for one type; the class is shared between passes, so a strong
    // rider tends to rank well in all four.
    for (std::vector<int>& raiRanks : aaiRanks)
    {
        std::vector<int> aiScores(iNumRiders), aiOrder(iNumRiders);
        for (int i = 0; i < iNumRiders; ++i)
            aiScores[i] = aiClass[i] + fnDraw(0, 300);
        std::iota(aiOrder.begin(), aiOrder.end(), 0);
        // Highest score first. The stable sort leaves equal scores in rider order, so ties cannot
        // come out differently from one library to another.
        std::stable_sort(aiOrder.begin(), aiOrder.end(), [&](int _iA, int _iB) { return aiScores[_iA] > aiScores[_iB]; });
        // Turns the sorted order into a rank per rider, 0 being the best: scores 500, 900 and 700
        // give the order 1, 2, 0 and so the ranks 2, 0, 1.
        for (int iRank = 0; iRank < iNumRiders; ++iRank)
            raiRanks[aiOrder[iRank]] = iRank;
    }
    std::ofstream oRiders = fnOpen("DYN_cyclist");
    oRiders << "0:int\t3:string\t4:int\t9:int\t10:float\t15:int\t17:int\t19:int\t23:int\t24:int\t27:int\t28:int\t"
               "29:int\t41:int\t42:int\t81:float\t122:float\t123:float\t138:int\t147:int\t148:int\t149:int\t150:int\t"
               "185:int\t186:float\t187:int\t188:int\t189:int\t190:int\t191:int\t192:int\t193:int\t194:int\n"
               "_IDcyclist\t_gene_sz_shortname\t_fkIDteam\t_gene_i_potential\t_gene_f_total_carac\t_gene_i_unnamed_15\t"
               "_fkIDcountry\t_fkIDcyclist_state\t_fkIDstatut\t_gene_i_sprinter\t_gene_i_nationalism\t"
               "_gene_i_ambition\t_fkIDcontract_cyclist\t_gene_i_age\t_gene_i_decline_age\t_charac_f_sprint\t"
               "_gene_f_moral\t_gene_f_moral_2\t_gene_i_retiring\t_fkIDteam_young_sponsor\t"
               "_gene_i_young_sponsor_level\t_gene_i_candidate_mark\t_local_temp_sort\t_fkIDnext_year\t"
               "_finan_f_transfer_value\t_gene_i_followed\t_gene_i_contract_length_wish\t"
               "_fkIDseason_quality_last_year\t_fkIDseason_quality\t_gene_i_rank_type_5\t_gene_i_rank_type_6\t"
               "_gene_i_rank_type_1\t_gene_i_rank_type_4\n";
    std::ofstream oContracts = fnOpen("DYN_contract_cyclist");
    oContracts << "0:int\t1:int\t2:int\t4:float\t5:int\t8:int\t11:int\n"
                  "_IDcontract_cyclist\t_fkIDcyclist\t_fkIDteam\t_finan_f_salary\t_gene_i_date_end\t_gene_i_flag\t"
                  "_gene_i_relegation_clause\n";
    std::ofstream oRecords = fnOpen("DYN_next_year");
    oRecords << "0:int\t1:int\t2:int\t3:int\t4:int\t5:int\n"
                "_IDnext_year\t_fkIDcyclist\t_gene_i_affiliation\t_fkIDcontract_cyclist\t_fkIDteam\t_fkIDstatut\n";
    // Repeated keys act as weights: status 8 comes up three times in nine, 4 and 5 twice each, 1
    // and 6 once.
    constexpr int aiStatuses[] = {1, 4, 4, 5, 5, 8, 8, 8, 6};
    int iNumRecords = 0;
    for (int c = 1; c <= iNumRiders; ++c)
    {
        const int iTeam = aiTeams[c - 1];
        const int iAge = aiAges[c - 1];
        int iContract = 0;
        int iRecord = 0;
        if (iTeam != 61 && iTeam != 62)
        {
            // A contract takes its rider's key; a rider of a pseudo team keeps 0 for both contract
            // and record.
            iContract = c;
            const int iEndYear = g_iLeagueYear + fnDraw(0, 2);
            oContracts << c << "\t" << c << "\t" << iTeam << "\t" << 1000 * fnDraw(2, 40) << "\t"
                       << SystemTime::s_fn_iMakeTime(iEndYear, 10, 31) << "\t1\t0\n";
            // A contract ending in 2007 gets no record, which leaves the rider free for the next
            // season; one ending in 2008 or 2009 keeps him in his present team.
            if (iEndYear > g_iLeagueYear)
            {
                iRecord = ++iNumRecords;
                const int iStatus = aiStatuses[fnDraw(0, int(std::size(aiStatuses)) - 1)];
                // Status 1 is drawn with affiliations 0 to 2 only, because index 3, not
                // affiliated, has no leader place.
                oRecords << iRecord << "\t" << c << "\t" << (iStatus == 1 ? fnDraw(0, 2) : fnDraw(0, 3)) << "\t0\t"
                         << iTeam << "\t" << iStatus << "\n";
            }
        }
        // The draws in this chain run from left to right, as C++17 orders the operands of <<. The
        // four ranks at the end follow the header's order, types 5, 6, 1 and 4, not numeric order.
        oRiders << c << "\tR." << c << "\t" << iTeam << "\t" << fnDraw(1, 8) << "\t" << fnDraw(300, 390) << "\t0\t"
                << fnDraw(1, 5) << "\t3\t0\t0\t" << fnDraw(1, 3) << "\t" << fnDraw(1, 5) << "\t" << iContract << "\t"
                << iAge << "\t33\t" << fnDraw(30, 80) << "\t50\t50\t0\t0\t0\t0\t0\t" << iRecord << "\t"
                << 10000 * fnDraw(10, 200) << "\t0\t" << fnDraw(1, 3) << "\t3\t3\t" << aaiRanks[0][c - 1] << "\t"
                << aaiRanks[1][c - 1] << "\t" << aaiRanks[2][c - 1] << "\t" << aaiRanks[3][c - 1] << "\n";
    }
}

// The league as a game database; null (with the reader's error) when it cannot be read.
inline std::unique_ptr<DBS_CDatabaseData> fnNewTransferLeague(const std::filesystem::path& _roFolder,
                                                              const STransferLeague& _roLeague,
                                                              std::string* _pstrError = nullptr)
{
    fnWriteTransferLeague(_roFolder, _roLeague);
    auto poDatabase = std::make_unique<DBS_CDatabaseData>(nullptr);
    // On failure the partly filled database is released here and the caller gets null, so the
    // result has to be tested before use.
    if (!Vzdb_fnReadFolder(_roFolder.string(), *poDatabase, _pstrError))
        return nullptr;
    return poDatabase;
}
