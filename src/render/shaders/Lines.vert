// Lines: coloured segments placed as the scene's geometry (uWorld, uView, uProj).
in vec3 aPosition;
in vec4 aColor;

uniform mat4 uWorld;
uniform mat4 uView;
uniform mat4 uProj;
uniform float uHasColors;

out vec4 vColor;

void main()
{
    vColor = uHasColors > 0.5 ? aColor : vec4(1.0);
    gl_Position = vzClip(uProj * (uView * (uWorld * vec4(aPosition, 1.0))));
}
