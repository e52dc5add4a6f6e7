// What a rider can do today and what he scores: his characteristics read from the game
// database through the manager's rating services (form, home bonus, moral, equipment, the
// stage's terrain mix, a handicap row, the day feeling), his classifications before the stage,
// his crossing of each checkpoint, and the checkpoint questions of the tactics.
#include "race/server/cyclist/AbstractCyclist.h"

#include "services/ResourceManager.h"
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/MathTool.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "database/Row.h"
#include "gamedata/Schema.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/field/Peloton.h"

#include <algorithm>
#include <string>

namespace {

// The game modes the characteristics tell apart: a career, and a tutorial mission.
constexpr int GAME_MODE_CAREER = 1;
constexpr int GAME_MODE_TUTORIAL = 6;
// The stage type and relief that ride the road equipment.
constexpr int STAGE_TYPE_ROAD = 1;
// The equipment bonus rows of the computer teams: three parts of one, one of the other.
constexpr int EQUIPMENT_BONUS_ROW_PART = 15;
constexpr int EQUIPMENT_BONUS_ROW_EXTRA = 21;
// Places of a road race that the crossing announces.
constexpr int CROSSING_ANNOUNCED_PLACES = 25;
// Riders a team-time-trial team counts at a checkpoint before the next one sets its time.
constexpr int TTT_COUNTED_RIDERS = 5;
// Sounds of the winner of a road race: alone ahead, ahead with others, from the main group.
constexpr int SOUND_WINNER_ALONE = 75;
constexpr int SOUND_WINNER_BREAKAWAY = 73;
constexpr int SOUND_WINNER_BUNCH = 76;
// The day feeling adds this share per level.
constexpr float DAY_FEELING_STEP = 0.006f;
// Crossing times in ten-thousandths of a second, kept within what an int holds.
constexpr float CROSSING_TIME_UNIT = 10000.0f;
// At ten thousand units a second, 2.0e9 units are 200,000 seconds. That stays below the largest
// 32-bit int, 2,147,483,647, so the cast of a clamped time to int cannot overflow.
constexpr float CROSSING_TIME_LIMIT = 2.0e9f;
// A rider's points count for the contest while the points classification is this short.
constexpr int CONTEST_POINTS_CLASSIFICATION_SIZE = 30;
// The leader-type mask of a rider without a leader type.
constexpr int LEADER_TYPE_NONE_MASK = 1024;
// A rider this close to the race leader's time contests every checkpoint.
constexpr float CONTEST_TIME_GAP = 180.0f;

// The DYN_cyclist column of each raw value, in the raw order.
const int g_aiRawColumns[IRS2_SCyclistCharacs::s_iNumCharacs] = {
    DYN_cyclist_charac_f_plain,        DYN_cyclist_charac_f_mountain,     DYN_cyclist_charac_f_downhilling,
    DYN_cyclist_charac_f_sprint,       DYN_cyclist_charac_f_endurance,    DYN_cyclist_charac_f_resistance,
    DYN_cyclist_charac_f_recuperation, DYN_cyclist_charac_f_baroudeur,    DYN_cyclist_charac_f_acceleration,
    DYN_cyclist_charac_f_timetrial,    DYN_cyclist_charac_f_hill,         DYN_cyclist_charac_f_cobble,
};

// The effective values in their order, each with the raw value it comes from.
float IRS2_SCyclistCharacs::*const g_apfEffective[IRS2_SCyclistCharacs::s_iNumCharacs] = {
    &IRS2_SCyclistCharacs::m_fPlain,      &IRS2_SCyclistCharacs::m_fMountain,     &IRS2_SCyclistCharacs::m_fDownhill,
    &IRS2_SCyclistCharacs::m_fSprint,     &IRS2_SCyclistCharacs::m_fAcceleration, &IRS2_SCyclistCharacs::m_fHill,
    &IRS2_SCyclistCharacs::m_fCobble,     &IRS2_SCyclistCharacs::m_fBaroudeur,    &IRS2_SCyclistCharacs::m_fTimeTrial,
    &IRS2_SCyclistCharacs::m_fRecuperation, &IRS2_SCyclistCharacs::m_fEndurance, &IRS2_SCyclistCharacs::m_fResistance,
};
// Index of each effective value's raw value in g_aiRawColumns.
const int g_aiEffectiveRaw[IRS2_SCyclistCharacs::s_iNumCharacs] = {0, 1, 2, 3, 8, 10, 11, 7, 9, 6, 4, 5};

// The four parts of an equipment set.
const int g_aiEquipmentParts[4] = {DYN_equipment_set_fkIDequipment_frame, DYN_equipment_set_fkIDequipment_front_wheel,
                                   DYN_equipment_set_fkIDequipment_helmet, DYN_equipment_set_fkIDequipment_rear_wheel};

// The bonus an equipment item gives through one of its links (0 without an item or a link).
float fnItemBonus(DBS_CDatabaseData* _poDatabase, int _iItem, int _iLinkColumn)
{
    // A key of zero or less means the slot holds no item, so no lookup is made for it.
    if (_iItem <= 0)
        return 0.0f;
    // The link column holds the key of a row in the bonus table, not the bonus itself, so two
    // lookups are needed: item to bonus row, then bonus row to value.
    const int iBonusRow = _poDatabase->Join(_iLinkColumn)->iGet(EROW_Key, _iItem);
    return iBonusRow > 0 ? _poDatabase->Join(STA_equipment_delta_charac_gene_f_bonus)->fGet(EROW_Key, iBonusRow) : 0.0f;
}

int fnGameMode()
{
    return RegFire0(fn_poEvent_GetGameMode());
}

} // namespace

