// The ladder log of the "Classification" process: after each classified stage of a game
// started from the outside launcher, a small XML document of the players and of every
// rider's result, scrambled into the first free "./NN.ldr" of the working folder.
#include "manager/results/results/GameProcess_Classification.h"

#include "services/FileVersion.h"
#include "services/GameSwitches.h"
#include "services/XmlText.h"
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/file/CryptoHelper.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ServiceSupport.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Fewer players than this write no log, unless the mini-ladder switch is on.
constexpr int g_iMinLadderPlayers = 4;
// Names tried before giving up: "./01.ldr" to "./9999.ldr".
constexpr int g_iMaxLadderFiles = 9999;

// The characteristics 0 to 11 of a rider, in the order the characteristic query numbers them.
constexpr int g_aiCaracColumns[] = {
    DYN_cyclist_charac_f_mountain,     DYN_cyclist_charac_f_hill,     DYN_cyclist_charac_f_recuperation,
    DYN_cyclist_charac_f_endurance,    DYN_cyclist_charac_f_resistance, DYN_cyclist_charac_f_plain,
    DYN_cyclist_charac_f_sprint,       DYN_cyclist_charac_f_timetrial, DYN_cyclist_charac_f_cobble,
    DYN_cyclist_charac_f_baroudeur,    DYN_cyclist_charac_f_acceleration, DYN_cyclist_charac_f_downhilling,
};
// Taken from the table, so the divisor of the mean and spread below follows when a column is added
// or removed.
constexpr int g_iNumCaracs = static_cast<int>(std::size(g_aiCaracColumns));

// Appends a printf-formatted line; the text grows as needed.
void fnAppend(std::string& _rstrText, const char* _szFormat, ...) __attribute__((format(printf, 2, 3)));
// Formats twice: the first pass only measures, the second writes into the grown string. The
// measuring pass uses up its argument list, so it runs on a copy and leaves oArgs for the real
// one. An empty or failed format leaves the text as it was. No argument may point into _rstrText,
// since the resize can move its buffer.
void fnAppend(std::string& _rstrText, const char* _szFormat, ...)
{
    va_list oArgs;
    va_start(oArgs, _szFormat);
    va_list oCopy;
    va_copy(oCopy, oArgs);
    const int iLength = std::vsnprintf(nullptr, 0, _szFormat, oCopy);
    va_end(oCopy);
    if (iLength > 0)
    {
        const std::size_t uiAt = _rstrText.size();
        // One byte more than the line, because vsnprintf also writes a terminating zero; the
        // second resize drops it. Appending 5 characters to a text of 10 goes to 16, then back to
        // 15.
        _rstrText.resize(uiAt + static_cast<std::size_t>(iLength) + 1);
        std::vsnprintf(_rstrText.data() + uiAt, static_cast<std::size_t>(iLength) + 1, _szFormat, oArgs);
        _rstrText.resize(uiAt + static_cast<std::size_t>(iLength));
    }
    va_end(oArgs);
}

std::string fnEscape(const char* _szText)
{
    // Sized for the worst case, every input byte growing to the longest escape, plus the
    // terminator. The return stops at that terminator, so the unused tail is not copied. The input
    // must not be null because of strlen.
    std::vector<char> acOut(std::strlen(_szText) * FN_XML_ESCAPE_MAX_BYTES + 1);
    fn_vEscapeXmlText(_szText, acOut.data(), acOut.size());
    return acOut.data();
}

// The first "./NN.ldr" that cannot be opened for reading; empty when all are taken.
std::string fnFindFreeName()
{
    for (int i = 1; i <= g_iMaxLadderFiles; ++i)
    {
        // The width is a minimum: 7 gives "./07.ldr" and 123 gives "./123.ldr". The search
        // restarts at 1 on each call, so a gap left by a removed file is filled before higher
        // numbers.
        const std::string strName = Basic_fnFormat("./%02d.ldr", i);
        std::FILE* poFile = std::fopen(strName.c_str(), "rb");
        if (poFile == nullptr)
            return strName;
        std::fclose(poFile);
    }
    return std::string();
}

} // namespace

