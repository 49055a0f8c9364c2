/*
 * Runs the built halyard-sysex as a child process against instruments that the test plays on JACK,
 * and checks its exit status, its text and the files it leaves. A test fills a JackInstrument,
 * then runTool blocks until the tool exits while the instrument's own thread takes in messages and
 * sends answers. That thread and the test share the instrument's contents, so both reach them
 * under one mutex. A sending tool may exit before its last message is applied, so tests wait on
 * handled() before they compare contents.
 */
#include "device/Address.h"
#include "device/AddressMap.h"
#include "device/FetchPlan.h"
#include "device/RolandVSynthXT.h"
#include "platform/TickClock.h"
#include "ports/JackTestClient.h"
#include "protocol/RolandFactory.h"
#include "protocol/RolandParser.h"
#include "protocol/SysExSplitter.h"
#include "support/VirtualInstrument.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// halyard-sysex against virtual instruments on a running JACK server (scripts/ports-test.sh
// starts one with the dummy driver).
namespace halyard::test {
namespace {

using namespace std::chrono_literals;

// Bounds the wait for the responder thread to catch up after a send; a passing run leaves the poll
// as soon as the count is reached.
constexpr auto kDeadline = 20s;

// How a JackInstrument answers data requests.
enum class Answering : std::uint8_t {
    Fully,
    Never,
    Repeated,   // every packet twice, and before each answer another patch's data set
    PanelEdits, // before each answer, an edit inside the part of the block not yet answered
    SkippingSecondRequest,
};

// A V-Synth XT on JACK: its "receive" port takes what halyard-sysex sends, and a thread of the
// test applies each message to a VirtualInstrument and sends the instrument's answers out of
// "transmit", shaped as `answering` says.
class JackInstrument {
public:
    // The client takes `name`, and the tests expect its ports in the tool's output as name:receive
    // and name:transmit. `packet` goes to the VirtualInstrument and sets how finely it cuts its
    // answers.
    JackInstrument(const std::string& name, Answering answering,
                   std::size_t packet = VirtualInstrument::kMaxPacketData)
        : name_(name), client_(name), answering_(answering), instrument_(packet),
          thread_([this] { respond(); }) {}
    // The join comes before the members are destroyed, because respond() uses them until it
    // returns; destroying a thread that is still joinable would end the process.
    ~JackInstrument() {
        stopping_ = true;
        thread_.join();
    }
    // The thread holds `this`, so the object must stay at the address where it was built.
    JackInstrument(const JackInstrument&) = delete;
    JackInstrument& operator=(const JackInstrument&) = delete;
    JackInstrument(JackInstrument&&) = delete;
    JackInstrument& operator=(JackInstrument&&) = delete;

    [[nodiscard]] bool ok() const { return client_.ok(); }
    [[nodiscard]] const std::string& name() const { return name_; }
    // Counts a message once it has been applied and its answers handed to the client, not when it
    // arrives. When it equals the number of messages sent, the contents can be compared.
    [[nodiscard]] std::size_t handled() const { return handled_.load(); }

    // Runs `use` on the instrument while the responder holds off.
    template <class Use> auto with(Use use) {
        // The return type `auto` drops references, so the caller gets a copy that stays valid
        // after the lock is released.
        const std::lock_guard lock(mutex_);
        return use(instrument_);
    }

private:
    // `seen` is the number of messages already dealt with, and also the index of the next one in
    // the client's growing list. Waiting for seen + 1 messages wakes the loop on a new one; the 50
    // ms limit lets it look at stopping_ when nothing comes.
    void respond() {
        std::size_t seen = 0;
        while (!stopping_) {
            const std::vector<Message> received = client_.waitReceived(seen + 1, 50ms);
            for (; seen < received.size(); ++seen) {
                std::vector<Message> answers;
                {
                    // The lock spans both calls because shape() also reads the instrument and
                    // advances requests_. It is released before transmit, so a test calling with()
                    // does not wait for the sending.
                    const std::lock_guard lock(mutex_);
                    answers = shape(received[seen], instrument_.receive(received[seen]));
                }
                if (!answers.empty()) {
                    client_.transmit(answers);
                }
                // Messages that get no answer count too, so a test can wait for plain data sets.
                ++handled_;
            }
        }
    }

