# The layers of src/ as static libraries, each linking only the floors below it, so the linker
# holds the layers: a command-line tool that decodes .syx files links no window system, and a
# format adapter is the only code that sees an ABI layer.
#
#   formats/vst2 ─┬─ formats ─┬─ engine ─┬─ editor ─ device ─┬─ protocol ─ params
#   formats/vst3 ─┘           │          ├─ ports ───────────┤
#                             └─ window ─┘                   └─ platform
#
# Each format adapter also links its own ABI layer: formats/vst2 vst, formats/vst3 vst3.
# vst and vst3 (our own ABI layers) use nothing of ours.

# The libraries compiled as one unit per folder: a clean build takes a fraction of the time
# (the cross builds of CI most of all), an edit of one file recompiles its folder.
option(HALYARD_UNITY_LIBRARIES "Compile each library of src/ as one unit" OFF)

# halyard_library(NAME DIR [SOURCES...] [DEPENDS libs...]): the .cpp files of src/DIR (not its
# subfolders) plus SOURCES, linking DEPENDS publicly.
function(halyard_library name dir)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SOURCES;DEPENDS")
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp)
    # A module's entry points belong to the module alone (cmake/Module.cmake, Vst3Bundle.cmake).
    list(FILTER sources EXCLUDE REGEX ".*/src/formats/vst[23]/Entry\\.cpp$")
    add_library(${name} STATIC ${sources} ${arg_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${arg_DEPENDS} PRIVATE halyard_warnings)
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden
                                             VISIBILITY_INLINES_HIDDEN ON
                                             UNITY_BUILD ${HALYARD_UNITY_LIBRARIES})
endfunction()

find_package(Threads REQUIRED)

# ---- the model ----
halyard_library(halyard_params params)
# The clock, threads, wake-up events and the settings file: the operating system below the model.
halyard_library(halyard_platform platform DEPENDS Threads::Threads)
halyard_library(halyard_protocol protocol DEPENDS halyard_params)
halyard_library(halyard_device device DEPENDS halyard_params halyard_protocol halyard_platform)

# ---- input and output ----
# The MIDI ports: WinMM, a Windows system DLL, on Windows; elsewhere RtMidi (Debian's
# librtmidi-dev) for listing, the inputs and ALSA's outputs, libjack for JACK's outputs (a client
# of our own) and to see when a connection is live, and libasound to keep ALSA's own messages
# quiet.
halyard_library(halyard_ports ports DEPENDS halyard_protocol halyard_platform)
if(WIN32)
    target_link_libraries(halyard_ports PUBLIC winmm)
else()
    find_path(HALYARD_RTMIDI_INCLUDE_DIR RtMidi.h PATH_SUFFIXES rtmidi REQUIRED)
    find_library(HALYARD_RTMIDI_LIBRARY rtmidi REQUIRED)
    find_path(HALYARD_JACK_INCLUDE_DIR jack/jack.h REQUIRED)
    find_library(HALYARD_JACK_LIBRARY jack REQUIRED)
    find_path(HALYARD_ALSA_INCLUDE_DIR alsa/asoundlib.h REQUIRED)
    find_library(HALYARD_ALSA_LIBRARY asound REQUIRED)
    target_include_directories(halyard_ports SYSTEM PRIVATE ${HALYARD_RTMIDI_INCLUDE_DIR}
                                                            ${HALYARD_JACK_INCLUDE_DIR}
                                                            ${HALYARD_ALSA_INCLUDE_DIR})
    target_link_libraries(halyard_ports PUBLIC ${HALYARD_RTMIDI_LIBRARY} ${HALYARD_JACK_LIBRARY}
                                               ${HALYARD_ALSA_LIBRARY})
endif()

# ---- the editor, drawn in software, and the windows that show it ----
halyard_library(halyard_editor editor DEPENDS halyard_device)
# stb_truetype (Debian's libstb-dev) rasterizes the editor's font. It is header-only, so the
# header of the building machine serves the Windows cross builds as well; as a system include its
# own code does not meet our warning flags.
find_path(HALYARD_STB_INCLUDE_DIR stb_truetype.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH
          REQUIRED)
target_include_directories(halyard_editor SYSTEM PRIVATE ${HALYARD_STB_INCLUDE_DIR})
# The editor window has one implementation per windowing system; only one is built.
if(WIN32)
    halyard_library(halyard_window platform/win32 DEPENDS halyard_editor halyard_platform
                                                          user32 gdi32)
else()
    # Xlib and its shared-memory extension (Xext) draw the editor.
    find_package(X11 REQUIRED)
    halyard_library(halyard_window platform/x11 DEPENDS halyard_editor halyard_platform
                                                        X11::X11 X11::Xext)
endif()

# ---- what every format shares ----
halyard_library(halyard_engine engine DEPENDS halyard_device halyard_ports halyard_editor)

# ---- the formats over our own ABI layers ----
halyard_library(halyard_vst vst)
halyard_library(halyard_vst3 vst3)
halyard_library(halyard_formats formats DEPENDS halyard_engine halyard_window)
halyard_library(halyard_format_vst2 formats/vst2 DEPENDS halyard_formats halyard_vst)
halyard_library(halyard_format_vst3 formats/vst3 DEPENDS halyard_formats halyard_vst3)

# Everything the plug-ins are made of, for the tests, benchmarks and fuzzers.
add_library(halyard_core INTERFACE)
target_link_libraries(halyard_core INTERFACE halyard_format_vst2 halyard_format_vst3)
