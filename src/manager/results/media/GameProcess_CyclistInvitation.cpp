// The "CyclistInvitation" process: invitation offers, the fee's negotiation and its payment.
#include "manager/results/media/GameProcess_CyclistInvitation.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/GlobalSignals.h"
#include "core/timer/SystemTime.h"
#include "core/tools/MathTool.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"
#include "manager/base/SortedList.h"
#include "manager/results/media/PlayerTeam.h"

#include <vector>

namespace {

// On each day turn, looks for races whose first stage lies exactly one lead time ahead and may
// send the first user's team a news item offering an invitation to one of its riders. Separately,
// two signal handlers answer a proposed fee and give a counter-proposal, using formulas kept
// outside the class that take their random draws as parameters. When a race's last stage has its
// results, the stored invitation is looked up and its fee is added to the team's prize money. The
// three stages share no member state: the offer lives in the news, and the payment reads the
// invitation table, which is not written here.
constexpr int g_iSecondsPerDay = 86400;
constexpr int g_iNoon = 43200;
constexpr int g_iNumBestRiders = 3;
// Used by both GM2_fnInvitationAnswer and the early refusal in the validation handler. The two
// must keep the same limit, or the handler's shortcut would disagree with the function.
constexpr float g_fTooHighFactor = 1.5f;
constexpr float g_fCounterProposalStep = 50.0f;

// The offer's news and the payment's.
constexpr int g_iNewsKind = 1;
constexpr int g_iOfferText = 837;
constexpr int g_iOneDayOfferText = 873;
constexpr int g_iOfferObject = 836;
constexpr int g_iOfferLast = 17;
constexpr int g_iPaymentText = 869;
constexpr int g_iPaymentObject = 868;
constexpr int g_iSenderRace = 4;

// Days between the offer and the race's first stage, by the month of that stage.
int fnLeadDays(int _iMonth)
{
    if (_iMonth == 1)
        return 15;
    if (_iMonth == 2)
        return 20;
    return 30;
}

// Noon (UTC) of the day a date falls on: the stages' dates are noons.
int fnNoonOf(int _iDate)
{
    // Integer division truncates towards zero, so a date before the epoch that is not a whole
    // number of days needs one day less. For -1 the quotient is 0 and the remainder -1, giving day
    // -1 and noon at -43200.
    const int iDay = _iDate / g_iSecondsPerDay - (_iDate % g_iSecondsPerDay < 0 ? 1 : 0);
    return iDay * g_iSecondsPerDay + g_iNoon;
}

bool fnHasTeam(DBS_CDatabaseData* _poDatabase, int _iRace, int _iTeam)
{
    DBS_CAccessor oTeams(_poDatabase, STA_race_gene_li_teams);
    const int iNumTeams = oTeams.GetListSize(EROW_Key, _iRace);
    for (int i = 0; i < iNumTeams; ++i)
        if (oTeams.iListGet(EROW_Key, _iRace, i) == _iTeam)
            return true;
    return false;
}

float fnDraw(float _fMin, float _fMax)
{
    // Every call advances the generator shared with the rest of the program, so adding, removing
    // or reordering draws shifts the results of later ones.
    return fn_poGetRandom()->m_fn_fGetFloatRange(_fMin, _fMax);
}

// Whether the drawn interest of the rider's appeal and trait makes the offer.
bool fnDrawOffer(float _fAppeal, int _iTrait)
{
    // The interest works as a percentage. With appeal 57.5, a first draw of 5 and trait 2 it is
    // 62.5 * 0.5 * 2 = 62.5, so the second draw makes the offer about 62 times in 100. A trait of
    // 0 gives 0 and therefore no offer.
    const float fInterest = (fnDraw(0.0f, 10.0f) + _fAppeal) * 0.5f * static_cast<float>(_iTrait);
    return fnDraw(0.0f, 100.0f) < fInterest;
}

} // namespace

