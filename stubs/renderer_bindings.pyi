from __future__ import annotations
import numpy
import numpy.typing
import typing
import zentrova
__all__: list[str] = ['BufferElement', 'BufferLayout', 'BufferUsage', 'ButtonAction', 'Camera', 'ElementType', 'IndexBuffer', 'InputManager', 'KeyAction', 'Keys', 'Mouse', 'Program', 'ProjectionData', 'ProjectionType', 'Shader', 'ShaderManager', 'ShaderType', 'StorageType', 'Texture', 'TextureData', 'TextureFilter', 'TextureFormat', 'TextureIntFormat', 'TextureManager', 'TextureWrap', 'VertexArray', 'VertexBuffer', 'Window', 'WindowBackend', 'WindowConfig', 'check_image_shape']
class WindowBackend:
    """
    Members:
    
      TYPE_NONE
    
      TYPE_GLFW
    
      TYPE_EGL
    """
    TYPE_EGL: typing.ClassVar[WindowBackend]
    TYPE_GLFW: typing.ClassVar[WindowBackend]
    TYPE_NONE: typing.ClassVar[WindowBackend]
    __members__: typing.ClassVar[dict[str, WindowBackend]]
    def __eq__(self, other: typing.Any) -> bool:
        ...
    def __getstate__(self) -> int:
        ...
    def __hash__(self) -> int:
        ...
    def __index__(self) -> int:
        ...
    def __init__(self, value: int) -> None:
        ...
    def __int__(self) -> int:
        ...
    def __ne__(self, other: typing.Any) -> bool:
        ...
    def __repr__(self) -> str:
        ...
    def __setstate__(self, state: int) -> None:
        ...
    def __str__(self) -> str:
        ...
    @property
    def name(self) -> str:
        ...
    @property
    def value(self) -> int:
        ...
class WindowConfig:
    backend: WindowBackend
    clear_color: zentrova.Vector4f
    gl_version_major: int
    gl_version_minor: int
    height: int
    title: str
    width: int
    def __init__(self) -> None:
        ...
    def __repr__(self) -> str:
        ...
class Window:
    def Begin(self) -> None:
        ...
    def DisableCursor(self) -> None:
        ...
    def EnableCursor(self) -> None:
        ...
    def End(self) -> None:
        ...
    def RegisterKeyboardCallback(self, arg0: typing.Callable[[int, int, int], None]) -> None:
        ...
    def RegisterMouseButtonCallback(self, arg0: typing.Callable[[int, int, float, float], None]) -> None:
        ...
    def RegisterMouseMoveCallback(self, arg0: typing.Callable[[float, float], None]) -> None:
        ...
    def RegisterResizeCallback(self, arg0: typing.Callable[[int, int], None]) -> None:
        ...
    def RegisterScrollCallback(self, arg0: typing.Callable[[float, float], None]) -> None:
        ...
    def RequestClose(self) -> None:
        ...
    def SetClearColor(self, arg0: numpy.typing.ArrayLike) -> None:
        ...
    @typing.overload
    def __init__(self, arg0: WindowConfig) -> None:
        ...
    @typing.overload
    def __init__(self, width: int, height: int, backend: WindowBackend = WindowBackend.TYPE_GLFW) -> None:
        ...
    def __repr__(self) -> str:
        ...
    @property
    def active(self) -> bool:
        ...
    @property
    def backend(self) -> WindowBackend:
        ...
    @property
    def clear_color(self) -> zentrova.Vector4f:
        ...
    @property
    def height(self) -> int:
        ...
    @property
    def title(self) -> str:
        ...
    @property
    def width(self) -> int:
        ...
class KeyAction:
    """
    Members:
    
      RELEASED
    
      PRESSED
    
      REPEAT
    """
    PRESSED: typing.ClassVar[KeyAction]
    RELEASED: typing.ClassVar[KeyAction]
    REPEAT: typing.ClassVar[KeyAction]
    __members__: typing.ClassVar[dict[str, KeyAction]]
    def __eq__(self, other: typing.Any) -> bool:
        ...
    def __getstate__(self) -> int:
        ...
    def __hash__(self) -> int:
        ...
    def __index__(self) -> int:
        ...
    def __init__(self, value: int) -> None:
        ...
    def __int__(self) -> int:
        ...
    def __ne__(self, other: typing.Any) -> bool:
        ...
    def __repr__(self) -> str:
        ...
    def __setstate__(self, state: int) -> None:
        ...
    def __str__(self) -> str:
        ...
    @property
    def name(self) -> str:
        ...
    @property
    def value(self) -> int:
        ...
