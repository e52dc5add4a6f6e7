// LandscapeLayers: the baked ground texel in the vertex's light, the detail map (when there is
// one) brightening or darkening it around its middle grey.
// Constants: uBaseMap and uDetailMap with uMaps.x and uMaps.z 1 when they are there.
in vec4 vColor;
in vec2 vBaseUV;
in vec2 vDetailUV;

uniform sampler2D uBaseMap;
uniform sampler2D uDetailMap;
uniform vec4 uMaps;

out vec4 oColor;

void main()
{
    vec4 vTexel = uMaps.x > 0.5 ? texture(uBaseMap, vBaseUV) : vec4(1.0);
    vec3 vGround = vTexel.rgb * vColor.rgb;
    if (uMaps.z > 0.5)
        vGround = clamp(vGround * texture(uDetailMap, vDetailUV).rgb * 2.0, 0.0, 1.0);
    oColor = vec4(vGround, 1.0);
}
