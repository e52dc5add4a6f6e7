// What the pre-race build asks of the race world's rider-texture composition: a team's shirt
// texture (one texture per team) or a rider's (one per rider), and the release of the images
// the composition kept while it worked. The race world's composer implements it
// (WorldTextureComposer.h); without one the riders keep no texture.
#pragma once

#include "scene/RefObject.h"
#include "scene/Texture.h"

class IRC2_CCyclist;
class Scene_CTexture;

// The picture every shirt of the race is composed on.
inline constexpr const char* IRC2_szShirtBase = "TQ_Textures/cycliste/cycliste_ref_d.tga";
// Whether the game's options ask for a shirt per rider rather than one per team.
bool IRC2_fnIsTexturePerRider();

class IRC2_CTextureComposer
{
public:
    virtual ~IRC2_CTextureComposer() = default;
    // The shirt of a team: base image, team key, its row in the pre-race order, shirt variant.
    virtual Scene_TPointer<Scene_CTexture> m_fn_spComposeTeamTexture(const char* _szBase, int _iTeamID, int _iRow,
                                                                     int _iVariant) = 0;
    // The shirt of a rider: base image, rider, number (his team's pre-race index when textures
    // are per team, his race number otherwise), race key, shirt variant.
    virtual Scene_TPointer<Scene_CTexture> m_fn_spComposeCyclistTexture(const char* _szBase, const IRC2_CCyclist& _roCyclist,
                                                                        int _iNumber, int _iRaceID, int _iVariant) = 0;
    virtual void m_fn_vClearImageCache() = 0;
};
