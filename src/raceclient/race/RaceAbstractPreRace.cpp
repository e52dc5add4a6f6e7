// The client race's riders and teams, made from the client database before the first frame:
// the teams and riders that start in their pre-race order, their names, size, jerseys, shirt
// textures and starting handicap; and the riders' order on the road and groups each frame.
#include "raceclient/race/RaceAbstract.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/MathTool.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/race/ClientData.h"
#include "raceclient/riders/TextureComposer.h"
#include "stage/RaceSpline.h"
#include "stage/StageData.h"
#include "stage/StageSprint.h"

#include <algorithm>
#include <utility>

namespace {

// A stage of any type other than this one has its riders created as time trial riders.
constexpr int g_iStageTypeRoad = 1;
constexpr int g_iOptionTexturePerRider = 32;
// Race kinds of the national championships: riders ride for their national team and wear no
// special jersey; 14 and 15 keep the champion jerseys of the world but not the national ones.
constexpr int g_iKindNationalFirst = 12;
constexpr int g_iKindNationalLast = 13;
// The range 12 to 15 includes the national kinds 12 and 13, so a test against this bound also
// covers those.
constexpr int g_iKindChampionshipLast = 15;
// Heights (cm) of the model scale, and the height of a rider whose height is not plausible.
constexpr float g_fHeightMin = 150.0f;
constexpr float g_fHeightMax = 220.0f;
// 180 lies halfway between 165 and 195, and a ratio of 0.5 gives a model scale of 0.93 + 0.14 *
// 0.5 = 1.0.
constexpr float g_fHeightDefault = 180.0f;
constexpr float g_fHeightSmall = 165.0f;
constexpr float g_fHeightTall = 195.0f;

// The jersey kinds.
enum
{
    // Kinds 1 to 6 go to whoever is entered as their holder, and the lower number wins when a
    // rider holds several. Kinds 7 to 12 come from the rider's own champion columns. The order of
    // the values therefore matters: the search for a holder runs from JERSEY_TIME to
    // JERSEY_CONTINENTAL and takes JERSEY_NONE to mean that nothing was found yet.
    JERSEY_NONE = 0,
    JERSEY_TIME = 1,
    JERSEY_POINTS = 2,
    JERSEY_MOUNTAIN = 3,
    JERSEY_YOUNG = 4,
    JERSEY_PRO_TOUR = 5,
    JERSEY_CONTINENTAL = 6,
    JERSEY_WORLD = 7,
    JERSEY_WORLD_TT = 8,
    JERSEY_NATIONAL = 9,
    JERSEY_NATIONAL_TT = 10,
    JERSEY_WAS_NATIONAL = 11,
    JERSEY_WAS_WORLD = 12,
};

// The rows of a table whose pre-race column is 0 or more, by that column: (index, row).
std::vector<std::pair<int, int>> fnGetPreRaceRows(DBS_CDatabaseData* _poDatabase, int _iColumn)
{
    std::vector<std::pair<int, int>> vecRows;
    // A database without the column gives an empty list, which callers treat as nobody starting.
    if (!IRC2_fnHasColumn(_poDatabase, _iColumn))
        return vecRows;
    DBS_CAccessor oIndex(_poDatabase, _iColumn);
    for (int i = 0, n = oIndex.GetNumRows(); i < n; ++i)
        if (const int iIndex = oIndex.iGet(EROW_Index, i); iIndex >= 0)
            vecRows.emplace_back(iIndex, i);
    // Pairs compare by index first and then by row, so two rows with the same index stay in table
    // order. Gaps and doubles are kept as they are; the index is not renumbered here.
    std::stable_sort(vecRows.begin(), vecRows.end());
    return vecRows;
}

// Turns a row number, such as the second half of a pair from fnGetPreRaceRows, into the id stored
// in the key column. The lookups by key need that id, not the row.
int fnGetRowKey(DBS_CDatabaseData* _poDatabase, int _iKeyColumn, int _iRow)
{
    DBS_CAccessor oKey(_poDatabase, _iKeyColumn);
    return oKey.iGet(EROW_Index, _iRow);
}

// The jersey kind of a rider who holds no leader's jersey, from his champion columns.
int fnGetChampionJersey(DBS_CDatabaseData* _poDatabase, int _iID, int _iRaceKind, bool _bTimeTrial)
{
    const bool bNational = _iRaceKind >= g_iKindNationalFirst && _iRaceKind <= g_iKindNationalLast;
    const bool bChampionship = _iRaceKind >= g_iKindNationalFirst && _iRaceKind <= g_iKindChampionshipLast;
    if (bNational)
        return JERSEY_NONE;
    auto fnHas = [&](int _iColumn) { return IRC2_fnGetIntByKey(_poDatabase, _iColumn, _iID) != 0; };
    // The tests run in order of precedence and the first hit wins: a current world title, then a
    // current national one, then a former world title, then a former national one. The current
    // titles count only in their own discipline, so a time trial world champion gets no
    // JERSEY_WORLD_TT on a road stage.
    if (!_bTimeTrial && fnHas(DYN_cyclist_gene_i_world_champion))
        return JERSEY_WORLD;
    if (_bTimeTrial && fnHas(DYN_cyclist_gene_i_world_champion_tt))
        return JERSEY_WORLD_TT;
    if (!bChampionship && !_bTimeTrial && fnHas(DYN_cyclist_gene_i_national_champion))
        return JERSEY_NATIONAL;
    if (!bChampionship && _bTimeTrial && fnHas(DYN_cyclist_gene_i_national_champion_15))
        return JERSEY_NATIONAL_TT;
    // The columns of former titles are not split by discipline, so these tests apply to road
    // stages and time trials alike.
    if (fnHas(DYN_cyclist_gene_i_was_world_champion))
        return JERSEY_WAS_WORLD;
    if (!bChampionship && fnHas(DYN_cyclist_gene_i_was_national_champion))
        return JERSEY_WAS_NATIONAL;
    return JERSEY_NONE;
}

// The jerseys of the test switch, by rider id modulo 10 (0: none).
constexpr int g_aiTestJerseys[10] = {0, -JERSEY_POINTS, -JERSEY_MOUNTAIN, -JERSEY_YOUNG, -JERSEY_PRO_TOUR,
                                     -JERSEY_CONTINENTAL, JERSEY_WAS_WORLD, JERSEY_WAS_WORLD, JERSEY_WAS_NATIONAL, JERSEY_WORLD};

} // namespace

