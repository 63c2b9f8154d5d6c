"""The docstrings of the type stubs, merged in by generate.py.

DOCS[module][qualified name] is the docstring of that class, function, property or attribute ("" is
the module's own). Members every enumeration has take theirs from ENUM_COMMON, and `__repr__` from
COMMON, unless DOCS gives one. Enumeration members without an entry are documented by their value.
Each text says what the call does, its units, what it raises and what it keeps alive, and is checked
against src/renderer and bindings/; generate.py fails on an entry that names nothing.

renderer_draw's and zentrova's texts are read at run time too: they are the tables installed with the
modules (python/_renderer_docs), taken from there. renderer_bindings keeps bare signatures at run time, so
its texts are here, for the stubs only.
"""

from _renderer_docs.common import COMMON, ENUM_COMMON  # noqa: F401
from _renderer_docs.renderer_draw_table import DOCS as _DRAW_DOCS
from _renderer_docs.zentrova_table import DOCS as _ZENTROVA_DOCS


def _cache(name, item, kind):
    """What ShaderManager and TextureManager share, for items of class `kind`."""
    items = f"{item}s"
    return {
        name: f"A cache of {items} by name, in 128 slots kept dense: slots 0 to count-1 always hold a {item} "
        f"(deleting moves the last entry into the freed slot). It keeps its {items} alive and returns the same "
        f"Python object for a cached {item}. Iterating gives the {items} in slot order.",
        f"{name}.__init__": "An empty cache.",
        f"{name}.Get{kind}": f"The {item} cached under `name`, or None: check before use.",
        f"{name}.Delete{kind}": "Removes the entry `name` (nothing happens when there is none); the last entry "
        f"moves into its slot. The {item} lives on while other references hold it.",
        f"{name}.Get{kind}ByIndex": f"The {item} in slot `index`; IndexError at or beyond the count (TypeError for "
        "a negative index).",
        f"{name}.GetNum{kind}s": f"The number of cached {items}.",
        f"{name}.__getitem__": f"`manager[name]` is Get{kind} (None for a missing name); `manager[index]` is "
        f"Get{kind}ByIndex (IndexError past the end).",
        f"{name}.__len__": f"The number of cached {items}.",
        f"{name}.__iter__": f"The cached {items} in slot order (iteration runs through `manager[index]` until "
        "IndexError).",
    }


