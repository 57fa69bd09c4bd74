# GoogleTest from Debian's sources, built with the cross compiler: the cross
# build has no installed GTest.
set(VELSTRO_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
if(EXISTS ${VELSTRO_GTEST_SOURCE}/CMakeLists.txt)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(${VELSTRO_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
    message(WARNING "No GoogleTest sources at ${VELSTRO_GTEST_SOURCE}: the Windows tests are not built")
endif()
