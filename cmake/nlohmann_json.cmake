# nlohmann/json, header-only, from Debian's nlohmann-json3-dev. The cross compiler must not see
# /usr/include (glibc's headers would shadow mingw's), so it gets a folder of the build tree that
# holds only a link to the library's headers.
set(TARNWICK_JSON_HEADERS /usr/include/nlohmann CACHE PATH "nlohmann/json's header folder")
if(NOT EXISTS ${TARNWICK_JSON_HEADERS}/json.hpp)
    message(FATAL_ERROR "nlohmann/json not found in ${TARNWICK_JSON_HEADERS}: run scripts/install-deps.sh")
endif()
set(json_include ${CMAKE_BINARY_DIR}/json-include)
file(MAKE_DIRECTORY ${json_include})
file(CREATE_LINK ${TARNWICK_JSON_HEADERS} ${json_include}/nlohmann SYMBOLIC)
add_library(nlohmann_json_headers INTERFACE)
target_include_directories(nlohmann_json_headers SYSTEM INTERFACE ${json_include})
