// LandscapeLayers: the terrain's tiles and the ground junction. Places the vertex and hands on
// its colour (the sun's light the landscape computed into it), its texture coordinates (set 0
// the baked ground texture and its weight layers over the whole stage, set 1 the detail repeat),
// its place in the world and there the repeat of the climate textures (one every 500 m, as the
// bake lays them).
// Constants: uMapUVSets as FixedFunction reads them (x the base map's set, z the detail map's).
in vec3 aPosition;
in vec4 aColor;
in vec2 aTexCoord0;
in vec2 aTexCoord1;
in vec2 aTexCoord2;

uniform mat4 uWorld;
uniform mat4 uView;
uniform mat4 uProj;
uniform vec4 uMapUVSets;
uniform float uHasColors;

out vec4 vColor;
out vec2 vBaseUV;
out vec2 vDetailUV;
out vec2 vClimateUV;
out vec3 vWorld;

vec2 fnUV(float _fSet)
{
    if (_fSet < 0.5)
        return aTexCoord0;
    if (_fSet < 1.5)
        return aTexCoord1;
    return aTexCoord2;
}

void main()
{
    vColor = uHasColors > 0.5 ? aColor : vec4(1.0);
    vBaseUV = fnUV(uMapUVSets.x);
    vDetailUV = fnUV(uMapUVSets.z);
    vec4 vPlace = uWorld * vec4(aPosition, 1.0);
    vWorld = vPlace.xyz;
    vClimateUV = vPlace.xy / 500.0;
    gl_Position = vzClip(uProj * (uView * vPlace));
}
