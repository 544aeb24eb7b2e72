# SPDX-License-Identifier: MIT
# How the layers see each other. Every layer's headers are included as "<layer>/<file>.h" through
# an include root of its own that holds that one layer (a link to its folder), so a target sees
# exactly the layers it links: the map library cannot reach winlayer/, and nothing reaches Qt
# unless it links Qt itself.

# Gives target the include root of layer (a folder of the source tree) as a usage requirement.
function(tilemap_layer target layer)
    set(root ${PROJECT_BINARY_DIR}/layers/${layer})
    if(NOT IS_SYMLINK ${root}/${layer})
        file(MAKE_DIRECTORY ${root})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${layer} ${root}/${layer} SYMBOLIC)
    endif()
    target_include_directories(${target} PUBLIC ${root})
endfunction()

# Marks target as backend-neutral: a Qt or Win32 header included from its own files stops the
# compiler with a message saying so (the guard folder comes first on its include path; the
# compilers' own system headers are searched after it, so <windows.h> cannot slip through).
function(tilemap_backend_neutral target)
    target_include_directories(${target} BEFORE PRIVATE ${PROJECT_SOURCE_DIR}/cmake/backend-neutral)
    set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endfunction()

# The warnings every target of ours links (PRIVATE, so they never reach a consumer's flags).
# Implicit conversions that change a value or its sign, shadowed names and C casts hide real
# faults in code that mixes 16-, 32- and 64-bit integers with doubles, as the map and the forms
# do. Qt's, GoogleTest's and Benchmark's headers come in as system headers and are not judged.
add_library(tilemap_warnings INTERFACE)
target_compile_options(tilemap_warnings INTERFACE -Wall -Wextra -Wpedantic -Wconversion
                                                  -Wsign-conversion -Wshadow -Wold-style-cast)
# GCC 12 reports overlapping copies inside libstdc++'s own std::string code at -O3 on 32-bit
# targets (GCC bug 105329, fixed in 13): not ours to mend.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13
   AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_compile_options(tilemap_warnings INTERFACE -Wno-restrict)
endif()
if(TILEMAP_WERROR)
    target_compile_options(tilemap_warnings INTERFACE -Werror)
endif()