// Each test guards the next one: the column must exist before it is joined, and the option's key
// must exist before its value is read. If either is missing, the answer is false and the riders
// use one shirt variant per team.
bool IRC2_fnIsTexturePerRider()
{
    DBS_CDatabaseData* poLocal = RegFire0(GetLocalDatabase());
    return IRC2_fnHasColumn(poLocal, GAM_option_gene_f_value) && poLocal->Join(GAM_option_gene_f_value)->IsKey(g_iOptionTexturePerRider) &&
           poLocal->Join(GAM_option_gene_f_value)->fGet(EROW_Key, g_iOptionTexturePerRider) != 0.0f;
}

// Picks the shirt variant from 0 (warm) to 3 (cold), with the draw deciding between neighbouring
// variants. At 10 degrees a draw of 0.1 gives 3, 0.5 gives 2 and 0.75 gives 1. From 20 degrees up
// the draw has no effect and the result is 0.
int IRC2_CRace_Abstract::s_fn_iGetShirtVariant(int _iTemperature, float _fDraw)
{
    // The bands are tested from cold to warm, so each test needs only its upper limit; moving one
    // would change the range of those after it.
    if (_iTemperature <= 4)
        return _fDraw >= 0.8f ? 2 : 3;
    if (_iTemperature <= 7)
        return _fDraw >= 0.8f ? 1 : _fDraw >= 0.5f ? 2 : 3;
    if (_iTemperature <= 11)
        return _fDraw < 0.2f ? 3 : _fDraw >= 0.7f ? 1 : 2;
    if (_iTemperature <= 13)
        return _fDraw < 0.2f ? 2 : _fDraw >= 0.7f ? 0 : 1;
    if (_iTemperature <= 15)
        return _fDraw >= 0.5f ? 0 : 1;
    if (_iTemperature <= 19)
        return _fDraw >= 0.2f ? 0 : 1;
    return 0;
}