// --- Characteristics ------------------------------------------------------------------------------

void IRS2_CAbstractCyclist::m_fn_vGetEquipmentBonuses(DBS_CDatabaseData* _poDatabase, int _iStageID, bool _bHumanTeam,
                                                     float* _pfPlain, float* _pfMountain, float* _pfTimeTrial) const
{
    *_pfPlain = *_pfMountain = *_pfTimeTrial = 0.0f;
    const int iCyclistID = m_oIdentity.m_iID;
    if (!_bHumanTeam)
    {
        // A computer team's rider gets one sum for plain, mountain and time trial alike. If the
        // part row held 1.0 and the extra row 2.0, each of the three would be 3 * 1.0 + 2.0 = 5.0.
        const float fBonus = 3.0f * _poDatabase->Join(STA_equipment_delta_charac_gene_f_bonus)->fGet(EROW_Key, EQUIPMENT_BONUS_ROW_PART) +
                             _poDatabase->Join(STA_equipment_delta_charac_gene_f_bonus)->fGet(EROW_Key, EQUIPMENT_BONUS_ROW_EXTRA);
        *_pfPlain = *_pfMountain = *_pfTimeTrial = fBonus;
        return;
    }
    // A human team's equipment is its own choice, in the client's database; a game without
    // one (a host playing alone, the headless game) holds the choice in its own database.
    DBS_CDatabaseData* poClient = RegFire0(fn_poEvent_GetClientDatabase());
    if (poClient == nullptr)
        poClient = _poDatabase;
    // The stage is read from the race's database; only the rider's and the team's equipment
    // choices come from poClient.
    const int iStageType = _poDatabase->Join(STA_stage_fkIDstage_type)->iGet(EROW_Key, _iStageID);
    const int iRelief = _poDatabase->Join(STA_stage_fkIDrelief)->iGet(EROW_Key, _iStageID);
    // Mountain relief alone is enough for the road equipment, whatever the stage type is. The same
    // flag must pick both the rider's choice column and the team's list column, since the choice
    // is an index into that list.
    const bool bRoad = iStageType == STAGE_TYPE_ROAD || iRelief == STA_relief_MOUNTAIN;
    const int iTeam = poClient->Join(DYN_cyclist_fkIDteam)->iGet(EROW_Key, iCyclistID);
    const int iChoice =
        poClient->Join(bRoad ? DYN_cyclist_gene_i_equipment_road : DYN_cyclist_gene_i_equipment_tt)->iGet(EROW_Key, iCyclistID);
    DBS_CAccessor* poList = poClient->Join(bRoad ? DYN_team_gene_li_equipment_road : DYN_team_gene_li_equipment_tt);
    // The choice is a zero-based position in the team's list, so it must be below the list size.
    // When it is not, the rider rides on with the zero bonuses set at the top.
    if (!VZ_CHECK(iChoice >= 0 && iChoice < poList->GetListSize(EROW_Key, iTeam),
                  Basic_fnFormat("equipment choice %d of cyclist %d is not in team %d's list", iChoice, iCyclistID, iTeam)))
        return;
    // The list entry is the key of an equipment set, and the set in turn holds the keys of its
    // four parts.
    const int iSet = poList->iListGet(EROW_Key, iTeam, iChoice);
    for (int iPart : g_aiEquipmentParts)
    {
        // An empty slot in the set simply adds nothing, because fnItemBonus returns 0 for it.
        const int iItem = poClient->Join(iPart)->iGet(EROW_Key, iSet);
        *_pfPlain += fnItemBonus(poClient, iItem, STA_equipment_fkIDequipment_delta_charac_plain);
        *_pfMountain += fnItemBonus(poClient, iItem, STA_equipment_fkIDequipment_delta_charac_mountain);
        *_pfTimeTrial += fnItemBonus(poClient, iItem, STA_equipment_fkIDequipment_delta_charac_timetrial);
    }
}

