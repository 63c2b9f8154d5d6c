# The strict warning set for our own targets. Third-party headers (pybind11,
# Python, spdlog, glad) come in as system includes, so their warnings stay out.
# The package build leaves the set off, so a newer compiler on a user's machine
# never fails an install; `make test` turns it on with -Werror.
set(RENDERER_WARNING_FLAGS
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wnull-dereference
  -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)

function(renderer_strict_warnings target)
  if(NOT RENDERER_STRICT_WARNINGS)
    return()
  endif()
  # glad's generated C sources are not ours; only C++ gets the set.
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${RENDERER_WARNING_FLAGS}>)
  if(RENDERER_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Werror>)
  endif()
endfunction()
