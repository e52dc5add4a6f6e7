// LandscapeLayers: the ground in the vertex's light, the detail map (when there is one)
// brightening or darkening it around its middle grey.
// Without layers (uLayers 0): the baked ground texel. With them: the eight climate textures
// mixed per pixel by the weight layers A1 (climates 0 to 3) and A2 (4 to 7), darkened by the
// forests' shade in A3's red, and the shine of the land, the high slopes and the snow from their
// specular maps where the sun's reflection meets the eye.
// Constants: uBaseMap and uDetailMap with uMaps.x and uMaps.z 1 when they are there; shader
// maps 0 to 2 the layers, 11 to 13 the specular maps, 14 the climate textures side by side
// (four across, two down: climate k at column k % 4, row k / 4); uLayers 1 when the layers are
// there; the first light (the sun) and the eye. Built with VZ_CLIMATES (bit k for climate k),
// only the climates it names are read: those no layer weighs anywhere add nothing.
in vec4 vColor;
in vec2 vBaseUV;
in vec2 vDetailUV;
in vec2 vClimateUV;
in vec3 vWorld;

uniform sampler2D uBaseMap;
uniform sampler2D uDetailMap;
uniform sampler2D uShaderMap0;
uniform sampler2D uShaderMap1;
uniform sampler2D uShaderMap2;
uniform sampler2D uShaderMap11;
uniform sampler2D uShaderMap12;
uniform sampler2D uShaderMap13;
uniform sampler2D uShaderMap14;
uniform vec4 uMaps;
uniform float uLayers;
uniform vec4 uLighting;
uniform vec4 uLightPlace[4];
uniform vec3 uLightColor[4];
uniform vec3 uEye;

out vec4 oColor;

#ifdef VZ_CLIMATES
const int s_iClimates = VZ_CLIMATES;
#else
const int s_iClimates = 255;
#endif

bool fnClimateUsed(int _iKind)
{
    return (s_iClimates & (1 << _iKind)) != 0;
}

// Climate k's texel: its tile of the side-by-side texture, kept half a texel inside its edges.
vec3 fnClimate(int _iKind, vec2 _vRepeat)
{
    vec2 vTiles = vec2(4.0, 2.0);
    vec2 vInset = 0.5 * vTiles / vec2(textureSize(uShaderMap14, 0));
    vec2 vInTile = clamp(fract(_vRepeat), vInset, 1.0 - vInset);
    vec2 vTile = vec2(float(_iKind % 4), float(_iKind / 4));
    return texture(uShaderMap14, (vTile + vInTile) / vTiles).rgb;
}

vec3 fnLayers()
{
    vec4 vA1 = texture(uShaderMap0, vBaseUV);
    vec4 vA2 = texture(uShaderMap1, vBaseUV);
    vec4 vA3 = texture(uShaderMap2, vBaseUV);
    float afWeights[8] = float[8](vA1.r, vA1.g, vA1.b, vA1.a, vA2.r, vA2.g, vA2.b, vA2.a);
    vec3 vSum = vec3(0.0);
    float fTotal = 0.0;
    for (int iKind = 0; iKind < 8; ++iKind)
    {
        if (!fnClimateUsed(iKind) || afWeights[iKind] <= 0.0)
            continue;
        vSum += afWeights[iKind] * fnClimate(iKind, vClimateUV);
        fTotal += afWeights[iKind];
    }
    vec3 vGround = fTotal > 0.0 ? vSum / fTotal : texture(uBaseMap, vBaseUV).rgb;
    vGround *= 1.0 - vA3.r;
    vGround *= vColor.rgb;
    // The sun's reflection on the ground, as on a level surface.
    if (uLighting.w > 0.5 && uLightPlace[0].w < 0.5)
    {
        vec3 vToSun = -normalize(uLightPlace[0].xyz);
        vec3 vToEye = normalize(uEye - vWorld);
        float fReflection = pow(max(dot(vec3(0.0, 0.0, 1.0), normalize(vToSun + vToEye)), 0.0), 24.0);
        float fShine = 0.0;
        if (fnClimateUsed(1))
            fShine += vA1.g * dot(texture(uShaderMap11, vClimateUV).rgb, vec3(1.0 / 3.0));
        if (fnClimateUsed(3))
            fShine += vA1.a * dot(texture(uShaderMap12, vClimateUV).rgb, vec3(1.0 / 3.0));
        if (fnClimateUsed(5))
            fShine += vA2.g * dot(texture(uShaderMap13, vClimateUV).rgb, vec3(1.0 / 3.0));
        vGround += 0.35 * fReflection * fShine * uLightColor[0];
    }
    return vGround;
}

void main()
{
    vec3 vGround;
    if (uLayers > 0.5)
        vGround = fnLayers();
    else
    {
        vec4 vTexel = uMaps.x > 0.5 ? texture(uBaseMap, vBaseUV) : vec4(1.0);
        vGround = vTexel.rgb * vColor.rgb;
    }
    if (uMaps.z > 0.5)
        vGround = vGround * texture(uDetailMap, vDetailUV).rgb * 2.0;
    oColor = vec4(clamp(vGround, 0.0, 1.0), 1.0);
}
