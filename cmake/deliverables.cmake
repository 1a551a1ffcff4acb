# What every program and library says about itself, and what happens to a deliverable after its link.
# The version, company, product and copyright are set here and nowhere else: version resources and
# manifests are generated from them.
set(COMPANION_COMPANY "Kestrelmark Devices Ltd.")
set(COMPANION_PRODUCT "Parvel Mobile Suite")
set(COMPANION_COPYRIGHT "Copyright (C) 2026 Kestrelmark Devices Ltd.")
# PROJECT_VERSION (the project() call) is the file and product version.

set(COMPANION_OBJCOPY ${TOOLCHAIN_PREFIX}-objcopy)
set(COMPANION_OBJDUMP ${TOOLCHAIN_PREFIX}-objdump)
set(COMPANION_SYMBOLS_DIR "${CMAKE_BINARY_DIR}/symbols")

# companion_resources(<target> DESCRIPTION <text> [ORIGINAL_NAME <file name>] [ICON <file>]
#                     [MANIFEST asInvoker|requireAdministrator] [COMMON_CONTROLS])
# A version resource for a program or library; for a program with MANIFEST also its manifest, which
# declares the supported systems so that version checks see the real Windows version.
function(companion_resources target)
    cmake_parse_arguments(R "COMMON_CONTROLS" "DESCRIPTION;ORIGINAL_NAME;ICON;MANIFEST" "" ${ARGN})
    get_target_property(type ${target} TYPE)
    get_target_property(output_name ${target} OUTPUT_NAME)
    if(NOT output_name)
        set(output_name ${target})
    endif()
    if(type STREQUAL "EXECUTABLE")
        set(R_FILETYPE VFT_APP)
        set(suffix .exe)
    else()
        set(R_FILETYPE VFT_DLL)
        set(suffix .dll)
    endif()
    set(R_TARGET ${target})
    set(R_INTERNAL ${output_name})
    if(NOT R_ORIGINAL_NAME)
        set(R_ORIGINAL_NAME ${output_name}${suffix})
    endif()
    set(R_ORIGINAL ${R_ORIGINAL_NAME})
    string(REPLACE "." "," R_VERSION_COMMAS "${PROJECT_VERSION}")

    set(R_EXTRA_RESOURCES "")
    set(inputs)
    if(R_ICON)
        string(APPEND R_EXTRA_RESOURCES "1 ICON \"${R_ICON}\"\n")
        list(APPEND inputs "${R_ICON}")
    endif()
    if(R_MANIFEST)
        set(R_LEVEL ${R_MANIFEST})
        set(R_DEPENDENCY "")
        if(R_COMMON_CONTROLS)
            set(R_DEPENDENCY [[  <dependency><dependentAssembly>
    <assemblyIdentity type="win32" name="Microsoft.Windows.Common-Controls" version="6.0.0.0"
                      processorArchitecture="*" publicKeyToken="6595b64144ccf1df" language="*"/>
  </dependentAssembly></dependency>]])
        endif()
        set(manifest "${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest")
        configure_file("${CMAKE_SOURCE_DIR}/cmake/program.manifest.in" "${manifest}" @ONLY)
        string(APPEND R_EXTRA_RESOURCES "CREATEPROCESS_MANIFEST_RESOURCE_ID RT_MANIFEST \"${manifest}\"\n")
        list(APPEND inputs "${manifest}")
    endif()
    set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.rc")
    configure_file("${CMAKE_SOURCE_DIR}/cmake/version.rc.in" "${rc}" @ONLY)
    target_sources(${target} PRIVATE "${rc}")
    # windres reports no dependencies: a changed icon or manifest must still rebuild the resources.
    if(inputs)
        set_source_files_properties("${rc}" PROPERTIES OBJECT_DEPENDS "${inputs}")
    endif()
endfunction()

# companion_deliverable(<target> <companion_resources arguments>)
# A shipped file: its resources, and after each link, on the i686 target (the one that must load on
# Windows XP), the check of its imports against cmake/xp_missing_imports.txt; then the debug
# information moves to symbols/<file>.debug and the file itself is stripped, keeping a debug link to it.
function(companion_deliverable target)
    companion_resources(${target} ${ARGN})
    if(TARGET_ARCH STREQUAL "i686")
        add_custom_command(TARGET ${target} POST_BUILD
            COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${COMPANION_OBJDUMP} -DFILE=$<TARGET_FILE:${target}>
                    -DDENY=${CMAKE_SOURCE_DIR}/cmake/xp_missing_imports.txt
                    -P ${CMAKE_SOURCE_DIR}/cmake/check_imports.cmake
            VERBATIM)
    endif()
    companion_split_debug(${target})
endfunction()

# Keeps the debug information of <target> in symbols/<file name>.debug and strips the file, which
# finds its symbols again through the debug link (gdb, crash-dump readers).
function(companion_split_debug target)
    set(symbols "${COMPANION_SYMBOLS_DIR}/$<TARGET_FILE_NAME:${target}>.debug")
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E make_directory "${COMPANION_SYMBOLS_DIR}"
        COMMAND ${COMPANION_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> "${symbols}"
        COMMAND ${COMPANION_OBJCOPY} --strip-all --add-gnu-debuglink=${symbols} $<TARGET_FILE:${target}>
        VERBATIM)
endfunction()