    // [under the lock] What goes out for the instrument's `answers` to `message`.
    std::vector<Message> shape(const Message& message, std::vector<Message> answers) {
        // Data sets, unreadable messages and requests for which the instrument has nothing leave
        // here unchanged. They do not advance requests_, so the numbering below covers just the
        // requests that have an answer to shape.
        const protocol::DataRequestParse request = protocol::parseDataRequest(message);
        if (request.status != protocol::ParseStatus::Ok || answers.empty()) {
            return answers;
        }
        const std::size_t number = requests_++;
        const std::uint32_t address = request.message.address;
        std::vector<Message> out;
        switch (answering_) {
        case Answering::Fully:
            return answers;
        case Answering::Never:
            return {};
        case Answering::SkippingSecondRequest:
            // `number` counts from 0, so 1 is the second request. The third, number 2, is answered
            // again, which leaves a gap in the middle of the dump and not at its end.
            return number == 1 ? std::vector<Message>{} : answers;
        case Answering::Repeated: {
            const std::uint32_t temp1 = device::RolandVSynthXT::patchBaseFor(0);
            const std::uint32_t temp2 = device::RolandVSynthXT::patchBaseFor(1);
            // The stray byte lies as far into the second temporary patch as the request lies into
            // the first, so it resembles the awaited data in all but its base. A request below the
            // first patch has no such offset and uses 0.
            out.push_back(dataSet(temp2 + (address >= temp1 ? address - temp1 : 0),
                                  std::vector<std::uint8_t>{0x01}));
            for (const Message& answer : answers) {
                out.push_back(answer);
                out.push_back(answer);
            }
            return out;
        }
        case Answering::PanelEdits: {
            // The request carries its size in the 7-bit form of addresses; linear7 gives the plain
            // byte count, which can be halved. advance7 then steps that many bytes on from the
            // 7-bit address.
            const std::uint32_t size = device::linear7(request.message.size);
            const std::uint32_t middle = device::advance7(address, size / 2);
            // The edit repeats the byte the instrument already holds, so the values compared later
            // do not change; what is tested is data from the block's middle arriving ahead of its
            // start. Blocks of one or two bytes get no edit.
            if (size > 2 && instrument_.byteAt(middle)) {
                out.push_back(
                    dataSet(middle, std::vector<std::uint8_t>{*instrument_.byteAt(middle)}));
            }
            out.insert(out.end(), answers.begin(), answers.end());
            return out;
        }
        }
        // Each case above returns, so control comes here only for a value outside the enumerators.
        return answers;
    }

    std::string name_;
    JackTestClient client_;
    Answering answering_;
    // Guards instrument_ and requests_. The counters below it are atomic because the test and the
    // responder reach them without this lock.
    std::mutex mutex_;
    VirtualInstrument instrument_;
    std::size_t requests_ = 0; // [under the lock] data requests seen
    std::atomic<std::size_t> handled_{0};
    std::atomic<bool> stopping_{false};
    std::thread thread_; // last: it starts after everything above exists
};

// The process id keeps test runs at the same time apart, and the serial keeps calls within one run
// apart: a process 4242 gets halyard-vi-source-4242-0, then halyard-vi-target-4242-1. The result
// also names temporary folders and a JACK server that must not exist.
std::string uniqueName(const char* what) {
    static std::atomic<int> serial{0};
    return std::string("halyard-vi-") + what + "-" + std::to_string(getpid()) + "-" +
           std::to_string(serial.fetch_add(1));
}

struct ToolRun {
    // The tool's exit code, or -1 when it could not be started through popen or did not exit
    // normally, for example when a signal ended it.
    int status;
    std::string output; // stdout and stderr together
};

// Runs halyard-sysex with `arguments` (each passed as one word), and `environment` before it
// ("NAME=value ..."), and waits for it to exit.
ToolRun runTool(const std::vector<std::string>& arguments, const std::string& environment = "") {
    // popen hands the line to the shell. The single quotes keep spaces and shell characters in an
    // argument literal, so an argument must not contain a single quote itself. The environment
    // stays unquoted, since the shell has to read it as assignments in front of the command.
    std::string command = environment + " '" HALYARD_SYSEX_TOOL "'";
    for (const std::string& argument : arguments) {
        command += " '" + argument + "'";
    }
    // popen captures standard output alone; the redirection adds the error text, in which the
    // tests look for most failure messages.
    command += " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {-1, "popen failed"};
    }
    std::string output;
    char buffer[512];
    // Reading on to the end of the output before pclose keeps the tool from blocking on a full
    // pipe. A line longer than 511 characters arrives in several pieces, which the appending joins
    // again.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    const int raw = pclose(pipe);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, output};
}

// A file that cannot be opened gives an empty vector, so a check for non-empty bytes also covers a
// missing file.
std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// GoogleTest builds a new fixture object for each test, so device, map and folder are not carried
// from one test to the next.
class SysExToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / uniqueName("files");
        std::filesystem::create_directories(folder_);
    }
    // Runs after a failed ASSERT as well, so the folder goes either way.
    void TearDown() override { std::filesystem::remove_all(folder_); }

    [[nodiscard]] std::string file(const char* name) const { return (folder_ / name).string(); }

    // The order of these members matters: the device is built on the clock and the map on the
    // device.
    platform::ManualClock clock_;
    device::RolandVSynthXT device_{clock_};
    device::AddressMap map_{device_};
    std::filesystem::path folder_;
};

