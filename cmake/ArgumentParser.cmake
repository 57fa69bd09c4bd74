# cxxopts, the argument parser of velstro-cli and velstro-devsim: header-only,
# from Debian's libcxxopts-dev. The header is copied into the build, so that
# the Windows cross build takes this one header and none of the host's.
find_file(VELSTRO_CXXOPTS_HEADER cxxopts.hpp
    PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
configure_file(${VELSTRO_CXXOPTS_HEADER} ${CMAKE_BINARY_DIR}/third_party/cxxopts.hpp COPYONLY)
add_library(velstro_cxxopts INTERFACE)
target_include_directories(velstro_cxxopts SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/third_party)
# Our options need no patterns: the parser without std::regex is smaller.
target_compile_definitions(velstro_cxxopts INTERFACE CXXOPTS_NO_REGEX)
