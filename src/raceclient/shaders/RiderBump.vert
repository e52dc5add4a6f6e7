// RiderBump: the riders' merged meshes, whose baked frames carry positions and normals. Places
// the vertex and hands the fragment stage the light it gets from its normal by the scene's
// lights (all of it when the scene is unlit).
// Constants: uLighting (x 1 when lit, w the number of lights), uAmbientLight, uLightPlace,
// uLightColor and uHasNormals, as FixedFunction reads them.
in vec3 aPosition;
in vec3 aNormal;
in vec2 aTexCoord0;

uniform mat4 uWorld;
uniform mat4 uView;
uniform mat4 uProj;
uniform float uHasNormals;
uniform vec4 uLighting;
uniform vec3 uAmbientLight;
uniform vec4 uLightPlace[4];
uniform vec3 uLightColor[4];

out vec2 vUV;
out vec3 vLight;

void main()
{
    vec4 vWorld = uWorld * vec4(aPosition, 1.0);
    vLight = vec3(1.0);
    if (uHasNormals > 0.5 && uLighting.x > 0.5)
    {
        vec3 vNormal = normalize(mat3(uWorld) * aNormal);
        vec3 vSum = uAmbientLight;
        for (int i = 0; i < int(uLighting.w + 0.5) && i < 4; ++i)
        {
            // Directional lights shine along xyz; point lights from their place.
            vec3 vTo = uLightPlace[i].w < 0.5 ? -uLightPlace[i].xyz : uLightPlace[i].xyz - vWorld.xyz;
            vSum += uLightColor[i] * max(dot(vNormal, normalize(vTo)), 0.0);
        }
        vLight = clamp(vSum, 0.0, 1.0);
    }
    vUV = aTexCoord0;
    gl_Position = vzClip(uProj * (uView * vWorld));
}