IRC2_CTeam* IRC2_CRace_Abstract::m_fn_poGetTeam(int _iIndex) const
{
    return _iIndex >= 0 && _iIndex < m_fn_iGetNumTeams() ? m_apoTeams[static_cast<std::size_t>(_iIndex)].get() : nullptr;
}

// Searches by database id, not by index, and gives null when the team is not in the race. If an id
// were added twice, the first team would be found.
IRC2_CTeam* IRC2_CRace_Abstract::m_fn_poFindTeam(int _iTeamID) const
{
    for (const std::unique_ptr<IRC2_CTeam>& rspTeam : m_apoTeams)
        if (rspTeam->m_fn_iGetID() == _iTeamID)
            return rspTeam.get();
    return nullptr;
}

// The race owns the team and the caller gets a plain pointer. It stays valid while more teams are
// added, because the vector moves only the owning pointers, and it ends when m_apoTeams is
// cleared.
IRC2_CTeam* IRC2_CRace_Abstract::m_fn_poAddTeam(int _iTeamID)
{
    m_apoTeams.push_back(std::make_unique<IRC2_CTeam>(_iTeamID));
    return m_apoTeams.back().get();
}

IRC2_CCyclist* IRC2_CRace_Abstract::m_fn_poCreateCyclist(bool _bTimeTrial, int _iID, int _iPreRaceIndex, float _fFinishPosition)
{
    // At the limit no rider is made and null is returned, so the caller has to test the result
    // before using it.
    if (!VZ_CHECK(m_fn_iGetNumCyclists() < s_iMaxCyclists, "too many cyclists"))
        return nullptr;
    m_apoCyclists.push_back(std::make_unique<IRC2_CCyclist>(_bTimeTrial, _iID, _iPreRaceIndex, _fFinishPosition));
    return m_apoCyclists.back().get();
}

// Kinds count from 1 and the array from 0, so kind 1 is in slot 0. JERSEY_NONE and kinds beyond
// s_iNumJerseys give 0, and the setter ignores them.
int IRC2_CRace_Abstract::m_fn_iGetJerseyHolder(int _iJerseyKind) const
{
    return _iJerseyKind >= 1 && _iJerseyKind <= s_iNumJerseys ? m_aiJerseyHolders[_iJerseyKind - 1] : 0;
}

void IRC2_CRace_Abstract::m_fn_vSetJerseyHolder(int _iJerseyKind, int _iCyclistID)
{
    if (_iJerseyKind >= 1 && _iJerseyKind <= s_iNumJerseys)
        m_aiJerseyHolders[_iJerseyKind - 1] = _iCyclistID;
}

// The stage's last sprint is the finish, then the last sprint distance of the spline, and 0 if
// neither exists. Both lists must therefore end with the finish. An empty pointer in the stage's
// last place also falls through to the spline.
float IRC2_CRace_Abstract::m_fn_fGetFinishPosition() const
{
    if (m_poStage && m_poStage->fnGetNumSprint() > 0)
        if (Scene_TPointer<CStageSprint> spLast = m_poStage->fnGetSprints().back())
            return spLast->fnGetSplineDistance();
    if (m_poSpline && !m_poSpline->fnGetSprintDistances().empty())
        return m_poSpline->fnGetSprintDistances().back();
    return 0.0f;
}

float IRC2_CRace_Abstract::m_fn_fGetSprintPosition(int _iIndex) const
{
    const IRC2_CSprint* poSprint = _iIndex >= 0 && _iIndex < m_fn_iGetNumSprints() ? m_oSprints.m_fn_poGetSprint(_iIndex) : nullptr;
    return poSprint ? poSprint->m_fn_fGetPosition() : 0.0f;
}

