# Shared build settings for every target of the game.

function(wf_target_settings target)
  # Designated initializers that leave defaulted members out are the house style, not a slip.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter
                         -Wno-missing-field-initializers)
  # GCC 12 at -O3 reports std::string copies as overlapping memcpy (its bug 105329); the warning is noise.
  # Clang (the fuzzing build) spells the shadowing check differently.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wshadow=local -Wno-restrict)
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE -Wshadow-uncaptured-local)
  endif()
  if(WF_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(WF_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Every library is instrumented for the fuzzer's coverage; only the harnesses link its main.
if(WF_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "WF_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The root of the shipped assets, for tests and for the binary's fallback search.
set(WF_ASSETS_DIR ${CMAKE_SOURCE_DIR}/assets)

# The installed layout. The binary finds its installed assets by their place relative to its own folder, so a
# prefix given only at install time (`cmake --install build --prefix DIR`) works as well as the configured one.
include(GNUInstallDirs)
set(WF_INSTALL_ASSETS_DIR ${CMAKE_INSTALL_DATADIR}/wraithfall/assets)
file(RELATIVE_PATH WF_ASSETS_FROM_BINDIR ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/wraithfall/assets)

# Headless environment for every test: no window, no sound card, software drawing.
set(WF_TEST_ENV
    SDL_VIDEODRIVER=dummy
    SDL_RENDER_DRIVER=software
    SDL_AUDIODRIVER=dummy
    WF_ASSETS_DIR=${WF_ASSETS_DIR})

# wf_add_test(NAME name LABEL unit|e2e SOURCES ... LIBS ...)
function(wf_add_test)
  cmake_parse_arguments(T "" "NAME;LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  wf_target_settings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  # Shared fixtures live in tests/support.
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${T_NAME} PRIVATE WF_ASSETS_DIR="${WF_ASSETS_DIR}"
                                               WF_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${T_LABEL} ENVIRONMENT "${WF_TEST_ENV}" TIMEOUT 300)
endfunction()

# wf_game_module(name BELOW folder...): the library of one game folder, from every .cpp in it, linking only the
# folders below it (the README's Layout gives the order; scripts/check-layers.sh holds the includes to it).
function(wf_game_module name)
  cmake_parse_arguments(M "" "" "BELOW" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${M_BELOW})
  wf_target_settings(${name})
endfunction()