// Overwrites seven values with those of the handicap row and scales the sprint. Downhill,
// baroudeur, time trial and recuperation keep what they had. Callers test that m_iOverrideRow is
// not zero first, as zero stands for no handicap.
void IRS2_CAbstractCyclist::m_fn_vApplyOverrideRow(DBS_CDatabaseData* _poDatabase)
{
    IRS2_SCyclistCharacs* poCarac = &m_oCharacs;
    const int o = m_iOverrideRow;
    // A row the database does not hold would read as zeros and leave the rider without strength:
    // he keeps his own values.
    if (!VZ_CHECK(_poDatabase->Join(STA_handicap_gene_f_endurance)->IsKey(o),
                  Basic_fnFormat("handicap row %d of cyclist %d is not in the database", o, m_oIdentity.m_iID)))
        return;
    poCarac->m_fEndurance = _poDatabase->Join(STA_handicap_gene_f_endurance)->fGet(EROW_Key, o);
    poCarac->m_fResistance = _poDatabase->Join(STA_handicap_gene_f_resistance)->fGet(EROW_Key, o);
    poCarac->m_fAcceleration = _poDatabase->Join(STA_handicap_gene_f_acceleration)->fGet(EROW_Key, o);
    poCarac->m_fMountain = _poDatabase->Join(STA_handicap_gene_f_mountain)->fGet(EROW_Key, o);
    poCarac->m_fHill = _poDatabase->Join(STA_handicap_gene_f_hill)->fGet(EROW_Key, o);
    poCarac->m_fPlain = _poDatabase->Join(STA_handicap_gene_f_plain)->fGet(EROW_Key, o);
    poCarac->m_fCobble = _poDatabase->Join(STA_handicap_gene_f_cobble)->fGet(EROW_Key, o);
    // The sprint is a multiplier on its present value, not a replacement like the lines above. A
    // factor of 1.0 leaves it alone, 0.8 gives 2 * 0.8 - 1 = 0.6 of it, and 0.5 brings it to zero.
    poCarac->m_fSprint *= 2.0f * _poDatabase->Join(STA_handicap_gene_f_sprint_factor)->fGet(EROW_Key, o) - 1.0f;
    // Both bounds are exclusive: an endurance of exactly 0 or 100 in the row trips the assert.
    VZ_ASSERT(poCarac->m_fEndurance>0.0f && poCarac->m_fEndurance<100.0f, "bad carac");
}

