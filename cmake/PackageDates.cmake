# Read by cpack before it builds the Debian packages (CPACK_PROJECT_CONFIG_FILE):
# every date in a package, the files' and the archives' own, is the time of
# the last commit, so that two runs from one tree give the same bytes and a
# package says when its content was written, not when it was packed. A
# SOURCE_DATE_EPOCH already in the environment (a distribution's build) wins;
# outside a git checkout the release date stands in.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    return()
endif()
set(_epoch ${CPACK_VELSTRO_RELEASE_EPOCH})
find_program(_git git)
if(_git)
    execute_process(COMMAND ${_git} -C ${CPACK_VELSTRO_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE _commit_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE _git_failed ERROR_QUIET)
    if(NOT _git_failed AND _commit_epoch MATCHES "^[0-9]+$")
        set(_epoch ${_commit_epoch})
    endif()
endif()
set(ENV{SOURCE_DATE_EPOCH} ${_epoch})