float GM2_fnCompatriotAppeal(float _fValue)
{
    // Three slopes that meet at their bounds: 0 to 15 between 340 and 360, 15 to 40 up to 380, 40
    // to 75 up to 400. A value of 390 gives 40 + 35 * 0.5 = 57.5. Changing one slope's end means
    // changing the next one's start.
    if (_fValue > 380.0f)
        return 40.0f + 35.0f * Math_fnGetRatio(_fValue, 380.0f, 400.0f);
    if (_fValue > 360.0f)
        return 15.0f + 25.0f * Math_fnGetRatio(_fValue, 360.0f, 380.0f);
    return 15.0f * Math_fnGetRatio(_fValue, 340.0f, 360.0f);
}

float GM2_fnStarAppeal(float _fValue)
{
    // Same value bounds as the compatriot's appeal but lower levels, meeting at 5 and 15: a value
    // of 390 gives 15 + 15 * 0.5 = 22.5 here.
    if (_fValue > 380.0f)
        return 15.0f + 15.0f * Math_fnGetRatio(_fValue, 380.0f, 400.0f);
    if (_fValue > 360.0f)
        return 5.0f + 10.0f * Math_fnGetRatio(_fValue, 360.0f, 380.0f);
    return 5.0f * Math_fnGetRatio(_fValue, 340.0f, 360.0f);
}

float GM2_fnReferenceFee(float _fValue, int _iTrait)
{
    // This first level serves values up to 380 and is replaced above that. The trait then scales
    // it by halves, so trait 2 leaves it unchanged: value 360 gives 2000 + 3000 * 0.5 = 3500,
    // which is the fee for trait 2 and 1750 for trait 1.
    float fLevel = 2000.0f + 3000.0f * Math_fnGetRatio(_fValue, 340.0f, 380.0f);
    if (_fValue > 400.0f)
        fLevel = 10000.0f + 5000.0f * Math_fnGetRatio(_fValue, 400.0f, 410.0f);
    else if (_fValue > 380.0f)
        fLevel = 5000.0f + 5000.0f * Math_fnGetRatio(_fValue, 380.0f, 410.0f);
    return static_cast<float>(_iTrait) * 0.5f * fLevel;
}

int GM2_fnInvitationAnswer(float _fFee, float _fReference, float _fDraw)
{
    // For a reference of 4000 the limit is 6000. A fee of 5000 is halfway, so the chance is 0.5: a
    // draw of 0.3 accepts and 0.7 refuses. A fee of exactly 6000 is still a plain refusal, its
    // chance being 0.
    const float fHighest = g_fTooHighFactor * _fReference;
    if (_fFee > fHighest)
        return GM2_INVITATION_FAR_TOO_HIGH;
    const float fChance = 1.0f - Math_fnGetRatio(_fFee, _fReference, fHighest);
    return _fDraw < fChance ? GM2_INVITATION_ACCEPTED : GM2_INVITATION_REFUSED;
}

float GM2_fnCounterProposal(float _fFee, float _fFactor)
{
    // The cast to int drops the fraction, so the result is rounded down: 0.7 * 4321 is about
    // 3024.7, or 60.49 steps, giving 3000. A fee of 60 stays below one step whatever the factor
    // from 0.6 to 0.8 and comes out as 0.
    return static_cast<float>(static_cast<int>(_fFactor * _fFee / g_fCounterProposalStep)) * g_fCounterProposalStep;
}

GM2_CGameProcess_CyclistInvitation::GM2_CGameProcess_CyclistInvitation()
{
    m_fn_vSetName("CyclistInvitation");
    GM2_fnConnectAnswer(ValidateInvitationNegociation(), m_oValidateSlot, this,
                        &GM2_CGameProcess_CyclistInvitation::m_fn_vValidateInvitationNegociation);
    GM2_fnConnectAnswer(GetInvitationCounterProposal(), m_oCounterProposalSlot, this,
                        &GM2_CGameProcess_CyclistInvitation::m_fn_fGetInvitationCounterProposal);
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    GM2_BIND_HANDLER(m_oEndStageResultsSlot, m_fn_vOnEndStageResults);
}

