# The options that all targets share, and one function for each kind of target.

add_compile_definitions(NOMINMAX STRICT _WIN32_WINNT=0x0601)
add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=")
add_link_options(-static -Wl,--dynamicbase,--nxcompat,--no-insert-timestamp)
if(QEL_CHECKED)
    add_compile_definitions(QEL_CHECKED _GLIBCXX_ASSERTIONS)
    add_compile_options(-fsanitize=undefined,float-cast-overflow -fsanitize-undefined-trap-on-error)
endif()

function(qel_strict_warnings target)
    target_compile_options(${target} PRIVATE
        $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wshadow=local -Wno-missing-field-initializers -Werror>)
endfunction()

# qel_add_layer(<name> [SOURCES ...] [USES ...])
# A static library of every source in and below the current folder, unless SOURCES names them.
function(qel_add_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;USES")
    if(NOT arg_SOURCES)
        file(GLOB_RECURSE arg_SOURCES CONFIGURE_DEPENDS *.cpp)
    endif()
    add_library(${name} STATIC ${arg_SOURCES})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${arg_USES})
    qel_strict_warnings(${name})
endfunction()

# qel_add_module(<name> DESCRIPTION <text> SOURCES ... [USES ...])
# A DLL that ships: it exports what <name>.def lists, undecorated, and carries a version resource.
function(qel_add_module name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "DESCRIPTION" "SOURCES;USES")
    configure_file("${PROJECT_SOURCE_DIR}/cmake/Version.rc.in" ${name}.rc @ONLY)
    add_library(${name} MODULE ${arg_SOURCES} ${name}.def "${CMAKE_CURRENT_BINARY_DIR}/${name}.rc")
    set_target_properties(${name} PROPERTIES
        PREFIX "" LIBRARY_OUTPUT_DIRECTORY "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PRIVATE ${arg_USES})
    target_link_options(${name} PRIVATE
        -Wl,--enable-stdcall-fixup,--exclude-all-symbols $<$<NOT:$<BOOL:${QEL_CHECKED}>>:-s>)
    qel_strict_warnings(${name})
endfunction()

# qel_add_program(<name> [SOURCES ...] [USES ...])
# A program of every source in and below the current folder, unless SOURCES names them.
function(qel_add_program name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;USES")
    if(NOT arg_SOURCES)
        file(GLOB_RECURSE arg_SOURCES CONFIGURE_DEPENDS *.cpp)
    endif()
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE ${arg_USES})
    qel_strict_warnings(${name})
endfunction()

# Adds every sub-folder that has a CMakeLists.txt.
function(qel_add_subfolders)
    file(GLOB lists CONFIGURE_DEPENDS */CMakeLists.txt)
    foreach(list IN LISTS lists)
        cmake_path(GET list PARENT_PATH folder)
        add_subdirectory("${folder}")
    endforeach()
endfunction()