// Builds the effective values in a fixed chain: rating with home bonus, moral, equipment, terrain
// mix, day feeling, clamp, handicap row. Each step works on the result of the one before, so
// moving a step changes the numbers. m_poRace and m_iKind are read on the way and must be set
// beforehand.
void IRS2_CAbstractCyclist::m_fn_vInitFromDatabase(int _iCyclistID, int _iStageID, int)
{
    // The ID and the stage are stored before the checks below, so they are kept even when the
    // method returns early. m_fn_vApplyDayFeelings also reads them from the members.
    m_oIdentity.m_iID = _iCyclistID;
    m_iStageID = _iStageID;
    DBS_CDatabaseData* poDatabase = IRS2_CAbstractRace::s_fn_poGetDatabase();
    if (!poDatabase)
        return;
    // Returning here leaves the characteristics as they were, instead of filling them from a row
    // that does not exist.
    if (!VZ_CHECK(poDatabase->Join(DYN_cyclist_gene_sz_lastname)->IsKey(_iCyclistID),
                  Basic_fnFormat("cyclist %d is not in the database", _iCyclistID)))
        return;
    IRS2_SCyclistCharacs& roCarac = m_oCharacs;
    m_oIdentity.m_strName1 = poDatabase->Join(DYN_cyclist_gene_sz_firstname)->szGet(EROW_Key, _iCyclistID);
    m_oIdentity.m_strName2 = poDatabase->Join(DYN_cyclist_gene_sz_lastname)->szGet(EROW_Key, _iCyclistID);
    for (int i = 0; i < IRS2_SCyclistCharacs::s_iNumCharacs; ++i)
        roCarac.m_afRaw[i] = poDatabase->Join(g_aiRawColumns[i])->fGet(EROW_Key, _iCyclistID);
    m_iStageRelief = poDatabase->Join(STA_stage_fkIDrelief)->iGet(EROW_Key, _iStageID);
    // Zero means no handicap. The row is only remembered here and is applied as the very last
    // step.
    m_iOverrideRow = poDatabase->Join(DYN_cyclist_fkIDhandicap)->iGet(EROW_Key, _iCyclistID);

    // With the per-cyclist setup neither the home bonus nor the day feeling is added. Without a
    // race the flag is false, so both can apply.
    const bool bPerCyclistSetup = m_poRace && m_poRace->m_fn_iGetPerCyclistSetup();
    const float fHomeBonus =
        bPerCyclistSetup ? 0.0f : RegFire3(fn_poEvent_GetHomeBonus(), poDatabase, _iCyclistID, _iStageID);
    for (int i = 0; i < IRS2_SCyclistCharacs::s_iNumCharacs; ++i)
    {
        // The raw and the effective orders differ, hence the index table. For example, i = 4 is
        // the acceleration, whose raw value sits at index 8.
        const float x = roCarac.m_afRaw[g_aiEffectiveRaw[i]];
        const float r = RegFire5(fn_poEvent_GetCyclistRendement(), poDatabase, _iCyclistID, _iStageID, x, fHomeBonus);
        roCarac.*g_apfEffective[i] = RegFire2(fn_poEvent_GetEffectiveCarac(), x, r);
    }

    const int iTeam = poDatabase->Join(DYN_cyclist_fkIDteam)->iGet(EROW_Key, _iCyclistID);
    const bool bHumanTeam = RegFire1(fn_poEvent_IsHumanTeam(), iTeam) != 0;
    // Moral counts only in a career and only for riders of human teams; for others the values pass
    // on unchanged.
    if (fnGameMode() == GAME_MODE_CAREER && bHumanTeam)
    {
        const float fMoral = poDatabase->Join(DYN_cyclist_gene_f_moral)->fGet(EROW_Key, _iCyclistID);
        for (float IRS2_SCyclistCharacs::*pfValue : g_apfEffective)
            roCarac.*pfValue = RegFire2(fn_poEvent_GetCaracWithMoral(), roCarac.*pfValue, fMoral);
    }

    float fPlainBonus = 0.0f;
    float fMountainBonus = 0.0f;
    float fTimeTrialBonus = 0.0f;
    // The equipment is asked for after moral, so its points are added whole and are not altered by
    // the moral service.
    m_fn_vGetEquipmentBonuses(poDatabase, _iStageID, bHumanTeam, &fPlainBonus, &fMountainBonus, &fTimeTrialBonus);
    roCarac.m_fTimeTrial += fTimeTrialBonus;
    roCarac.m_fPlain += fPlainBonus;
    roCarac.m_fMountain += fMountainBonus;
    // Equipment has no hill bonus of its own, so the hill value takes the mountain one.
    roCarac.m_fHill += fMountainBonus;
    // This must follow the bonus lines, so that the copied value already holds the time-trial
    // equipment. With a time trial of 78 and a bonus of 2, plain becomes 80 and its own value and
    // bonus are dropped.
    if (m_iKind == 1 || m_iKind == 2)
        roCarac.m_fPlain = roCarac.m_fTimeTrial;

    // The stage's terrain mix: how much of its mountain is hill, and of its sprint uphill.
    const float a = poDatabase->Join(STA_stage_gene_f_mountain)->fGet(EROW_Key, _iStageID);
    const float b = poDatabase->Join(STA_stage_gene_f_uphillsprint)->fGet(EROW_Key, _iStageID);
    // Keeps the mountain value from before the terrain mix, with form, moral and equipment
    // included. It is not in g_apfEffective, so the day feeling and the clamp below do not touch
    // it.
    roCarac.m_fRawMountainCopy = roCarac.m_fMountain;
    roCarac.m_fMountain = Math_fnInterpolate(a, roCarac.m_fHill, roCarac.m_fMountain);
    // Besides the blend with the hill value, an uphill finish adds up to two points for a share of
    // 1: a share of 0.5 adds 1.0. The sum may pass 100 until the clamp below.
    roCarac.m_fSprint = Math_fnInterpolate(b, roCarac.m_fSprint, roCarac.m_fHill) + 2.0f * b;

    // A tour's road race applies the day feelings to all its riders when it is built.
    const bool bTourRoadRace = m_poRace && m_poRace->m_fn_iGetRaceRuleType() == eAIRuleType_Race_Tour &&
                               m_poRace->m_fn_iGetRaceKind() == IRS2_eRaceKind_Normal && !m_poRace->m_fn_iIsSimulationOnly();
    // In the two excluded cases the values stay unscaled here. For a tour's road race, scaling
    // here too would apply the feeling twice.
    if (!bPerCyclistSetup && !bTourRoadRace)
        m_fn_vApplyDayFeelings();

    // Bonuses, mix and day feeling can all leave the range, so the limit comes after them and once
    // for all twelve values.
    for (float IRS2_SCyclistCharacs::*pfValue : g_apfEffective)
        roCarac.*pfValue = std::clamp(roCarac.*pfValue, 0.0f, 100.0f);

    // Applied last so that the row's values stand as written, free of bonuses and day feeling.
    // They are not clamped again.
    if (m_iOverrideRow != 0)
        m_fn_vApplyOverrideRow(poDatabase);
}

// The level is itself the key of a handicap row. It is written to the rider's database row, where
// the next m_fn_vInitFromDatabase finds it, and takes effect at once on the current values.
// Without a database nothing changes, not even m_iOverrideRow.
void IRS2_CAbstractCyclist::m_fn_vApplyInjury(int _iLevel)
{
    DBS_CDatabaseData* poDatabase = IRS2_CAbstractRace::s_fn_poGetDatabase();
    if (!poDatabase)
        return;
    poDatabase->Join(DYN_cyclist_fkIDhandicap)->iSet(EROW_Key, m_oIdentity.m_iID, _iLevel);
    m_iOverrideRow = _iLevel;
    // Level 0 removes the link but does not bring back values that an earlier row replaced; those
    // return only when the characteristics are read again.
    if (m_iOverrideRow != 0)
        m_fn_vApplyOverrideRow(poDatabase);
}