int GM2_CGameProcess_CyclistInvitation::m_fn_vValidateInvitationNegociation(int _iCyclist, float _fFee)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the invitation's negotiation"))
        return 0;
    // The scripts hand the rider over: an unknown one gets no answer.
    if (!VZ_CHECK(DBS_CAccessor(poDatabase, DYN_cyclist_IDcyclist).IsKey(_iCyclist),
                  Basic_fnFormat("invitation negotiated for an unknown rider %d", _iCyclist)))
        return 0;
    const float fValue = DBS_CAccessor(poDatabase, DYN_cyclist_gene_f_total_carac).fGet(EROW_Key, _iCyclist);
    const int iTrait = DBS_CAccessor(poDatabase, DYN_cyclist_gene_i_press_media).iGet(EROW_Key, _iCyclist);
    const float fReference = GM2_fnReferenceFee(fValue, iTrait);
    // A fee far too high is refused without a draw.
    if (_fFee > g_fTooHighFactor * fReference)
        return GM2_INVITATION_FAR_TOO_HIGH;
    // Nothing is remembered between calls: the reference is worked out again and a new draw made
    // each time, so the same fee between the reference and the limit can be refused once and
    // accepted the next time.
    return GM2_fnInvitationAnswer(_fFee, fReference, fnDraw(0.0f, 1.0f));
}

float GM2_CGameProcess_CyclistInvitation::m_fn_fGetInvitationCounterProposal(float _fFee)
{
    // Only the fee comes in, so the counter-proposal depends on neither the rider nor his
    // reference fee.
    return GM2_fnCounterProposal(_fFee, fnDraw(0.6f, 0.8f));
}

void GM2_CGameProcess_CyclistInvitation::m_fn_vOnDayTurn(const SystemTime& _roNewDate)
{
    // The database check below wraps the work instead of returning early, so that the log's start
    // is matched by its end even when there is no database.
    m_fn_vLogStart();
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (VZ_CHECK(poDatabase != nullptr, "no game database for the invitations"))
    {
        const int iMonth = RegFire0(fn_poEvent_GetCurrentMonth());
        const int iTeam = GM2_fnGetPlayerTeamOfFirstUser(poDatabase);
        const int iToday = fnNoonOf(_roNewDate.m_fn_iGetTime());
        DBS_CAccessor oRace(poDatabase, STA_race_IDrace);
        DBS_CAccessor oFirstStage(poDatabase, STA_race_fkIDfirst_stage);
        DBS_CAccessor oStageMonth(poDatabase, STA_stage_gene_i_month);
        DBS_CAccessor oStageDate(poDatabase, STA_stage_gene_i_computed_date);
        const int iNumRaces = oRace.GetNumRows();
        for (int iRow = 0; iRow < iNumRaces; ++iRow)
        {
            const int iFirstStage = oFirstStage.iGet(EROW_Index, iRow);
            const int iStageMonth = oStageMonth.iGet(EROW_Key, iFirstStage);
            // No wrap from December to January.
            if (iStageMonth != iMonth && iStageMonth != iMonth + 1)
                continue;
            // The match is on one exact day, both sides being noons. A race is thus considered on
            // a single day turn, and a first stage on 20 February is matched on 31 January.
            if (iToday + fnLeadDays(iStageMonth) * g_iSecondsPerDay != oStageDate.iGet(EROW_Key, iFirstStage))
                continue;
            m_fn_vConsiderRace(poDatabase, oRace.iGet(EROW_Index, iRow), iTeam);
        }
    }
    m_fn_vLogEnd();
}