class Keys:
    """
    Members:
    
      KEY_SPACE
    
      KEY_APOSTROPHE
    
      KEY_COMMA
    
      KEY_MINUS
    
      KEY_PERIOD
    
      KEY_SLASH
    
      KEY_0
    
      KEY_1
    
      KEY_2
    
      KEY_3
    
      KEY_4
    
      KEY_5
    
      KEY_6
    
      KEY_7
    
      KEY_8
    
      KEY_9
    
      KEY_SEMICOLON
    
      KEY_EQUAL
    
      KEY_A
    
      KEY_B
    
      KEY_C
    
      KEY_D
    
      KEY_E
    
      KEY_F
    
      KEY_G
    
      KEY_H
    
      KEY_I
    
      KEY_J
    
      KEY_K
    
      KEY_L
    
      KEY_M
    
      KEY_N
    
      KEY_O
    
      KEY_P
    
      KEY_Q
    
      KEY_R
    
      KEY_S
    
      KEY_T
    
      KEY_U
    
      KEY_V
    
      KEY_W
    
      KEY_X
    
      KEY_Y
    
      KEY_Z
    
      KEY_LEFT_BRACKET
    
      KEY_BACKSLASH
    
      KEY_RIGHT_BRACKET
    
      KEY_GRAVE_ACCENT
    
      KEY_WORLD_1
    
      KEY_WORLD_2
    
      KEY_ESCAPE
    
      KEY_ENTER
    
      KEY_TAB
    
      KEY_BACKSPACE
    
      KEY_INSERT
    
      KEY_DELETE
    
      KEY_RIGHT
    
      KEY_LEFT
    
      KEY_DOWN
    
      KEY_UP
    
      KEY_PAGE_UP
    
      KEY_PAGE_DOWN
    
      KEY_HOME
    
      KEY_END
    
      KEY_CAPS_LOCK
    
      KEY_SCROLL_LOCK
    
      KEY_NUM_LOCK
    
      KEY_PRINT_SCREEN
    
      KEY_PAUSE
    
      KEY_F1
    
      KEY_F2
    
      KEY_F3
    
      KEY_F4
    
      KEY_F5
    
      KEY_F6
    
      KEY_F7
    
      KEY_F8
    
      KEY_F9
    
      KEY_F10
    
      KEY_F11
    
      KEY_F12
    
      KEY_F13
    
      KEY_F14
    
      KEY_F15
    
      KEY_F16
    
      KEY_F17
    
      KEY_F18
    
      KEY_F19
    
      KEY_F20
    
      KEY_F21
    
      KEY_F22
    
      KEY_F23
    
      KEY_F24
    
      KEY_F25
    
      KEY_KP_0
    
      KEY_KP_1
    
      KEY_KP_2
    
      KEY_KP_3
    
      KEY_KP_4
    
      KEY_KP_5
    
      KEY_KP_6
    
      KEY_KP_7
    
      KEY_KP_8
    
      KEY_KP_9
    
      KEY_KP_DECIMAL
    
      KEY_KP_DIVIDE
    
      KEY_KP_MULTIPLY
    
      KEY_KP_SUBTRACT
    
      KEY_KP_ADD
    
      KEY_KP_ENTER
    
      KEY_KP_EQUAL
    
      KEY_LEFT_SHIFT
    
      KEY_LEFT_CONTROL
    
      KEY_LEFT_ALT
    
      KEY_LEFT_SUPER
    
      KEY_RIGHT_SHIFT
    
      KEY_RIGHT_CONTROL
    
      KEY_RIGHT_ALT
    
      KEY_RIGHT_SUPER
    
      KEY_MENU
    """
    KEY_0: typing.ClassVar[Keys]
    KEY_1: typing.ClassVar[Keys]
    KEY_2: typing.ClassVar[Keys]
    KEY_3: typing.ClassVar[Keys]
    KEY_4: typing.ClassVar[Keys]
    KEY_5: typing.ClassVar[Keys]
    KEY_6: typing.ClassVar[Keys]
    KEY_7: typing.ClassVar[Keys]
    KEY_8: typing.ClassVar[Keys]
    KEY_9: typing.ClassVar[Keys]
    KEY_A: typing.ClassVar[Keys]
    KEY_APOSTROPHE: typing.ClassVar[Keys]
    KEY_B: typing.ClassVar[Keys]
    KEY_BACKSLASH: typing.ClassVar[Keys]
    KEY_BACKSPACE: typing.ClassVar[Keys]
    KEY_C: typing.ClassVar[Keys]
    KEY_CAPS_LOCK: typing.ClassVar[Keys]
    KEY_COMMA: typing.ClassVar[Keys]
    KEY_D: typing.ClassVar[Keys]
    KEY_DELETE: typing.ClassVar[Keys]
    KEY_DOWN: typing.ClassVar[Keys]
    KEY_E: typing.ClassVar[Keys]
    KEY_END: typing.ClassVar[Keys]
    KEY_ENTER: typing.ClassVar[Keys]
    KEY_EQUAL: typing.ClassVar[Keys]
    KEY_ESCAPE: typing.ClassVar[Keys]
    KEY_F: typing.ClassVar[Keys]
    KEY_F1: typing.ClassVar[Keys]
    KEY_F10: typing.ClassVar[Keys]
    KEY_F11: typing.ClassVar[Keys]
    KEY_F12: typing.ClassVar[Keys]
    KEY_F13: typing.ClassVar[Keys]
    KEY_F14: typing.ClassVar[Keys]
    KEY_F15: typing.ClassVar[Keys]
    KEY_F16: typing.ClassVar[Keys]
    KEY_F17: typing.ClassVar[Keys]
    KEY_F18: typing.ClassVar[Keys]
    KEY_F19: typing.ClassVar[Keys]
    KEY_F2: typing.ClassVar[Keys]
    KEY_F20: typing.ClassVar[Keys]
    KEY_F21: typing.ClassVar[Keys]
    KEY_F22: typing.ClassVar[Keys]
    KEY_F23: typing.ClassVar[Keys]
    KEY_F24: typing.ClassVar[Keys]
    KEY_F25: typing.ClassVar[Keys]
    KEY_F3: typing.ClassVar[Keys]
    KEY_F4: typing.ClassVar[Keys]
    KEY_F5: typing.ClassVar[Keys]
    KEY_F6: typing.ClassVar[Keys]
    KEY_F7: typing.ClassVar[Keys]
    KEY_F8: typing.ClassVar[Keys]
    KEY_F9: typing.ClassVar[Keys]
    KEY_G: typing.ClassVar[Keys]
    KEY_GRAVE_ACCENT: typing.ClassVar[Keys]
    KEY_H: typing.ClassVar[Keys]
    KEY_HOME: typing.ClassVar[Keys]
    KEY_I: typing.ClassVar[Keys]
    KEY_INSERT: typing.ClassVar[Keys]
    KEY_J: typing.ClassVar[Keys]
    KEY_K: typing.ClassVar[Keys]
    KEY_KP_0: typing.ClassVar[Keys]
    KEY_KP_1: typing.ClassVar[Keys]
    KEY_KP_2: typing.ClassVar[Keys]
    KEY_KP_3: typing.ClassVar[Keys]
    KEY_KP_4: typing.ClassVar[Keys]
    KEY_KP_5: typing.ClassVar[Keys]
    KEY_KP_6: typing.ClassVar[Keys]
    KEY_KP_7: typing.ClassVar[Keys]
    KEY_KP_8: typing.ClassVar[Keys]
    KEY_KP_9: typing.ClassVar[Keys]
    KEY_KP_ADD: typing.ClassVar[Keys]
    KEY_KP_DECIMAL: typing.ClassVar[Keys]
    KEY_KP_DIVIDE: typing.ClassVar[Keys]
    KEY_KP_ENTER: typing.ClassVar[Keys]
    KEY_KP_EQUAL: typing.ClassVar[Keys]
    KEY_KP_MULTIPLY: typing.ClassVar[Keys]
    KEY_KP_SUBTRACT: typing.ClassVar[Keys]
    KEY_L: typing.ClassVar[Keys]
    KEY_LEFT: typing.ClassVar[Keys]
    KEY_LEFT_ALT: typing.ClassVar[Keys]
    KEY_LEFT_BRACKET: typing.ClassVar[Keys]
    KEY_LEFT_CONTROL: typing.ClassVar[Keys]
    KEY_LEFT_SHIFT: typing.ClassVar[Keys]
    KEY_LEFT_SUPER: typing.ClassVar[Keys]
    KEY_M: typing.ClassVar[Keys]
    KEY_MENU: typing.ClassVar[Keys]
    KEY_MINUS: typing.ClassVar[Keys]
    KEY_N: typing.ClassVar[Keys]
    KEY_NUM_LOCK: typing.ClassVar[Keys]
    KEY_O: typing.ClassVar[Keys]
    KEY_P: typing.ClassVar[Keys]
    KEY_PAGE_DOWN: typing.ClassVar[Keys]
    KEY_PAGE_UP: typing.ClassVar[Keys]
    KEY_PAUSE: typing.ClassVar[Keys]
    KEY_PERIOD: typing.ClassVar[Keys]
    KEY_PRINT_SCREEN: typing.ClassVar[Keys]
    KEY_Q: typing.ClassVar[Keys]
    KEY_R: typing.ClassVar[Keys]
    KEY_RIGHT: typing.ClassVar[Keys]
    KEY_RIGHT_ALT: typing.ClassVar[Keys]
    KEY_RIGHT_BRACKET: typing.ClassVar[Keys]
    KEY_RIGHT_CONTROL: typing.ClassVar[Keys]
    KEY_RIGHT_SHIFT: typing.ClassVar[Keys]
    KEY_RIGHT_SUPER: typing.ClassVar[Keys]
    KEY_S: typing.ClassVar[Keys]
    KEY_SCROLL_LOCK: typing.ClassVar[Keys]
    KEY_SEMICOLON: typing.ClassVar[Keys]
    KEY_SLASH: typing.ClassVar[Keys]
    KEY_SPACE: typing.ClassVar[Keys]
    KEY_T: typing.ClassVar[Keys]
    KEY_TAB: typing.ClassVar[Keys]
    KEY_U: typing.ClassVar[Keys]
    KEY_UP: typing.ClassVar[Keys]
    KEY_V: typing.ClassVar[Keys]
    KEY_W: typing.ClassVar[Keys]
    KEY_WORLD_1: typing.ClassVar[Keys]
    KEY_WORLD_2: typing.ClassVar[Keys]
    KEY_X: typing.ClassVar[Keys]
    KEY_Y: typing.ClassVar[Keys]
    KEY_Z: typing.ClassVar[Keys]
    __members__: typing.ClassVar[dict[str, Keys]]
    def __eq__(self, other: typing.Any) -> bool:
        ...
    def __getstate__(self) -> int:
        ...
    def __hash__(self) -> int:
        ...
    def __index__(self) -> int:
        ...
    def __init__(self, value: int) -> None:
        ...
    def __int__(self) -> int:
        ...
    def __ne__(self, other: typing.Any) -> bool:
        ...
    def __repr__(self) -> str:
        ...
    def __setstate__(self, state: int) -> None:
        ...
    def __str__(self) -> str:
        ...
    @property
    def name(self) -> str:
        ...
    @property
    def value(self) -> int:
        ...
