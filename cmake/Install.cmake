# Where `cmake --install` puts the programs and their files, and the Debian
# package CPack builds from them.
include(GNUInstallDirs)

set(_velstro_programs velstro-cli)
if(TARGET velstro-devsim)
    list(APPEND _velstro_programs velstro-devsim)
endif()
if(TARGET velstro)
    list(APPEND _velstro_programs velstro)
endif()
install(TARGETS ${_velstro_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The desktop entry and the icon in the theme's sizes, for the desktop program.
if(TARGET velstro)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/velstro.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    foreach(size 16 32 48)
        install(FILES ${PROJECT_SOURCE_DIR}/res/icon/velstro-${size}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                RENAME velstro.png)
    endforeach()
    install(FILES ${PROJECT_SOURCE_DIR}/res/icon/velstro.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# Manual pages, compressed as Debian keeps them.
find_program(VELSTRO_GZIP gzip)
set(_velstro_pages velstro-cli velstro-devsim)
if(TARGET velstro)
    list(APPEND _velstro_pages velstro)
endif()
foreach(page ${_velstro_pages})
    set(_src ${PROJECT_SOURCE_DIR}/packaging/man/${page}.1)
    if(VELSTRO_GZIP)
        set(_gz ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.1.gz)
        add_custom_command(OUTPUT ${_gz}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
            COMMAND ${VELSTRO_GZIP} -9 -n -c ${_src} > ${_gz}
            DEPENDS ${_src} VERBATIM)
        list(APPEND _velstro_man_pages ${_gz})
    else()
        list(APPEND _velstro_man_pages ${_src})
    endif()
endforeach()
add_custom_target(velstro_man_pages ALL DEPENDS ${_velstro_man_pages})
install(FILES ${_velstro_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Debian package: velstro_<version>_<arch>.deb, its library dependencies found
# by dpkg-shlibdeps (dpkg-dev).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velstro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "velstro")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Writes new software into the flash ROM of Orvane devices over a serial line")
set(CPACK_PACKAGE_DESCRIPTION
    "velstro sends a loader to the device's H8S-family boot program, which erases\n\
the flash and takes a 256 KiB image in 512 framed blocks. The package holds\n\
the desktop program velstro, the command-line velstro-cli for scripts and\n\
production lines, and velstro-devsim, a simulated device.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "velstro developers <velstro@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)

# Builds the package, unpacks it into a scratch folder and runs what it holds.
if(VELSTRO_BUILD_TESTS AND TARGET velstro-devsim)
    add_test(NAME package_deb
             COMMAND ${PROJECT_SOURCE_DIR}/packaging/package_test.sh ${CMAKE_BINARY_DIR}
                     $<IF:$<TARGET_EXISTS:velstro>,gui,nogui>)
    set_tests_properties(package_deb PROPERTIES LABELS package TIMEOUT 600 SKIP_RETURN_CODE 77)
endif()
