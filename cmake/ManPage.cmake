# Makes a command-line program's manual page from its --help and --version:
#   cmake -DHELP2MAN=... -DPROGRAM=... -DNAME=... -DINCLUDE=... -DEPOCH=...
#         -DOUTPUT=... -P ManPage.cmake
# help2man makes sections of the help's "Options:", "Environment:" and
# "Files:", but "Exit status:" only a subsection of the options; the page
# gets it as the section EXIT STATUS, where manual pages keep it. The date is
# the release's (EPOCH), not the build's.
set(ENV{SOURCE_DATE_EPOCH} ${EPOCH})
set(ENV{LC_ALL} C.UTF-8)
execute_process(
    COMMAND ${HELP2MAN} --no-info --section=1 --name=${NAME} --include=${INCLUDE}
            --output=${OUTPUT}.made ${PROGRAM}
    COMMAND_ERROR_IS_FATAL ANY)
file(READ ${OUTPUT}.made page)
string(FIND "${page}" ".SS \"Exit status:\"\n" at)
if(at EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} --help has no \"Exit status:\" for the page's EXIT STATUS")
endif()
string(REPLACE ".SS \"Exit status:\"\n" ".SH \"EXIT STATUS\"\n" page "${page}")
file(WRITE ${OUTPUT} "${page}")
file(REMOVE ${OUTPUT}.made)