// Scales the effective values by the rider's feeling and is meant to run once per rider, as a
// second run would multiply on top of the first. It needs the cyclist and stage IDs that
// m_fn_vInitFromDatabase stores.
void IRS2_CAbstractCyclist::m_fn_vApplyDayFeelings()
{
    VZ_ASSERT(m_iDayFeelings==0, "Error: Day Feelings already initialized!!");
    // In a tutorial m_iDayFeelings stays as it is and the values are not scaled.
    if (fnGameMode() == GAME_MODE_TUTORIAL)
        return;
    DBS_CDatabaseData* poDatabase = IRS2_CAbstractRace::s_fn_poGetDatabase();
    m_iDayFeelings = RegFire4(fn_poEvent_GetCyclistDayFeeling(), poDatabase, m_oIdentity.m_iID, m_iStageID, 5);
    // A feeling of 3 gives 1 + 0.006 * 3 = 1.018, so a value of 75 becomes 76.35. A negative
    // feeling lowers the values in the same way.
    const float fFactor = 1.0f + DAY_FEELING_STEP * static_cast<float>(m_iDayFeelings);
    // There is no limit to 100 here. m_fn_vInitFromDatabase clamps after its call; another caller
    // has to expect values above 100.
    for (float IRS2_SCyclistCharacs::*pfValue : g_apfEffective)
        m_oCharacs.*pfValue *= fFactor;
}

// The points are kept in m_fFormOfTheDay as well as added, because the clamped sums no longer show
// how much was given.
void IRS2_CAbstractCyclist::m_fn_vApplyFormOfTheDay(float _fPoints, bool _bTimeTrial)
{
    m_fFormOfTheDay = _fPoints;
    m_fn_vAddToDecidingValues(_fPoints, _bTimeTrial);
}

// The crack is kept as passed and subtracted from the values, so a positive number weakens the
// rider.
void IRS2_CAbstractCyclist::m_fn_vApplyCrack(float _fPoints, bool _bTimeTrial)
{
    m_fCrack = _fPoints;
    m_fn_vAddToDecidingValues(-_fPoints, _bTimeTrial);
}

// Mountain and hill always change; time trial and plain only when the flag is set. Because of the
// clamp a change cannot be undone by its opposite: 98 + 5 stops at 100, and 100 - 5 gives 95, not
// 98.
void IRS2_CAbstractCyclist::m_fn_vAddToDecidingValues(float _fPoints, bool _bTimeTrial)
{
    m_oCharacs.m_fMountain = std::clamp(m_oCharacs.m_fMountain + _fPoints, 0.0f, 100.0f);
    m_oCharacs.m_fHill = std::clamp(m_oCharacs.m_fHill + _fPoints, 0.0f, 100.0f);
    if (_bTimeTrial)
    {
        m_oCharacs.m_fTimeTrial = std::clamp(m_oCharacs.m_fTimeTrial + _fPoints, 0.0f, 100.0f);
        m_oCharacs.m_fPlain = std::clamp(m_oCharacs.m_fPlain + _fPoints, 0.0f, 100.0f);
    }
}

void IRS2_CAbstractCyclist::m_fn_vReadRaceClassification()
{
    DBS_CDatabaseData* poDatabase = IRS2_CAbstractRace::s_fn_poGetDatabase();
    if (!poDatabase)
    {
        // Resetting keeps standings from an earlier reading from being taken for current ones.
        m_oClassification.m_fn_vReset();
        return;
    }
    // Builds the row lookup for this one rider. The overload below takes a ready one, so a caller
    // with many riders can build it once and share it.
    m_fn_vReadRaceClassification(IRS2_CRaceClassificationRows(*poDatabase, m_poRace ? m_poRace->m_fn_iGetRaceID() : 0));
}

// Everything is reset first, so a classification in which the rider has no row keeps its reset
// values.
void IRS2_CAbstractCyclist::m_fn_vReadRaceClassification(const IRS2_CRaceClassificationRows& _roRows)
{
    m_oClassification.m_fn_vReset();
    DBS_CDatabaseData* poDatabase = IRS2_CAbstractRace::s_fn_poGetDatabase();
    if (!poDatabase)
        return;
    const int iCyclistID = m_oIdentity.m_iID;
    const IRS2_CRaceClassificationRows::Rows aiRows = _roRows.m_fn_aiGetRows(iCyclistID);
    const int aiKinds[] = {IRS2_eClassificationKind_Time, IRS2_eClassificationKind_Points, IRS2_eClassificationKind_Mountain};
    for (int iKind : aiKinds)
    {
        IRS2_SClassificationValues* poValues = m_oClassification.m_fn_pfGet(iKind);
        // These are row positions, not keys, which is why the reads below use EROW_Index. A
        // negative position means the rider is not in that classification.
        const int r = aiRows[fn_uClassificationKindIndex(iKind)];
        if (r < 0)
        {
            if (iKind == IRS2_eClassificationKind_Time)
                VZ_REPORT("iClasificationRaceID>0",
                          Basic_fnFormat("cannot find time race classfication for cyclist ID %d", iCyclistID));
            continue;
        }
        // The conversion to float comes before the division, so 1500 ms gives 1.5 s and not 1.
        const float fValue = static_cast<float>(poDatabase->Join(DYN_classification_race_vab5_gene_i_value)->iGet(EROW_Index, r));
        // The time is kept in milliseconds, the race reads seconds.
        poValues->m_fValue = iKind == IRS2_eClassificationKind_Time ? fValue / 1000.0f : fValue;
        poValues->m_iRank = poDatabase->Join(DYN_classification_race_vab5_gene_i_rank)->iGet(EROW_Index, r);
        poValues->m_fGainedValue = 0.0f;
    }
}

