#include "device/Indices.h"
#include "device/RolandVSynthXT.h"
#include "engine/EditorSession.h"
#include "engine/Engine.h"
#include "platform/Files.h"
#include "platform/TickClock.h"
#include "support/VirtualInstrument.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace halyard::engine {
namespace {

using Device = device::RolandVSynthXT;

class QuietNotifier final : public EditNotifier {
public:
    void beginEdit(std::size_t /*index*/) noexcept override {}
    void valueChanged(std::size_t /*index*/, float /*normalized*/) noexcept override {
        changes.fetch_add(1, std::memory_order_relaxed);
    }
    void endEdit(std::size_t /*index*/) noexcept override {}
    std::atomic<int> changes{0};
};

// The librarian between two threads as the plug-in has them: the audio thread runs blocks,
// takes the instrument's answers and sends the requests; the editor thread asks for the names
// and patches, cancels some, and takes in each result. Run under ThreadSanitizer in CI: the
// fetch's storage must only ever be touched by the side the phase gives it to.
TEST(LibraryThreadsTest, FetchesAskedCancelledAndTakenInAcrossTheThreads) {
    platform::ManualClock clock{1'000'000, 10'000'000};
    Engine engine{clock};
    QuietNotifier notifier;
    EditorSession session{engine, notifier};
    LibrarySession& library = session.librarySession();
    const std::string folder = platform::joinPath(::testing::TempDir(), "halyard-library-threads");
    std::filesystem::remove_all(folder);
    library.useFolder(folder);
    engine.setHostValue(device::kMidiLink, 1.0F); // USB

    test::VirtualInstrument instrument; // the audio thread's
    const std::uint32_t slot37 = Device::kTempPatches + 36;
    const std::vector<std::uint32_t> values =
        instrument.fillRandom(engine.device(), Device::patchBaseFor(slot37), 37);
    for (std::uint32_t slot = 0; slot < Device::kUserPatches; ++slot) {
        std::string name = "P"; // appended: MinGW's g++ 12 at -O3 misreads `"P" + ...` as overlap
        name += std::to_string(slot + 1);
        instrument.nameUserPatch(engine.device(), slot, name);
    }

    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<test::Message> answers;
        while (!stop.load(std::memory_order_acquire)) {
            for (const test::Message& answer : answers) {
                engine.takeMidi(answer);
            }
            answers.clear();
            const HostMessages messages = engine.runBlock(441, true);
            for (const protocol::OutgoingMessage& message : messages.messages) {
                for (test::Message& answer : instrument.receive(message.bytes())) {
                    answers.push_back(std::move(answer));
                }
            }
            clock.advance(10'000);
        }
    });

    const auto waitIdle = [&] {
        while (library.busy()) {
            library.poll();
            std::this_thread::yield();
        }
    };
    for (int round = 0; round < 6; ++round) {
        library.refreshNames();
        for (int k = 0; k < round * 200; ++k) {
            library.poll();
            std::this_thread::yield();
        }
        library.cancel();
        waitIdle();
    }
    library.refreshNames();
    waitIdle();
    EXPECT_EQ(std::string(library.status()), "Fetched the names of 512 user patches");
    EXPECT_EQ(std::string(library.patchName(511)), "P512");
    library.load(36);
    waitIdle();
    stop.store(true, std::memory_order_release);
    audio.join();

    EXPECT_EQ(std::string(library.status()).substr(0, 17), "Loaded user:037 \"");
    for (std::size_t index = device::kFirstPatchParameter; index < device::kFirstAppendedControl;
         ++index) {
        if (!engine.device().layout().patchName().characters.contains(index)) {
            ASSERT_EQ(engine.device().bits(index).intValue(), values[index]) << index;
        }
    }
    EXPECT_GT(notifier.changes.load(), 0);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace halyard::engine