DOCS = {
    "renderer_bindings": {
        "": """
            Python bindings of the renderer library: windows with an OpenGL context (a GLFW window, or headless
            EGL), keyboard and mouse events and state, shaders and programs with uniforms from NumPy, vertex and
            index buffers, images and textures, a camera record, and caches of programs and textures.

            The module makes real OpenGL objects but issues no draw calls. Every GL object belongs to the
            context that was current when it was made: create a Window first. Array parameters accept NumPy
            arrays of any type and layout, lists and zentrova vectors; they are converted with NumPy's unchecked
            cast, so out-of-range values wrap instead of raising.
        """,
        # ------------------------------------------------------------------ windows
        "WindowBackend": """
            Which kind of window and context a Window makes. TYPE_GLFW: a GLFW window (needs a display, or
            Xvfb). TYPE_EGL: a headless EGL context, no display needed and no input events. TYPE_NONE (the
            WindowConfig default): GLFW when a display is reachable, else EGL; `Window.backend` then tells which.
        """,
        "WindowConfig": """
            The settings a Window is made from: a plain record, read once by `Window(config)`. Reading a field
            that holds a value type (`clear_color`, `backend`) gives a view into the record that keeps the record
            alive: `config.clear_color.x = 1.0` changes the config.
        """,
        "WindowConfig.__init__": "The defaults: 1024 x 768 pixels, title 'Application Window', back-end TYPE_NONE "
        "(choose), clear colour (0.2, 0.2, 0.2, 1), OpenGL 3.3 core.",
        "WindowConfig.backend": "The back-end to use (WindowBackend); TYPE_NONE chooses GLFW when a display is "
        "reachable, else EGL.",
        "WindowConfig.clear_color": "The colour Begin() clears to, as RGBA floats from 0 to 1 (a zentrova.Vector4f "
        "view into the record).",
        "WindowConfig.gl_version_major": "Major version of the OpenGL core context to create (default 3).",
        "WindowConfig.gl_version_minor": "Minor version of the OpenGL core context to create (default 3).",
        "WindowConfig.width": "Width in pixels, 1 to 16384 (default 1024).",
        "WindowConfig.height": "Height in pixels, 1 to 16384 (default 768).",
        "WindowConfig.title": "The GLFW window's title (default 'Application Window'); unused by EGL.",
        "WindowConfig.__repr__": "A multi-line text form, `<WindowConfig` followed by one `field: value` line per "
        "field and `>`.",
        "Window": """
            A window with its own OpenGL context: a GLFW window, or a headless EGL context (a pbuffer or
            surfaceless). Creating it makes its context current. Every GL object made while its context is
            current belongs to it; when the Window is destroyed its context and those GL objects go, the Python
            objects stay safe to drop, and using them raises RuntimeError. The window keeps its registered
            handlers alive until they are replaced, unregistered or the window goes.
        """,
        "Window.__init__": """
            Opens a window: from a WindowConfig, or `width` x `height` pixels with `backend` (default
            WindowBackend.TYPE_GLFW) and the other settings at their defaults. Its context becomes current.
            Raises ValueError for a size outside 1 to 16384, and RuntimeError with what to install or change when
            the back-end cannot be created (no display for GLFW, no EGL, an OpenGL version the driver lacks).
        """,
        "Window.Begin": """
            Starts a frame: makes this window's context current on the calling thread (whatever other GL code
            made current before), processes window events, which runs the registered handlers (GLFW), sets the
            viewport to the framebuffer size, and clears the colour buffer to the clear colour and the depth buffer
            (to the GL clear depth, 1 unless changed). It sets no other
            GL state: depth testing, blending and culling stay as they are. An exception raised by a handler
            leaves Begin() as that same exception; the window stays usable. After a close request `active` is
            False.
        """,
        "Window.End": "Ends a frame: makes this window's context current and shows the frame (GLFW swaps buffers; "
        "EGL flushes the GL commands).",
        "Window.RequestClose": "Marks the window for closing: `active` becomes False at once (the GLFW window "
        "stays open until the Window is destroyed).",
        "Window.EnableCursor": "Shows the cursor and frees it (GLFW); does nothing on EGL.",
        "Window.DisableCursor": "Hides the cursor and locks it to the window, for mouse-look (GLFW); does nothing "
        "on EGL.",
        "Window.SetClearColor": "Sets the colour Begin() clears to: 4 RGBA values from 0 to 1, in any array-like "
        "of 4 elements (a list, a NumPy array, a zentrova.Vector4f), cast to float32. Raises RuntimeError for "
        "another element count.",
        "Window.RegisterKeyboardCallback": """
            Calls `handler(key, action, mods)` for each key event, inside Begin(): `key` a Keys value, `action` a
            KeyAction value, `mods` GLFW's modifier bits (1 shift, 2 control, 4 alt, 8 super), all ints. Replaces
            the previous handler; None unregisters. The window keeps the handler alive. EGL windows have no input
            events.
        """,
        "Window.RegisterMouseButtonCallback": """
            Calls `handler(button, action, x, y)` for each mouse button event, inside Begin(): `button` a Mouse
            value, `action` a ButtonAction value (ints), `x`, `y` the cursor position in window coordinates from
            the top left (floats). Replaces the previous handler; None unregisters. The window keeps the handler
            alive.
        """,
        "Window.RegisterMouseMoveCallback": "Calls `handler(x, y)` whenever the cursor moves, inside Begin(), with "
        "its position in window coordinates from the top left (floats). Replaces the previous handler; None "
        "unregisters. The window keeps the handler alive.",
        "Window.RegisterScrollCallback": "Calls `handler(x_offset, y_offset)` for each scroll event, inside "
        "Begin() (floats; y for the usual wheel). Replaces the previous handler; None unregisters. The window keeps "
        "the handler alive.",
        "Window.RegisterResizeCallback": "Calls `handler(width, height)` when the framebuffer is resized, inside "
        "Begin(), with the new size in pixels (ints); `width` and `height` already hold it. Replaces the previous "
        "handler; None unregisters. The window keeps the handler alive.",
        "Window.__repr__": "A multi-line text form, `<Window` followed by `title`, `active`, `width`, `height`, "
        "`clear_color` and `backend` lines and `>`.",
        "Window.active": "True until RequestClose() is called or the user closes the GLFW window (seen by Begin()).",
        "Window.backend": "The back-end in use: TYPE_GLFW or TYPE_EGL, never TYPE_NONE.",
        "Window.clear_color": "The clear colour (RGBA floats), as a copy: change it with SetClearColor().",
        "Window.width": "Width in pixels: the configured width, then the framebuffer width of the last resize.",
        "Window.height": "Height in pixels: the configured height, then the framebuffer height of the last resize.",
        "Window.title": "The title the window was made with.",
        # ------------------------------------------------------------------ input codes
        "KeyAction": "What happened to a key, as the keyboard handler's `action` receives it: RELEASED (0), "
        "PRESSED (1), REPEAT (2, held down).",
        "Keys": "Keyboard key codes: the values the keyboard handler's `key` receives and InputManager tracks "
        "(GLFW's key codes, 32 to 348). Any int is accepted where a key is; codes outside 0 to 348 are ignored.",
        "ButtonAction": "What happened to a mouse button, as the mouse button handler's `action` receives it: "
        "BUTTON_RELEASED (0), BUTTON_PRESSED (1).",
        "Mouse": "Mouse button codes: BUTTON_LEFT (0), BUTTON_RIGHT (1), BUTTON_MIDDLE (2). InputManager tracks "
        "buttons 0 to 7.",
        # ------------------------------------------------------------------ shaders
        "ShaderType": "The stage a Shader compiles for. GEOMETRY needs OpenGL 3.2, the TESSELLATION stages 4.0 and "
        "COMPUTE 4.3: Shader raises RuntimeError when the current context lacks the stage.",
        "Shader": "One compiled GLSL shader stage. Programs compile their own two stages, so a Shader on its own "
        "is for checking that a source compiles.",
        "Shader.__init__": """
            Compiles `source` (GLSL text, not a path) as a `type` stage now. A failed compilation does not raise:
            `compiled` is False and the GL info log is logged at error level. Raises ValueError for a None name
            or source, and RuntimeError without a current context or when the context lacks the stage.
        """,
        "Shader.compiled": "True when the source compiled.",
        "Shader.name": "The name given at construction.",
        "Shader.opengl_id": "The OpenGL shader object name.",
        "Shader.source": "The GLSL source text.",
        "Shader.type": "The stage (ShaderType).",
        "Program": """
            A linked GLSL program of a vertex and a fragment stage. The uniform setters write into the program
            whether or not it is bound, look each name's location up once, and ignore a name the program does
            not have (as OpenGL does with location -1) and every call on a program that did not link. Names end
            at an embedded NUL. Bind, Unbind and the setters raise RuntimeError when the program's context is
            not current or its window was destroyed.
        """,
        "Program.__init__": """
            Compiles `vertex_source` and `fragment_source` (GLSL text, not paths) and links them now. A failure
            does not raise: `linked` is False and the GL info logs are logged at error level. Raises ValueError
            for a None name or source, and RuntimeError without a current context.
        """,
        "Program.Bind": "Makes this the current program (glUseProgram). Raises RuntimeError when it did not link.",
        "Program.Unbind": "Leaves no program current (glUseProgram(0)).",
        "Program.SetInt": "Sets the int (or bool, sampler, image) uniform `name` to `value`, a 32-bit int "
        "(enumeration members and NumPy integers accepted; TypeError beyond 32 bits). A sampler's value is a "
        "texture unit number. Raises ValueError naming the uniform and its GLSL type for a uniform of another "
        "type (a uint: use renderer_draw.set_uniform); an unknown name is ignored. The other setters check the "
        "same way.",
        "Program.SetFloat": "Sets the float (or bool) uniform `name` to `value`, stored as float32.",
        "Program.SetVec2": "Sets the vec2 uniform `name` from any array-like of exactly 2 elements (any shape; a "
        "zentrova.Vector2f too), cast to float32. Raises RuntimeError for another count.",
        "Program.SetVec3": "Sets the vec3 uniform `name` from any array-like of exactly 3 elements (any shape; a "
        "zentrova.Vector3f too), cast to float32. Raises RuntimeError for another count.",
        "Program.SetVec4": "Sets the vec4 uniform `name` from any array-like of exactly 4 elements (any shape; a "
        "zentrova.Vector4f too), cast to float32. Raises RuntimeError for another count.",
        "Program.SetMat4": """
            Sets the mat4 uniform `name` from a (4, 4) array-like, read in its logical order: `matrix[r][c]` is
            row r, column c of the GLSL matrix, so a matrix written row by row in NumPy arrives as written and
            `matrix.T` gives its transpose. Cast to float32; raises RuntimeError for another shape.
        """,
        "Program.linked": "True when both stages compiled and the program linked.",
        "Program.name": "The name given at construction.",
        "Program.num_shaders": "The number of stages attached: 2.",
        "Program.opengl_id": "The OpenGL program object name.",
        # ------------------------------------------------------------------ buffers
        "ElementType": "The type of one vertex attribute: FLOAT_n is n float32 components, INT_n n int32 components "
        "(4 bytes each). INT types reach the shader as integers (glVertexAttribIPointer), for `int` and `ivecN` "
        "inputs. VertexBuffer converts its data to float32, so an INT element reads float32 bit patterns: write "
        "integers as `numpy.array(values, numpy.int32).view(numpy.float32)`.",
        "BufferElement": """
            One vertex attribute of a layout: a plain record. The constructor derives `count` and `size` from
            the type; assigning one field never recomputes another, and the layout that holds the element sets
            `offset`.
        """,
        "BufferElement.__init__": "An element named `name` of type `type`, with the `normalized` flag. Without "
        "arguments: 'none', FLOAT_3, not normalized.",
        "BufferElement.name": "The attribute's name. Informational: attributes are matched to shader inputs by "
        "location, not by name.",
        "BufferElement.type": "The ElementType.",
        "BufferElement.count": "Number of components (1 to 4), from the type.",
        "BufferElement.size": "Size in bytes (4 per component), from the type.",
        "BufferElement.offset": "Byte offset of the attribute within a vertex; set by the layout.",
        "BufferElement.normalized": "Passed to OpenGL with FLOAT elements, whose float32 data it does not change; INT "
        "elements ignore it. It matters to code that reads the layout.",
        "BufferLayout": """
            The interleaved vertex format of a VertexBuffer: elements in order, each at the running byte offset,
            the stride their total size. When the buffer is added to a VertexArray, element i feeds attribute
            location i (counting on from the attributes the vertex array already has); names are not matched,
            so give the shader's inputs `layout(location = i)`.
        """,
        "BufferLayout.__init__": """
            An empty layout, or one from a list of `[name, type, normalized]` lists (str, ElementType, bool).
            Only lists are read: a tuple as an element raises RuntimeError, as the outer sequence TypeError. A
            list built beforehand needs the annotation `list[list[str | ElementType | bool]]` for a type checker.
        """,
        "BufferLayout.AddElement": "Appends a copy of `element` at the current stride, which grows by its size. "
        "Raises OverflowError past 4294967295 bytes.",
        "BufferLayout.GetElementByIndex": "A copy of element `index`; IndexError at or beyond the element count "
        "(TypeError for a negative index).",
        "BufferLayout.__getitem__": "As GetElementByIndex: a copy of element `index`; IndexError at or beyond the "
        "element count.",
        "BufferLayout.__len__": "The number of elements.",
        "BufferLayout.num_elements": "The number of elements.",
        "BufferLayout.stride": "The size of one vertex in bytes: the sum of the element sizes.",
        "BufferUsage": "How often a buffer's data is expected to change: STATIC (GL_STATIC_DRAW) or DYNAMIC "
        "(GL_DYNAMIC_DRAW). A hint to the driver only.",
        "VertexBuffer": "An OpenGL array buffer of float32 vertex data with its layout (a copy of the layout).",
        "VertexBuffer.__init__": """
            Uploads `data` to a new buffer: any array-like, cast to float32 (a C-contiguous float32 array is read
            in place) and read as one block in row-major order; its size in bytes is 4 per element, whatever the
            layout says. Raises OverflowError for 2**30 floats or more, and RuntimeError without a current
            context.
        """,
        "VertexBuffer.Bind": "Binds the buffer to GL_ARRAY_BUFFER.",
        "VertexBuffer.Unbind": "Leaves GL_ARRAY_BUFFER unbound.",
        "VertexBuffer.Resize": "Reallocates the buffer to `buffer_size` bytes; its contents are then undefined.",
        "VertexBuffer.UpdateData": "Writes `data` (cast to float32) from the start of the buffer; when it holds "
        "more bytes than the buffer, the buffer is reallocated to that size. Bytes past the data stay as they "
        "were. Raises OverflowError for 2**30 floats or more.",
        "VertexBuffer.layout": "A copy of the buffer's layout.",
        "VertexBuffer.opengl_id": "The OpenGL buffer object name.",
        "VertexBuffer.size": "The buffer's size in bytes.",
        "VertexBuffer.usage": "The usage hint (BufferUsage).",
        "IndexBuffer": "An OpenGL element array buffer of uint32 indices.",
        "IndexBuffer.__init__": """
            Uploads `indices`, cast to uint32 with NumPy's unchecked cast: in an integer array, -1 becomes
            4294967295 (NumPy 2 refuses such a value in a Python list with TypeError). A C-contiguous uint32 array
            is read in place. Raises OverflowError for 2**32 indices or more, and RuntimeError without a current
            context.
        """,
        "IndexBuffer.Bind": "Binds the buffer to GL_ELEMENT_ARRAY_BUFFER, which records it in the bound vertex array.",
        "IndexBuffer.Unbind": "Unbinds GL_ELEMENT_ARRAY_BUFFER (from the bound vertex array too).",
        "IndexBuffer.count": "The number of indices.",
        "IndexBuffer.opengl_id": "The OpenGL buffer object name.",
        "VertexArray": "An OpenGL vertex array object: the vertex buffers whose attributes it feeds and an index "
        "buffer. It keeps every buffer given to it alive.",
        "VertexArray.__init__": "A new, empty vertex array. Raises RuntimeError without a current context.",
        "VertexArray.AddVertexBuffer": """
            Adds one attribute per element of the buffer's layout, at locations `num_attribs`,
            `num_attribs + 1`, ... (INT types as integer attributes), and keeps the buffer alive. With
            `is_instanced`, the attributes advance once per instance (divisor 1). Raises ValueError for None or
            when the attributes would exceed GL_MAX_VERTEX_ATTRIBS.
        """,
        "VertexArray.SetIndexBuffer": "Makes `buffer` the vertex array's index buffer, replacing any earlier one, "
        "and keeps it alive. Raises ValueError for None.",
        "VertexArray.Bind": "Binds the vertex array (glBindVertexArray).",
        "VertexArray.Unbind": "Leaves no vertex array bound.",
        "VertexArray.num_attribs": "The number of attribute locations set up so far (the next buffer starts here).",
        "VertexArray.num_buffers": "The number of vertex buffers added.",
        "VertexArray.opengl_id": "The OpenGL vertex array object name.",
        # ------------------------------------------------------------------ images and textures
        "TextureFormat": "The channel order of an image's pixels: RGBA for 4 channels, RGB otherwise, for every image "
        "the module makes (decoded files, arrays). BGRA, DEPTH and STENCIL are not produced by this module.",
        "StorageType": "The type of one channel value: images the module makes are always UINT_8 (one byte per "
        "channel); only UINT_8 images can become textures.",
        "TextureData": """
            An image in main memory: `height` rows of `width` pixels of `channels` bytes, rows from the top as in
            the file. It owns its pixels; a Texture made from it and every numpy() view keep it alive.
        """,
        "TextureData.__init__": """
            Decodes a PNG or JPEG file at `path` (str, bytes or bytearray; not a pathlib.Path) into 8-bit RGB or
            RGBA; or copies a (height, width, channels, ...) array-like, cast to uint8 with NumPy's unchecked
            cast (uint16 300 becomes 44; further dimensions are ignored). Raises RuntimeError for a missing,
            unreadable, broken or oversized (beyond 16384 x 16384) file, or an array of fewer than 3
            dimensions, and ValueError for None or a path with a NUL character.
        """,
        "TextureData.numpy": """
            A writable (height, width, channels) uint8 NumPy view of the pixels, not a copy, which keeps this
            TextureData alive. Writing to it changes this image only: a Texture already made from it keeps what
            was uploaded. An image without pixels gives a separate zero-filled array.
        """,
        "TextureData.channels": "Bytes per pixel: 3 (RGB) or 4 (RGBA) for decoded files; the array's third "
        "extent for arrays.",
        "TextureData.format": "RGBA for 4 channels, RGB otherwise.",
        "TextureData.width": "Width in pixels.",
        "TextureData.height": "Height in pixels.",
        "TextureData.image_path": "The path the image was decoded from; empty for an image made from an array.",
        "TextureData.storage": "The channel type: always UINT_8.",
        "TextureWrap": "How texture coordinates outside 0..1 are handled: REPEAT, REPEAT_MIRROR (GL_MIRRORED_REPEAT), "
        "CLAMP_TO_EDGE, CLAMP_TO_BORDER (the border colour).",
        "TextureFilter": "How texels are sampled: NEAREST, LINEAR, and for minification the four MIPMAP forms "
        "(mipmaps are generated at upload).",
        "TextureIntFormat": "The GL internal format of a texture, from the image's channel count: RED (1), RG (2), "
        "RGB (3), RGBA (4). DEPTH and DEPTH_STENCIL are not made by this module.",
        "Texture": """
            A 2D OpenGL texture made from an image, uploaded at construction, with mipmaps. It keeps its
            TextureData alive. Defaults: min filter LINEAR_MIPMAP_LINEAR, mag filter LINEAR, wrap REPEAT on both
            axes, border colour (0, 0, 0, 0). Setting a property applies it to the GL texture at once, without
            disturbing the current binding.
        """,
        "Texture.__init__": """
            Uploads a TextureData (kept alive), or decodes the image file at `path` (str, bytes or bytearray)
            first; the current context is checked before the file is read. Raises RuntimeError without a current
            context, for a file TextureData refuses, or an image larger than GL_MAX_TEXTURE_SIZE, and ValueError
            for a storage other than UINT_8 or a channel count outside 1 to 4.
        """,
        "Texture.Bind": "Makes texture unit 0 active and binds the texture to GL_TEXTURE_2D there, so a sampler "
        "uniform reads it with the value 0. Other units need renderer_draw.bind_texture or the system GL.",
        "Texture.Unbind": "Makes texture unit 0 active and unbinds GL_TEXTURE_2D there.",
        "Texture.texture_data": "The TextureData the texture was made from: the same object each time. Its pixels "
        "may have been changed since the upload.",
        "Texture.internal_format": "The GL internal format (TextureIntFormat), from the channel count.",
        "Texture.border_color": "The border colour for CLAMP_TO_BORDER, RGBA floats 0..1. Reading gives a copy: "
        "assign a whole zentrova.Vector4f to change it.",
        "Texture.min_filter": "The minification filter (TextureFilter); default LINEAR_MIPMAP_LINEAR.",
        "Texture.mag_filter": "The magnification filter: NEAREST or LINEAR (default); a MIPMAP filter raises "
        "ValueError.",
        "Texture.wrap_mode_u": "Wrapping along u (GL_TEXTURE_WRAP_S); default REPEAT.",
        "Texture.wrap_mode_v": "Wrapping along v (GL_TEXTURE_WRAP_T); default REPEAT.",
        # ------------------------------------------------------------------ managers
        "InputManager": """
            The current keyboard, mouse and scroll state, fed from window events and queried by code. Nothing
            feeds it by itself: register its Callback methods (or your own handlers calling them) with a Window.
            Tracks key codes 0 to 348 and buttons 0 to 7; codes outside are ignored and read as not down.
        """,
        "InputManager.__init__": "A manager with nothing down, the cursor at (0, 0) and no scroll.",
        "InputManager.CallbackKey": "Records a key event: PRESSED and REPEAT mark `key` down, RELEASED up; other "
        "actions change nothing. Takes the keyboard handler's first two arguments.",
        "InputManager.CallbackMouseButton": "Records a mouse button event: BUTTON_PRESSED marks `button` down, "
        "BUTTON_RELEASED up, and the cursor position becomes (x, y). Fits RegisterMouseButtonCallback as it is.",
        "InputManager.CallbackMouseMove": "Records the cursor position (x, y). Fits RegisterMouseMoveCallback as it "
        "is.",
        "InputManager.CallbackScroll": "Records a scroll event: sets the last offsets and adds them to the "
        "accumulated scroll. Fits RegisterScrollCallback as it is.",
        "InputManager.IsKeyDown": "True while `key` (a Keys member or an int) is down.",
        "InputManager.IsMouseDown": "True while `button` (a Mouse member or an int) is down.",
        "InputManager.GetCursorPosition": "The last cursor position, in window coordinates from the top left (a new "
        "zentrova.Vector2f).",
        "InputManager.GetScrollOffX": "The x offset of the last scroll event.",
        "InputManager.GetScrollOffY": "The y offset of the last scroll event.",
        "InputManager.GetScrollAccumX": "The sum of all x scroll offsets so far.",
        "InputManager.GetScrollAccumY": "The sum of all y scroll offsets so far.",
        **_cache("ShaderManager", "program", "Program"),
        "ShaderManager.LoadProgram": """
            Builds `Program(name, vertex_source, fragment_source)` from GLSL source text (not file paths) and
            caches it under `name`, replacing an entry of that name: loading a name again builds a new program,
            it does not return the cached one. A program that failed to link is cached as it is. Raises
            ValueError when all 128 slots hold other names, and what Program raises.
        """,
        "ShaderManager.CacheProgram": "Caches `program` under its own name, replacing an entry of that name. Raises "
        "ValueError for None or when all 128 slots hold other names.",
        **_cache("TextureManager", "texture", "Texture"),
        "TextureManager.LoadTexture": """
            Decodes the image file at `path` into a new Texture and caches it under `name`, replacing an entry of
            that name: loading a name again decodes the file again, it does not return the cached texture.
            Raises what Texture(path) raises, and ValueError when all 128 slots hold other names (checked before
            the file is read); the cache is then unchanged.
        """,
        "TextureManager.CacheTexture": "Caches `texture` under `name`, replacing an entry of that name. Raises "
        "ValueError for None or when all 128 slots hold other names.",
        # ------------------------------------------------------------------ camera
        "ProjectionType": "PERSPECTIVE (uses `fov` and `aspect`) or ORTHOGRAPHIC (uses `width` and `height`).",
        "ProjectionData": """
            How a camera projects: a plain record, stored as given and unchecked. PERSPECTIVE uses `fov` and
            `aspect`, ORTHOGRAPHIC `width` and `height`; both use `near` and `far`. Reading `projection` gives a
            view into the record that keeps it alive.
        """,
        "ProjectionData.__init__": "The defaults: PERSPECTIVE, fov 45 degrees, aspect 1, width and height 2, near "
        "0.1, far 1000.",
        "ProjectionData.projection": "The projection type (ProjectionType).",
        "ProjectionData.fov": "Vertical field of view in degrees (perspective).",
        "ProjectionData.aspect": "Width divided by height of the view (perspective).",
        "ProjectionData.width": "Width of the view volume in world units (orthographic).",
        "ProjectionData.height": "Height of the view volume in world units (orthographic).",
        "ProjectionData.near": "Distance to the near clipping plane, in world units.",
        "ProjectionData.far": "Distance to the far clipping plane, in world units.",
        "Camera": """
            A camera at `position` looking at `target`, `up` giving its roll, with a look-at view and the given
            projection, computed once from copies of the arguments. From Python it can be made and printed only:
            its matrices come from renderer_draw (view_matrix, projection_matrix) or your own code.
        """,
        "Camera.__init__": "A camera from three zentrova.Vector3f (tuples and arrays are refused with TypeError) "
        "and a ProjectionData, all copied. Raises ValueError for a projection type that names none.",
        "Camera.__repr__": "The text form, `Camera(position=..., target=..., up=..., projection=ProjectionData(...))`.",
        "check_image_shape": "Logs the shape and the strides (in bytes) of `image`, cast to uint8, at info level, "
        "one line per axis. For checking how an array reaches TextureData.",
    },
    "renderer_draw": _DRAW_DOCS,
    "zentrova": _ZENTROVA_DOCS,
}