TEST_F(SysExToolTest, AUserPatchGoesToAFileAndFromItIntoAnotherInstrument) {
    // Sixteen patches come before the user patches in patchBaseFor's numbering, and the command
    // line counts user patches from 1: user:037 is 16 + 36 = 52.
    constexpr std::uint32_t kUser37 = 16 + 36;
    const std::uint32_t base = device::RolandVSynthXT::patchBaseFor(kUser37);
    JackInstrument source(uniqueName("source"), Answering::Fully);
    JackInstrument target(uniqueName("target"), Answering::Fully);
    ASSERT_TRUE(source.ok() && target.ok());
    // The returned values are indexed by parameter index, not by position in the map's entries.
    const std::vector<std::uint32_t> values =
        source.with([&](VirtualInstrument& vi) { return vi.fillRandom(device_, base, 37); });

    const std::string dump = file("user37.syx");
    const ToolRun received =
        runTool({"receive", "--port", source.name(), "--patch", "user:37", "-o", dump});
    ASSERT_EQ(received.status, 0) << received.output;
    // The three flags select setup, system and patch. Here the patch stands alone, so plan.bytes()
    // is the size the tool has to report.
    const device::FetchPlan plan(map_, device::FetchAreas{false, false, true});
    EXPECT_NE(received.output.find("received " + std::to_string(plan.bytes()) + " bytes"),
              std::string::npos)
        << received.output;

    // The decoded file shows the values the instrument holds, at the user patch.
    const ToolRun decoded = runTool({"decode", dump});
    ASSERT_EQ(decoded.status, 0) << decoded.output;
    EXPECT_NE(decoded.output.find("patch User (037)"), std::string::npos) << decoded.output;
    const auto entries = map_.entries(device::AddressSpace::Patch);
    // The first, middle and last entries stand for the whole list. The position in the list is
    // turned into a parameter index before the device is asked.
    for (const std::size_t at : {std::size_t{0}, entries.size() / 2, entries.size() - 1}) {
        const std::size_t index = entries[at].index;
        const params::ParameterValueBits& p = device_.bits(index);
        char text[256];
        p.formatNormalized(sizeof text, text, p.normalizedOf(values[index]));
        // The line break is part of the expected text: without it, a value of 1 would also match a
        // line showing 12.
        const std::string line =
            "  " + std::to_string(index) + ", " + std::string(p.name()) + " = " + text + "\n";
        EXPECT_NE(decoded.output.find(line), std::string::npos) << line;
    }

    // Sent back, it makes the empty instrument's patch the same as the source's.
    const std::vector<std::uint8_t> bytes = readBytes(dump);
    // One handled() step is due for each message in the file, so this count tells the loop below
    // when the target has everything.
    const std::size_t messages = protocol::splitSysEx(bytes).size();
    const ToolRun sent = runTool({"send", dump, "--port", target.name()});
    ASSERT_EQ(sent.status, 0) << sent.output;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (target.handled() < messages && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms); // a poll; the deadline bounds it
    }
    ASSERT_EQ(target.handled(), messages);
    for (const device::MapEntry& entry : entries) {
        const auto want = source.with(
            [&](VirtualInstrument& vi) { return vi.valueOf(device_, entry.index, base); });
        const auto got = target.with(
            [&](VirtualInstrument& vi) { return vi.valueOf(device_, entry.index, base); });
        // Two absent values would compare equal, so the source must be shown to hold one first.
        ASSERT_TRUE(want.has_value());
        ASSERT_EQ(got, want) << std::string(device_.bits(entry.index).name());
    }
    EXPECT_EQ(target.with([](VirtualInstrument& vi) { return vi.badMessages(); }), 0U);
}