class ButtonAction:
    """
    Members:
    
      BUTTON_RELEASED
    
      BUTTON_PRESSED
    """
    BUTTON_PRESSED: typing.ClassVar[ButtonAction]
    BUTTON_RELEASED: typing.ClassVar[ButtonAction]
    __members__: typing.ClassVar[dict[str, ButtonAction]]
    def __eq__(self, other: typing.Any) -> bool:
        ...
    def __getstate__(self) -> int:
        ...
    def __hash__(self) -> int:
        ...
    def __index__(self) -> int:
        ...
    def __init__(self, value: int) -> None:
        ...
    def __int__(self) -> int:
        ...
    def __ne__(self, other: typing.Any) -> bool:
        ...
    def __repr__(self) -> str:
        ...
    def __setstate__(self, state: int) -> None:
        ...
    def __str__(self) -> str:
        ...
    @property
    def name(self) -> str:
        ...
    @property
    def value(self) -> int:
        ...
class Mouse:
    """
    Members:
    
      BUTTON_LEFT
    
      BUTTON_RIGHT
    
      BUTTON_MIDDLE
    """
    BUTTON_LEFT: typing.ClassVar[Mouse]
    BUTTON_MIDDLE: typing.ClassVar[Mouse]
    BUTTON_RIGHT: typing.ClassVar[Mouse]
    __members__: typing.ClassVar[dict[str, Mouse]]
    def __eq__(self, other: typing.Any) -> bool:
        ...
    def __getstate__(self) -> int:
        ...
    def __hash__(self) -> int:
        ...
    def __index__(self) -> int:
        ...
    def __init__(self, value: int) -> None:
        ...
    def __int__(self) -> int:
        ...
    def __ne__(self, other: typing.Any) -> bool:
        ...
    def __repr__(self) -> str:
        ...
    def __setstate__(self, state: int) -> None:
        ...
    def __str__(self) -> str:
        ...
    @property
    def name(self) -> str:
        ...
    @property
    def value(self) -> int:
        ...
