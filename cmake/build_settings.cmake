# What our own code is compiled with, as targets rather than directory-wide settings, so that third-party
# code (Lua, TinyXML, GoogleTest) keeps its own flags and include folders.
#
#   companion_includes   the source tree as include root (#include "common/...", "install/...")
#   companion_warnings   the warning set, every warning an error; -Wnull-dereference only in the product
#                        folders (COMPANION_NULL_PATHS): in tests it fires inside libstdc++'s streams and
#                        on the crash host's deliberate fault
#
# companion_use_build_settings() at the end of the top-level list links both to every program and library
# defined below the source tree, so a new target cannot be forgotten.

add_library(companion_includes INTERFACE)
target_include_directories(companion_includes INTERFACE "${CMAKE_SOURCE_DIR}")

add_library(companion_warnings INTERFACE)
target_compile_options(companion_warnings INTERFACE
    $<$<COMPILE_LANGUAGE:C,CXX>:
        -Wall -Wextra -Werror
        -Wshadow
        -Wconversion
        -Wcast-qual
        -Wformat=2
        -Wduplicated-cond
        -Wlogical-op
        $<$<BOOL:$<TARGET_PROPERTY:COMPANION_NULL_PATHS>>:-Wnull-dereference>
        -Wundef>
    $<$<COMPILE_LANGUAGE:CXX>:
        -Wnon-virtual-dtor
        -Woverloaded-virtual
        -Wold-style-cast
        # Win32 structures are filled field by field after a = {} as their documentation shows.
        -Wno-missing-field-initializers>)

# Every target of the folders below the source tree that compiles something gets both settings.
function(companion_use_build_settings)
    set(pending "${CMAKE_SOURCE_DIR}")
    while(pending)
        list(POP_FRONT pending dir)
        get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
        foreach(subdir IN LISTS subdirs)
            # GoogleTest comes from /usr/src: not ours.
            string(FIND "${subdir}/" "${CMAKE_SOURCE_DIR}/" at)
            if(at EQUAL 0)
                list(APPEND pending "${subdir}")
            endif()
        endforeach()
        if(dir STREQUAL CMAKE_SOURCE_DIR)
            continue() # the top-level list defines only the third-party libraries and the two above
        endif()
        set(product FALSE)
        foreach(folder install launchers devwatch mediaswitch linkdial common)
            string(FIND "${dir}/" "${CMAKE_SOURCE_DIR}/${folder}/" at)
            if(at EQUAL 0)
                set(product TRUE)
            endif()
        endforeach()
        get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(type ${target} TYPE)
            if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
                target_link_libraries(${target} PRIVATE companion_includes companion_warnings)
                set_target_properties(${target} PROPERTIES COMPANION_NULL_PATHS ${product})
            endif()
        endforeach()
    endwhile()
endfunction()