// Builds the whole document in memory, then scrambles and writes it in one go, so an early return
// leaves no file behind. It takes the stage from m_iStage and the results from the stored stage
// rows, which must therefore be ranked and final before the call.
void GM2_CGameProcess_Classification::m_fn_vWriteLadderLog()
{
    Log_fnPrintf("Sending Ladder log\n");
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the ladder log"))
        return;

    DBS_CAccessor oActive(poDatabase, GAM_user_game_i_active);
    DBS_CAccessor oLogin(poDatabase, GAM_user_game_sz_login);
    DBS_CAccessor oUserTeam(poDatabase, GAM_user_fkIDteam);
    DBS_CAccessor oHost(poDatabase, GAM_user_gene_i_host);
    std::vector<int> aiPlayers;
    for (int i = 0; i < oActive.GetNumRows(); ++i)
        if (oActive.iGet(EROW_Index, i) == 1)
            aiPlayers.push_back(i);
    // With three active players it stops here unless the mini-ladder switch is on; with four it
    // goes on.
    if (static_cast<int>(aiPlayers.size()) < g_iMinLadderPlayers && !Svc_fnGetGameSwitches().m_bMiniLadder)
    {
        Log_fnPrintf("End of sending Ladder log\n");
        return;
    }
    // Only picks the name; the file is created by the open at the end. Doing it first avoids the
    // queries when no name is left.
    const std::string strFileName = fnFindFreeName();
    if (!VZ_CHECK(!strFileName.empty(), "erreur lors de la creation du fichier ladder"))
        return;

    std::string strText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    fnAppend(strText, "<game product=\"%s\" version=\"%s\" ladder=\"%d\">\n", CFileVersion::GetProductName().c_str(),
             CFileVersion::GetFileVersion().c_str(), RegFire0(IsLadderSignal()));
    fnAppend(strText, "\t<infos>\n");
    fnAppend(strText, "\t\t<stage_id>%d</stage_id>\n", m_iStage);
    fnAppend(strText, "\t</infos>\n");
    fnAppend(strText, "\t<players>\n");
    for (int iRow : aiPlayers)
        fnAppend(strText, "\t\t<player login=\"%s\" team_id=\"%d\" host=\"%d\" />\n",
                 fnEscape(oLogin.szGet(EROW_Index, iRow)).c_str(), oUserTeam.iGet(EROW_Index, iRow),
                 oHost.iGet(EROW_Index, iRow));
    fnAppend(strText, "\t</players>\n");
    fnAppend(strText, "\t<cyclists>\n");

    // The stage's rows of every kind but young and team, by rider (storage order among a
    // rider's rows).
    DBS_CAccessor oKey(poDatabase, DYN_classification_stage_vab5_ID);
    DBS_CAccessor oStage(poDatabase, DYN_classification_stage_vab5_fkIDstage);
    DBS_CAccessor oCyclist(poDatabase, DYN_classification_stage_vab5_fkIDcyclist);
    DBS_CAccessor oKind(poDatabase, DYN_classification_stage_vab5_fkIDclassification);
    DBS_CAccessor oValue(poDatabase, DYN_classification_stage_vab5_gene_i_value);
    DBS_CAccessor oRank(poDatabase, DYN_classification_stage_vab5_gene_i_rank);
    std::vector<std::pair<int, int>> aoRows; // rider, row index
    for (int i = 0; i < oKey.GetNumRows(); ++i)
    {
        // Mountain and points rows pass the filter although only time and ladder values are read
        // below. A rider who has just such a row still gets an element, with time, rank and ladder
        // at 0.
        const int iKind = oKind.iGet(EROW_Index, i);
        if (oStage.iGet(EROW_Index, i) == m_iStage && iKind != GM2_eClassif_Young && iKind != GM2_eClassif_Team)
            aoRows.emplace_back(oCyclist.iGet(EROW_Index, i), i);
    }
    // The loop below needs each rider's rows side by side. Stability keeps their storage order, so
    // if a rider had two time rows the later one would win.
    std::stable_sort(aoRows.begin(), aoRows.end(),
                     [](const auto& _roA, const auto& _roB) { return _roA.first < _roB.first; });

    DBS_CAccessor oTeam(poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oWithdrawal(poDatabase, DYN_cyclist_race_b_withdrawal);
    // One turn per rider, not per row: uiFirst jumps to the end of the group. The inner loop takes
    // at least the row at uiFirst, so this always advances.
    for (std::size_t uiFirst = 0; uiFirst < aoRows.size();)
    {
        const int iCyclist = aoRows[uiFirst].first;
        // Sums and squares in single precision; the spread is the sum of squared deviations.
        float fSum = 0.0f;
        float fSumSquares = 0.0f;
        for (int iCarac : g_aiCaracColumns)
        {
            const float fCarac = DBS_CAccessor(poDatabase, iCarac).fGet(EROW_Key, iCyclist);
            fSum += fCarac;
            fSumSquares += fCarac * fCarac;
        }
        const float fMean = fSum / static_cast<float>(g_iNumCaracs);
        // Six values of 60 and six of 70 give a sum of 780 and squares of 51000, so 51000 - 780 *
        // 780 / 12 = 300, which is twelve deviations of 5 squared.
        const float fSpread = fSumSquares - fSum * fSum / static_cast<float>(g_iNumCaracs);
        int iTime = 0;
        int iRank = 0;
        int iLadder = 0;
        int bAbandon = 0;
        std::size_t uiEnd = uiFirst;
        for (; uiEnd < aoRows.size() && aoRows[uiEnd].first == iCyclist; ++uiEnd)
        {
            const int iRow = aoRows[uiEnd].second;
            // The flag is read by rider, so all rows of a group take the same branch. A withdrawn
            // rider is written with abandon 1 and time, rank and ladder at 0.
            if (oWithdrawal.iGet(EROW_Key, iCyclist) != 0)
            {
                bAbandon = 1;
                iTime = 0;
                continue;
            }
            bAbandon = 0;
            const int iKind = oKind.iGet(EROW_Index, iRow);
            if (iKind == GM2_eClassif_Time)
            {
                iTime = oValue.iGet(EROW_Index, iRow);
                iRank = oRank.iGet(EROW_Index, iRow);
            }
            else if (iKind == GM2_eClassif_Ladder)
                iLadder = oValue.iGet(EROW_Index, iRow);
        }
        // The floats are widened to double for %f, which prints six decimals: a mean of 65 becomes
        // 65.000000.
        fnAppend(strText,
                 "\t\t<cyclist id=\"%d\" team_id=\"%d\" time=\"%d\" rank=\"%d\" ladder=\"%d\" moyenne=\"%f\" "
                 "ecart_type=\"%f\" abandon=\"%d\" />\n",
                 iCyclist, oTeam.iGet(EROW_Key, iCyclist), iTime, iRank, iLadder, static_cast<double>(fMean),
                 static_cast<double>(fSpread), bAbandon);
        uiFirst = uiEnd;
    }
    fnAppend(strText, "\t</cyclists>\n");
    fnAppend(strText, "</game>\n");

    std::vector<BYTE> vecScrambled;
    g_oCryptoHelper.m_fn_vEncode(strText, vecScrambled);
    // Binary mode, since newline translation on Windows would alter the scrambled bytes.
    std::FILE* poFile = std::fopen(strFileName.c_str(), "wb");
    if (VZ_CHECK(poFile != nullptr, Basic_fnFormat("can't open the ladder log %s", strFileName.c_str())))
    {
        // With an element size of 1, fwrite returns the number of bytes, comparable to the
        // vector's size. Buffered data may fail to reach the disk only at fclose, so its result
        // counts too, and the file is closed even after a short write.
        const bool bWritten = std::fwrite(vecScrambled.data(), 1, vecScrambled.size(), poFile) == vecScrambled.size();
        const bool bClosed = std::fclose(poFile) == 0;
        VZ_ASSERT(bWritten && bClosed, Basic_fnFormat("can't write the ladder log %s", strFileName.c_str()));
    }
    // A null argument flushes every open output stream of the program; the ladder file itself is
    // already closed.
    std::fflush(nullptr);
    Log_fnPrintf("End of sending Ladder log\n");
}
