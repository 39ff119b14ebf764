# The hardening Debian gives every package it builds (dpkg-buildflags with
# hardening=+all): fortified string and memory functions, stack protector,
# stack-clash and control-flow protection, read-only relocations bound at
# start. The sanitizer and fuzzing builds go without: they bring checks of
# their own that these interfere with.
if(BRENVALE_SANITIZE OR BRENVALE_FUZZ)
    return()
endif()

include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong -fstack-clash-protection -Wformat
                    -Werror=format-security)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|i.86")
    add_compile_options(-fcf-protection)
endif()
# Fortification works on optimised code only.
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
add_link_options(LINKER:-z,relro LINKER:-z,now)
