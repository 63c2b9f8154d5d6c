"""The GLSL of the geometry pass, generated for the outputs asked for: an output not asked for has no
fragment output, no attachment and no work in the shader.

Views: the views of a call are tiles of one target; each view's multi-draw has its tile as viewport and scissor
and reads its view at the uniform index u_view.
"""

from __future__ import annotations

OUTPUT_FORMATS = {"color": "rgba8", "depth": "r32f", "normal": "rgba32f", "instance": "r32ui", "label": "r32ui"}

# The vertex pool's record and the per-object record (one per instance and view):
# explicit locations, so that every program variant reads the same vertex array. Per-object data comes as
# instanced attributes rather than from a storage buffer: llvmpipe fetches attributes far faster than it
# gathers from a buffer per vertex.
VERTEX_INPUTS = (("a_position", 0), ("a_normal", 1), ("a_uv", 2), ("a_color", 3), ("a_size", 4))
OBJECT_INPUTS = (("a_model", 5), ("a_normal_matrix", 9), ("a_ids", 12))
MAX_VIEWS = 64  # views per pass: the uniform block's array

_VIEWS = f"""
struct View {{ mat4 view; mat4 view_projection; vec4 eye; vec4 unused; vec4 depth_row; }};
layout(std140, binding = 1) uniform Views {{ View views[{MAX_VIEWS}]; }};
uniform int u_view;  // the view of this draw
#define VIEW views[u_view]
"""

VERTEX = (
    "#version 430\n"
    + _VIEWS
    + """
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in float a_size;
layout(location = 5) in mat4 a_model;
layout(location = 9) in mat3 a_normal_matrix;
layout(location = 12) in uvec4 a_ids;  // material, instance id, label, unused
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out float v_depth;
flat out uvec4 v_ids;
void main() {
    vec4 world = a_model * vec4(a_position, 1.0);
    gl_Position = VIEW.view_projection * world;
    gl_PointSize = a_size;
    v_world = world.xyz;
    v_normal = a_normal_matrix * a_normal;
    v_uv = a_uv;
    v_color = a_color;
    v_depth = -dot(VIEW.depth_row, world);
    v_ids = a_ids;
}
"""
)