// --- Checkpoints ------------------------------------------------------------------------------------

IRS2_CSprint* IRS2_CAbstractCyclist::m_fn_poGetNextCheckpoint() const
{
    if (!m_poRace)
        return nullptr;
    // A rider not yet placed before the first checkpoint rides towards it.
    const int i = std::max(m_iNextCheckpoint, 0);
    // After the last checkpoint the index equals the count, and the rider has no next checkpoint.
    if (i >= m_poRace->m_fn_iGetNumCheckpoints())
        return nullptr;
    return m_poRace->m_fn_roGetSprintList().m_fn_poGetSprint(i);
}

// Positive while the checkpoint lies ahead. A result of 0.0 also stands for having no next
// checkpoint, so a caller that must tell the two apart has to ask m_fn_poGetNextCheckpoint.
float IRS2_CAbstractCyclist::m_fn_fGetDistanceToNextCheckpoint() const
{
    const IRS2_CSprint* poNext = m_fn_poGetNextCheckpoint();
    return poNext ? poNext->m_fn_fGetPosition() - m_fSplinePosition : 0.0f;
}

// The tests run from the general to the particular and the first that settles the matter returns:
// a scoring place still in reach, no leader type, the group's distance, the time gap, the points,
// and last the sprinters of the group.
bool IRS2_CAbstractCyclist::m_fn_bShouldContestNextCheckpoint(IRS2_CAbstractRace* _poRace) const
{
    const IRS2_CSprint* poNext = m_fn_poGetNextCheckpoint();
    if (!poNext || !_poRace)
        return false;
    // The head of the group can no longer reach a scoring place.
    if (poNext->m_fn_iGetNumContestPlaces() - m_iGroupHeadPlace <= 0)
        return false;
    if (m_iLeaderTypeMask & LEADER_TYPE_NONE_MASK)
        return true;
    // From here on only riders whose group has a positive distance are considered. The crossing
    // code uses the same test to tell a breakaway from the main group.
    if (m_iGroupDistance <= 0)
        return false;
    const IRS2_CClassificationTable& roTable = _poRace->m_fn_roGetClassificationTable();
    const IRS2_SClassificationValues* poTime = m_oClassification.m_fn_pfGet(IRS2_eClassificationKind_Time);
    // Entry 0 of the table is the race leader. With 36,000 s for him and 36,150 s for this rider
    // the gap is 150, below 180, so he contests. A gap of exactly 180 does not qualify.
    if (poTime->m_fValue - roTable.m_fn_fGetValue(IRS2_eClassificationKind_Time, 0) < CONTEST_TIME_GAP)
        return true;
    const IRS2_SClassificationValues* poPoints = m_oClassification.m_fn_pfGet(IRS2_eClassificationKind_Points);
    // Points from before the stage and points gained on the road today both count.
    if (roTable.m_fn_iGetNumEntries(IRS2_eClassificationKind_Points) < CONTEST_POINTS_CLASSIFICATION_SIZE &&
        (poPoints->m_fValue != 0.0f || poPoints->m_fGainedValue != 0.0f))
        return true;
    // As a last reason the rider joins in when somebody in his group is already sprinting. Without
    // a group the count stays zero and the answer is no.
    int iNumSprinters = 0;
    if (m_poGroup)
        for (int i = 0; i < m_poGroup->m_fn_iGetNumCyclists(); ++i)
            if (const IRS2_CAbstractCyclist* poRider = m_poGroup->m_fn_poGetCyclist(i); poRider && poRider->m_fn_bIsSprinting())
                ++iNumSprinters;
    return iNumSprinters > 0;
}

