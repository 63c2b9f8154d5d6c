# The C++ sources of a library or module are the .cpp files of its folders:
# renderer_sources_in(<var> <root> <folder>...) sets <var> to those of
# <root>/<folder> for each folder, one level deep (sub-folders are rooms of
# their own and are named separately).
function(renderer_sources_in var root)
  set(sources)
  foreach(folder ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${root}/${folder}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  set(${var} ${sources} PARENT_SCOPE)
endfunction()