_FRAGMENT_HEAD = """
struct Material {
    vec4 base_color;
    vec4 emissive;        // rgb, alpha cutoff
    vec4 factors;         // metallic, roughness, normal scale, occlusion strength
    ivec4 textures;       // layers of base colour, metallic-roughness, normal, emissive (-1: none)
    ivec4 more;           // occlusion layer, alpha mode (0 opaque, 1 mask, 2 blend), flags, unused
};
layout(std430, binding = 2) readonly buffer Materials { Material materials[]; };
// color.a: kind; direction.w: range; shadow: first map, map count (0: no shadows)
struct Light { vec4 color; vec4 position; vec4 direction; vec4 cone; ivec4 shadow; };
layout(std430, binding = 3) readonly buffer Lights { Light lights[]; };
uniform int u_light_count;
uniform vec3 u_ambient;
uniform int u_normal_camera;  // 1: normals in camera space, 0: world space
uniform sampler2DArray u_textures;
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in float v_depth;
flat in uvec4 v_ids;
const float PI = 3.14159265358979;
const int UNLIT = 1, DOUBLE_SIDED = 2;

vec3 srgb_to_linear(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
// sRGB's curve from square roots, within 0.012 of a level of 1.055 c^(1/2.4) - 0.055 (a least-squares fit):
// pow() costs llvmpipe several times a whole frame's other shading.
vec3 linear_to_srgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    vec3 s1 = sqrt(c), s2 = sqrt(s1), s3 = sqrt(s2);
    vec3 curve = 0.64238192 * s1 + 0.71209185 * s2 - 0.33686225 * s3 - 0.01756836 * c;
    return mix(c * 12.92, curve, step(vec3(0.0031308), c));
}
vec4 sample_layer(int layer) { return texture(u_textures, vec3(v_uv, float(layer))); }

vec3 shading_normal(Material m, bool front) {
    vec3 n = normalize(v_normal);
    if (!front) n = -n;
    if (m.textures.z < 0) return n;
    vec3 dp1 = dFdx(v_world), dp2 = dFdy(v_world);
    vec2 duv1 = dFdx(v_uv), duv2 = dFdy(v_uv);
    vec3 dp2perp = cross(dp2, n), dp1perp = cross(n, dp1);
    vec3 t = dp2perp * duv1.x + dp1perp * duv2.x;
    vec3 b = dp2perp * duv1.y + dp1perp * duv2.y;
    float scale = max(dot(t, t), dot(b, b));
    if (scale <= 0.0) return n;
    float inv = inversesqrt(scale);
    vec3 tangent_normal = sample_layer(m.textures.z).xyz * 2.0 - 1.0;
    tangent_normal.xy *= m.factors.z;
    return normalize(mat3(t * inv, b * inv, n) * tangent_normal);
}

// The BRDF of glTF 2.0's appendix B: Lambert diffuse, GGX distribution, height-correlated Smith visibility,
// Schlick Fresnel, metals tinting the specular.
vec3 brdf(vec3 base, float metallic, float roughness, vec3 n, vec3 v, vec3 l) {
    vec3 h = normalize(l + v);
    float ndotl = clamp(dot(n, l), 0.0, 1.0), ndotv = clamp(abs(dot(n, v)), 1e-4, 1.0);
    float ndoth = clamp(dot(n, h), 0.0, 1.0), vdoth = clamp(dot(v, h), 0.0, 1.0);
    float alpha = roughness * roughness, a2 = alpha * alpha;
    vec3 f0 = mix(vec3(0.04), base, metallic);
    float m = 1.0 - vdoth, m2 = m * m;
    vec3 fresnel = f0 + (1.0 - f0) * (m2 * m2 * m);
    float d = ndoth * ndoth * (a2 - 1.0) + 1.0;
    float distribution = a2 / (PI * d * d);
    float visibility = 1.0 / ((ndotl + sqrt(a2 + (1.0 - a2) * ndotl * ndotl))
                             * (ndotv + sqrt(a2 + (1.0 - a2) * ndotv * ndotv)));
    vec3 diffuse = (1.0 - fresnel) * mix(base, vec3(0.0), metallic) / PI;
    return (diffuse + fresnel * distribution * visibility) * ndotl;
}

vec3 incoming(Light light, vec3 p, out vec3 l) {
    int kind = int(light.color.a);
    if (kind == 0) {
        l = -normalize(light.direction.xyz);
        return light.color.rgb;
    }
    vec3 to_light = light.position.xyz - p;
    float dist2 = max(dot(to_light, to_light), 1e-8);
    l = to_light * inversesqrt(dist2);
    float attenuation = 1.0 / dist2;
    float range = light.direction.w;
    if (range > 0.0) attenuation *= clamp(1.0 - pow(dist2 / (range * range), 2.0), 0.0, 1.0);
    if (kind == 2) {
        float cd = dot(normalize(light.direction.xyz), -l);
        float angular = clamp(cd * light.cone.x + light.cone.y, 0.0, 1.0);
        attenuation *= angular * angular;
    }
    return light.color.rgb * attenuation;
}
"""


def fragment_source(outputs: tuple[str, ...], shadows: bool = False) -> str:
    """The fragment shader writing `outputs`, in attachment order; with `shadows`, lights with shadow maps are
    masked by them (without, the shader has no shadow code at all)."""
    declarations = []
    writes = []
    for location, name in enumerate(outputs):
        kind = {"rgba8": "vec4", "r32f": "vec4", "rgba32f": "vec4", "r32ui": "uint"}[OUTPUT_FORMATS[name]]
        declarations.append(f"layout(location = {location}) out {kind} out_{name};")
        writes.append(_WRITES[name])
    colour = "color" in outputs
    body = [
        "void main() {",
    ]
    body += [
        "    Material m = materials[v_ids.x];",
        "    bool front = gl_FrontFacing;",
        "    if (!front && (m.more.z & DOUBLE_SIDED) == 0) discard;",
        "    vec4 base = m.base_color;",
        "    base *= v_color;  // 1 for meshes without vertex colours",
        "    if (m.textures.x >= 0) { vec4 t = sample_layer(m.textures.x); base *= vec4(srgb_to_linear(t.rgb), t.a); }",
        "    if (m.more.y == 1 && base.a < m.emissive.a) discard;",
        "    float alpha = m.more.y == 2 ? base.a : 1.0;",
    ]
    if colour:
        body += [
            "    vec3 n = shading_normal(m, front);",
            "    vec3 rgb;",
            "    if ((m.more.z & UNLIT) != 0) {",
            "        rgb = base.rgb;",
            "    } else {",
            "        float metallic = m.factors.x, roughness = m.factors.y;",
            "        if (m.textures.y >= 0) { vec4 mr = sample_layer(m.textures.y); roughness *= mr.g; metallic *= mr.b; }",
            "        roughness = clamp(roughness, 0.03, 1.0);",
            "        vec3 v = normalize(VIEW.eye.xyz - v_world);",
            "        if (VIEW.eye.w > 0.5) v = normalize(VIEW.eye.xyz);  // orthographic: eye holds the view direction",
            "        rgb = vec3(0.0);",
            "        for (int i = 0; i < u_light_count; ++i) {",
            "            vec3 l;",
            "            vec3 radiance = incoming(lights[i], v_world, l);",
            *(
                ["            if (lights[i].shadow.y > 0) radiance *= lit(lights[i], normalize(v_normal), l);"]
                if shadows
                else []
            ),
            "            rgb += radiance * brdf(base.rgb, metallic, roughness, n, v, l);",
            "        }",
            "        float occlusion = 1.0;",
            "        if (m.more.x >= 0) occlusion = 1.0 + m.factors.w * (sample_layer(m.more.x).r - 1.0);",
            "        rgb += u_ambient * base.rgb * occlusion;",
            "        vec3 emissive = m.emissive.rgb;",
            "        if (m.textures.w >= 0) emissive *= srgb_to_linear(sample_layer(m.textures.w).rgb);",
            "        rgb += emissive;",
            "    }",
        ]
    elif "normal" in outputs:
        body.append("    vec3 n = shading_normal(m, front);")
    body += ["    " + write for write in writes]
    body.append("}")
    head = _VIEWS + _FRAGMENT_HEAD + (_SHADOW_LOOKUP if shadows and colour else "")
    return "#version 430\n" + head + "\n".join(declarations) + "\n" + "\n".join(body) + "\n"


