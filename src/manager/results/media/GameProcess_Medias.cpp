// The "Medias" process: its slots, the media news, the yearly reset and moral draw, the star
// signings and withdrawn invitations, and the media impact of a talk.
#include "manager/results/media/GameProcess_Medias.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"
#include "manager/results/media/PlayerTeam.h"

#include <algorithm>
#include <iterator>

namespace {

// Passed to CreateNews around the text id, in the order kind, text, object, last. These three are
// the same for all media news, so at creation only the text id tells one news from another.
constexpr int g_iNewsKind = 10;
constexpr int g_iNewsObject = 711;
constexpr int g_iNewsLast = 6;
constexpr int g_iSenderKind = 6;
constexpr int g_iStarText = 1071;
constexpr int g_iMoralText = 1073;
constexpr int g_iWithdrawnInvitationText = 1074;
// Compared with a strict greater-than, so a rider worth exactly 379 makes no news.
constexpr float g_fStarValue = 379.0f;

// The moral article's chance by moral level (the levels above 3 have none).
constexpr float g_afMoralArticleChance[] = {0.02f, 0.01f, 0.005f};
// Both months are included in the draw.
constexpr int g_iFirstDrawMonth = 2;
constexpr int g_iLastDrawMonth = 8;

// The moral change of impacts -3 to 3.
constexpr float g_afMoralChange[] = {-10.0f, -5.0f, -2.0f, 0.0f, 2.0f, 5.0f, 10.0f};
// Also the offset that turns an impact into an index of g_afMoralChange, so the table must hold 2
// x 3 + 1 = 7 entries. Change both together.
constexpr int g_iMaxMoralImpact = 3;

} // namespace

// Shifts the impact by 3 to index the table: -3 reads entry 0 (-10), 0 reads entry 3 (no change)
// and 2 reads entry 5 (+5).
float GM2_fnMediaMoralChange(int _iImpact)
{
    // Keeps the array read below in bounds. m_fn_vApplyMediaImpact tests the same range first,
    // because it also reports a bad impact.
    if (_iImpact < -g_iMaxMoralImpact || _iImpact > g_iMaxMoralImpact)
        return 0.0f;
    return g_afMoralChange[_iImpact + g_iMaxMoralImpact];
}

// The draw only widens the change away from zero. Impact 2 with a draw of 0.5 gives -200 - 75 =
// -275, and impact -1 with the same draw gives 100 + 75 = 175.
float GM2_fnMediaLoadChange(int _iImpact, float _fDraw)
{
    const float fNearest = -100.0f * static_cast<float>(_iImpact);
    if (_iImpact > 0)
        return fNearest - 150.0f * _fDraw;
    if (_iImpact < 0)
        return fNearest + 150.0f * _fDraw;
    return 0.0f;
}

GM2_CGameProcess_Medias::GM2_CGameProcess_Medias()
{
    m_fn_vSetName("Medias");
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    GM2_BIND_HANDLER(m_oYearTurnSlot, m_fn_vOnYearTurn);
    GM2_BIND_HANDLER(m_oEndStageResultsSlot, m_fn_vOnEndStageResults);
    GM2_BIND_HANDLER(m_oMediaEventSlot, m_fn_vOnMediaEvent);
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
    // These three handlers return an int to whoever raises the signal, so they are connected
    // through GM2_fnConnectAnswer instead of the handler macro used above.
    GM2_fnConnectAnswer(TalkToMediaValidate(), m_oTalkSlot, this, &GM2_CGameProcess_Medias::m_fn_vTalkToMediaValidate);
    GM2_fnConnectAnswer(MediaStarTransfer(), m_oStarTransferSlot, this, &GM2_CGameProcess_Medias::m_fn_vMediaStarTransfer);
    GM2_fnConnectAnswer(MediaFireCyclistInvitation(), m_oFireInvitationSlot, this,
                        &GM2_CGameProcess_Medias::m_fn_vMediaFireCyclistInvitation);
}

void GM2_CGameProcess_Medias::m_fn_vOnDayTurn(const SystemTime&)
{
    m_fn_vLogStart();
    m_fn_vMoralDraw();
    m_fn_vLogEnd();
}