class ShaderType:
    """
    Members:
    
      VERTEX
    
      FRAGMENT
    
      GEOMETRY
    
      COMPUTE
    
      TESSELLATION_CONTROL
    
      TESSELLATION_EVALUATION
    """
    COMPUTE: typing.ClassVar[ShaderType]
    FRAGMENT: typing.ClassVar[ShaderType]
    GEOMETRY: typing.ClassVar[ShaderType]
    TESSELLATION_CONTROL: typing.ClassVar[ShaderType]
    TESSELLATION_EVALUATION: typing.ClassVar[ShaderType]
    VERTEX: typing.ClassVar[ShaderType]
    __members__: typing.ClassVar[dict[str, ShaderType]]
    def __eq__(self, other: typing.Any) -> bool:
        ...
    def __getstate__(self) -> int:
        ...
    def __hash__(self) -> int:
        ...
    def __index__(self) -> int:
        ...
    def __init__(self, value: int) -> None:
        ...
    def __int__(self) -> int:
        ...
    def __ne__(self, other: typing.Any) -> bool:
        ...
    def __repr__(self) -> str:
        ...
    def __setstate__(self, state: int) -> None:
        ...
    def __str__(self) -> str:
        ...
    @property
    def name(self) -> str:
        ...
    @property
    def value(self) -> int:
        ...
