"""What GL holds for a buffer or a vertex attribute, read back through PyOpenGL (in the test process or a
child's)."""

import numpy as np


def buffer_bytes(GL, buffer_id):
    """The whole data store of a GL buffer, read back through the copy-read target."""
    from OpenGL.raw.GL.VERSION.GL_1_5 import glGetBufferSubData

    previous = GL.glGetIntegerv(GL.GL_COPY_READ_BUFFER_BINDING)
    GL.glBindBuffer(GL.GL_COPY_READ_BUFFER, buffer_id)
    try:
        size = int(GL.glGetBufferParameteriv(GL.GL_COPY_READ_BUFFER, GL.GL_BUFFER_SIZE))
        out = np.zeros(size, np.uint8)
        if size:
            glGetBufferSubData(GL.GL_COPY_READ_BUFFER, 0, size, out)
    finally:
        GL.glBindBuffer(GL.GL_COPY_READ_BUFFER, int(previous))
    return out.tobytes()


def attribute_state(GL, index):
    """What GL holds for vertex attribute `index` of the bound vertex array."""

    def read(pname):
        value = np.zeros(4, np.int32)
        GL.glGetVertexAttribiv(index, pname, value)
        return int(value[0])

    return {
        "enabled": read(GL.GL_VERTEX_ATTRIB_ARRAY_ENABLED),
        "size": read(GL.GL_VERTEX_ATTRIB_ARRAY_SIZE),
        "type": read(GL.GL_VERTEX_ATTRIB_ARRAY_TYPE),
        "normalized": read(GL.GL_VERTEX_ATTRIB_ARRAY_NORMALIZED),
        "stride": read(GL.GL_VERTEX_ATTRIB_ARRAY_STRIDE),
        "integer": read(GL.GL_VERTEX_ATTRIB_ARRAY_INTEGER),
        "divisor": read(GL.GL_VERTEX_ATTRIB_ARRAY_DIVISOR),
        "buffer": read(GL.GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING),
        "offset": int(GL.glGetVertexAttribPointerv(index, GL.GL_VERTEX_ATTRIB_ARRAY_POINTER) or 0),
    }
