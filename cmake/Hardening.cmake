# Hardening of the Linux release builds, as Debian builds its packages:
# position-independent executables, the whole relocation table read-only and
# bound at start (RELRO, BIND_NOW), checked string and memory functions
# (_FORTIFY_SOURCE, which needs the optimiser) and stack canaries. Debug and
# sanitizer builds stay without: the sanitizers check more, and fortified
# functions get in their way.
option(VELSTRO_HARDEN "Harden the release builds (PIE, RELRO, BIND_NOW, _FORTIFY_SOURCE, stack protector)"
       ON)

if(VELSTRO_HARDEN AND NOT WIN32 AND VELSTRO_SANITIZE STREQUAL "" AND NOT VELSTRO_BUILD_FUZZ)
    include(CheckPIESupported)
    check_pie_supported(LANGUAGES CXX)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)

    set(_release $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
    # -U first: a compiler that defines its own level must not warn of a
    # redefinition (an error under -Werror).
    add_compile_options($<${_release}:-U_FORTIFY_SOURCE> $<${_release}:-D_FORTIFY_SOURCE=2>
                        $<${_release}:-fstack-protector-strong>)
    add_link_options($<${_release}:LINKER:-z,relro> $<${_release}:LINKER:-z,now>)
endif()
