"""GLSL shared by the tests and the benchmarks.

UNIFORMS_VERTEX declares one uniform of each type the Program setters write, and uses every one of
them, so that no driver optimises one away and each has a location to write and read back.
"""

UNIFORMS_VERTEX = """#version 330 core
layout(location = 0) in vec3 position;
uniform mat4 u_mat;
uniform vec4 u_vec4;
uniform vec3 u_vec3;
uniform vec2 u_vec2;
uniform float u_float;
uniform int u_int;
void main() {
    vec4 offset = u_vec4 + vec4(u_vec3, 0.0) + vec4(u_vec2, 0.0, 0.0) + vec4(u_float * float(u_int));
    gl_Position = u_mat * vec4(position, 1.0) + offset;
}
"""

WHITE_FRAGMENT = """#version 330 core
out vec4 color;
void main() { color = vec4(1.0); }
"""

# A missing semicolon: the stage does not compile.
BROKEN_FRAGMENT = """#version 330 core
out vec4 color;
void main() { color = vec4(1.0) }
"""
