"""The docstrings of the type stubs, merged in by generate.py.

DOCS[module][qualified name] is the docstring of that class, function, property or attribute ("" is
the module's own). Members every enumeration has take theirs from ENUM_COMMON, and `__repr__` from
COMMON, unless DOCS gives one. Enumeration members without an entry are documented by their value.
Each text says what the call does, its units, what it raises and what it keeps alive, and is checked
against src/renderer and bindings/; generate.py fails on an entry that names nothing.
"""

ENUM_COMMON = {
    "__init__": "The member whose integer value is `value`. A value that names no member still makes an object, "
    "whose name shows as `???`.",
    "__eq__": "Compares integer values: a member equals an int, or a member of another enumeration, of the same "
    "value (`Keys.KEY_A == 65`).",
    "__ne__": "The negation of `==`.",
    "__hash__": "The hash of the integer value, so that members serve as dictionary keys.",
    "__index__": "The integer value, so that a member is accepted wherever an int is "
    "(`input_manager.IsKeyDown(Keys.KEY_A)`).",
    "__int__": "The integer value.",
    "__getstate__": "Pickling: the state is the integer value.",
    "__setstate__": "Pickling: restores the member from its integer value.",
    "__repr__": "The member with its value, for example `<Keys.KEY_A: 65>`.",
    "__str__": "The qualified member name, for example `Keys.KEY_A`.",
    "name": "The member's name as the module spells it, for example `'KEY_A'`.",
    "value": "The member's integer value.",
}

COMMON = {
    "__repr__": "The object's text form, `ClassName(field=value, ...)`, with the values of its fields.",
}