// However the instrument cuts, repeats or interleaves its answers, the tool writes each answer
// once and ends as the answers warrant; the fetch job's own test plays the same patterns.
TEST_F(SysExToolTest, ReceiveEndsAsTheAnswersWarrant) {
    const std::uint32_t temp1 = device::RolandVSynthXT::patchBaseFor(0);
    const device::FetchPlan plan(map_, device::kFetchAll);
    // The size of the one block that SkippingSecondRequest leaves out; plan requests count from 0.
    const std::uint32_t second = device::linear7(plan.request(1, temp1).size);
    const std::string all = std::to_string(plan.bytes());
    struct Case {
        const char* what;
        Answering answering;
        std::size_t packet;
        int status;
        std::string output;
    };
    // Failure texts start at ":transmit:" because the client's name is made later, in the loop. If
    // the plan had 1000 bytes and its second block 200, the partial case would expect "800 of 1000
    // bytes".
    const Case cases[] = {
        {"cut into packets of 7", Answering::Fully, 7, 0, "received " + all + " bytes"},
        {"repeats and another patch's data among the answers", Answering::Repeated, 64, 0,
         "received " + all + " bytes"},
        {"panel edits inside the blocks not yet answered", Answering::PanelEdits, 256, 0,
         "received " + all + " bytes"},
        {"the second block never answered", Answering::SkippingSecondRequest, 256, 1,
         ":transmit: " + std::to_string(plan.bytes() - second) + " of " + all + " bytes"},
        {"nothing answered", Answering::Never, 256, 1, ":transmit: check the cable"},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JackInstrument instrument(uniqueName("pattern"), c.answering, c.packet);
        ASSERT_TRUE(instrument.ok());
        const std::vector<std::uint32_t> values = instrument.with(
            [&](VirtualInstrument& vi) { return vi.fillRandom(device_, temp1, 11); });
        const std::string dump = file(("pattern" + std::to_string(++number) + ".syx").c_str());
        const ToolRun run =
            runTool({"receive", "--port", instrument.name(), "--timeout", "0.5", "-o", dump});
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.output), std::string::npos) << run.output;
        if (c.status != 0) {
            continue;
        }
        // The file holds exactly the instrument's answers, each once, and they carry its values.
        std::size_t answers = 0;
        // Asking the instrument directly bypasses shape(), so the count holds neither repeats nor
        // strays nor panel edits. An equal number of pieces in the file shows that the tool left
        // those out.
        instrument.with([&](VirtualInstrument& vi) {
            for (const device::AddressBlock& block : plan.requests(temp1)) {
                answers += vi.answer(block.address, block.size).size();
            }
            return 0;
        });
        const std::vector<std::uint8_t> bytes = readBytes(dump);
        const std::vector<protocol::SysExPiece> pieces = protocol::splitSysEx(bytes);
        EXPECT_EQ(pieces.size(), answers);
        // Playing the file into an empty instrument checks its content independently of how the
        // tool reads it.
        VirtualInstrument copy(c.packet);
        for (const protocol::SysExPiece& piece : pieces) {
            copy.receive(piece.bytes);
        }
        std::size_t differing = 0;
        for (const auto space : {device::AddressSpace::Absolute, device::AddressSpace::Patch}) {
            for (const device::MapEntry& entry : map_.entries(space)) {
                // A parameter the file did not cover has no value in the copy, which compares
                // unequal and counts as differing.
                differing +=
                    copy.valueOf(device_, entry.index, temp1) == values[entry.index] ? 0U : 1U;
            }
        }
        EXPECT_EQ(differing, 0U);
    }
}

