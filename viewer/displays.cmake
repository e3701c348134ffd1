# The real displays: a desktop window (SDL2) and the terminal (libchafa for
# sixel, kitty and symbol output).  Included at the end of this folder's
# CMakeLists.txt, after the library and test targets exist.
#
# tabview itself does not link them: it loads the module tabview-screens.so
# from its own folder when a chart screen is to be shown in a window or the
# terminal (screen_module.h).  The module carries its own copy of what it
# uses of the library and of the C++ runtime, and shows only its entry point.
# Tests and tools link the displays' objects in directly.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(CHAFA REQUIRED IMPORTED_TARGET chafa)
add_library(tabview_screens_objs OBJECT ${SCREEN_SRCS})
target_link_libraries(tabview_screens_objs PUBLIC tabview_lib PkgConfig::SDL2 PkgConfig::CHAFA)
set_target_properties(tabview_screens_objs PROPERTIES
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

add_library(tabview_screens MODULE $<TARGET_OBJECTS:tabview_screens_objs>)
target_link_libraries(tabview_screens PRIVATE tabview_lib PkgConfig::SDL2 PkgConfig::CHAFA)
target_link_options(tabview_screens PRIVATE -Wl,--exclude-libs,ALL -Wl,-Bsymbolic -Wl,--no-undefined)
if(NOT SANITIZE)
  target_link_options(tabview_screens PRIVATE -static-libstdc++ -static-libgcc)
endif()
set_target_properties(tabview_screens PROPERTIES PREFIX "" OUTPUT_NAME tabview-screens
  LIBRARY_OUTPUT_DIRECTORY $<TARGET_FILE_DIR:tabview>)
add_dependencies(tabview tabview_screens)
target_link_libraries(tabview_test PRIVATE tabview_screens_objs)

# Shows two filled test screens on the display TABVIEW_DISPLAY names; the
# tmux and Xvfb tests drive it like the viewer.
add_executable(show_screens tools/show_screens.cc)
target_link_libraries(show_screens PRIVATE tabview_testing tabview_screens_objs)

target_compile_definitions(tabview_test PRIVATE
  SHOW_SCREENS_BINARY="$<TARGET_FILE:show_screens>")
add_dependencies(tabview_test show_screens)

# Benchmarks: built, never run by ctest.
add_executable(display_bench bench/display_bench.cc)
target_link_libraries(display_bench PRIVATE tabview_testing tabview_screens_objs)

# Closes an X11 window the way a window manager does (Xvfb tests).
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
add_executable(x11_close tools/x11_close.cc)
target_link_libraries(x11_close PRIVATE PkgConfig::X11)
target_compile_definitions(tabview_test PRIVATE
  X11_CLOSE_BINARY="$<TARGET_FILE:x11_close>")
add_dependencies(tabview_test x11_close)