float IRC2_CRace_Abstract::m_fn_fGetSprintRange(int _iIndex) const
{
    const IRC2_CSprint* poSprint = _iIndex >= 0 && _iIndex < m_fn_iGetNumSprints() ? m_oSprints.m_fn_poGetSprint(_iIndex) : nullptr;
    return poSprint ? poSprint->m_fn_fGetRange() : 0.0f;
}

void IRC2_CRace_Abstract::m_fn_vSetSprintPoints(const std::vector<IRC2_SSprintPoint>& _roPoints)
{
    // Points beyond s_iMaxSprints are dropped from the end. The count is set first because the
    // loop below runs over the container's own count.
    m_oSprints.m_fn_vSetNumSprints(static_cast<int>(std::min<std::size_t>(_roPoints.size(), s_iMaxSprints)));
    for (int i = 0; i < m_oSprints.m_fn_iGetNumSprints(); ++i)
    {
        IRC2_CSprint* poSprint = m_oSprints.m_fn_poGetSprint(i);
        poSprint->m_fn_vSetPosition(_roPoints[static_cast<std::size_t>(i)].m_fPosition);
        poSprint->m_fn_vSetRangeValue(_roPoints[static_cast<std::size_t>(i)].m_fRange);
    }
}

// Compares pointers with the first rider of group 0; with no group, or an empty first one, the
// answer is false.
bool IRC2_CRace_Abstract::m_fn_bIsHeadOfRace(const IRC2_CCyclist* _poCyclist)
{
    const IRC2_CGroup* poFirst = m_oPeloton.m_fn_poGetGroup(0);
    return poFirst && poFirst->m_fn_iGetNumCyclists() > 0 && poFirst->m_fn_poGetCyclist(0) == _poCyclist;
}

void IRC2_CRace_Abstract::m_fn_vFormGroups()
{
    // The riders are put in road order before the groups are formed from them, so these two calls
    // must not be swapped.
    m_oPeloton.m_fn_vOrderByPosition();
    m_oPeloton.m_fn_vFormGroups(m_poSpline, m_apoTeams);
}

