// The stage-0 operations of the menus on a texel and the vertex colour (diffuse). Reads
// uTexture and uTextured (without a texture the texel is opaque white), uColorOp and uAlphaOp:
// 0 select the texel, 1 select the diffuse, 2 modulate, 3 modulate twice, 4 keep the diffuse.
#version 330 core

in vec4 vColor;
in vec2 vTexCoord;

uniform sampler2D uTexture;
uniform bool uTextured;
uniform int uColorOp;
uniform int uAlphaOp;

out vec4 oColor;

vec4 fnOperate(int _iOp, vec4 _oTexel, vec4 _oDiffuse)
{
    if (_iOp == 0)
        return _oTexel;
    if (_iOp == 2)
        return _oTexel * _oDiffuse;
    if (_iOp == 3)
        return clamp(2.0 * _oTexel * _oDiffuse, 0.0, 1.0);
    return _oDiffuse;
}

void main()
{
    vec4 oTexel = uTextured ? texture(uTexture, vTexCoord) : vec4(1.0);
    oColor = vec4(fnOperate(uColorOp, oTexel, vColor).rgb, fnOperate(uAlphaOp, oTexel, vColor).a);
}
