// The people on the race vehicles: every box named "rider" of a vehicle model (the motorbikes'
// riders, the cars' drivers) becomes a seated figure, the kit's rider model without his bicycle,
// his body in the box's texture (the vehicle's livery) and his helmet in the texture of the
// "helmet" box beside it, when there is one: a motorbike's rider, his feet back on the footrests;
// without a helmet a driver, seated with his knees bent.
// The vehicles' liveries: the pictures on their boxes read upright and left to right on every
// side, as painted lettering does.
#pragma once

#include "SceneryDescription.h"

#include "scene/ActorManager.h"
#include "scene/Node.h"

// The figure's node name in the vehicle model.
constexpr const char* Vzrk_szFigure = "figure";

// Seats a figure of the rider in place of each "rider" box of the library's blocs (the box and
// its "helmet" leave the model); the number of figures seated.
int Vzrk_fnSeatFigures(const Vzscn_SLibrary& _roLibrary, Scene_CNode& _roModel, const Scene_CActorManager& _roRider);