// Handles at most one checkpoint per call. If a step carries the rider past two, the second is
// recorded on the next call. The new position is passed in, since m_fSplinePosition is not read
// here.
void IRS2_CAbstractCyclist::m_fn_vCheckCheckpointCrossing(float _fNewPosition)
{
    if (!m_poRace)
        return;
    const int i = std::max(m_iNextCheckpoint, 0);
    const int iNumCheckpoints = m_poRace->m_fn_iGetNumCheckpoints();
    if (i >= iNumCheckpoints)
        return;
    // The comparison is strict: a rider exactly on the line has not crossed yet.
    IRS2_CSprint* poSprint = m_poRace->m_fn_roGetSprintList().m_fn_poGetSprint(i);
    if (!poSprint || !(poSprint->m_fn_fGetPosition() < _fNewPosition))
        return;
    // Advanced before anything is recorded or sent, so the same checkpoint is not counted twice
    // for this rider.
    m_iNextCheckpoint = i + 1;
    // The time runs from the rider's own start, so riders who start at different moments can be
    // compared. A clock of 161.5 s and a start at 100 s give 61.5 s, or 615,000 units.
    const float fTime =
        std::clamp((m_poRace->m_fn_fGetRaceClock() - m_fStartTime) * CROSSING_TIME_UNIT, -CROSSING_TIME_LIMIT, CROSSING_TIME_LIMIT);
    const int t = static_cast<int>(fTime);
    const int iID = m_oIdentity.m_iID;
    // The place is zero-based: 0 is the first rider across.
    const int p = poSprint->m_fn_iRecordCyclist(this, iID, t);
    const int iRaceKind = m_poRace->m_fn_iGetRaceKind();
    const bool bNormalRace = iRaceKind == IRS2_eRaceKind_Normal;
    const bool bArrival = i + 1 == iNumCheckpoints;

    // In a road race places 0 to 24 are announced; later riders skip this block but still get
    // their bonuses below. In the other race kinds each crossing is announced.
    if (!bNormalRace || p < CROSSING_ANNOUNCED_PLACES)
    {
        // Place and checkpoint share one number: place 3 at checkpoint 2 is 3 + 256 * 2 = 515.
        // Taking it apart again works only for places below 256.
        RegFire5(SendEventSignal(), static_cast<int>(IRS2_eEventType_Checkpoint), iID, p + 256 * i, t, "");
        m_poRace->m_fn_bQueueCheckpointEvent(this, poSprint->m_fn_fGetPosition(), iID, i, p, t, poSprint->m_fn_iGetSprintType());
    }
    if (bNormalRace && p == 0 && bArrival)
    {
        const RessourceManager* poResources = RessourceManager::m_fn_poGetSingleton();
        // Without a resource manager the picture name is passed with no folder in front.
        const std::string strPicture = (poResources ? poResources->m_fn_strGetFolderPath(13) : std::string()) + "arrivalscreenshot2.tga";
        RegFire4(fn_poEvent_ShowRaceMessage(), 10.0f, 0.0f, 5.0f, strPicture.c_str());
    }
    const int aiKinds[] = {IRS2_eClassificationKind_Mountain, IRS2_eClassificationKind_Points, IRS2_eClassificationKind_Time};
    // Gains go into m_fGainedValue and leave m_fValue, the standing before the stage, untouched,
    // so the two stay separate for the classifications.
    for (int iKind : aiKinds)
        m_oClassification.m_fn_pfGet(iKind)->m_fGainedValue += poSprint->m_fn_fGetBonusValue(iKind, p);
    if (bNormalRace && p == 0 && bArrival)
    {
        // The main group is the default; a positive group distance means the winner came from
        // ahead of it. A rider ahead with no group object gets the breakaway sound, as only a
        // group of exactly one counts as alone.
        int iSound = SOUND_WINNER_BUNCH;
        if (m_iGroupDistance > 0)
            iSound = m_poGroup && m_poGroup->m_fn_iGetNumCyclists() == 1 ? SOUND_WINNER_ALONE : SOUND_WINNER_BREAKAWAY;
        m_fn_vSendSound(iSound);
    }
    // The table rows are written only for the two time-trial kinds, and both receive the
    // checkpoint index and the time in ten-thousandths.
    if (iRaceKind == IRS2_eRaceKind_TimeTrial)
        m_fn_vWriteTimeTrialCrossing(i, t);
    else if (iRaceKind == IRS2_eRaceKind_TeamTimeTrial)
        m_fn_vWriteTeamTimeTrialCrossing(i, t);
}

// Adds a new row for each crossing instead of looking for an existing one, so it relies on
// m_fn_vCheckCheckpointCrossing calling it once per checkpoint.
void IRS2_CAbstractCyclist::m_fn_vWriteTimeTrialCrossing(int _iCheckpoint, int _iTime) const
{
    DBS_CDatabaseData* poDatabase = RegFire0(fn_poEvent_GetDatabase());
    if (!VZ_CHECK(poDatabase, "Aucune DB"))
        return;
    DBS_CAccessor* poAccessor = poDatabase->Join(DYN_itt_checkpoint_fkIDcyclist);
    // AddRow gives the key of the new row, and the columns are then filled through that key.
    const int iRow = poAccessor->AddRow(EROW_Key, 0);
    poAccessor->iSet(EROW_Key, iRow, m_oIdentity.m_iID);
    poDatabase->Join(DYN_itt_checkpoint_gene_i_checkpoint)->iSet(EROW_Key, iRow, _iCheckpoint);
    poDatabase->Join(DYN_itt_checkpoint_gene_f_time)->fSet(EROW_Key, iRow, static_cast<float>(_iTime));
    // Sent once, after all three columns are set, so the row goes out complete.
    poDatabase->SendHostChanges();
}