TEST_F(SysExToolTest, ASilentInstrumentGivesNoAnswerAndNoFile) {
    JackInstrument silent(uniqueName("silent"), Answering::Never);
    ASSERT_TRUE(silent.ok());
    const std::string dump = file("nothing.syx");
    const ToolRun run =
        runTool({"receive", "--port", silent.name(), "--timeout", "0.3", "-o", dump});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("no answer from " + silent.name() +
                              ":transmit: check the cable and the instrument's Device ID 17"),
              std::string::npos)
        << run.output;
    // The path was given with -o, yet no file may appear when no data came.
    EXPECT_FALSE(std::filesystem::exists(dump));
    EXPECT_GT(silent.handled(), 0U); // the requests did arrive
}

TEST_F(SysExToolTest, APartialAnswerIsWrittenAndReported) {
    JackInstrument partial(uniqueName("partial"), Answering::Fully);
    ASSERT_TRUE(partial.ok());
    // Only the system settings exist: the setup requests go unanswered.
    const device::FetchPlan system(map_, device::FetchAreas{false, true, false});
    // Zeros are enough here: the instrument answers for bytes that exist, whatever they hold. The
    // plan has no patch in it, so 0 serves as the patch base.
    partial.with([&](VirtualInstrument& vi) {
        for (const device::AddressBlock& block : system.requests(0)) {
            vi.write(block.address, std::vector<std::uint8_t>(device::linear7(block.size), 0));
        }
        return 0;
    });
    const std::string dump = file("partial.syx");
    const ToolRun run = runTool({"receive", "--port", partial.name(), "--setup", "--system",
                                 "--timeout", "0.5", "-o", dump});
    // A partial dump still counts as a failure in the exit status, although its file is kept.
    EXPECT_EQ(run.status, 1);
    const device::FetchPlan both(map_, device::FetchAreas{true, true, false});
    EXPECT_NE(run.output.find("partial answer from " + partial.name() +
                              ":transmit: " + std::to_string(system.bytes()) + " of " +
                              std::to_string(both.bytes()) + " bytes"),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(readBytes(dump).empty());
}

TEST_F(SysExToolTest, NamesListsTheUserPatchesAndAPartialListSaysWhatCame) {
    struct Case {
        const char* what;
        std::uint32_t every; // every n-th patch has a name
        int status;
        std::size_t lines;
        std::string message;
    };
    // 6144 bytes for 512 names is 12 bytes a name, so 256 names make 3072 bytes.
    const Case cases[] = {
        {"all named", 1, 0, 512, ""},
        {"every other named", 2, 1, 256, ":transmit: 3072 of 6144 bytes; 256 of 512 names"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JackInstrument instrument(uniqueName("names"), Answering::Fully);
        ASSERT_TRUE(instrument.ok());
        instrument.with([&](VirtualInstrument& vi) {
            // Slots count from 0 and names from 1. With every second slot named, slots 0, 2 and 4
            // hold Patch 1, 3 and 5, so user:003 is listed in both cases.
            for (std::uint32_t slot = 0; slot < 512; slot += c.every) {
                vi.nameUserPatch(device_, slot, "Patch " + std::to_string(slot + 1));
            }
            return 0;
        });
        const ToolRun run =
            runTool({"names", "--port", instrument.name(), "--usb", "--timeout", "0.5"});
        EXPECT_EQ(run.status, c.status) << run.output;
        // rfind from position 0 can match only there, so this asks whether the output starts with
        // the first patch.
        EXPECT_EQ(run.output.rfind("user:001 Patch 1\n", 0), 0U) << run.output;
        EXPECT_NE(run.output.find("\nuser:003 Patch 3\n"), std::string::npos);
        std::size_t lines = 0;
        // The first entry has no line break before it; later ones are searched with it, so "user:"
        // in the middle of a line is not counted.
        for (std::size_t at = run.output.find("user:"); at != std::string::npos;
             at = run.output.find("\nuser:", at + 1)) {
            ++lines;
        }
        EXPECT_EQ(lines, c.lines);
        if (!c.message.empty()) {
            EXPECT_NE(run.output.find("partial answer from " + instrument.name() + c.message),
                      std::string::npos)
                << run.output;
        }
    }
}

TEST_F(SysExToolTest, SendToGivesAOnePatchFileAnotherPatchAndRefusesAnythingElse) {
    const std::uint32_t user37 = device::RolandVSynthXT::patchBaseFor(16 + 36);
    const std::uint32_t user200 = device::RolandVSynthXT::patchBaseFor(16 + 199);
    // A dump of user:037 as the instrument cuts it.
    VirtualInstrument source;
    const std::vector<std::uint32_t> values = source.fillRandom(device_, user37, 200);
    const device::FetchPlan patch(map_, device::FetchAreas{false, false, true});
    std::vector<std::uint8_t> dump;
    // The packets are joined in request order, which makes a file of several messages without a
    // JACK round trip.
    for (const device::AddressBlock& block : patch.requests(user37)) {
        for (const Message& message : source.answer(block.address, block.size)) {
            dump.insert(dump.end(), message.begin(), message.end());
        }
    }
    // The temporary stream closes at the end of its statement, so the file is complete before the
    // path is returned and the tool is started on it.
    const auto write = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = file(name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    };
    // Data bytes inside a SysEx message stay below 0x80, so the first end byte closes the first
    // message; the + 1 keeps that byte in the copy.
    const std::vector<std::uint8_t> firstMessage(
        dump.begin(), std::find(dump.begin(), dump.end(), protocol::kSysExEnd) + 1);
    // A whole, acceptable patch with one foreign message after it, so the refusal can rest on that
    // message alone.
    std::vector<std::uint8_t> withSystem = dump;
    const Message masterLevel = dataSet(0x02000005, std::vector<std::uint8_t>{0x7F});
    withSystem.insert(withSystem.end(), masterLevel.begin(), masterLevel.end());

    JackInstrument target(uniqueName("to"), Answering::Fully);
    ASSERT_TRUE(target.ok());
    struct Refused {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string reason;
    };
    const Refused refused[] = {
        {"setup or system data", withSystem,
         "it holds data at 02 00 00 05, which lies in no temporary or user patch"},
        {"part of a patch", firstMessage, "bytes of a patch"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        const ToolRun run = runTool(
            {"send", write("refused.syx", r.bytes), "--port", target.name(), "--to", "user:200"});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find("cannot go to user:200: "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(r.reason), std::string::npos) << run.output;
    }
    EXPECT_EQ(target.handled(), 0U) << "nothing of a refused file is sent";

    const ToolRun sent =
        runTool({"send", write("user37.syx", dump), "--port", target.name(), "--to", "user:200"});
    ASSERT_EQ(sent.status, 0) << sent.output;
    // The count to wait for is read from the tool's own report: 5 is the length of "sent ", and
    // stoul stops at the first character after the digits.
    const std::size_t messages = std::stoul(sent.output.substr(sent.output.find("sent ") + 5));
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (target.handled() < messages && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms); // a poll; the deadline bounds it
    }
    ASSERT_EQ(target.handled(), messages);
    // The values were made at user:037 and are read back at user:200, so equality shows that the
    // addresses were moved and the data kept.
    for (const device::MapEntry& entry : map_.entries(device::AddressSpace::Patch)) {
        ASSERT_EQ(target.with([&](VirtualInstrument& vi) {
            return vi.valueOf(device_, entry.index, user200);
        }),
                  values[entry.index]);
    }
    EXPECT_EQ(target.with([](VirtualInstrument& vi) { return vi.byteCount(); }), patch.bytes())
        << "user:200 alone was written";
    EXPECT_EQ(target.with([](VirtualInstrument& vi) { return vi.badMessages(); }), 0U);
}

TEST_F(SysExToolTest, NothingOfABrokenFileIsSentAndUnknownPortsAreNamed) {
    JackInstrument far(uniqueName("far"), Answering::Fully);
    ASSERT_TRUE(far.ok());
    const std::string text = file("text.syx");
    std::ofstream(text) << "no system exclusive here\n";
    const ToolRun broken = runTool({"send", text, "--port", far.name()});
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.output.find("is not a SysEx file"), std::string::npos) << broken.output;
    EXPECT_EQ(far.handled(), 0U);

    const std::string good = file("good.syx");
    // The byte before F7 is the Roland checksum of address and data: 02 + 00 + 00 + 05 + 7F is
    // 134, which leaves 6 modulo 128, and 128 - 6 = 122 is 7A. With a valid file, the failure
    // below comes from the port name.
    const std::vector<std::uint8_t> masterLevel = {0xF0, 0x41, 0x10, 0x00, 0x53, 0x12, 0x02,
                                                   0x00, 0x00, 0x05, 0x7F, 0x7A, 0xF7};
    std::ofstream(good, std::ios::binary)
        .write(reinterpret_cast<const char*>(masterLevel.data()),
               static_cast<std::streamsize>(masterLevel.size()));
    const ToolRun nowhere = runTool({"send", good, "--port", "no-such-port-anywhere"});
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_NE(nowhere.output.find("no MIDI output matches \"no-such-port-anywhere\"; the "
                                  "outputs are: "),
              std::string::npos)
        << nowhere.output;
    EXPECT_NE(nowhere.output.find("\"" + far.name() + ":receive\""), std::string::npos)
        << nowhere.output;

    const ToolRun listed = runTool({"ports"});
    ASSERT_EQ(listed.status, 0) << listed.output;
    const std::size_t inputs = listed.output.find("inputs");
    const std::size_t receive = listed.output.find(far.name() + ":receive");
    const std::size_t transmit = listed.output.find(far.name() + ":transmit");
    // Outputs are the ports the tool sends to, so the instrument's receive port belongs under them
    // and its transmit port under the inputs.
    EXPECT_LT(listed.output.find("outputs"), receive) << listed.output;
    EXPECT_LT(receive, inputs) << listed.output;
    EXPECT_LT(inputs, transmit) << listed.output;
    // A missing name gives npos, the largest value, which would pass the comparison above; this
    // check rules that out.
    EXPECT_NE(transmit, std::string::npos) << listed.output;
}

// On a machine without a MIDI system (no JACK server of that name, no ALSA sequencer) the tool
// says what is missing, once per command, and nothing of the libraries' own complaints.
TEST_F(SysExToolTest, WithoutAMidiSystemTheToolSaysWhatIsMissingAndNothingElse) {
    // With a sequencer present the tool would have a MIDI system, and the message expected below
    // would not apply.
    if (std::filesystem::exists("/dev/snd/seq")) {
        GTEST_SKIP() << "this machine has an ALSA sequencer";
    }
    // The JACK library takes its server's name from this variable. A name no server has hides the
    // one the other tests are using.
    const std::string absent = "JACK_DEFAULT_SERVER=" + uniqueName("no-server");
    const std::string missing = "halyard-sysex: no MIDI system: no JACK server is running, and "
                                "there is no ALSA sequencer (/dev/snd/seq)\n";
    const std::string dump = file("x.syx");
    const std::vector<std::vector<std::string>> commands = {
        {"ports"},
        {"receive", "--port", "V-Synth", "-o", dump},
        {"send", dump, "--port", "V-Synth"},
    };
    const std::vector<std::uint8_t> masterLevel = {0xF0, 0x41, 0x10, 0x00, 0x53, 0x12, 0x02,
                                                   0x00, 0x00, 0x05, 0x7F, 0x7A, 0xF7};
    // `send` gets a valid file, so a complaint about its contents cannot take the place of the one
    // expected.
    std::ofstream(dump, std::ios::binary)
        .write(reinterpret_cast<const char*>(masterLevel.data()),
               static_cast<std::streamsize>(masterLevel.size()));
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command.front());
        const ToolRun run = runTool(command, absent);
        EXPECT_EQ(run.status, 1);
        // Compares the whole output, so a repeated message or an extra line from a library fails
        // the test.
        EXPECT_EQ(run.output, missing);
    }
}

} // namespace
} // namespace halyard::test