class Shader:
    def __init__(self, arg0: str, arg1: ShaderType, arg2: str) -> None:
        ...
    def __repr__(self) -> str:
        ...
    @property
    def compiled(self) -> bool:
        ...
    @property
    def name(self) -> str:
        ...
    @property
    def opengl_id(self) -> int:
        ...
    @property
    def source(self) -> str:
        ...
    @property
    def type(self) -> ShaderType:
        ...
class Program:
    def Bind(self) -> None:
        ...
    def SetFloat(self, arg0: str, arg1: float) -> None:
        ...
    def SetInt(self, arg0: str, arg1: int) -> None:
        ...
    def SetMat4(self, arg0: str, arg1: numpy.typing.ArrayLike) -> None:
        ...
    def SetVec2(self, arg0: str, arg1: numpy.typing.ArrayLike) -> None:
        ...
    def SetVec3(self, arg0: str, arg1: numpy.typing.ArrayLike) -> None:
        ...
    def SetVec4(self, arg0: str, arg1: numpy.typing.ArrayLike) -> None:
        ...
    def Unbind(self) -> None:
        ...
    def __init__(self, arg0: str, arg1: str, arg2: str) -> None:
        ...
    def __repr__(self) -> str:
        ...
    @property
    def linked(self) -> bool:
        ...
    @property
    def name(self) -> str:
        ...
    @property
    def num_shaders(self) -> int:
        ...
    @property
    def opengl_id(self) -> int:
        ...
class ElementType:
    """
    Members:
    
      FLOAT_1
    
      FLOAT_2
    
      FLOAT_3
    
      FLOAT_4
    
      INT_1
    
      INT_2
    
      INT_3
    
      INT_4
    """
    FLOAT_1: typing.ClassVar[ElementType]
    FLOAT_2: typing.ClassVar[ElementType]
    FLOAT_3: typing.ClassVar[ElementType]
    FLOAT_4: typing.ClassVar[ElementType]
    INT_1: typing.ClassVar[ElementType]
    INT_2: typing.ClassVar[ElementType]
    INT_3: typing.ClassVar[ElementType]
    INT_4: typing.ClassVar[ElementType]
    __members__: typing.ClassVar[dict[str, ElementType]]
    def __eq__(self, other: typing.Any) -> bool:
        ...
    def __getstate__(self) -> int:
        ...
    def __hash__(self) -> int:
        ...
    def __index__(self) -> int:
        ...
    def __init__(self, value: int) -> None:
        ...
    def __int__(self) -> int:
        ...
    def __ne__(self, other: typing.Any) -> bool:
        ...
    def __repr__(self) -> str:
        ...
    def __setstate__(self, state: int) -> None:
        ...
    def __str__(self) -> str:
        ...
    @property
    def name(self) -> str:
        ...
    @property
    def value(self) -> int:
        ...
class BufferElement:
    count: int
    name: str
    normalized: bool
    offset: int
    size: int
    type: ElementType
    @typing.overload
    def __init__(self) -> None:
        ...
    @typing.overload
    def __init__(self, arg0: str, arg1: ElementType, arg2: bool) -> None:
        ...
    def __repr__(self) -> str:
        ...
class BufferLayout:
    def AddElement(self, arg0: BufferElement) -> None:
        ...
    def GetElementByIndex(self, arg0: int) -> BufferElement:
        ...
    def __getitem__(self, arg0: int) -> BufferElement:
        ...
    @typing.overload
    def __init__(self) -> None:
        ...
    @typing.overload
    def __init__(self, arg0: list) -> None:
        ...
    def __len__(self) -> int:
        ...
    def __repr__(self) -> str:
        ...
    @property
    def num_elements(self) -> int:
        ...
    @property
    def stride(self) -> int:
        ...
