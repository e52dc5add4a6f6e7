// The rider-type score over the rider-type table's weights, and the leader profile scores the
// leader types rank riders by.
#include "rules/RiderTypeScore.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/Event.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/CyclistCarac.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"

#include <initializer_list>

namespace {

// Each weight column of the rider-type table and the rider's characteristic it weighs.
struct SWeightedCharac
{
    // Read in the row of the rider type, by the key type + 1.
    int m_iWeightColumn;
    // Read in the row of the rider, by the cyclist key.
    int m_iCharacColumn;
};

// The two columns of a pair must stand for the same characteristic: both are plain ints, so a
// mismatch compiles and silently weighs the wrong value. A characteristic without a pair here,
// such as acceleration or downhilling, has no effect on the type score. The order of the pairs
// carries no meaning.
const SWeightedCharac g_aoWeightedCharacs[] = {
    {STA_type_cyclist_gene_f_weight_sprint, DYN_cyclist_charac_f_sprint},
    {STA_type_cyclist_gene_f_weight_recuperation, DYN_cyclist_charac_f_recuperation},
    {STA_type_cyclist_gene_f_weight_mountain, DYN_cyclist_charac_f_mountain},
    {STA_type_cyclist_gene_f_weight_resistance, DYN_cyclist_charac_f_resistance},
    {STA_type_cyclist_gene_f_weight_timetrial, DYN_cyclist_charac_f_timetrial},
    {STA_type_cyclist_gene_f_weight_endurance, DYN_cyclist_charac_f_endurance},
    {STA_type_cyclist_gene_f_weight_plain, DYN_cyclist_charac_f_plain},
    {STA_type_cyclist_gene_f_weight_hill, DYN_cyclist_charac_f_hill},
    {STA_type_cyclist_gene_f_weight_cobble, DYN_cyclist_charac_f_cobble},
    {STA_type_cyclist_gene_f_weight_baroudeur, DYN_cyclist_charac_f_baroudeur},
};

// One term of a fixed profile. Unlike the pairs above, it names the characteristic by its service
// index and not by a column, and holds the weight itself.
struct SProfileWeight
{
    // Cast to int when fired, so the enum's values must stay those the characteristic service
    // expects.
    GM2_ECarac m_eCarac;
    // May be negative, to make a characteristic count against the rider. In every profile below
    // the weights add up to 1, so a rider with the same value everywhere scores that value.
    float m_fWeight;
};

// One profile: the weighted characteristics, each fetched through the characteristic service.
float fnGetProfileScore(int _iCyclist, std::initializer_list<SProfileWeight> _aoWeights)
{
    // Summed in double and rounded to float once at the end, so that the terms do not each add a
    // rounding error. An empty list would give 0.
    double dScore = 0.0;
    // Fires the signal once per term, with the characteristic index first and the cyclist second.
    // Both are ints, so swapping them would still compile. The values are those the signal's
    // answer gives, not a direct read of the columns as in GM2_fnGetRiderTypeScore.
    for (const SProfileWeight& roWeight : _aoWeights)
        dScore += static_cast<double>(roWeight.m_fWeight) *
                  RegFire2(GetCyclistCarac(), static_cast<int>(roWeight.m_eCarac), _iCyclist);
    return static_cast<float>(dScore);
}

} // namespace

// Reads the weights and the characteristics from the same database, so the score of a copy depends
// on that copy alone. The signal service is not used here: the caller's choice of database decides
// everything.
float GM2_fnGetRiderTypeScore(int _iCyclistID, int _iRiderType, DBS_CDatabase* _poDatabase)
{
    // Comes before any accessor is built, since each of them is given this pointer.
    if (!VZ_CHECK(_poDatabase != nullptr, "no database for the rider-type score"))
        return 0.0f;
    // Types run from 0 to 6. Without this test, -1 would look for key 0 and 7 for key 8, both
    // outside the table's keys 1 to 7.
    if (!VZ_CHECK(_iRiderType >= 0 && _iRiderType < GM2_NUM_RIDER_TYPES,
                  Basic_fnFormat("rider type %d out of range", _iRiderType)))
        return 0.0f;
    // The type's row has the key type + 1.
    const int iTypeKey = _iRiderType + 1;
    // Kept in double through the ten additions, then narrowed once on return.
    double dScore = 0.0;
    // Each turn adds one weight times one characteristic. With weights of 0.6 and 0.4 on two
    // characteristics worth 70 and 60, and 0 on the others, the sum is 42 + 24 = 66.
    for (const SWeightedCharac& roPair : g_aoWeightedCharacs)
    {
        // EROW_Key looks the row up by its key, not by its position, so type 0 reads the row whose
        // key is 1.
        const float fWeight = DBS_CAccessor(_poDatabase, roPair.m_iWeightColumn).fGet(EROW_Key, iTypeKey);
        // The same lookup in the rider's characteristics, this time by the cyclist key. The two
        // keys belong to different tables and must not be exchanged.
        const float fCharac = DBS_CAccessor(_poDatabase, roPair.m_iCharacColumn).fGet(EROW_Key, _iCyclistID);
        // Casting one factor makes the whole product a double; without it the product would be
        // rounded to float first.
        dScore += static_cast<double>(fWeight) * fCharac;
    }
    // The sum is not divided by the total of the weights, so the scale of a type's score follows
    // from its row: doubling all the weights of a row doubles its scores.
    return static_cast<float>(dScore);
}

