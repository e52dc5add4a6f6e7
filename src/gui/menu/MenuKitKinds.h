// The kinds and states of kits and the texture-load modes of kits and single materials, for
// those that name them without the kits themselves (the engine's tables).
#pragma once

#include <cstdint>

// Texture-load modes of kits and single materials.
constexpr std::int32_t DLC_Tex_Load_InTexture = 1;
constexpr std::int32_t DLC_Tex_Load_InImage = 2;

enum Menu_EKitKind
{
    Menu_eKit_Material = 0,
    Menu_eKit_Font = 1,
    Menu_eKit_Mesh = 2,
};

enum Menu_EKitState
{
    Menu_EKit_Free = 0,
    Menu_EKit_Read = 1,
    Menu_EKit_Loaded = 2,
};
