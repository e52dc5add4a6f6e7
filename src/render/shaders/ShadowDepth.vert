// ShadowDepth: what the shadow maps are drawn with, depth only, from the light's camera. The
// place in the target (-1 to 1 both ways, y up) goes to the fragment shader, which keeps to the
// map's own tile of the atlas.
in vec3 aPosition;
in vec2 aTexCoord0;

uniform mat4 uWorld;
uniform mat4 uView;
uniform mat4 uProj;

out vec2 vTarget;
out vec2 vUV;

void main()
{
    vec4 vClip = uProj * (uView * (uWorld * vec4(aPosition, 1.0)));
    vTarget = vClip.xy / vClip.w;
    vUV = aTexCoord0;
    gl_Position = vzClip(vClip);
}