// Keeps one row per team and checkpoint with a count of riders and a time. The whole team shares
// these rows, so each rider's crossing moves the same count on.
void IRS2_CAbstractCyclist::m_fn_vWriteTeamTimeTrialCrossing(int _iCheckpoint, int _iTime) const
{
    DBS_CDatabaseData* poDatabase = RegFire0(fn_poEvent_GetDatabase());
    if (!VZ_CHECK(poDatabase, "Aucune DB"))
        return;
    const int iCyclistID = m_oIdentity.m_iID;
    // The class is reached through the stage's race. Without a race object the stage stored at
    // initialisation is used.
    const int iRaceType = poDatabase->Join(STA_stage_fkIDrace, STA_race_fkIDnewUCI_class)->iGet(EROW_Key, m_poRace ? m_poRace->m_fn_iGetStageID() : m_iStageID);
    // In a world championship riders race for their country, so the rows belong to the national
    // team and not to the trade team.
    const bool bNational = iRaceType == STA_UCI_class_WorldChampionship || iRaceType == STA_UCI_class_WorldChampionshipITT;
    const int iTeam = poDatabase->Join(bNational ? DYN_cyclist_fkIDnationalteam : DYN_cyclist_fkIDteam)->iGet(EROW_Key, iCyclistID);

    // The team's row of the crossed checkpoint; the team's first crossing creates one per
    // checkpoint.
    auto fnFindRow = [&](bool* _pbTeamHasRows) {
        *_pbTeamHasRows = false;
        const int iNumRows = poDatabase->Join(DYN_ttt_checkpoint_fkIDteam)->GetNumRows();
        for (int r = 0; r < iNumRows; ++r)
        {
            if (poDatabase->Join(DYN_ttt_checkpoint_fkIDteam)->iGet(EROW_Index, r) != iTeam)
                continue;
            *_pbTeamHasRows = true;
            // The scan goes by position, but the caller needs the key, hence the conversion.
            if (poDatabase->Join(DYN_ttt_checkpoint_gene_i_checkpoint)->iGet(EROW_Index, r) == _iCheckpoint)
                return poDatabase->Join(DYN_ttt_checkpoint_fkIDteam)->GetRow(r, EROW_Index, EROW_Key);
        }
        // No row for this checkpoint. The flag tells the caller whether the team has rows for
        // other checkpoints, in which case none are created.
        return -1;
    };
    bool bTeamHasRows = false;
    int iKey = fnFindRow(&bTeamHasRows);
    if (!bTeamHasRows)
    {
        const int iNumCheckpoints = m_poRace ? m_poRace->m_fn_iGetNumCheckpoints() : 0;
        // The rows for all checkpoints are made together with time and count at zero, so later
        // crossings by the team find theirs ready.
        for (int c = 0; c < iNumCheckpoints; ++c)
        {
            const int iRow = poDatabase->Join(DYN_ttt_checkpoint_fkIDteam)->AddRow(EROW_Key, 0);
            poDatabase->Join(DYN_ttt_checkpoint_fkIDteam)->iSet(EROW_Key, iRow, iTeam);
            poDatabase->Join(DYN_ttt_checkpoint_gene_i_checkpoint)->iSet(EROW_Key, iRow, c);
            poDatabase->Join(DYN_ttt_checkpoint_gene_i_time)->iSet(EROW_Key, iRow, 0);
            poDatabase->Join(DYN_ttt_checkpoint_gene_i_riders_counted)->iSet(EROW_Key, iRow, 0);
        }
        poDatabase->SendHostChanges();
        // The search is repeated because the first one ran before the rows existed.
        iKey = fnFindRow(&bTeamHasRows);
    }
    // Still fails when there is no race to give a number of checkpoints, or when the team has rows
    // but none for this one.
    if (!VZ_CHECK(iKey > 0, Basic_fnFormat("no team time trial row of team %d at checkpoint %d", iTeam, _iCheckpoint)))
        return;
    DBS_CAccessor* poCounted = poDatabase->Join(DYN_ttt_checkpoint_gene_i_riders_counted);
    // The first five crossings raise the count from 0 to 5. The sixth finds 5, sets it to 6 and
    // writes its own time. From the seventh on the count is 6, and nothing is changed or sent.
    const int iCounted = poCounted->iGet(EROW_Key, iKey);
    if (iCounted < TTT_COUNTED_RIDERS)
        poCounted->iSet(EROW_Key, iKey, iCounted + 1);
    else if (iCounted == TTT_COUNTED_RIDERS)
    {
        // Going one past the limit marks the row as finished, so a later rider cannot overwrite
        // the time.
        poCounted->iSet(EROW_Key, iKey, TTT_COUNTED_RIDERS + 1);
        poDatabase->Join(DYN_ttt_checkpoint_gene_i_time)->iSet(EROW_Key, iKey, _iTime);
    }
    else
        return;
    poDatabase->SendHostChanges();
}
