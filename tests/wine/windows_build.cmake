# Included by the "windows" preset at the end of project(velstro). The
# top-level file adds the house's tests only where an installed GTest and the
# POSIX parts of tests/support are at hand, so the Windows build brings its
# own test folder. Its targets link the libraries by name; CMake resolves
# those once the whole tree has been read.
if(WIN32)
    # As the top-level file sets right after project(); this folder is read
    # before that.
    set(CMAKE_CXX_STANDARD 20)
    set(CMAKE_CXX_STANDARD_REQUIRED ON)
    set(CMAKE_CXX_EXTENSIONS OFF)
    enable_testing()
    add_subdirectory(${PROJECT_SOURCE_DIR}/tests/wine ${PROJECT_BINARY_DIR}/tests/wine)
endif()
