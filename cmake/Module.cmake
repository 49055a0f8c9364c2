# The plug-in module: the entry file over the core library, exporting exactly the two entry
# points (hidden visibility everywhere else, and an export list the linker enforces).
add_library(Halyard MODULE ${PROJECT_SOURCE_DIR}/src/plugin/Entry.cpp)
target_link_libraries(Halyard PRIVATE halyard_core halyard_warnings)
set_target_properties(Halyard PROPERTIES
    PREFIX ""
    OUTPUT_NAME Halyard
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
if(WIN32)
    target_sources(Halyard PRIVATE ${PROJECT_SOURCE_DIR}/cmake/Halyard.def)
    target_link_options(Halyard PRIVATE -static -static-libgcc -static-libstdc++)
else()
    target_link_options(Halyard PRIVATE
        -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/Halyard.map -Wl,--no-undefined)
    set_property(TARGET Halyard APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/Halyard.map)
endif()
