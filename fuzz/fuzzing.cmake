# Included by the top-level CMakeLists.txt when FUZZ is on: checks that the
# compiler links libFuzzer and, if it does, instruments everything built
# for it with coverage feedback, AddressSanitizer and
# UndefinedBehaviorSanitizer.  Sets FUZZING when the targets can be built.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS -fsanitize=fuzzer)
set(CMAKE_REQUIRED_LINK_OPTIONS -fsanitize=fuzzer)
check_cxx_source_compiles([[
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }
]] COMPILER_HAS_LIBFUZZER)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)

if(COMPILER_HAS_LIBFUZZER)
  set(FUZZING ON CACHE INTERNAL "libFuzzer targets are built")
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                      -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # FUZZ_COVERAGE: source-based coverage as well, for llvm-cov reports of
  # what a corpus reaches (fuzz/run.sh coverage).
  option(FUZZ_COVERAGE "Fuzz targets with source-based coverage" OFF)
  if(FUZZ_COVERAGE)
    add_compile_options(-fprofile-instr-generate -fcoverage-mapping)
    add_link_options(-fprofile-instr-generate)
  endif()
else()
  set(FUZZING OFF CACHE INTERNAL "libFuzzer targets are built")
  message(STATUS "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} cannot link "
                 "-fsanitize=fuzzer: the fuzz targets are skipped (configure with clang++)")
endif()