void GM2_CGameProcess_Medias::m_fn_vOnYearTurn(const SystemTime&)
{
    m_fn_vResetMediaFlags();
}

void GM2_CGameProcess_Medias::m_fn_vOnEndStageResults(int _iStage, const IRS2_CSprintList*, int, const GM2_CBonusSprint*)
{
    m_fn_vLogStart();
    // The check wraps the calls instead of returning early, so the log's end line is written even
    // without a database. m_fn_vLeaderNews uses the database without testing it and relies on this
    // check.
    if (VZ_CHECK(GM2_fnGetDatabase() != nullptr, "no game database for the media"))
    {
        m_fn_vVictoryNews(_iStage);
        m_fn_vPodiumNews(_iStage);
        m_fn_vLeaderNews(_iStage);
    }
    m_fn_vLogEnd();
}

void GM2_CGameProcess_Medias::m_fn_vOnMediaEvent(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_Medias::m_fn_vOnInit()
{
    m_fn_vResetMediaFlags();
}

// Runs at the start of a game and at each year turn. Clearing the moral flag is what lets
// m_fn_vMoralDraw consider every rider again.
void GM2_CGameProcess_Medias::m_fn_vResetMediaFlags()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the media"))
        return;
    DBS_CAccessor(poDatabase, DYN_cyclist_gene_i_moral_article_done).iSetAllRows(0);
    DBS_CAccessor(poDatabase, DYN_cyclist_gene_i_yearly_flag_2).iSetAllRows(0);
    // Empties the whole invitation table, whatever the rider, team or race.
    DBS_CAccessor(poDatabase, DYN_cyclist_invitation).DeleteAllRows();
}

// The result is 0 in every case, even when a news was made, so callers can't get the news's key
// from here.
int GM2_CGameProcess_Medias::m_fn_vMediaStarTransfer(int _iCyclist)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the media"))
        return 0;
    // The key is tested before the rider's value is read by that key below.
    if (!VZ_CHECK(DBS_CAccessor(poDatabase, DYN_cyclist_IDcyclist).IsKey(_iCyclist),
                  Basic_fnFormat("star signing of an unknown rider %d", _iCyclist)))
        return 0;
    if (DBS_CAccessor(poDatabase, DYN_cyclist_gene_f_total_carac).fGet(EROW_Key, _iCyclist) > g_fStarValue)
        m_fn_iCreateMediaNews(_iCyclist, 0, 0, g_iStarText);
    return 0;
}

int GM2_CGameProcess_Medias::m_fn_vMediaFireCyclistInvitation(int _iCyclist, int _iRace)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the media"))
        return 0;
    // The scripts hand both over: an unknown one makes no news.
    if (!VZ_CHECK(DBS_CAccessor(poDatabase, DYN_cyclist_IDcyclist).IsKey(_iCyclist) &&
                      DBS_CAccessor(poDatabase, STA_race_IDrace).IsKey(_iRace),
                  Basic_fnFormat("withdrawn invitation of rider %d to race %d: unknown", _iCyclist, _iRace)))
        return 0;
    // The stage is passed as 0, so the news carries the rider and the race only.
    return m_fn_iCreateMediaNews(_iCyclist, 0, _iRace, g_iWithdrawnInvitationText);
}

// The news must be created first, since every setter works on the key it returns. Sender, private
// team and team are all the first user's team, whichever rider the news is about.
int GM2_CGameProcess_Medias::m_fn_iCreateMediaNews(int _iCyclist, int _iStage, int _iRace, int _iText)
{
    const int iTeam = GM2_fnGetPlayerTeamOfFirstUser(GM2_fnGetDatabase());
    const int iNews = RegFire4(CreateNews(), g_iNewsKind, _iText, g_iNewsObject, g_iNewsLast);
    RegFire3(SetNewsSender(), iNews, g_iSenderKind, iTeam);
    RegFire3(SetNewsPrivateTeam(), iNews, 1, iTeam);
    RegFire2(SetNewsTeam(), iNews, iTeam);
    // 0 stands for "none" in the three optional arguments, and the matching field is then not set
    // at all.
    if (_iCyclist != 0)
        RegFire2(SetNewsField10(), iNews, _iCyclist);
    if (_iStage != 0)
        RegFire2(SetNewsField14(), iNews, _iStage);
    if (_iRace != 0)
        RegFire2(SetNewsRace(), iNews, _iRace);
    return iNews;
}

