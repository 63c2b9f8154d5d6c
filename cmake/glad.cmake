# Generates the glad 2 loader (OpenGL 4.6 core, EGL 1.5, loaders and debug
# wrappers) at configure time from the specifications bundled with glad2.
set(GLAD_OUT ${CMAKE_BINARY_DIR}/glad)
set(GLAD_EXTENSIONS
  GL_KHR_debug GL_ARB_debug_output
  EGL_EXT_platform_base EGL_EXT_platform_device EGL_EXT_device_base
  EGL_EXT_device_enumeration EGL_MESA_platform_surfaceless
  EGL_KHR_surfaceless_context EGL_KHR_create_context)
list(JOIN GLAD_EXTENSIONS "," GLAD_EXTENSIONS_ARG)
set(GLAD_ARGS --quiet --reproducible --api "gl:core=4.6,egl=1.5"
  --extensions "${GLAD_EXTENSIONS_ARG}" --out-path "${GLAD_OUT}" c --loader --debug)

if(NOT EXISTS ${GLAD_OUT}/src/gl.c OR NOT "${GLAD_ARGS}" STREQUAL "${GLAD_LAST_ARGS}")
  execute_process(
    COMMAND ${Python_EXECUTABLE} -m glad ${GLAD_ARGS}
    RESULT_VARIABLE glad_result
    ERROR_VARIABLE glad_error)
  if(NOT glad_result EQUAL 0)
    message(FATAL_ERROR "glad generation failed (is the glad2 package installed for ${Python_EXECUTABLE}?):\n${glad_error}")
  endif()
  set(GLAD_LAST_ARGS "${GLAD_ARGS}" CACHE INTERNAL "")
endif()

add_library(glad_headers INTERFACE)
target_include_directories(glad_headers SYSTEM INTERFACE ${GLAD_OUT}/include)
# Loader symbols keep default visibility even inside a -fvisibility=hidden module.
target_compile_definitions(glad_headers INTERFACE GLAD_API_CALL_EXPORT GLAD_API_CALL_EXPORT_BUILD)

add_library(glad_objects OBJECT ${GLAD_OUT}/src/gl.c ${GLAD_OUT}/src/egl.c)
target_link_libraries(glad_objects PUBLIC glad_headers)
