// A texture shown as it is over a rectangle of the screen.
in vec4 vColor;
in vec2 vUV;
uniform sampler2D uBaseMap;
out vec4 oColor;

void main() { oColor = vec4(texture(uBaseMap, vUV).rgb, 1.0); }