_WRITES = {
    # The colour leaves premultiplied by its coverage, so that blending and background compositing agree.
    "color": "out_color = vec4(linear_to_srgb(rgb) * alpha, alpha);",
    "depth": "out_depth = vec4(v_depth, 0.0, 0.0, 1.0);",
    "normal": "out_normal = vec4(u_normal_camera == 1 ? mat3(VIEW.view) * n : n, 1.0);",
    "instance": "out_instance = v_ids.y;",
    "label": "out_label = v_ids.z;",
}

# Shadow lookups compare distances from the light (linearised from the map's window depth), after moving the
# point along its normal by about a map pixel: no acne on surfaces facing the light, no gap under casters.
_SHADOW_LOOKUP = """
struct Shadow { mat4 matrix; vec4 params; };  // params: near, far, orthographic, world size of a pixel
layout(std430, binding = 4) readonly buffer Shadows { Shadow shadows[]; };
uniform sampler2DArray u_shadow_maps;

float lit(Light light, vec3 normal, vec3 l) {
    int map = light.shadow.x;
    if (light.shadow.y == 6) {  // a point light: the map of the axis the point is furthest along
        vec3 d = v_world - light.position.xyz, a = abs(d);
        int axis = a.x >= a.y && a.x >= a.z ? 0 : (a.y >= a.z ? 1 : 2);
        map += axis * 2 + (d[axis] < 0.0 ? 1 : 0);
    }
    Shadow s = shadows[map];
    float near = s.params.x, far = s.params.y;
    bool orthographic = s.params.z > 0.5;
    vec4 probe = s.matrix * vec4(v_world, 1.0);
    float distance_to_light = orthographic ? 1.0 : max(probe.w, 0.0);
    float pixel = s.params.w * distance_to_light;
    float facing = dot(normal, l) < 0.0 ? -1.0 : 1.0;  // the side of the surface the light is on
    vec4 clip = s.matrix * vec4(v_world + normal * facing * pixel * 1.5, 1.0);
    if (clip.w <= 0.0) return 1.0;
    vec3 ndc = clip.xyz / clip.w;
    if (any(greaterThan(abs(ndc), vec3(1.0)))) return 1.0;
    float stored = texture(u_shadow_maps, vec3(ndc.xy * 0.5 + 0.5, float(map))).r;
    float stored_distance, own_distance;
    if (orthographic) {
        stored_distance = near + stored * (far - near);
        own_distance = near + (ndc.z * 0.5 + 0.5) * (far - near);
    } else {
        stored_distance = near * far / (far - stored * (far - near));
        own_distance = clip.w;
    }
    return own_distance <= stored_distance + pixel * 2.0 ? 1.0 : 0.0;
}
"""

SHADOW_VERTEX = """#version 430
layout(location = 0) in vec3 a_position;
layout(location = 5) in mat4 a_model;
uniform mat4 u_light_matrix;
void main() { gl_Position = u_light_matrix * (a_model * vec4(a_position, 1.0)); }
"""

SHADOW_FRAGMENT = """#version 430
void main() {}
"""