class BufferUsage:
    """
    Members:
    
      STATIC
    
      DYNAMIC
    """
    DYNAMIC: typing.ClassVar[BufferUsage]
    STATIC: typing.ClassVar[BufferUsage]
    __members__: typing.ClassVar[dict[str, BufferUsage]]
    def __eq__(self, other: typing.Any) -> bool:
        ...
    def __getstate__(self) -> int:
        ...
    def __hash__(self) -> int:
        ...
    def __index__(self) -> int:
        ...
    def __init__(self, value: int) -> None:
        ...
    def __int__(self) -> int:
        ...
    def __ne__(self, other: typing.Any) -> bool:
        ...
    def __repr__(self) -> str:
        ...
    def __setstate__(self, state: int) -> None:
        ...
    def __str__(self) -> str:
        ...
    @property
    def name(self) -> str:
        ...
    @property
    def value(self) -> int:
        ...
class VertexBuffer:
    def Bind(self) -> None:
        ...
    def Resize(self, buffer_size: int) -> None:
        ...
    def Unbind(self) -> None:
        ...
    def UpdateData(self, arg0: numpy.typing.ArrayLike) -> None:
        ...
    def __init__(self, arg0: BufferLayout, arg1: BufferUsage, arg2: numpy.typing.ArrayLike) -> None:
        ...
    def __repr__(self) -> str:
        ...
    @property
    def layout(self) -> BufferLayout:
        ...
    @property
    def opengl_id(self) -> int:
        ...
    @property
    def size(self) -> int:
        ...
    @property
    def usage(self) -> BufferUsage:
        ...
class IndexBuffer:
    def Bind(self) -> None:
        ...
    def Unbind(self) -> None:
        ...
    def __init__(self, arg0: BufferUsage, arg1: numpy.typing.ArrayLike) -> None:
        ...
    def __repr__(self) -> str:
        ...
    @property
    def count(self) -> int:
        ...
    @property
    def opengl_id(self) -> int:
        ...
class VertexArray:
    def AddVertexBuffer(self, buffer: VertexBuffer, is_instanced: bool = False) -> None:
        ...
    def Bind(self) -> None:
        ...
    def SetIndexBuffer(self, arg0: IndexBuffer) -> None:
        ...
    def Unbind(self) -> None:
        ...
    def __init__(self) -> None:
        ...
    def __repr__(self) -> str:
        ...
    @property
    def num_attribs(self) -> int:
        ...
    @property
    def num_buffers(self) -> int:
        ...
    @property
    def opengl_id(self) -> int:
        ...
class TextureFormat:
    """
    Members:
    
      RGB
    
      RGBA
    
      BGRA
    
      DEPTH
    
      STENCIL
    """
    BGRA: typing.ClassVar[TextureFormat]
    DEPTH: typing.ClassVar[TextureFormat]
    RGB: typing.ClassVar[TextureFormat]
    RGBA: typing.ClassVar[TextureFormat]
    STENCIL: typing.ClassVar[TextureFormat]
    __members__: typing.ClassVar[dict[str, TextureFormat]]
    def __eq__(self, other: typing.Any) -> bool:
        ...
    def __getstate__(self) -> int:
        ...
    def __hash__(self) -> int:
        ...
    def __index__(self) -> int:
        ...
    def __init__(self, value: int) -> None:
        ...
    def __int__(self) -> int:
        ...
    def __ne__(self, other: typing.Any) -> bool:
        ...
    def __repr__(self) -> str:
        ...
    def __setstate__(self, state: int) -> None:
        ...
    def __str__(self) -> str:
        ...
    @property
    def name(self) -> str:
        ...
    @property
    def value(self) -> int:
        ...
class StorageType:
    """
    Members:
    
      UINT_8
    
      UINT_32
    
      FLOAT_32
    """
    FLOAT_32: typing.ClassVar[StorageType]
    UINT_32: typing.ClassVar[StorageType]
    UINT_8: typing.ClassVar[StorageType]
    __members__: typing.ClassVar[dict[str, StorageType]]
    def __eq__(self, other: typing.Any) -> bool:
        ...
    def __getstate__(self) -> int:
        ...
    def __hash__(self) -> int:
        ...
    def __index__(self) -> int:
        ...
    def __init__(self, value: int) -> None:
        ...
    def __int__(self) -> int:
        ...
    def __ne__(self, other: typing.Any) -> bool:
        ...
    def __repr__(self) -> str:
        ...
    def __setstate__(self, state: int) -> None:
        ...
    def __str__(self) -> str:
        ...
    @property
    def name(self) -> str:
        ...
    @property
    def value(self) -> int:
        ...
