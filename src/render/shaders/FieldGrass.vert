// FieldGrass: the blades of a grass field. Every blade is four vertices at its root; each is
// lifted to its corner of a quad that faces the camera (the billboard table), its top corners
// swayed by the wind, and the whole blade faded out with its distance from the eye.
// Vertex data:
// - aTexCoord0: the corner's place in the atlas;
// - aTexCoord1: x the corner (0 and 1 on top, 2 and 3 at the foot), y the blade's height in
//   world units;
// - aTexCoord2: the blade's wind (x) and noise (y) factors on the top corners, 0 at the foot;
// - aColor: the blade's colour (its alpha is not used).
// Constants:
// - u_vBillboardTable: 16 floats, set as one matrix whose column k is corner k: twice its offset
//   across the view (x, y) and its rise (z);
// - u_vLOD: x the distance where the fade begins, y two thirds of the fade's length;
// - g_vWindDirection: the wind; g_vTime: x the wind's time, which grows with the wind speed;
// - uEye: the camera's place.
in vec3 aPosition;
in vec4 aColor;
in vec2 aTexCoord0;
in vec2 aTexCoord1;
in vec2 aTexCoord2;

uniform mat4 uWorld;
uniform mat4 uView;
uniform mat4 uProj;
uniform float uHasColors;
uniform mat4 u_vBillboardTable;
uniform vec2 u_vLOD;
uniform vec3 g_vWindDirection;
uniform vec2 g_vTime;
uniform vec3 uEye;

out vec2 vUV;
out vec3 vColor;
out float vFade;

void main()
{
    int iCorner = clamp(int(aTexCoord1.x + 0.5), 0, 3);
    float fHeight = aTexCoord1.y;
    vec4 vCorner = u_vBillboardTable[iCorner];
    vec3 vRoot = (uWorld * vec4(aPosition, 1.0)).xyz;
    // The table carries twice the offset across the view: a blade is as wide as it is tall.
    vec3 vOffset = vec3(vCorner.xy * 0.5, vCorner.z) * fHeight;
    // Each blade sways in a phase of its own: its place, and its noise quickening it.
    float fPhase = g_vTime.x * (1.0 + aTexCoord2.y) + dot(vRoot.xy, vec2(0.37, 0.61));
    vOffset.xy += g_vWindDirection.xy * (aTexCoord2.x * fHeight * (0.5 + 0.5 * sin(fPhase)));
    // Opaque up to the fade's beginning, gone at its end (beginning + 1.5 x u_vLOD.y).
    float fLength = max(u_vLOD.y * 1.5, 1e-4);
    vFade = clamp((u_vLOD.x + fLength - distance(vRoot, uEye)) / fLength, 0.0, 1.0);
    vUV = aTexCoord0;
    vColor = uHasColors > 0.5 ? aColor.rgb : vec3(1.0);
    gl_Position = vzClip(uProj * (uView * vec4(vRoot + vOffset, 1.0)));
}
