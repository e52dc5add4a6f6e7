// Screen: the rectangle's colour times its texel (uMaps.x 1 when textured).
in vec4 vColor;
in vec2 vUV;
uniform sampler2D uBaseMap;
uniform vec4 uMaps;
out vec4 oColor;

void main() { oColor = uMaps.x > 0.5 ? vColor * texture(uBaseMap, vUV) : vColor; }