def _vector(name, size):
    components = "xyzw"[:size]
    docs = {
        name: f"A value type of {size} float32 components ({', '.join(components)}), as the renderer's math "
        "library stores them. It supports indexing (negative indices count from the end), `len`, iteration, "
        "`==` (with another vector of the same type only), pickling and the buffer protocol: "
        f"`numpy.asarray(v)` is a writable float32 view of shape ({size},), so a vector is accepted wherever the "
        "modules take an array. Vectors are mutable and therefore unhashable.",
        f"{name}.__init__": "A zero vector, or one of the given components (ints, floats, NumPy scalars), stored as "
        "float32.",
        f"{name}.__getitem__": f"Component `index` (0 to {size - 1}, or negative from the end); IndexError outside.",
        f"{name}.__setitem__": f"Sets component `index` (0 to {size - 1}, or negative from the end) to `value`, "
        "stored as float32; IndexError outside.",
        f"{name}.__len__": f"Always {size}.",
        f"{name}.__iter__": "The components in order, as Python floats.",
        f"{name}.__eq__": f"True when `other` is a {name} with equal components; any other type compares by "
        "identity (NotImplemented).",
        f"{name}.__ne__": "The negation of `==`.",
        f"{name}.__getstate__": "Pickling: the components as a tuple of floats.",
        f"{name}.__setstate__": f"Pickling: restores the components from a tuple of {size} floats; ValueError for "
        "another count.",
        f"{name}.__buffer__": f"The buffer protocol: a writable view of the {size} float32 components.",
        f"{name}.__repr__": f"The text form, for example `{name}({', '.join(str(i + 1) for i in range(size))})`.",
    }
    for component in components:
        docs[f"{name}.{component}"] = f"The {component} component (float32)."
    return docs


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
        "Program.SetInt": "Sets the int (or sampler) uniform `name` to `value`, a 32-bit int (enumeration members "
        "and NumPy integers accepted; TypeError beyond 32 bits). A sampler's value is a texture unit number.",
        "Program.SetFloat": "Sets the float uniform `name` to `value`, stored as float32.",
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
    "renderer_draw": {
        "": """
            The draw step for renderer_bindings: draw calls, render state, texture units, textures of every
            format and kind, offscreen render targets, readback, camera matrices, attribute linking, shader
            logs and image files, GPU buffers and blocks, programs of any stages, compute, queries, transform
            feedback and indirect draws, so that a frame needs no second GL library. It takes renderer_bindings
            objects directly, and works on the context
            that is current (the last Window created or begun). Everything raises RuntimeError without one.
        """,
        "Primitive": "What draw() assembles from the vertices: POINTS, LINES, LINE_STRIP, TRIANGLES (the default), "
        "TRIANGLE_STRIP, TRIANGLE_FAN, or PATCHES of set_patch_vertices() vertices each for a program with a "
        "TESSELLATION_EVALUATION stage (OpenGL 4.0).",
        "draw": """
            Draws from `vertex_array` with the program that is bound (Program.Bind()): its index buffer's
            indices when it has one, else its vertices in order; `count` items from `first` (default: all from
            `first`), `instances` times (instanced when not 1). The vertex array is bound for the draw only: the
            binding before it is put back. Raises ValueError instead of reading outside a buffer (counted from
            the strides and offsets GL was given and the buffers' sizes): a negative value, a range past the
            end, an index at or beyond the vertex count, more instances than a per-instance buffer holds (a
            divisor of n serving n instances per record; buffers linked by link_buffer count as vertex buffers
            do), or an element buffer in GL that is not the array's index buffer (replaced by a Bind()/Unbind()
            while the array was bound). Primitive.PATCHES needs OpenGL 4.0 and a bound program with a
            TESSELLATION_EVALUATION stage (ValueError otherwise). Raises RuntimeError when no program is bound.
        """,
        "make_current": "Makes the context of `window` current on this thread, as Window.Begin() does, without "
        "processing events or clearing.",
        "current": """
            A context manager: `with current(window):` makes the context of `window` current for the block and
            then puts back what was current before it, another window's context, another GL library's, or none.
            `as` gives the window. Raises TypeError for anything but a Window.
        """,
        "CurrentContext": "What current(window) returns: the context manager of one `with` block.",
        "CurrentContext.__enter__": "Makes the window's context current and returns the window.",
        "CurrentContext.__exit__": "Puts back the context that was current before __enter__; exceptions are not "
        "suppressed.",
        "bind_texture": "Makes texture unit `unit` active and binds `texture` there, for a sampler uniform set to "
        "`unit`; the unit keeps the texture alive until another texture of its kind is bound there through "
        "renderer_draw, or the Window goes. Raises ValueError for a unit below 0 or beyond what the context has.",
        "texture_id": "The OpenGL texture name of `texture`, for use with other GL code.",
        "update_texture": """
            Writes `array`, a uint8 NumPy array of shape (height, width, channels), into `texture` at pixel
            (x, y), counted from the image's first row, and into its TextureData; mipmaps are regenerated when
            the texture uses them. The pixels are not cast: other dtypes or shapes raise ValueError, as do a
            channel count other than the texture's and a region outside it.
        """,
        "set_depth_test": "Enables or disables depth testing and sets, in either case, its comparison `func` "
        "(never, less, equal, lequal, greater, notequal, gequal, always) and whether depth is written (`write`, "
        "the depth mask). Unknown names raise ValueError listing the accepted ones, before anything changes.",
        "set_blend": """
            Enables or disables blending and sets, in either case, the factors for colour (`src`, `dst`) and
            alpha (`src_alpha`, `dst_alpha`, by default the colour ones) and the `equation` (add, subtract,
            reverse_subtract, min, max). Factors: zero, one, src_color, one_minus_src_color, dst_color,
            one_minus_dst_color, src_alpha, one_minus_src_alpha, dst_alpha, one_minus_dst_alpha, constant_color,
            one_minus_constant_color, constant_alpha, one_minus_constant_alpha, src_alpha_saturate. The default
            is alpha over: source alpha, one minus source alpha, added. Unknown names raise ValueError listing
            the accepted ones, before anything changes.
        """,
        "set_cull_face": "Enables or disables face culling and sets, in either case, which faces are culled "
        "(`face`: back, front, front_and_back) and which winding faces front (`front`: ccw, cw).",
        "set_color_mask": "Which colour channels draws and clears write (glColorMask).",
        "set_polygon_mode": "How triangles are rasterised, for both faces: 'fill', 'line' (wireframe) or 'point'.",
        "set_line_width": "The width of lines in pixels (glLineWidth). Raises ValueError outside the context's "
        "GL_ALIASED_LINE_WIDTH_RANGE.",
        "set_point_size": "The size of points in pixels (glPointSize); with `program` the vertex shader's "
        "gl_PointSize decides instead (GL_PROGRAM_POINT_SIZE). Raises ValueError outside GL_POINT_SIZE_RANGE.",
        "set_patch_vertices": "The vertices of one patch for Primitive.PATCHES draws (glPatchParameteri; OpenGL 4.0; "
        "GL starts at 3). It stays set on the context, like the other render state. Raises ValueError outside "
        "1 .. GL_MAX_PATCH_VERTICES.",
        "set_stencil": """
            Enables or disables the stencil test and sets, in either case, its comparison `func` against `ref`
            through `mask` (glStencilFunc), the operations on stencil fail, depth fail and pass (`fail`,
            `depth_fail`, `pass_`: keep, zero, replace, incr, incr_wrap, decr, decr_wrap, invert;
            glStencilOp) and the bits written (`write_mask`, glStencilMask). Needs a target with a stencil
            buffer (RenderTarget(depth='stencil') or depth='depth32f_stencil8').
        """,
        "clear": "Clears what is given in the bound framebuffer (a RenderTarget between Begin() and End(), or the "
        "window): every colour attachment to `color` (RGBA), depth to `depth`, stencil to `stencil`. Scissor and "
        "write masks apply, as in glClear; GL's own clear values are put back.",
        "blit": """
            Copies the colour of `source` into `destination`, a RenderTarget (attachment by attachment, up to
            the fewer of the two, and depth too when both have the same kind and `filter` is 'nearest') or a
            Window (attachment 0 into its framebuffer; its context must be current), scaled to the
            destination's size with `filter` 'nearest' or 'linear'. A multisampled source is resolved first.
            Raises ValueError for a multisampled destination and for integer colour copied into other formats
            or with 'linear'.
        """,
        "to_image": """
            Pixel data as an opaque RGB picture: a new uint8 array of shape (height, width, 3). One channel
            goes through the colour map `cmap` ('viridis', 'magma', 'gray') between `vmin` and `vmax` (by
            default the data's finite minimum and maximum); two channels show as red and green; three or four
            as colour with alpha dropped, uint8 as it is and other types scaled from vmin .. vmax (default
            0 .. 1). NaN shows black. The notebook pictures (_repr_png_) use it.
        """,
        "IndexBuffer": """
            A renderer_bindings.IndexBuffer of 8-, 16- or 32-bit indices kept as given: a uint8, uint16 or
            uint32 array chooses the index type, with no cast (other dtypes raise ValueError). Attach it with
            VertexArray.SetIndexBuffer; draw() reads it with its own index type, counts `first` in its indices
            and checks its largest index against the vertices like any index buffer.
        """,
        "IndexBuffer.__init__": "An index buffer holding `indices`, a 1-dimensional uint8, uint16 or uint32 array, "
        "with the buffer `usage` hint.",
        "IndexBuffer.index_size": "Bytes of one index: 1, 2 or 4.",
        "IndexBuffer.dtype": "The NumPy dtype of the indices.",
        "TypedTexture": """
            What every texture of renderer_draw has: Texture2D, TextureArray, TextureCube and Texture3D. A
            NumPy dtype (uint8, int8, uint16, int16, uint32, int32, float16, float32) and channel count (1 to
            4) choose the format exactly, with no cast: uint8 as normalised bytes (r8 .. rgba8, sampled as 0 .. 1
            floats), the other integer types as integer formats (r16ui, r32i, ...; usampler and isampler),
            float16 and float32 as float formats. Rows are stored as given: row 0 of the array is v = 0.
            Each texture belongs to the context current when it was made.
        """,
        "TypedTexture.read": "Mipmap level `level` (0: the image itself) as a new array of the texture's dtype and "
        "of the shape it was made from, at that level's size: (height, width[, channels]) for Texture2D, (layers | "
        "6 | depth, height, width[, channels]) for the others; width and height (and a Texture3D's depth) halve "
        "from level to level, never below 1. Raises ValueError for a level outside 0 .. levels - 1.",
        "TypedTexture.write": "Writes `array` (the texture's dtype and channel count, shaped like read()'s) at "
        "`offset` (x, y for Texture2D; x, y, z with z the layer, face or slice) of mipmap level `level`. A write to "
        "level 0 rebuilds the other levels when the texture has mipmaps; a write to another level changes that "
        "level only. Raises ValueError for another dtype or channel count, a level outside 0 .. levels - 1 or a "
        "region outside the level.",
        "TypedTexture.build_mipmaps": "Builds the mipmap levels from level 0 (glGenerateMipmap).",
        "TypedTexture.width": "Width in pixels.",
        "TypedTexture.height": "Height in pixels.",
        "TypedTexture.depth": "Layers (TextureArray), 6 (TextureCube), depth (Texture3D) or 1 (Texture2D).",
        "TypedTexture.format": "The format name: 'r8', 'rgba16f', 'r32ui', 'depth24', ...",
        "TypedTexture.dtype": "The NumPy dtype of one channel, as read() gives it.",
        "TypedTexture.channels": "Channels per pixel, 1 to 4.",
        "TypedTexture.mipmaps": "Whether mipmap levels were built.",
        "TypedTexture.levels": "The mipmap levels read() and write() take: 1 until mipmaps are built, then every "
        "level down to 1 x 1 (or to the max level of level_range at the time they were built).",
        "TypedTexture.opengl_id": "The OpenGL texture name, for other GL code.",
        "TypedTexture.min_filter": "The minifying filter: nearest, linear, nearest_mipmap_nearest, "
        "linear_mipmap_nearest, nearest_mipmap_linear, linear_mipmap_linear. Default linear (with mipmaps "
        "linear_mipmap_linear); nearest for integer formats, which GL cannot filter.",
        "TypedTexture.mag_filter": "The magnifying filter: nearest or linear.",
        "TypedTexture.wrap": "The wrap mode per axis (s, t[, r]): repeat, mirrored_repeat, clamp_to_edge, "
        "clamp_to_border. Assign one name for every axis or one per axis.",
        "TypedTexture.level_range": "The mipmap levels sampling uses, (base, max); default (0, 1000).",
        "TypedTexture.anisotropy": "The maximum anisotropy of filtering, 1 (off) up to the context's "
        "GL_MAX_TEXTURE_MAX_ANISOTROPY.",
        "TypedTexture.compare": "Depth comparison for sampler*Shadow: a comparison function (never, less, equal, "
        "lequal, greater, notequal, gequal, always) or None (off). Depth formats only.",
        "TypedTexture._repr_png_": "A Texture2D's level 0 as PNG bytes through to_image, read on the texture's own "
        "context, so a notebook shows it; None for other kinds, depth formats, or a context that is gone.",
        "Texture2D": "A 2D texture of any format (see TypedTexture).",
        "Texture2D.__init__": "A texture holding `array` of shape (height, width) or (height, width, channels), "
        "its format chosen by the dtype and channel count or named by `format` (which must hold that dtype and "
        "channel count), with mipmaps built when `mipmaps`. Raises ValueError for other dtypes (float64, int64: "
        "convert first), shapes or sizes beyond the context's limits.",
        "Texture2D.empty": "A texture of `width` x `height` pixels of `format` ('r8', 'rg8', 'rgba8', 'r16f', "
        "'rgba16f', 'r32f', 'rg32f', 'rgba32f', 'r32i', 'r32ui', 'depth24', 'depth32f', 'depth24_stencil8', "
        "'depth32f_stencil8', ...) "
        "with undefined contents.",
        "TextureArray": "An array of 2D textures of one size and format (sampler2DArray; see TypedTexture).",
        "TextureArray.__init__": "A texture array holding `array` of shape (layers, height, width[, channels]).",
        "TextureArray.empty": "A texture array of `layers` layers of `width` x `height` pixels of `format`.",
        "TextureCube": "A cube map (samplerCube; see TypedTexture): six square faces +X, -X, +Y, -Y, +Z, -Z.",
        "TextureCube.__init__": "A cube map holding `array` of shape (6, size, size[, channels]), faces in the "
        "order +X, -X, +Y, -Y, +Z, -Z.",
        "TextureCube.empty": "A cube map with faces of `size` x `size` pixels of `format`.",
        "Texture3D": "A 3D texture (sampler3D; see TypedTexture).",
        "Texture3D.__init__": "A 3D texture holding `array` of shape (depth, height, width[, channels]).",
        "Texture3D.empty": "A 3D texture of `width` x `height` x `depth` pixels of `format`.",
        "set_viewport": "Sets the viewport in pixels from the bottom left. Raises ValueError for negative extents or "
        "extents beyond GL_MAX_VIEWPORT_DIMS. Window.Begin() and RenderTarget.Begin() set it to their full size.",
        "set_scissor": "Enables the scissor test with the rectangle (x, y, width, height) in pixels from the bottom "
        "left, or disables it. Raises ValueError for negative extents.",
        "read_pixels": "The colour buffer of `window` (its context must be current: read after drawing, before "
        "End()) as a new (height, width, 4) uint8 RGBA array, rows from the top. Raises RuntimeError when "
        "another window's context is current.",
        "view_matrix": "The camera's look-at view matrix as a new (4, 4) float32 array, row by row, ready for "
        "Program.SetMat4.",
        "projection_matrix": "The camera's projection matrix (perspective with `fov` in degrees, or orthographic) as "
        "a new (4, 4) float32 array, row by row, ready for Program.SetMat4.",
        "link_attributes": """
            Feeds each element of the vertex array's layouts to the program's attribute of the same name (the
            location the program reports), instead of to location i for element i, and disables every other
            attribute. Raises ValueError when the program has no active attribute of an element's name (unless
            `allow_missing`, which leaves such elements out), when two elements would share a location, or when
            a location is at or past GL_MAX_VERTEX_ATTRIBS; RuntimeError, with the driver's log, when the program
            did not link. A matrix attribute (mat2 .. mat4, mat2x3, ...) takes as many elements of its name as it
            has columns, in order, each a column (FLOAT_n with n its rows), over its consecutive locations.
            Attributes fed by link_buffer stay unless an element takes their location.
        """,
        "link_buffer": """
            Feeds the program's inputs from `buffer` (an rd.Buffer) without a cast. `layout` is a NumPy
            structured dtype (or what np.dtype takes, such as [('a_position', 'f4', 3), ('a_model', 'f4', (4, 4))]):
            each field feeds the active input of its name, at its offset in a record of `stride` bytes (default:
            the dtype's itemsize), records starting at byte `offset` of the buffer. The field's data must match the
            input's GLSL type: float32 or float16 for float, vecN and matrix inputs (or int/uint 8, 16, 32 read as
            fractions of their range when named in `normalized`, a field name, a list of them, or True for every
            field); int8/16/32 for int and ivecN inputs and uint8/16/32 for uint and uvecN inputs, read as integers
            (glVertexAttribIPointer). The shape is () or (n,) for vectors, and (columns, rows) for a matrix: the
            columns one after another, as GL takes them, so a matrix written row by row (the form
            Program.SetMat4 takes) goes in as its transpose, `m.T`. `divisor` 0 reads a record per vertex, n a
            record per n instances. The vertex array keeps the buffer alive, and draw() refuses to read past its
            end. A location linked again (here or by link_attributes) reads from the latest link. Raises
            ValueError naming the field, the input's GLSL type and the data given when they do not match, for a
            field no active input has (unless `allow_missing`), and for array inputs; nothing is changed then.
        """,
        "info_log": "The driver's log for a Shader (its compilation) or a Program (its stages' compilation and its "
        "link), empty when there is nothing to report.",
        "save_image": """
            Writes a uint8 array of shape (height, width) or (height, width, channels), rows from the top, to
            `path` as PNG or JPEG by its extension (.png, .jpg, .jpeg); `quality` (1 to 100) applies to JPEG.
            `fast` applies to PNG: libpng's fast mode, about five times quicker to encode a rendered frame, for
            files about a sixth larger. The pixels are not cast: other dtypes raise ValueError. The file is written
            beside the target and renamed over it, so a failed write leaves the old file as it was. Raises OSError
            when the file cannot be written or the path names a directory, device, FIFO or socket.
        """,
        "EglDevice": """
            One EGL device a headless window can render on, as `egl_devices()` lists it. `repr` gives one line:
            index, software or hardware, vendor and renderer where known, DRM node.
        """,
        "EglDevice.index": "Its index in EGL's order: what RENDERER_EGL_DEVICE=<index> chooses.",
        "EglDevice.vendor": "The device's vendor, or None where the driver does not say (EGL_EXT_device_query_name).",
        "EglDevice.renderer": "The device's renderer, or None where the driver does not say.",
        "EglDevice.drm_node": "The DRM device file, else the render node (a path RENDERER_EGL_DEVICE takes), or None.",
        "EglDevice.software": "True for Mesa's software rasteriser (llvmpipe, on the CPU), False for a GPU.",
        "egl_devices": """
            The EGL devices of this machine, in EGL's order. Raises RuntimeError when libEGL cannot be loaded.
        """,
        "chosen_egl_device": """
            The device a headless window made now would use: the one RENDERER_EGL_DEVICE names (an index, a DRM
            node path or 'software'), else the first hardware device; None for Mesa's surfaceless platform
            (software rendering, the choice without a GPU). Raises ValueError, listing the devices, when
            RENDERER_EGL_DEVICE names no device.
        """,
        "RenderTarget": """
            An offscreen framebuffer on the current context: one or more colour attachments (`color_format`),
            optionally depth (and stencil), and with `samples` above 0 multisampled buffers that are resolved at
            End() or before a read. Draw into it between Begin() and End(), or in a `with` block; fragment
            outputs with layout(location = i) write attachment i. It keeps its textures alive.
        """,
        "RenderTarget.__init__": """
            A target of `width` x `height` pixels. `color_format` is one colour format or a list of them (one
            attachment each): 'rgba8', 'rgba16f', 'rgba32f', single- and two-channel ('r8', 'rg16f', 'r32f',
            ...) and integer ones ('r32ui', 'rgba16i', ...). `depth` is True (a float depth renderbuffer),
            False, 'texture' (a sampleable depth32f texture, depth_texture), 'stencil' (depth 24 + stencil
            8) or 'depth32f_stencil8' (float depth + stencil 8). Raises ValueError for sizes, sample counts or attachment counts the context does not support
            or an unknown format, MemoryError naming the size when OpenGL runs out of memory, and RuntimeError
            when the driver cannot complete the framebuffer.
        """,
        "RenderTarget.Begin": "Binds the target, sets the viewport to its size and clears every colour attachment "
        "to `clear_color` (cast for integer formats), depth to 1 and stencil to 0.",
        "RenderTarget.End": "Resolves a multisampled image and puts back the framebuffers and viewport that were "
        "bound before Begin(). Raises RuntimeError without a Begin() before it.",
        "RenderTarget.__enter__": "Begin(), returning the target, so that `with target:` draws into it.",
        "RenderTarget.__exit__": "End(), also when the block raised; the exception is not suppressed.",
        "RenderTarget.read": "Colour attachment `attachment` as a new array, rows from the top: (height, width) for "
        "one channel, (height, width, channels) otherwise; the format's dtype (uint8 for 'rgba8', uint32 for "
        "'r32ui', ...), float32 for half and single floats.",
        "RenderTarget.read_into": "Reads colour attachment `attachment` into `out`, which must be exactly what "
        "read() returns: a writable C-contiguous array of that dtype and shape, or such an array's rows reversed "
        "(`a[::-1]`), which then holds the rows bottom to top in memory, GL's own order, and spares the driver "
        "reversing them as it copies (ValueError for anything else). Allocates nothing.",
        "RenderTarget.read_depth": "The depth image as a new (height, width) float32 array (0 near, 1 far), rows "
        "from the top. Raises RuntimeError for a target made without depth.",
        "RenderTarget._repr_png_": "Attachment 0 as PNG bytes through to_image (float data through the colour map "
        "or scaled, never clamped blind), opaque unless show_alpha is set, read on the target's own context, which "
        "is made current for the read and the previous one put back, so a notebook shows the target; None when "
        "the context is gone.",
        "RenderTarget.show_alpha": "Whether the target's picture (_repr_png_) keeps attachment 0's alpha channel "
        "(uint8 alpha as it is, other alpha scaled from 0 .. 1); False by default (opaque). Formats without "
        "alpha show as before.",
        "RenderTarget.active": "True between Begin() and End().",
        "RenderTarget.clear_color": "The colour Begin() clears to (RGBA floats, default (0, 0, 0, 0)). Reading "
        "gives a view that changes the target; assigning takes any array-like of 4 values (RuntimeError for "
        "another count).",
        "RenderTarget.color_format": "The colour format name, or the list of them for several attachments.",
        "RenderTarget.color_texture": "Attachment 0 as a renderer_bindings.Texture (sharing the GL texture of "
        "color_textures[0]), the same object each time: after End() it can be bound and sampled.",
        "RenderTarget.color_textures": "The colour attachments as Texture2D objects, in attachment order: after "
        "End() they hold the resolved image and can be bound, sampled and read.",
        "RenderTarget.depth_texture": "The depth32f Texture2D of a target made with depth='texture' (None "
        "otherwise), for sampling depth in a later pass (compare for sampler2DShadow).",
        "RenderTarget.depth": "True (a depth renderbuffer), False, 'texture', 'stencil' or 'depth32f_stencil8', as "
        "given.",
        "RenderTarget.width": "Width in pixels.",
        "RenderTarget.height": "Height in pixels.",
        "RenderTarget.samples": "Samples per pixel of the multisampled buffers; 0 without multisampling.",
        "RenderTarget.opengl_id": "The OpenGL framebuffer that holds the resolved image (the one reads use).",
        "Buffer": """
            A GL buffer of raw bytes on the current context, for any use: uniform and storage blocks, transform
            feedback, atomic counters, draw and dispatch commands. Its size is fixed when it is made; every
            write and read is checked against it (ValueError) before any GL call, and no binding of the caller
            changes. A structured array built with block_dtype holds a block's bytes as GL lays them out.
        """,
        "Buffer.__init__": """
            A buffer holding the bytes of `data`, a NumPy array of numbers or any other buffer (bytes,
            bytearray, memoryview, array.array; a C-contiguous one is read in place, any other layout is
            copied once in logical order), or `size` zero bytes; give exactly one (TypeError otherwise). Raises ValueError for an empty array or a size below 1, MemoryError when
            OpenGL runs out of memory.
        """,
        "Buffer.write": "Writes the bytes of `data` (a NumPy array or any other buffer: bytes, bytearray, "
        "memoryview) at byte `offset`. Raises ValueError when they run past the buffer, TypeError for something "
        "that holds no buffer.",
        "Buffer.read": "`count` items of `dtype` (any NumPy dtype of numbers, structured ones included; default "
        "uint8) from byte `offset` as a new 1-D array; without `count`, as many whole items as the buffer holds "
        "from `offset`. Raises ValueError when they run past the buffer.",
        "Buffer.read_into": "Reads `out.nbytes` bytes from byte `offset` into `out`, a writeable C-contiguous NumPy "
        "array of any numeric dtype, with no copy beyond GL's. Raises ValueError for any other array or a range "
        "past the buffer.",
        "Buffer.bind_base": """
            Binds the whole buffer to binding `index` of `kind`: 'uniform', 'storage' (OpenGL 4.3),
            'transform_feedback' or 'atomic_counter' (OpenGL 4.2). Raises ValueError for another kind or an
            index past the context's limit, RuntimeError when the Window did not ask for the version needed.
            The binding keeps the buffer alive (it need not be kept by the script) until another buffer is
            bound there through renderer_draw, or the Window goes.
        """,
        "Buffer.orphan": "Gives the buffer new storage of the same size, zero-filled, so that draws still reading "
        "the old contents need not be waited for.",
        "Buffer.size": "Size in bytes.",
        "Buffer.opengl_id": "The OpenGL buffer name, for use with other GL code.",
        "Buffer.__repr__": "The text form, `Buffer(size=...)`.",
        "bind_block": """
            Sets the binding of the uniform or storage block `name` of `program` to `binding`. The buffer bound
            there (Buffer.bind_base) must hold the whole block: draw, dispatch and the indirect draws raise
            ValueError naming both sizes otherwise. Raises ValueError for a name the program has no active block
            of (listing the ones it has) or a binding past the context's limit.
        """,
        "block_dtype": """
            The NumPy structured dtype of the uniform or storage block `name` of `program`, with the offsets,
            array strides and size GL reports, so that the bytes of an array of it are the block. Vectors are
            fields of shape (n,); a matrix is (columns, padded rows) as GL stores it (write `m.T` for a NumPy
            matrix); an array element padded to its stride shows the padding as trailing components; a storage
            block's top-level array of structs is one field of structured elements. A runtime-sized array gets
            `length` elements (none by default). Bools are uint32.
        """,
        "link_program": """
            Links the given compiled renderer_bindings.Shader objects into a Program usable wherever a Program
            is: a COMPUTE shader alone, or a VERTEX shader with any of TESSELLATION_CONTROL,
            TESSELLATION_EVALUATION, GEOMETRY and FRAGMENT. `varyings` names outputs to capture with transform
            feedback (`interleaved` into one buffer, else one buffer each). Raises ValueError for a stage given
            twice, a set that cannot form a program or a shader that did not compile (with its log),
            RuntimeError with the driver's log when the link fails, and RuntimeError naming the version when the
            Window did not ask for one the stages need (tessellation 4.0, compute 4.3).
        """,
        "dispatch": "Runs the compute `program` on x * y * z work groups (OpenGL 4.3). Raises ValueError for a "
        "program without a compute stage, counts outside 0 .. the context's GL_MAX_COMPUTE_WORK_GROUP_COUNT, or a "
        "block whose buffer is missing or too small. The bound program is kept.",
        "dispatch_indirect": "As dispatch, with the three counts (uint32) read from `buffer` at byte `offset` (a "
        "multiple of 4); they are read back and checked against the limits first.",
        "memory_barrier": "Orders memory accesses between GPU passes (glMemoryBarrier, OpenGL 4.2): kinds are 'all', "
        "'shader_storage', 'uniform', 'vertex_attrib_array', 'element_array', 'command', 'buffer_update', "
        "'texture_fetch', 'shader_image_access', 'texture_update', 'framebuffer', 'atomic_counter', "
        "'transform_feedback', 'pixel_buffer', 'client_mapped_buffer' or 'query_buffer' (ValueError otherwise).",
        "Query": """
            A GL query: 'time_elapsed' (nanoseconds), 'samples_passed', 'any_samples_passed' (0 or 1),
            'primitives_generated' or 'transform_feedback_primitives_written', counted between begin() and
            end(), or over a `with` block. One query of a kind runs at a time on a context.
        """,
        "Query.__init__": "A query of `kind` (ValueError for a kind not listed on the class).",
        "Query.begin": "Starts counting. Raises RuntimeError while a query of the same kind runs.",
        "Query.end": "Stops counting. Raises RuntimeError unless this query runs.",
        "Query.__enter__": "begin(), returning the query.",
        "Query.__exit__": "end(), also when the block raised; the exception is not suppressed.",
        "Query.result": "The count, waiting for the GPU when it is not there yet. Raises RuntimeError before the "
        "query has run or while it runs.",
        "Query.available": "True when result would not wait.",
        "Query.running": "True between begin() and end().",
        "Query.kind": "The kind the query counts.",
        "Query.__repr__": "The text form, `Query('kind')`.",
        "timestamp": "The GPU's clock now, in nanoseconds (GL_TIMESTAMP).",
        "DRAW_ELEMENTS_COMMAND": "The NumPy dtype of one indexed draw command as GL reads it: count, instance_count, "
        "first_index, base_vertex (int32), base_instance.",
        "DRAW_ARRAYS_COMMAND": "The NumPy dtype of one non-indexed draw command as GL reads it: count, "
        "instance_count, first, base_instance.",
        "draw_indirect": """
            Draws one command from `vertex_array` with the bound program (OpenGL 4.0): `commands` is an array
            of one DRAW_ELEMENTS_COMMAND (indexed vertex arrays) or DRAW_ARRAYS_COMMAND record, or an (n, 5 or
            4) uint32 array, or a Buffer holding commands (`offset` in bytes, `count` commands). Commands are
            checked before any GL call, those in a Buffer after reading them back, as multi_draw_indirect says.
        """,
        "multi_draw_indirect": """
            Draws every command in one call (OpenGL 4.3), with the commands as draw_indirect takes them. Before
            any GL call each command is checked as draw checks its range, and ValueError names the first that
            would read outside a buffer: indices past the index buffer, the largest index plus base_vertex (not
            negative) at or past the vertex count, instances from base_instance past a per-instance buffer
            (with its divisor); and the bound program's blocks must fit their buffers. The vertex array binding is kept.
        """,
        "Capture": "A transform feedback capture made by capture(); a context manager.",
        "Capture.__enter__": "Starts capturing, returning the capture. Raises ValueError when the bound program "
        "captures no varyings or the buffer count does not match, RuntimeError while another capture runs.",
        "Capture.__exit__": "Stops capturing and restores rasterisation; the exception is not suppressed.",
        "capture": """
            Captures the varyings of the bound program (named at link_program) into `buffers` (one Buffer or a
            list; buffer i is transform feedback binding i) while the draws of a `with` block run: they must
            draw `primitive`, POINTS, LINES or TRIANGLES. `discard` turns rasterisation off meanwhile. GL stops
            writing when a buffer is full: nothing is written past one.
        """,
        "Buffer.release": "Deletes the GL buffer now, without waiting for the object to be dropped; any later use raises "
        "RuntimeError ('Buffer can no longer be used: it was released'). Releasing again does nothing.",
        "IndexBuffer.release": "Deletes the GL index buffer now, without waiting for the object to be dropped; any later use raises "
        "RuntimeError ('IndexBuffer can no longer be used: it was released'). Releasing again does nothing.",
        "TypedTexture.release": "Deletes the GL texture now, without waiting for the object to be dropped; any later use raises "
        "RuntimeError ('Texture2D can no longer be used: it was released', or the kind's name). Releasing again does nothing.",
        "Query.release": "Deletes the GL query now, without waiting for the object to be dropped; any later use raises "
        "RuntimeError ('Query can no longer be used: it was released'). Releasing again does nothing.",
        "Buffer.__enter__": "Returns the object itself, so that `with` releases it on leaving the block.",
        "Buffer.__exit__": "release(), also when the block raised; the exception is not suppressed.",
        "IndexBuffer.__enter__": "Returns the object itself, so that `with` releases it on leaving the block.",
        "IndexBuffer.__exit__": "release(), also when the block raised; the exception is not suppressed.",
        "TypedTexture.__enter__": "Returns the object itself, so that `with` releases it on leaving the block.",
        "TypedTexture.__exit__": "release(), also when the block raised; the exception is not suppressed.",
        "RenderTarget.release": "Deletes the framebuffers and the attachments (color_texture included) now; a "
        "target between Begin() and End() is ended first. Any later use raises RuntimeError ('RenderTarget can no "
        "longer be used: it was released'). Releasing again does nothing. (`with` keeps meaning Begin/End.)",
        "EglDevice.__eq__": "True for a device with the same index, vendor, renderer, DRM node and kind.",
        "EglDevice.__hash__": "A hash of the device's fields, so that equal devices hash equal.",
        "EglDevice.__getstate__": "The fields as a tuple, for pickle and copy (Dask jobs carry devices).",
        "EglDevice.__setstate__": "Restores the fields from __getstate__'s tuple. Raises TypeError for another type, "
        "ValueError for a tuple of another length.",
        "release": """
            Releases `obj` now: the GL object of a Shader, Program, VertexBuffer, IndexBuffer, VertexArray or
            Texture of renderer_bindings (or any GL object of renderer_draw, as its release() does) is deleted
            and any later use raises RuntimeError ("... can no longer be used: it was released"). A Window is
            closed and its context destroyed: it and every object made on it can no longer be used; releasing
            a window from its own event handler (inside its Begin()) raises RuntimeError. Releasing again does
            nothing.
        """,
    },
    "zentrova": {
        "": "The math value types shared by the renderer's Python modules: float32 vectors of 2, 3 and 4 components.",
        **_vector("Vector2f", 2),
        **_vector("Vector3f", 3),
        **_vector("Vector4f", 4),
    },
}