// Uses the database GM2_fnGetDatabase answers at the time of the call. If that is null, the check
// in GM2_fnGetRiderTypeScore reports it and the score is 0.
float GM2_fnGetRiderTypeScoreLocked(int _iCyclistID, int _iRiderType)
{
    return GM2_fnGetRiderTypeScore(_iCyclistID, _iRiderType, GM2_fnGetDatabase());
}

// The criterion picks a fixed set of weights, so these profiles do not change with the rider-type
// table. Criteria are numbered apart from the rider types 0..6, and the two must not be mixed.
float GM2_fnGetLeaderProfileScore(int _iCyclist, int _iCriterion)
{
    // A new profile needs its own case here; until it has one, its criterion falls to the default.
    switch (_iCriterion)
    {
    // Mountain 80, recuperation 70 and time trial 60 give 44 + 17.5 + 12 = 73.5.
    case 0:
        return fnGetProfileScore(_iCyclist, {{eCarac_Mountain, 0.55f}, {eCarac_Recuperation, 0.25f}, {eCarac_TimeTrial, 0.2f}});
    // Hill 80, endurance 70 and plain 60 give 48 + 14 + 12 = 74.
    case 1:
        return fnGetProfileScore(_iCyclist, {{eCarac_Hill, 0.6f}, {eCarac_Endurance, 0.2f}, {eCarac_Plain, 0.2f}});
    // The widest of the five, with no weight above 0.4. Hill 75, endurance 70, time trial 65,
    // plain 60 and mountain 70 give 30 + 14 + 13 + 6 + 7 = 70.
    case 2:
        return fnGetProfileScore(_iCyclist, {{eCarac_Hill, 0.4f},
                                             {eCarac_Endurance, 0.2f},
                                             {eCarac_TimeTrial, 0.2f},
                                             {eCarac_Plain, 0.1f},
                                             {eCarac_Mountain, 0.1f}});
    // Cobble 80, plain 72, endurance 70 and hill 60 give 44 + 18 + 7 + 6 = 75.
    case 3:
        return fnGetProfileScore(
            _iCyclist, {{eCarac_Cobble, 0.55f}, {eCarac_Plain, 0.25f}, {eCarac_Endurance, 0.1f}, {eCarac_Hill, 0.1f}});
    // Sprint 80, endurance 60, recuperation 60 and plain 70 give 56 + 6 + 6 + 7 = 75.
    case 4:
        return fnGetProfileScore(_iCyclist, {{eCarac_Sprint, 0.7f},
                                             {eCarac_Endurance, 0.1f},
                                             {eCarac_Recuperation, 0.1f},
                                             {eCarac_Plain, 0.1f}});
    // An unknown criterion is not reported, unlike a rider type out of range: every rider simply
    // scores 0, so a ranking by it cannot tell them apart.
    default:
        return 0.0f;
    }
}

// Keeps the (cyclist, criterion) shape of the other profile functions although it has a single
// profile, so that a ranking can take any of them.
float GM2_fnGetLowerDivisionSprintScore(int _iCyclist, int _iCriterion)
{
    // Returns before any signal is fired.
    if (_iCriterion != 0)
        return 0.0f;
    // Sprint weighs as much as in leader profile 4, but recuperation is left out and its share
    // goes to endurance. Sprint 70, endurance 60 and plain 50 give 49 + 12 + 5 = 66.
    return fnGetProfileScore(_iCyclist, {{eCarac_Sprint, 0.7f}, {eCarac_Endurance, 0.2f}, {eCarac_Plain, 0.1f}});
}

// The one profile with negative weights, so its score can fall below 0 when cobble and plain
// outweigh the rest. A rider with a row of results can therefore rank under the 0 of an unknown
// criterion.
float GM2_fnGetTeamLeaderScore(int _iCyclist, int _iCriterion)
{
    if (_iCriterion != 0)
        return 0.0f;
    // The positive weights add up to 1.3 and the negative ones to -0.3, which keeps the total at
    // 1. Mountain 80, recuperation 70, hill 60, time trial 60, cobble 50 and plain 60 give 56 + 28
    // + 6 + 6 - 7.5 - 9 = 79.5. With cobble at 80 instead, the same rider drops to 75.
    return fnGetProfileScore(_iCyclist, {{eCarac_Mountain, 0.7f},
                                         {eCarac_Recuperation, 0.4f},
                                         {eCarac_Hill, 0.1f},
                                         {eCarac_TimeTrial, 0.1f},
                                         {eCarac_Cobble, -0.15f},
                                         {eCarac_Plain, -0.15f}});
}
