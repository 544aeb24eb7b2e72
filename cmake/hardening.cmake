# SPDX-License-Identifier: MIT
# The Linux build compiles and links as Debian's `dpkg-buildflags` does with hardening=+all:
# fortified libc calls, stack protection, format checks, a read-only relocation table bound at
# start-up, and a position-independent executable. Off under the sanitizers and the fuzz target,
# which replace the same libc calls and whose reports it would hide.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize" OR TILEMAP_FUZZ)
    set(hardening_default OFF)
else()
    set(hardening_default ON)
endif()
option(TILEMAP_HARDENING "Build as dpkg-buildflags hardens (Linux)" ${hardening_default})

if(TILEMAP_HARDENING AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    # _FORTIFY_SOURCE does nothing without optimisation, and glibc warns about it there. Undefined
    # first, in case the compiler predefines another level.
    set(optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
    add_compile_options($<${optimised}:-U_FORTIFY_SOURCE> $<${optimised}:-D_FORTIFY_SOURCE=2>
                        -fstack-protector-strong -Wformat -Werror=format-security)
    # What hardening-check also asks for, as Debian 13 builds: stack clash protection, and on x86
    # control-flow protection (on Debian 12 the program cannot carry its marks, as the C library's
    # start-up files lack them; its own code is ready).
    add_compile_options(-fstack-clash-protection)
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i.86)$")
        add_compile_options(-fcf-protection)
    endif()
    add_link_options(LINKER:-z,relro LINKER:-z,now)
    include(CheckPIESupported)
    check_pie_supported()
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
