// How well a rider suits a tour: the weighted sum of the characteristics a tour asks for,
// with the weights of its tour type. The results rank the riders expected in a tour by it,
// and the quick simulation picks the race's favourites by it.
#pragma once

class DBS_CDatabaseData;

// The tour coefficient of a rider for a tour type (a key of the tour-type table). A tour type
// of 0 is reported and gives the unweighted sum of the same characteristics.
float fn_fGetTourCoefficient(DBS_CDatabaseData* _poDatabase, int _iCyclist, int _iTypeTour);