void GM2_CGameProcess_CyclistInvitation::m_fn_vConsiderRace(DBS_CDatabaseData* _poDatabase, int _iRace, int _iTeam)
{
    // Drawn before the team's entry is tested, so every race that falls due uses up one random
    // number even when the team is not in its list.
    const float fDraw = fnDraw(0.0f, 1.0f);
    const float fProbability =
        fnHasTeam(_poDatabase, _iRace, _iTeam)
            ? DBS_CAccessor(_poDatabase, STA_race_gene_f_invitation_probability).fGet(EROW_Key, _iRace)
            : 0.0f;
    // The separate test for 1 keeps a certain invitation certain should the draw itself come out
    // as 1, where the strict comparison would fail.
    if (!(fDraw < fProbability || fProbability == 1.0f))
        return;
    DBS_CAccessor oTeam(_poDatabase, DYN_cyclist_fkIDteam);
    std::vector<int> aiRiders;
    // The scan goes by row index, but the list holds rider keys, which the lookups below expect;
    // GetRow converts one to the other.
    for (int iRow = 0; iRow < oTeam.GetNumRows(); ++iRow)
        if (oTeam.iGet(EROW_Index, iRow) == _iTeam)
            aiRiders.push_back(oTeam.GetRow(iRow, EROW_Index, EROW_Key));
    if (aiRiders.empty())
    {
        VZ_REPORT("iSubsetNumRows>0", "Aucun cycliste n'a \xe9t\xe9 trouv\xe9 dans l'\xe9quipe");
        return;
    }
    DBS_CAccessor oValue(_poDatabase, DYN_cyclist_gene_f_total_carac);
    DBS_CAccessor oCountry(_poDatabase, DYN_cyclist_fkIDcountry);
    DBS_CAccessor oTrait(_poDatabase, DYN_cyclist_gene_i_press_media);
    const int iCountry = DBS_CAccessor(_poDatabase, STA_race_fkIDcountry).iGet(EROW_Key, _iRace);
    // Key 0 stands for no compatriot found yet. The strict comparison keeps the earlier row when
    // two compatriots have equal values.
    int iCompatriot = 0;
    for (int iCyclist : aiRiders)
        if (oCountry.iGet(EROW_Key, iCyclist) == iCountry &&
            (iCompatriot == 0 || oValue.fGet(EROW_Key, iCyclist) > oValue.fGet(EROW_Key, iCompatriot)))
            iCompatriot = iCyclist;
    // A compatriot settles the matter: if his draw fails, the race gives no offer and the best
    // riders are not tried.
    if (iCompatriot != 0)
    {
        if (fnDrawOffer(GM2_fnCompatriotAppeal(oValue.fGet(EROW_Key, iCompatriot)), oTrait.iGet(EROW_Key, iCompatriot)))
            m_fn_vSendOffer(_poDatabase, _iRace, _iTeam, iCompatriot);
        return;
    }
    GM2_CSortedList oBest(g_iNumBestRiders, 0);
    for (int iCyclist : aiRiders)
        oBest.m_fn_vInsert(iCyclist, oValue.fGet(EROW_Key, iCyclist));
    const int iCount = oBest.m_fn_iGetNum();
    if (iCount <= 0)
    {
        VZ_REPORT("iCyclistCount>0", "il n'y pas de cycliste dans l'\xe9quipe ?");
        return;
    }
    // Equal chances among the riders held, not a preference for the best. The bound comes from the
    // actual count, so a team with fewer than three riders still gives a valid index.
    const int iCyclist = oBest.m_fn_iGetID(fn_poGetRandom()->m_fn_iGetIntRange(0, iCount - 1));
    const float fAppeal = GM2_fnStarAppeal(oValue.fGet(EROW_Key, iCyclist));
    // Without this stop, the 0 to 10 drawn in fnDrawOffer could still bring an offer to a rider
    // with no appeal. The compatriot's branch has no such stop, so he keeps that small chance.
    if (fAppeal == 0.0f)
        return;
    if (fnDrawOffer(fAppeal, oTrait.iGet(EROW_Key, iCyclist)))
        m_fn_vSendOffer(_poDatabase, _iRace, _iTeam, iCyclist);
}

