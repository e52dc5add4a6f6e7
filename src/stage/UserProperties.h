// The user properties of bloc models: the modelling tool leaves one text per object (the string
// extra data "UserPropBuffer", lines such as "width = 12.5"); the stage builder turns the
// properties it knows into typed extra data under their own names, which the rest of the
// builder reads ("width", "building", "instance" ...) and strips again before optimising.
#pragma once

#include "scene/Object.h"

enum StageBuilder_EUserPropertyType
{
    StageBuilder_eUserProperty_None = 0, // a plain extra data: the name is the information
    StageBuilder_eUserProperty_Integer,
    StageBuilder_eUserProperty_Float,
    StageBuilder_eUserProperty_String,
};

struct StageBuilder_SUserProperty
{
    const char* m_szName;
    StageBuilder_EUserPropertyType m_eType;
    bool m_bWholeSubtree; // given to every object below as well
};

constexpr int STAGE_NUM_USER_PROPERTIES = 13;
inline constexpr StageBuilder_SUserProperty g_aoUserProperties[STAGE_NUM_USER_PROPERTIES] = {
    {"NULL", StageBuilder_eUserProperty_None, false},
    {"AO_Root", StageBuilder_eUserProperty_None, false},
    {"AO_Blocker", StageBuilder_eUserProperty_None, false},
    {"priority", StageBuilder_eUserProperty_Integer, false},
    {"width", StageBuilder_eUserProperty_Float, false},
    {"length", StageBuilder_eUserProperty_Float, false},
    {"deformation", StageBuilder_eUserProperty_String, true},
    {"slope_max", StageBuilder_eUserProperty_Integer, false},
    {"slope_min", StageBuilder_eUserProperty_Integer, false},
    {"building", StageBuilder_eUserProperty_None, false},
    {"building_min", StageBuilder_eUserProperty_Float, false},
    {"building_max", StageBuilder_eUserProperty_Float, false},
    {"instance", StageBuilder_eUserProperty_String, false},
};

// Turns the object's property text into extra data: names matched without regard to case,
// unknown words skipped, numbers read as atoi / atof read them (0 when there is none). A known
// name without a value is reported and sets nothing. Always true: a walk goes on.
bool StageBuilder_ParseUserProperties(Scene_CObject* _poObject);
// The same for the object and, depth first, every object below it.
void StageBuilder_ReadUserPropsTree(Scene_CObject* _poTree);
