# Lua 5.2 and TinyXML as static libraries from the patched Debian source trees that tools/setup unpacks.
file(GLOB LUA_DIRS LIST_DIRECTORIES true "${DEPS_DIR}/src/lua5.2-*")
file(GLOB TINYXML_DIRS LIST_DIRECTORIES true "${DEPS_DIR}/src/tinyxml-*")
if(NOT LUA_DIRS OR NOT TINYXML_DIRS)
    message(FATAL_ERROR "Third-party sources missing under ${DEPS_DIR}/src: run tools/setup first")
endif()
list(GET LUA_DIRS 0 LUA_DIR)
list(GET TINYXML_DIRS 0 TINYXML_DIR)

file(GLOB LUA_SOURCES "${LUA_DIR}/src/*.c")
list(FILTER LUA_SOURCES EXCLUDE REGEX "/(lua|luac)\\.c$")
add_library(lua52 STATIC ${LUA_SOURCES})
target_include_directories(lua52 SYSTEM PUBLIC "${LUA_DIR}/src")
target_compile_options(lua52 PRIVATE -w)

add_library(tinyxml STATIC
    "${TINYXML_DIR}/tinyxml.cpp" "${TINYXML_DIR}/tinyxmlerror.cpp"
    "${TINYXML_DIR}/tinyxmlparser.cpp" "${TINYXML_DIR}/tinystr.cpp")
target_include_directories(tinyxml SYSTEM PUBLIC "${TINYXML_DIR}")
target_compile_options(tinyxml PRIVATE -w)

# Windows 7-Zip (7z.exe + 7z.dll) for the payload archives and the sample medium.
if(TARGET_ARCH STREQUAL "x86_64")
    set(SEVENZIP_WIN_DIR "${DEPS_DIR}/7zip/package/win/x64")
else()
    set(SEVENZIP_WIN_DIR "${DEPS_DIR}/7zip/package/win/ia32")
endif()