void GM2_CGameProcess_CyclistInvitation::m_fn_vSendOffer(DBS_CDatabaseData* _poDatabase, int _iRace, int _iTeam,
                                                         int _iCyclist)
{
    const bool bOneDay = DBS_CAccessor(_poDatabase, STA_race_gene_i_num_stages).iGet(EROW_Key, _iRace) == 1;
    const int iFirstStage = DBS_CAccessor(_poDatabase, STA_race_fkIDfirst_stage).iGet(EROW_Key, _iRace);
    // The news must be created first, since its returned number is what the setters below use to
    // fill in the race, rider, team and date.
    const int iNews = RegFire4(CreateNews(), g_iNewsKind, bOneDay ? g_iOneDayOfferText : g_iOfferText, g_iOfferObject,
                               g_iOfferLast);
    RegFire3(SetNewsSender(), iNews, g_iSenderRace, _iRace);
    RegFire2(SetNewsField10(), iNews, _iCyclist);
    RegFire3(SetNewsPrivateTeam(), iNews, 1, _iTeam);
    RegFire2(SetNewsRace(), iNews, _iRace);
    RegFire2(SetNewsField32(), iNews,
             DBS_CAccessor(_poDatabase, STA_stage_gene_i_computed_date).iGet(EROW_Key, iFirstStage));
}

void GM2_CGameProcess_CyclistInvitation::m_fn_vOnEndStageResults(int _iStage, const IRS2_CSprintList*, int,
                                                                 const GM2_CBonusSprint*)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the invitation fees"))
        return;
    const int iRace = DBS_CAccessor(poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, _iStage);
    // Earlier stages of a stage race end here, so the fee is looked at once the whole race is
    // over.
    if (DBS_CAccessor(poDatabase, STA_race_fkIDlast_stage).iGet(EROW_Key, iRace) != _iStage)
        return;
    DBS_CAccessor oRace(poDatabase, DYN_cyclist_invitation_fkIDrace);
    const int iNumRows = oRace.GetNumRows();
    int iRow = 0;
    // Stops at the first row for this race; later rows for the same race are not paid.
    while (iRow < iNumRows && oRace.iGet(EROW_Index, iRow) != iRace)
        ++iRow;
    if (iRow == iNumRows)
        return;
    const int iCyclist = DBS_CAccessor(poDatabase, DYN_cyclist_invitation_fkIDcyclist).iGet(EROW_Index, iRow);
    // The rider must still be attached to this race when the last stage's results arrive. The
    // payment therefore depends on that link not being cleared before this handler runs.
    if (DBS_CAccessor(poDatabase, DYN_cyclist_fkIDrace).iGet(EROW_Key, iCyclist) != iRace)
        return;
    const float fFee = DBS_CAccessor(poDatabase, DYN_cyclist_invitation_finan_f_fee).fGet(EROW_Index, iRow);
    const int iTeam = GM2_fnGetPlayerTeamOfFirstUser(poDatabase);
    // The month and season totals are kept separately, so the fee has to go into both.
    DBS_CAccessor(poDatabase, DYN_team_finan_f_prize_money_month).fAdd(EROW_Key, iTeam, fFee);
    DBS_CAccessor(poDatabase, DYN_team_finan_f_prize_money_season).fAdd(EROW_Key, iTeam, fFee);
    const int iNews = RegFire4(CreateNews(), g_iNewsKind, g_iPaymentText, g_iPaymentObject, 1);
    RegFire3(SetNewsSender(), iNews, g_iSenderRace, iRace);
    RegFire2(SetNewsRace(), iNews, iRace);
    RegFire2(SetNewsField10(), iNews, iCyclist);
    // The news carries the fee without its fraction, while the totals above receive the full
    // amount.
    RegFire2(SetNewsField27(), iNews, static_cast<int>(fFee));
}
