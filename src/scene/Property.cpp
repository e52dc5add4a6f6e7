// The base of render properties.
#include "scene/Property.h"

const Scene_CKind Scene_CProperty::s_oKind("Property", nullptr);