// Called every day, yet each rider of the player's team is drawn once between two resets. The
// first day turn in the period handles the whole team, and later days only find riders who have
// joined since.
void GM2_CGameProcess_Medias::m_fn_vMoralDraw()
{
    const int iMonth = RegFire0(fn_poEvent_GetCurrentMonth());
    if (iMonth < g_iFirstDrawMonth || iMonth > g_iLastDrawMonth)
        return;
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the media"))
        return;
    const int iTeam = GM2_fnGetPlayerTeamOfFirstUser(poDatabase);
    // The three accessors read columns of the same rider table, so one row index addresses the
    // same rider in all of them.
    DBS_CAccessor oTeam(poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oDone(poDatabase, DYN_cyclist_gene_i_moral_article_done);
    DBS_CAccessor oMoral(poDatabase, DYN_cyclist_gene_f_moral);
    const int iNumRows = oTeam.GetNumRows();
    for (int iRow = 0; iRow < iNumRows; ++iRow)
    {
        if (oTeam.iGet(EROW_Index, iRow) != iTeam || oDone.iGet(EROW_Index, iRow) != 0)
            continue;
        // Marked before the draw and whatever its outcome. Marking only on success would repeat
        // the draw daily and make the article far more likely than the table says.
        oDone.iSet(EROW_Index, iRow, 1);
        const int iLevel = RegFire1(GetMoralLevel(), oMoral.fGet(EROW_Index, iRow));
        const float fDraw = fn_poGetRandom()->m_fn_fGetFloatRange(0.0f, 1.0f);
        // The level test comes first, so a level outside 1 to 3 never indexes the table. At level
        // 2, a draw of 0.008 is under 0.01 and makes the article, while 0.02 does not.
        if (iLevel >= 1 && iLevel <= static_cast<int>(std::size(g_afMoralArticleChance)) &&
            fDraw < g_afMoralArticleChance[iLevel - 1])
            m_fn_iCreateMediaNews(oTeam.GetRow(iRow, EROW_Index, EROW_Key), 0, 0, g_iMoralText);
    }
}

// The two impacts are handled separately: an unexpected moral impact is reported and leaves the
// moral alone, but the training load is still treated.
void GM2_CGameProcess_Medias::m_fn_vApplyMediaImpact(int _iCyclist, int _iImpactSerious, int _iImpactMoral)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the media"))
        return;
    if (_iImpactMoral < -g_iMaxMoralImpact || _iImpactMoral > g_iMaxMoralImpact)
        VZ_REPORT("falsex", "Valeur d'impact sur le moral non pr\xe9vue");
    else if (_iImpactMoral != 0)
    {
        DBS_CAccessor oMoral(poDatabase, DYN_cyclist_gene_f_moral);
        const float fMoral = oMoral.fGet(EROW_Key, _iCyclist) + GM2_fnMediaMoralChange(_iImpactMoral);
        // Holds the moral within 0 to 100: a rider at 98 with impact 2 would reach 103 and is
        // stored at 100.
        oMoral.fSet(EROW_Key, _iCyclist, std::clamp(fMoral, 0.0f, 100.0f));
    }
    if (!(_iImpactSerious > -4 && _iImpactSerious < 5))
        VZ_REPORT("_iImpactSerious>-4&&_iImpactSerious<5", "Valeur d'impact sur le s\xe9rieux non pr\xe9vue");
    if (_iImpactSerious == 0)
        return;
    const float fChange = GM2_fnMediaLoadChange(_iImpactSerious, fn_poGetRandom()->m_fn_fGetFloatRange(0.0f, 1.0f));
    DBS_CAccessor oLoad(poDatabase, DYN_cyclist_fitness_f_training_load);
    // The load has a floor of 0 but no ceiling here. A load of 120 with a change of -175 is stored
    // as 0.
    oLoad.fSet(EROW_Key, _iCyclist, std::max(0.0f, oLoad.fGet(EROW_Key, _iCyclist) + fChange));
}
