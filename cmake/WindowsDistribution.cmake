# The Windows distribution, made on Linux: an installer built by Debian's
# nsis (makensis) and a portable zip, both in the build folder:
#   velstro-<version>-setup.exe, velstro-<version>-win64.zip
# Both are made with the programs when makensis and the desktop program are
# there.
if(NOT TARGET velstro)
    return()
endif()

set(VELSTRO_WINDOWS_INSTALLER ${PROJECT_BINARY_DIR}/velstro-${PROJECT_VERSION}-setup.exe)
set(VELSTRO_WINDOWS_ZIP ${PROJECT_BINARY_DIR}/velstro-${PROJECT_VERSION}-win64.zip)
set(_packaging ${PROJECT_SOURCE_DIR}/packaging/windows)

# The programs as shipped: without their debugging information, which the
# build keeps for the developers.
set(_stage ${PROJECT_BINARY_DIR}/windows-zip/velstro-${PROJECT_VERSION})
add_custom_command(OUTPUT ${_stage}/velstro.exe ${_stage}/velstro-cli.exe
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_stage}
    COMMAND ${CMAKE_STRIP} --strip-debug -o ${_stage}/velstro.exe $<TARGET_FILE:velstro>
    COMMAND ${CMAKE_STRIP} --strip-debug -o ${_stage}/velstro-cli.exe $<TARGET_FILE:velstro-cli>
    DEPENDS velstro velstro-cli
    VERBATIM)

# The portable zip: the two programs, a short README and the notices of
# others' code that the programs hold (the statically linked mingw-w64
# run-time, winpthreads and GCC's libraries), in a
# folder of the version's name. Its entries carry the release's date, not the build's.
configure_file(${_packaging}/README.txt.in ${_stage}/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${_packaging}/LICENSES.txt.in ${_stage}/LICENSES.txt @ONLY NEWLINE_STYLE CRLF)
add_custom_command(OUTPUT ${VELSTRO_WINDOWS_ZIP}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${VELSTRO_WINDOWS_ZIP}
    COMMAND ${CMAKE_COMMAND} -E tar cf ${VELSTRO_WINDOWS_ZIP} --format=zip --mtime=2026-12-16
            velstro-${PROJECT_VERSION}/velstro.exe velstro-${PROJECT_VERSION}/velstro-cli.exe
            velstro-${PROJECT_VERSION}/README.txt velstro-${PROJECT_VERSION}/LICENSES.txt
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/windows-zip
    DEPENDS ${_stage}/velstro.exe ${_stage}/velstro-cli.exe ${_stage}/README.txt
            ${_stage}/LICENSES.txt
    COMMENT "Making the portable zip ${VELSTRO_WINDOWS_ZIP}"
    VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${VELSTRO_WINDOWS_ZIP})

# Under Wine: silent install into a fresh prefix, both programs through a
# whole upload as installed, silent uninstall (tests/wine).
if(VELSTRO_NATIVE_DEVSIM)
    add_test(NAME installer_under_wine
             COMMAND ${PROJECT_SOURCE_DIR}/tests/wine/installer_under_wine.sh
                     ${VELSTRO_WINDOWS_INSTALLER} ${VELSTRO_WINDOWS_ZIP} ${VELSTRO_NATIVE_DEVSIM}
                     ${PROJECT_BINARY_DIR}/tests/wine/screenshots)
    set_tests_properties(installer_under_wine PROPERTIES LABELS "wine;gui;package"
                         SKIP_RETURN_CODE 77 TIMEOUT 600 RUN_SERIAL TRUE)
endif()

find_program(VELSTRO_MAKENSIS makensis)
if(NOT VELSTRO_MAKENSIS)
    message(WARNING "makensis not found: the Windows installer is not made "
                    "(scripts/install-deps.sh installs nsis)")
    return()
endif()
add_custom_command(OUTPUT ${VELSTRO_WINDOWS_INSTALLER}
    COMMAND ${VELSTRO_MAKENSIS} -V2 -NOCD -DVERSION=${PROJECT_VERSION}
            -DVELSTRO_EXE=${_stage}/velstro.exe -DVELSTRO_CLI_EXE=${_stage}/velstro-cli.exe
            -DREADME=${_stage}/README.txt -DLICENSES=${_stage}/LICENSES.txt
            -DICON=${PROJECT_BINARY_DIR}/gui/win32/velstro.ico
            -DOUTFILE=${VELSTRO_WINDOWS_INSTALLER} ${_packaging}/velstro.nsi
    DEPENDS ${_stage}/velstro.exe ${_stage}/velstro-cli.exe ${_stage}/README.txt
            ${_stage}/LICENSES.txt ${_packaging}/velstro.nsi
    COMMENT "Making the installer ${VELSTRO_WINDOWS_INSTALLER}"
    VERBATIM)
add_custom_target(windows_installer ALL DEPENDS ${VELSTRO_WINDOWS_INSTALLER})
