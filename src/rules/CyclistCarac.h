// The index of a rider's characteristic, as the rules' characteristic signals (GetCyclistCarac,
// SetCyclistCarac, GetCriteriumScore) number them.
#pragma once

// The characteristic index of GetCyclistCarac and SetCyclistCarac (and the criterion of
// GetCriteriumScore).
enum GM2_ECarac
{
    eCarac_Mountain = 0,
    eCarac_Hill = 1,
    eCarac_Recuperation = 2,
    eCarac_Endurance = 3,
    eCarac_Resistance = 4,
    eCarac_Plain = 5,
    eCarac_Sprint = 6,
    eCarac_TimeTrial = 7,
    eCarac_Cobble = 8,
    eCarac_Baroudeur = 9,
    eCarac_Acceleration = 10,
    eCarac_Downhilling = 11,
    // The total form.
    eCarac_Forme = 12,
    // Seasons counted from the rider's first year.
    eCarac_YearsPro = 13,
};
