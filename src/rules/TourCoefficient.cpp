/*
 * Scores a rider against a tour type by summing seven characteristics, each asked through the
 * GetCyclistCarac signal and multiplied by a weight from the tour type's row. One constant table
 * pairs each characteristic with its weight column, and the weighted path runs straight through
 * it. Nothing is kept between calls, and the database is read only when the type is not 0.
 */
#include "rules/TourCoefficient.h"

#include "core/basic/Assert.h"
#include "core/signal/Event.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/CyclistCarac.h"
#include "rules/ManagerSignals.h"

#include <iterator>

namespace {

// The characteristics a tour weighs, in the order of the tour type's weight columns.
struct STourWeight
{
    GM2_ECarac m_eCarac;
    int m_iWeightColumn;
};

constexpr STourWeight g_aoTourWeights[] = {
    {eCarac_Mountain, STA_type_tour_gene_f_weight_c0},   {eCarac_Hill, STA_type_tour_gene_f_weight_c1},
    {eCarac_Recuperation, STA_type_tour_gene_f_weight_c2}, {eCarac_TimeTrial, STA_type_tour_gene_f_weight_c7},
    {eCarac_Cobble, STA_type_tour_gene_f_weight_c8},     {eCarac_Sprint, STA_type_tour_gene_f_weight_c6},
    {eCarac_Plain, STA_type_tour_gene_f_weight_c5},
};

float fnCarac(GM2_ECarac _eCarac, int _iCyclist)
{
    return RegFire2(GetCyclistCarac(), static_cast<int>(_eCarac), _iCyclist);
}

} // namespace

float fn_fGetTourCoefficient(DBS_CDatabaseData* _poDatabase, int _iCyclist, int _iTypeTour)
{
    if (_iTypeTour == 0)
    {
        VZ_REPORT("_iTypeTour!=0", "La course est un tour mais fkIDtype_tour est nul.");
        // Without a tour type every characteristic counts once.
        float fSum = fnCarac(eCarac_Hill, _iCyclist);
        // Hill and mountain are added by hand, so the loop starts at 2. The table's first two
        // entries must stay these two, or one would count twice and another be left out.
        fSum += fnCarac(eCarac_Mountain, _iCyclist);
        for (int i = 2; i < static_cast<int>(std::size(g_aoTourWeights)); ++i)
            fSum += fnCarac(g_aoTourWeights[i].m_eCarac, _iCyclist);
        return fSum;
    }
    float fSum = 0.0f;
    for (const STourWeight& roWeight : g_aoTourWeights)
    {
        const float fWeight = DBS_CAccessor(_poDatabase, roWeight.m_iWeightColumn).fGet(EROW_Key, _iTypeTour);
        fSum += fWeight * fnCarac(roWeight.m_eCarac, _iCyclist);
    }
    return fSum;
}
