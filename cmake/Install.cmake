# Where `cmake --install` puts the programs and their files, and the packages
# made from them: two Debian packages on Linux, so that a machine without a
# desktop takes the command line without GTK; an installer and a portable zip
# for Windows (cmake/WindowsDistribution.cmake).
if(WIN32)
    include(${CMAKE_CURRENT_LIST_DIR}/WindowsDistribution.cmake)
    return()
endif()

include(GNUInstallDirs)

# The packages' maintainer and release date, each said once: the control
# files, the changelog and the manual pages read them from here.
set(VELSTRO_MAINTAINER "velstro developers <dev@velstro.invalid>"
    CACHE STRING "Maintainer of the Debian packages: Name <address>")
set(VELSTRO_RELEASE_DATE "2026-12-16" CACHE STRING "Date of this release (YYYY-MM-DD)")

execute_process(COMMAND date -u -d "${VELSTRO_RELEASE_DATE} 12:00:00" +%s
                OUTPUT_VARIABLE VELSTRO_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE _date_failed)
if(_date_failed)
    message(FATAL_ERROR "VELSTRO_RELEASE_DATE '${VELSTRO_RELEASE_DATE}' is not a date")
endif()
execute_process(COMMAND date -u -R -d @${VELSTRO_RELEASE_EPOCH}
                OUTPUT_VARIABLE VELSTRO_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE)

# Installed directories as Debian wants them whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# A stripped install (cpack, `cmake --install --strip`) also drops the
# compilers' version notes, as Debian's own packages do (dh_strip).
function(velstro_strip_as_debian)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" COMPONENT "")
    foreach(program ${arg_UNPARSED_ARGUMENTS})
        if(TARGET ${program})
            install(CODE "
                if(CMAKE_INSTALL_DO_STRIP)
                    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                        --remove-section=.note
                        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
                        COMMAND_ERROR_IS_FATAL ANY)
                endif()" COMPONENT ${arg_COMPONENT})
        endif()
    endforeach()
endfunction()

# velstro-cli: the command line and the simulated device.
install(TARGETS velstro-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT cli)
if(TARGET velstro-devsim)
    install(TARGETS velstro-devsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT cli)
endif()
velstro_strip_as_debian(velstro-cli velstro-devsim COMPONENT cli)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/completion/velstro-cli
              ${PROJECT_SOURCE_DIR}/packaging/completion/velstro-devsim
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT cli)

# velstro: the desktop program, its desktop entry and its icon in the theme's
# sizes.
if(TARGET velstro)
    install(TARGETS velstro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT gui)
    velstro_strip_as_debian(velstro COMPONENT gui)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/velstro.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT gui)
    # AppStream metadata, by which software centres list the program; named
    # for its component id.
    set(_metainfo invalid.velstro.velstro.metainfo.xml)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/${_metainfo}.in
                   ${CMAKE_CURRENT_BINARY_DIR}/${_metainfo} @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${_metainfo}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT gui)
    foreach(size 16 32 48)
        install(FILES ${PROJECT_SOURCE_DIR}/res/icon/velstro-${size}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                RENAME velstro.png COMPONENT gui)
    endforeach()
    install(FILES ${PROJECT_SOURCE_DIR}/res/icon/velstro.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT gui)
endif()

# Manual pages, compressed as Debian keeps them. The command-line programs'
# pages are made from their --help and --version by help2man
# (cmake/ManPage.cmake), with the sections --help does not hold from
# packaging/man/<program>.h2m, so a page cannot say other than the program.
# The desktop program's page is written by hand (packaging/man/velstro.1),
# its version, date and address filled in here. Every page is dated by the
# release.
find_program(VELSTRO_GZIP gzip REQUIRED)
find_program(VELSTRO_HELP2MAN help2man)
set(_man ${CMAKE_CURRENT_BINARY_DIR}/man)
execute_process(COMMAND date -u -d @${VELSTRO_RELEASE_EPOCH} "+%B %Y"
                OUTPUT_VARIABLE VELSTRO_RELEASE_MONTH OUTPUT_STRIP_TRAILING_WHITESPACE)
function(velstro_compressed_page page source component)
    add_custom_command(OUTPUT ${_man}/${page}.1.gz
        COMMAND ${VELSTRO_GZIP} -9 -n -c ${source} > ${_man}/${page}.1.gz
        DEPENDS ${source} VERBATIM)
    install(FILES ${_man}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
            COMPONENT ${component})
    set_property(GLOBAL APPEND PROPERTY VELSTRO_MAN_PAGES ${_man}/${page}.1.gz)
endfunction()

if(VELSTRO_HELP2MAN)
    set(_name_velstro-cli "flash uploader for Orvane devices over a serial line")
    set(_name_velstro-devsim "simulated Orvane device on a pseudo-terminal")
    foreach(program velstro-cli velstro-devsim)
        if(NOT TARGET ${program})
            continue()
        endif()
        set(_include ${PROJECT_SOURCE_DIR}/packaging/man/${program}.h2m)
        add_custom_command(OUTPUT ${_man}/${program}.1
            COMMAND ${CMAKE_COMMAND} -E make_directory ${_man}
            COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${VELSTRO_HELP2MAN}
                    -DPROGRAM=$<TARGET_FILE:${program}> -DNAME=${_name_${program}}
                    -DINCLUDE=${_include} -DEPOCH=${VELSTRO_RELEASE_EPOCH}
                    -DOUTPUT=${_man}/${program}.1 -P ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
            DEPENDS ${program} ${_include} ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake VERBATIM)
        velstro_compressed_page(${program} ${_man}/${program}.1 cli)
    endforeach()
