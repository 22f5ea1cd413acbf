# The static libraries that scripts/setup builds, as targets: ThirdParty::gif, ::jpeg, ::png, ::qrencode,
# ::tiff and ::zlib.

set(libraries "${PROJECT_SOURCE_DIR}/build/libraries")
if(NOT EXISTS "${libraries}/.ready")
    message(FATAL_ERROR "The libraries are not built yet. Run scripts/setup.")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${libraries}/.ready")

find_library(QEL_ZLIB libz.a REQUIRED)
add_library(ThirdParty::zlib STATIC IMPORTED GLOBAL)
set_target_properties(ThirdParty::zlib PROPERTIES IMPORTED_LOCATION "${QEL_ZLIB}")

foreach(name gif jpeg png qrencode tiff)
    add_library(ThirdParty::${name} STATIC IMPORTED GLOBAL)
    set_target_properties(ThirdParty::${name} PROPERTIES
        IMPORTED_LOCATION "${libraries}/lib/lib${name}.a" INTERFACE_INCLUDE_DIRECTORIES "${libraries}/include")
endforeach()
target_link_libraries(ThirdParty::png INTERFACE ThirdParty::zlib)
target_link_libraries(ThirdParty::tiff INTERFACE ThirdParty::jpeg ThirdParty::zlib)

# Their licences ask to travel with the modules.
file(COPY "${libraries}/licenses" DESTINATION "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
