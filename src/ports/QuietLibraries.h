#pragma once

// Linux only, for the MIDI backends in this folder: it includes the C headers of JACK and ALSA.
#if !defined(_WIN32)

#include <alsa/asoundlib.h>
#include <jack/jack.h>

namespace halyard::ports {

// Keeps JACK's and ALSA's own messages ("Cannot connect to server socket", "jack server is not
// running", "cannot open /dev/snd/seq") off the process's output while it lives: a tool's user
// and a host's log get our own account of what is missing instead. The libraries' handlers are
// the process's, so they are put back on leaving: a host's own JACK or ALSA messages go quiet
// only while we ask the library something. Scopes on two threads at once may leave a library
// quiet; they never make it louder.
class QuietLibraries {
public:
    QuietLibraries() noexcept
        : jackError_(jack_error_callback), jackInfo_(jack_info_callback), alsa_(snd_lib_error) {
        jack_set_error_function(&QuietLibraries::jackSilent);
        jack_set_info_function(&QuietLibraries::jackSilent);
        snd_lib_error_set_handler(&QuietLibraries::alsaSilent);
    }
    ~QuietLibraries() {
        snd_lib_error_set_handler(alsa_);
        jack_set_info_function(jackInfo_);
        jack_set_error_function(jackError_);
    }
    QuietLibraries(const QuietLibraries&) = delete;
    QuietLibraries& operator=(const QuietLibraries&) = delete;
    QuietLibraries(QuietLibraries&&) = delete;
    QuietLibraries& operator=(QuietLibraries&&) = delete;

private:
    static void jackSilent(const char* /*message*/) {}
    static void alsaSilent(const char* /*file*/, int /*line*/, const char* /*function*/,
                           int /*error*/, const char* /*format*/, ...) {}

    void (*jackError_)(const char*);
    void (*jackInfo_)(const char*);
    snd_lib_error_handler_t alsa_;
};

} // namespace halyard::ports

#endif
