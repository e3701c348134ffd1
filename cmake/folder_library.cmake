# folder_library(ROOTS NAME FOLDER [STATIC|OBJECT] SOURCES ... DEPENDS ...
#                [PRIVATE_DEPENDS ...])
# A library of the files of FOLDER, the calling directory; DEPENDS are the
# libraries it may use.  Its include root, ROOTS/FOLDER, holds one link,
# FOLDER -> the calling directory, so that its headers are included with
# their folder ("serial/serial_port.h") and an include of a folder the
# library does not link fails to compile.  FOLDER may have a parent in its
# name ("sim/line": the root ROOTS/sim/line holds sim/line).  base_library
# (base/, sim/) and viewer_library (viewer/) are this with their own roots.
function(folder_library roots name folder kind)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  set(root ${roots}/${folder})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  endif()
  list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ REGEX "^[^/]")
  add_library(${name} ${kind} ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
endfunction()

# folder_tests(PROPERTY FILES ...): tests of the calling folder, appended to
# the global PROPERTY that one test binary is made of.
function(folder_tests property)
  list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set_property(GLOBAL APPEND PROPERTY ${property} ${ARGN})
endfunction()