else()
    message(WARNING "help2man not found: velstro-cli(1) and velstro-devsim(1) are not made "
                    "(scripts/install-deps.sh installs it)")
endif()
if(TARGET velstro AND EXISTS ${PROJECT_SOURCE_DIR}/packaging/man/velstro.1)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/man/velstro.1 ${_man}/velstro.1 @ONLY)
    velstro_compressed_page(velstro ${_man}/velstro.1 gui)
endif()
get_property(_pages GLOBAL PROPERTY VELSTRO_MAN_PAGES)
add_custom_target(velstro_man_pages ALL DEPENDS ${_pages})

# Each package's copyright, changelog and lintian overrides.
set(_debian ${CMAKE_CURRENT_BINARY_DIR}/debian)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${_debian}/changelog @ONLY)
add_custom_command(OUTPUT ${_debian}/changelog.gz
    COMMAND ${VELSTRO_GZIP} -9 -n -c ${_debian}/changelog > ${_debian}/changelog.gz
    DEPENDS ${_debian}/changelog VERBATIM)
add_custom_target(velstro_changelog ALL DEPENDS ${_debian}/changelog.gz)
foreach(component cli gui)
    set(package velstro-cli)
    if(component STREQUAL gui)
        if(NOT TARGET velstro)
            continue()
        endif()
        set(package velstro)
    endif()
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${_debian}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
    # What lintian is told to pass over, each with its reason.
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian/${package}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT ${component})
endforeach()

# The Debian packages, velstro-cli_<version>_<arch>.deb and
# velstro_<version>_<arch>.deb, their library dependencies found by
# dpkg-shlibdeps (dpkg-dev).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velstro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Orvane)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli)
if(TARGET velstro)
    list(APPEND CPACK_COMPONENTS_ALL gui)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The same bytes from every run of one tree: cpack dates each file and archive
# at SOURCE_DATE_EPOCH, which cmake/PackageDates.cmake takes from the last
# commit, and lists the files in sorted order.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PackageDates.cmake)
set(CPACK_VELSTRO_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_VELSTRO_RELEASE_EPOCH ${VELSTRO_RELEASE_EPOCH})
set(CPACK_DEBIAN_PACKAGE_SOURCE velstro)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VELSTRO_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_CLI_PACKAGE_NAME velstro-cli)
set(CPACK_DEBIAN_CLI_DESCRIPTION
    "flash uploader for Orvane devices over a serial line - command line
velstro writes new software into the flash ROM of Orvane devices: the boot
program of the device's H8S-family microcontroller takes a loader, which
erases the flash and takes a 256 KiB image in 512 framed blocks.
.
This package holds velstro-cli, the upload from a terminal or a
production-line script (with a JSON report on request), and velstro-devsim,
a simulated device on a pseudo-terminal for trying the tools without
hardware. It needs no desktop.")

set(CPACK_DEBIAN_GUI_PACKAGE_NAME velstro)
set(CPACK_DEBIAN_GUI_PACKAGE_DEPENDS "velstro-cli (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_GUI_DESCRIPTION
    "flash uploader for Orvane devices over a serial line
velstro writes new software into the flash ROM of Orvane devices: the boot
program of the device's H8S-family microcontroller takes a loader, which
erases the flash and takes a 256 KiB image in 512 framed blocks.
.
This package holds the desktop program: choose the image and the port, press
Start, and follow the upload in a progress dialog.")
include(CPack)

# Builds the packages, checks what each holds and needs, runs lintian when it
# is installed, and makes a whole upload with the unpacked programs.
if(VELSTRO_BUILD_TESTS AND TARGET velstro-devsim)
    add_test(NAME package_deb
             COMMAND ${PROJECT_SOURCE_DIR}/packaging/package_test.sh ${CMAKE_BINARY_DIR}
                     $<IF:$<TARGET_EXISTS:velstro>,gui,nogui>)
    set_tests_properties(package_deb PROPERTIES LABELS package TIMEOUT 600 SKIP_RETURN_CODE 77)

    add_test(NAME bash_completion
             COMMAND ${PROJECT_SOURCE_DIR}/packaging/completion_test.sh ${PROJECT_SOURCE_DIR}
                     $<TARGET_FILE:velstro-cli> $<TARGET_FILE:velstro-devsim>)
    set_tests_properties(bash_completion PROPERTIES LABELS package TIMEOUT 60 SKIP_RETURN_CODE 77)

    # The pages as made by this build (target velstro_man_pages, part of all).
    set(_pages_made)
    foreach(program velstro-cli velstro-devsim velstro)
        if(TARGET ${program} AND (VELSTRO_HELP2MAN OR program STREQUAL velstro))
            list(APPEND _pages_made ${program})
        endif()
    endforeach()
    add_test(NAME man_pages
             COMMAND ${PROJECT_SOURCE_DIR}/packaging/man_page_test.sh ${_man} ${_pages_made})
    set_tests_properties(man_pages PROPERTIES LABELS package TIMEOUT 60)
endif()
