# Warnings for our own targets only.
function(quorvix_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
endfunction()

# Adds every .cpp under the given folders (recursively) to a target.
function(quorvix_glob_sources target)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
    target_sources(${target} PRIVATE ${_srcs})
  endforeach()
endfunction()
