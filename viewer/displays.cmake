# The real displays: a desktop window (SDL2) and the terminal (libchafa for
# sixel, kitty and symbol output).  Included at the end of this folder's
# CMakeLists.txt, after the library and test targets exist.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(CHAFA REQUIRED IMPORTED_TARGET chafa)
target_link_libraries(tabview_lib PUBLIC PkgConfig::SDL2 PkgConfig::CHAFA)

# Shows two filled test screens on the display TABVIEW_DISPLAY names; the
# tmux and Xvfb tests drive it like the viewer.
add_executable(show_screens tools/show_screens.cc)
target_link_libraries(show_screens PRIVATE tabview_testing)

target_compile_definitions(tabview_test PRIVATE
  SHOW_SCREENS_BINARY="$<TARGET_FILE:show_screens>")
add_dependencies(tabview_test show_screens)

# Benchmarks: built, never run by ctest.
add_executable(display_bench bench/display_bench.cc)
target_link_libraries(display_bench PRIVATE tabview_testing)

# Closes an X11 window the way a window manager does (Xvfb tests).
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
add_executable(x11_close tools/x11_close.cc)
target_link_libraries(x11_close PRIVATE PkgConfig::X11)
target_compile_definitions(tabview_test PRIVATE
  X11_CLOSE_BINARY="$<TARGET_FILE:x11_close>")
add_dependencies(tabview_test x11_close)