class TextureData:
    @typing.overload
    def __init__(self, arg0: str) -> None:
        ...
    @typing.overload
    def __init__(self, arg0: numpy.typing.ArrayLike) -> None:
        ...
    def __repr__(self) -> str:
        ...
    def numpy(self) -> numpy.typing.NDArray[numpy.uint8]:
        ...
    @property
    def channels(self) -> int:
        ...
    @property
    def format(self) -> TextureFormat:
        ...
    @property
    def height(self) -> int:
        ...
    @property
    def image_path(self) -> str:
        ...
    @property
    def storage(self) -> StorageType:
        ...
    @property
    def width(self) -> int:
        ...
class TextureWrap:
    """
    Members:
    
      REPEAT
    
      REPEAT_MIRROR
    
      CLAMP_TO_EDGE
    
      CLAMP_TO_BORDER
    """
    CLAMP_TO_BORDER: typing.ClassVar[TextureWrap]
    CLAMP_TO_EDGE: typing.ClassVar[TextureWrap]
    REPEAT: typing.ClassVar[TextureWrap]
    REPEAT_MIRROR: typing.ClassVar[TextureWrap]
    __members__: typing.ClassVar[dict[str, TextureWrap]]
    def __eq__(self, other: typing.Any) -> bool:
        ...
    def __getstate__(self) -> int:
        ...
    def __hash__(self) -> int:
        ...
    def __index__(self) -> int:
        ...
    def __init__(self, value: int) -> None:
        ...
    def __int__(self) -> int:
        ...
    def __ne__(self, other: typing.Any) -> bool:
        ...
    def __repr__(self) -> str:
        ...
    def __setstate__(self, state: int) -> None:
        ...
    def __str__(self) -> str:
        ...
    @property
    def name(self) -> str:
        ...
    @property
    def value(self) -> int:
        ...
class TextureFilter:
    """
    Members:
    
      NEAREST
    
      LINEAR
    
      NEAREST_MIPMAP_NEAREST
    
      LINEAR_MIPMAP_NEAREST
    
      NEAREST_MIPMAP_LINEAR
    
      LINEAR_MIPMAP_LINEAR
    """
    LINEAR: typing.ClassVar[TextureFilter]
    LINEAR_MIPMAP_LINEAR: typing.ClassVar[TextureFilter]
    LINEAR_MIPMAP_NEAREST: typing.ClassVar[TextureFilter]
    NEAREST: typing.ClassVar[TextureFilter]
    NEAREST_MIPMAP_LINEAR: typing.ClassVar[TextureFilter]
    NEAREST_MIPMAP_NEAREST: typing.ClassVar[TextureFilter]
    __members__: typing.ClassVar[dict[str, TextureFilter]]
    def __eq__(self, other: typing.Any) -> bool:
        ...
    def __getstate__(self) -> int:
        ...
    def __hash__(self) -> int:
        ...
    def __index__(self) -> int:
        ...
    def __init__(self, value: int) -> None:
        ...
    def __int__(self) -> int:
        ...
    def __ne__(self, other: typing.Any) -> bool:
        ...
    def __repr__(self) -> str:
        ...
    def __setstate__(self, state: int) -> None:
        ...
    def __str__(self) -> str:
        ...
    @property
    def name(self) -> str:
        ...
    @property
    def value(self) -> int:
        ...
class TextureIntFormat:
    """
    Members:
    
      RED
    
      RG
    
      RGB
    
      RGBA
    
      DEPTH
    
      DEPTH_STENCIL
    """
    DEPTH: typing.ClassVar[TextureIntFormat]
    DEPTH_STENCIL: typing.ClassVar[TextureIntFormat]
    RED: typing.ClassVar[TextureIntFormat]
    RG: typing.ClassVar[TextureIntFormat]
    RGB: typing.ClassVar[TextureIntFormat]
    RGBA: typing.ClassVar[TextureIntFormat]
    __members__: typing.ClassVar[dict[str, TextureIntFormat]]
    def __eq__(self, other: typing.Any) -> bool:
        ...
    def __getstate__(self) -> int:
        ...
    def __hash__(self) -> int:
        ...
    def __index__(self) -> int:
        ...
    def __init__(self, value: int) -> None:
        ...
    def __int__(self) -> int:
        ...
    def __ne__(self, other: typing.Any) -> bool:
        ...
    def __repr__(self) -> str:
        ...
    def __setstate__(self, state: int) -> None:
        ...
    def __str__(self) -> str:
        ...
    @property
    def name(self) -> str:
        ...
    @property
    def value(self) -> int:
        ...