void IRC2_CRace_Abstract::m_fn_vInitPreRaceData(DBS_CDatabaseData* _poDatabase)
{
    // The old riders and teams go before the column is tested, so a database without the pre-race
    // column leaves an empty race. Pointers to riders or teams obtained earlier are invalid from
    // here on.
    m_apoCyclists.clear();
    m_apoTeams.clear();
    // The peloton keeps a plain pointer to its first rider, who has just been destroyed.
    m_oPeloton.m_fn_vSetFirstCyclist(nullptr);
    if (!IRC2_fnHasColumn(_poDatabase, DYN_cyclist_prerace_i_cyclist))
        return;
    // 1. The stage, its race and the texture mode.
    const int iRace = IRC2_fnGetIntByKey(_poDatabase, STA_stage_fkIDrace, m_iStageID);
    const int iRaceKind = IRC2_fnGetIntByKey(_poDatabase, STA_race_fkIDnewUCI_class, iRace);
    // If the database has no stage type column, the type already held by the race is used.
    const int iStageType = IRC2_fnHasColumn(_poDatabase, STA_stage_fkIDstage_type)
                               ? IRC2_fnGetIntByKey(_poDatabase, STA_stage_fkIDstage_type, m_iStageID)
                               : m_iStageType;
    const bool bTimeTrial = iStageType != g_iStageTypeRoad;
    const bool bNational = iRaceKind >= g_iKindNationalFirst && iRaceKind <= g_iKindNationalLast;
    const bool bPerRider = IRC2_fnIsTexturePerRider();
    // 3. The shirt variant's draws: one for the race with a texture per team.
    const int iTemperature = IRC2_fnGetIntByKey(_poDatabase, STA_stage_gene_i_temperature, m_iStageID);
    // The generator is built from the race and stage ids alone, so the draws do not depend on when
    // the race is loaded.
    CRandomUnique oShirtRandom(iRace * m_iStageID);
    // With a texture per rider nothing is drawn here; each rider takes his own draw below, in
    // pre-race order.
    const int iTeamVariant = bPerRider ? 0 : s_fn_iGetShirtVariant(iTemperature, oShirtRandom.m_fn_fGetFloat());

    // 2. The teams.
    const std::vector<std::pair<int, int>> vecTeams = fnGetPreRaceRows(_poDatabase, DYN_team_prerace_i_team);
    const int iNumTeams = static_cast<int>(vecTeams.size());
    for (int i = 0; i < iNumTeams; ++i)
    {
        const int iTeamID = fnGetRowKey(_poDatabase, DYN_team_IDteam, vecTeams[static_cast<std::size_t>(i)].second);
        if (!bPerRider)
            RegFire5(UpdateProgress(), i, iNumTeams, 0.0f, 1.0f, Basic_fnFormat("team texture %i/%i", i + 1, iNumTeams));
        // Teams are added before the riders because each rider looks up his team by id. The list
        // place i goes to the team's texture, while riders' textures get the index from the
        // pre-race column; the two agree when the teams' indexes run from 0 to n-1.
        IRC2_CTeam* poTeam = m_fn_poAddTeam(iTeamID);
        if (!bPerRider && m_poTextureComposer)
            poTeam->m_fn_vSetTexture(m_poTextureComposer->m_fn_spComposeTeamTexture(IRC2_szShirtBase, iTeamID, i, iTeamVariant));
    }

    // 4. The riders.
    const std::vector<std::pair<int, int>> vecCyclists = fnGetPreRaceRows(_poDatabase, DYN_cyclist_prerace_i_cyclist);
    const int iNumCyclists = static_cast<int>(vecCyclists.size());
    VZ_ASSERT(iNumCyclists <= s_iMaxCyclists, Basic_fnFormat("too many cyclists: %d in the race, %d shown", iNumCyclists, s_iMaxCyclists));
    const float fFinish = m_fn_fGetFinishPosition();
    const IRC2_SClientContext& roContext = IRC2_fnGetClientContext();
    // Riders past the limit are left out, and these are the last ones in pre-race order.
    for (int iRow = 0; iRow < iNumCyclists && iRow < s_iMaxCyclists; ++iRow)
    {
        RegFire5(UpdateProgress(), iRow, iNumCyclists, 0.0f, 1.0f, Basic_fnFormat("cyclist texture %i/%i", iRow + 1, iNumCyclists));
        // The packets number the riders by pre-race index: a gap or a double would shift them.
        VZ_ASSERT(vecCyclists[static_cast<std::size_t>(iRow)].first == iRow, "pre-race indexes of the riders are not 0..n-1");
        const int iID = fnGetRowKey(_poDatabase, DYN_cyclist_IDcyclist, vecCyclists[static_cast<std::size_t>(iRow)].second);
        // In the national kinds the rider's team is read from another column, so the teams that
        // start must be the national teams for the search below to succeed.
        const int iTeamID = IRC2_fnGetIntByKey(_poDatabase, bNational ? DYN_cyclist_fkIDnationalteam : DYN_cyclist_fkIDteam, iID);
        IRC2_CTeam* poTeam = m_fn_poFindTeam(iTeamID);
        VZ_ASSERT(poTeam != nullptr, Basic_fnFormat("rider %d: his team %d does not start", iID, iTeamID));
        // A rider whose team does not start is still created, with a null team and the index -1.
        const int iTeamIndex = poTeam ? IRC2_fnGetIntByKey(_poDatabase, DYN_team_prerace_i_team, iTeamID) : -1;
        IRC2_CCyclist* poCyclist = m_fn_poCreateCyclist(bTimeTrial, iID, iRow, fFinish);
        if (!poCyclist)
            break;
        if (poTeam)
            poTeam->m_fn_bAddCyclist(poCyclist);
        // 5. Who he is and his size.
        poCyclist->m_fn_vSetTeam(poTeam);
        poCyclist->m_fn_vSetNames(IRC2_fnGetStringByKey(_poDatabase, DYN_cyclist_gene_sz_firstname, iID),
                                  IRC2_fnGetStringByKey(_poDatabase, DYN_cyclist_gene_sz_lastname, iID));
        poCyclist->m_fn_vSetRace(this);
        poCyclist->m_fn_vSetRaceNumber(IRC2_fnGetIntByKey(_poDatabase, DYN_cyclist_gene_i_race_number, iID));
        float fHeight = IRC2_fnGetFloatByKey(_poDatabase, DYN_cyclist_gene_f_height, iID);
        // A height outside 150 to 220, including a 0, becomes 180 before the scale is worked out.
        if (fHeight < g_fHeightMin || fHeight > g_fHeightMax)
            fHeight = g_fHeightDefault;
        poCyclist->m_fn_vSetModelScale(0.93f + 0.14f * Math_fnGetRatio(fHeight, g_fHeightSmall, g_fHeightTall));
        // 6. His jersey (the test switch dresses riders by their ids first).
        if (roContext.m_bTestJersey)
        {
            // The holder is entered just before the same rider is looked up, so every rider
            // matched here gets his jersey even though the next match replaces him as holder. Id
            // 21 gives 21 % 10 = 1, is entered for points and found at once; id 31 then takes the
            // entry. Multiples of 13 go first: 26 gets the time jersey and its last digit is
            // ignored.
            if (iID % 13 == 0)
                m_fn_vSetJerseyHolder(JERSEY_TIME, iID);
            else if (const int iTest = g_aiTestJerseys[iID % 10]; iTest < 0)
                m_fn_vSetJerseyHolder(-iTest, iID);
        }
        int iJersey = JERSEY_NONE;
        // The search stops at the first kind held, so a rider leading both time and points wears
        // the time jersey.
        for (int k = JERSEY_TIME; k <= JERSEY_CONTINENTAL && iJersey == JERSEY_NONE; ++k)
            if (m_fn_iGetJerseyHolder(k) == iID)
                iJersey = k;
        if (iJersey == JERSEY_NONE)
            iJersey = fnGetChampionJersey(_poDatabase, iID, iRaceKind, bTimeTrial);
        // Positive test entries are worn directly and replace even a leader's jersey. Id 17 gives
        // entry 7, JERSEY_WAS_WORLD.
        if (roContext.m_bTestJersey && iID % 13 != 0 && g_aiTestJerseys[iID % 10] > 0)
            iJersey = g_aiTestJerseys[iID % 10];
        // The national kinds drop every jersey here, including a leader's or a test one.
        poCyclist->m_fn_vSetJerseyKind(bNational ? JERSEY_NONE : iJersey);
        // 7. His shirt.
        const int iVariant = bPerRider ? s_fn_iGetShirtVariant(iTemperature, oShirtRandom.m_fn_fGetFloat()) : iTeamVariant;
        // The composer is given the rider himself, so his names, number and jersey are set before
        // this call. The number passed along is his race number with a texture per rider, and his
        // team's index otherwise.
        if (m_poTextureComposer)
            poCyclist->m_fn_vSetTexture(m_poTextureComposer->m_fn_spComposeCyclistTexture(
                IRC2_szShirtBase, *poCyclist, bPerRider ? poCyclist->m_fn_iGetRaceNumber() : iTeamIndex, iRace, iVariant));
        poCyclist->m_fn_vSetShirtVariant(iVariant);
        // 8. His handicap at the start.
        poCyclist->m_fn_vSetHandicap(IRC2_fnGetIntByKey(_poDatabase, DYN_cyclist_fkIDhandicap, iID));
    }
    // 9. The composition's images are no longer needed.
    if (m_poTextureComposer)
        m_poTextureComposer->m_fn_vClearImageCache();
}
