// The rider-type score over the rider-type table's weights.
#include "manager/base/RiderTypeScore.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"

namespace {

// Each weight column of the rider-type table and the rider's characteristic it weighs.
struct SWeightedCharac
{
    // Read in the row of the rider type, while the other column is read in the row of the rider.
    int m_iWeightColumn;
    int m_iCharacColumn;
};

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

} // namespace

// Sums weight times characteristic over the ten pairs, without dividing by the total weight:
// weights 2 on sprint 70 and 1 on plain 60, the rest 0, give 200. A type with larger weights
// therefore scores higher for the same rider.
float GM2_fnGetRiderTypeScore(int _iCyclistID, int _iRiderType, DBS_CDatabase* _poDatabase)
{
    if (!VZ_CHECK(_poDatabase != nullptr, "no database for the rider-type score"))
        return 0.0f;
    // The upper bound is excluded, because the key is the type plus one. The 0 returned here
    // cannot be told from a real score of 0, only the report shows the difference.
    if (!VZ_CHECK(_iRiderType >= 0 && _iRiderType < GM2_NUM_RIDER_TYPES,
                  Basic_fnFormat("rider type %d out of range", _iRiderType)))
        return 0.0f;
    // The type's row has the key type + 1.
    const int iTypeKey = _iRiderType + 1;
    // The sum is kept in double and narrowed once at the end, so rounding does not build up over
    // the ten products.
    double dScore = 0.0;
    for (const SWeightedCharac& roPair : g_aoWeightedCharacs)
    {
        const float fWeight = DBS_CAccessor(_poDatabase, roPair.m_iWeightColumn).fGet(EROW_Key, iTypeKey);
        const float fCharac = DBS_CAccessor(_poDatabase, roPair.m_iCharacColumn).fGet(EROW_Key, _iCyclistID);
        dScore += static_cast<double>(fWeight) * fCharac;
    }
    return static_cast<float>(dScore);
}