class Texture:
    border_color: zentrova.Vector4f
    mag_filter: TextureFilter
    min_filter: TextureFilter
    wrap_mode_u: TextureWrap
    wrap_mode_v: TextureWrap
    def Bind(self) -> None:
        ...
    def Unbind(self) -> None:
        ...
    @typing.overload
    def __init__(self, arg0: str) -> None:
        ...
    @typing.overload
    def __init__(self, arg0: TextureData) -> None:
        ...
    def __repr__(self) -> str:
        ...
    def texture_data(self) -> TextureData:
        ...
    @property
    def internal_format(self) -> TextureIntFormat:
        ...
class InputManager:
    def CallbackKey(self, arg0: int, arg1: int) -> None:
        ...
    def CallbackMouseButton(self, arg0: int, arg1: int, arg2: float, arg3: float) -> None:
        ...
    def CallbackMouseMove(self, arg0: float, arg1: float) -> None:
        ...
    def CallbackScroll(self, arg0: float, arg1: float) -> None:
        ...
    def GetCursorPosition(self) -> zentrova.Vector2f:
        ...
    def GetScrollAccumX(self) -> float:
        ...
    def GetScrollAccumY(self) -> float:
        ...
    def GetScrollOffX(self) -> float:
        ...
    def GetScrollOffY(self) -> float:
        ...
    def IsKeyDown(self, arg0: int) -> bool:
        ...
    def IsMouseDown(self, arg0: int) -> bool:
        ...
    def __init__(self) -> None:
        ...
    def __repr__(self) -> str:
        ...
class ShaderManager:
    def CacheProgram(self, arg0: Program) -> None:
        ...
    def DeleteProgram(self, arg0: str) -> None:
        ...
    def GetNumPrograms(self) -> int:
        ...
    def GetProgram(self, arg0: str) -> Program:
        ...
    def GetProgramByIndex(self, arg0: int) -> Program:
        ...
    def LoadProgram(self, arg0: str, arg1: str, arg2: str) -> Program:
        ...
    @typing.overload
    def __getitem__(self, arg0: str) -> Program:
        ...
    @typing.overload
    def __getitem__(self, arg0: int) -> Program:
        ...
    def __init__(self) -> None:
        ...
    def __len__(self) -> int:
        ...
    def __repr__(self) -> str:
        ...
class TextureManager:
    def CacheTexture(self, arg0: str, arg1: Texture) -> None:
        ...
    def DeleteTexture(self, arg0: str) -> None:
        ...
    def GetNumTextures(self) -> int:
        ...
    def GetTexture(self, arg0: str) -> Texture:
        ...
    def GetTextureByIndex(self, arg0: int) -> Texture:
        ...
    def LoadTexture(self, arg0: str, arg1: str) -> Texture:
        ...
    @typing.overload
    def __getitem__(self, arg0: str) -> Texture:
        ...
    @typing.overload
    def __getitem__(self, arg0: int) -> Texture:
        ...
    def __init__(self) -> None:
        ...
    def __len__(self) -> int:
        ...
    def __repr__(self) -> str:
        ...
class ProjectionType:
    """
    Members:
    
      PERSPECTIVE
    
      ORTHOGRAPHIC
    """
    ORTHOGRAPHIC: typing.ClassVar[ProjectionType]
    PERSPECTIVE: typing.ClassVar[ProjectionType]
    __members__: typing.ClassVar[dict[str, ProjectionType]]
    def __eq__(self, other: typing.Any) -> bool:
        ...
    def __getstate__(self) -> int:
        ...
    def __hash__(self) -> int:
        ...
    def __index__(self) -> int:
        ...
    def __init__(self, value: int) -> None:
        ...
    def __int__(self) -> int:
        ...
    def __ne__(self, other: typing.Any) -> bool:
        ...
    def __repr__(self) -> str:
        ...
    def __setstate__(self, state: int) -> None:
        ...
    def __str__(self) -> str:
        ...
    @property
    def name(self) -> str:
        ...
    @property
    def value(self) -> int:
        ...
class ProjectionData:
    aspect: float
    far: float
    fov: float
    height: float
    near: float
    projection: ProjectionType
    width: float
    def __init__(self) -> None:
        ...
    def __repr__(self) -> str:
        ...
class Camera:
    def __init__(self, arg0: zentrova.Vector3f, arg1: zentrova.Vector3f, arg2: zentrova.Vector3f, arg3: ProjectionData) -> None:
        ...
    def __repr__(self) -> str:
        ...
def check_image_shape(arg0: numpy.typing.ArrayLike) -> None:
    ...
