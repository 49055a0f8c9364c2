/*
 * Drives the library session without threads, against a virtual instrument held by a rig: it
 * fetches and caches names, loads and writes user patches, and saves and opens patch files. A call
 * such as load() only asks; rig.runLibrary() then carries the fetch to its end, and rig.drain()
 * lets changed parameters reach the instrument, so checks of its memory come after a drain. The
 * tests compare the status text, the engine's parameter values and the gestures that were heard;
 * where a load or a file is refused, the values must stay as they were and no gesture may be
 * heard.
 */
#include "device/Address.h"
#include "device/Indices.h"
#include "device/PatchFile.h"
#include "device/PatchImage.h"
#include "device/RolandVSynthXT.h"
#include "platform/Files.h"
#include "protocol/RolandParser.h"
#include "unit/LibraryRig.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace halyard::test {
namespace {

using Device = device::RolandVSynthXT;

// Slots count from zero and the texts from one: slot 36 is user:037.
constexpr std::uint32_t kSlot37 = 36;
constexpr std::uint32_t kSlot200 = 199;

std::uint32_t userBase(std::uint32_t slot) {
    return Device::patchBaseFor(Device::kTempPatches + slot);
}

std::string text(std::string_view view) {
    return std::string(view);
}

// Gives the engine's patch parameters random values as the host would, on USB so that they
// reach the instrument quickly; answers them by index.
std::vector<std::uint32_t> editRandomPatch(LibraryRig& rig, std::uint32_t seed) {
    rig.set("Int: MIDI Link", 1.0F);
    std::mt19937 random(seed);
    for (std::size_t index = device::kFirstPatchParameter; index < device::kFirstAppendedControl;
         ++index) {
        // The pick is a raw integer within the parameter's own bounds, both included, and goes
        // through normalizedOf because the host side speaks in normalized values. Distributions
        // may differ between standard libraries, so tests compare with the values returned here
        // and not with fixed numbers.
        const params::ParameterValueBits& p = rig.engine.device().bits(index);
        std::uniform_int_distribution<std::uint32_t> pick(p.minimum(), p.maximum());
        rig.set(index, p.normalizedOf(pick(random)));
    }
    rig.drain();
    return rig.patchValues();
}

// Names the edited patch as the name field does.
void nameEditedPatch(LibraryRig& rig, std::string_view name) {
    const device::TextGroup& group = rig.engine.device().layout().patchName();
    for (std::size_t k = 0; k < group.characters.size(); ++k) {
        const std::size_t index = group.characters.first + k;
        // A name shorter than the field is filled up with spaces, so nothing of the old name stays
        // behind it: NEW NAME sets eight characters and then four spaces. The cast keeps a
        // character above 127 from turning negative.
        rig.set(index, rig.engine.device().bits(index).normalizedOf(
                           static_cast<unsigned char>(k < name.size() ? name[k] : ' ')));
    }
}

// Every parameter that changed was one gesture, begin, change, end, that ended at its new
// value; nothing else was heard.
void expectOneGesturePerChange(const LibraryRig& rig, const std::vector<std::uint32_t>& before) {
    // The gestures heard so far must belong to one action alone, so a caller that edited before
    // has to clear them first.
    std::size_t changed = 0;
    for (std::size_t index = 0; index < before.size(); ++index) {
        const auto heard = rig.gestures.of.find(index);
        if (rig.patchValues()[index] == before[index]) {
            EXPECT_EQ(heard, rig.gestures.of.end()) << "no gesture for unchanged " << index;
            continue;
        }
        ++changed;
        ASSERT_NE(heard, rig.gestures.of.end()) << index;
        EXPECT_EQ(heard->second.begun, 1);
        EXPECT_EQ(heard->second.changed, 1);
        EXPECT_EQ(heard->second.ended, 1);
        EXPECT_EQ(heard->second.last, rig.engine.hostValue(index));
    }
    // The loop looks only at the indices in `before`; the count also catches a gesture on any
    // other parameter.
    EXPECT_EQ(rig.gestures.of.size(), changed);
}

TEST(LibraryTest, TheNamesListComesFromTheInstrumentAndIsCached) {
    LibraryRig rig("names");
    for (std::uint32_t slot = 0; slot < Device::kUserPatches; ++slot) {
        rig.instrument.nameUserPatch(rig.engine.device(), slot, "NAME " + std::to_string(slot + 1));
    }
    rig.library.show();
    EXPECT_EQ(rig.library.names().knownCount(), 0U) << "nothing cached yet";
    rig.library.refreshNames();
    EXPECT_TRUE(rig.library.busy());
    EXPECT_EQ(text(rig.library.status()), "Fetching names 0%");
    rig.runLibrary();
    EXPECT_EQ(text(rig.library.status()), "Fetched the names of 512 user patches");
    EXPECT_EQ(text(rig.library.patchName(0)), "NAME 1");
    EXPECT_EQ(text(rig.library.patchName(kSlot37)), "NAME 37");
    EXPECT_EQ(text(rig.library.patchName(511)), "NAME 512");
    EXPECT_TRUE(rig.gestures.of.empty()) << "names change no parameter";

    const auto cache = platform::readFileBytes(
        platform::joinPath(rig.folder, engine::LibrarySession::kNamesFile), 1U << 20U);
    ASSERT_TRUE(cache.has_value());
    const std::string cached(cache->begin(), cache->end());
    EXPECT_EQ(cached.substr(0, 32), "user:001 NAME 1\nuser:002 NAME 2\n");
    // A second session on the same engine, with no fetch asked of it, shows that the name outlives
    // the session that fetched it.
    engine::LibrarySession later(rig.engine, rig.session);
    later.useFolder(rig.folder);
    later.show();
    EXPECT_EQ(text(later.patchName(kSlot37)), "NAME 37") << "read from the cache";
}

TEST(LibraryTest, LoadingUser37SetsThePatchAsHostChangesAndSendsItToTheSelectedPatch) {
    LibraryRig rig("load");
    rig.instrument.fillRandom(rig.engine.device(), userBase(kSlot37), 37);
    // Named after the random fill, which would otherwise overwrite the name, and read back
    // afterwards so that `values` holds the characters of SLOT 37.
    rig.instrument.nameUserPatch(rig.engine.device(), kSlot37, "SLOT 37");
    std::vector<std::uint32_t> values(rig.engine.parameterCount(), 0);
    for (std::size_t index = device::kFirstPatchParameter; index < device::kFirstAppendedControl;
         ++index) {
        values[index] = *rig.instrument.valueOf(rig.engine.device(), index, userBase(kSlot37));
    }
    rig.set("Int: MIDI Link", 1.0F);
    const std::vector<std::uint32_t> before = rig.patchValues();

    rig.library.load(kSlot37);
    EXPECT_EQ(text(rig.library.status()), "Loading user:037 0%");
    rig.runLibrary();
    EXPECT_EQ(text(rig.library.status()), "Loaded user:037 \"SLOT 37\"");
    for (std::size_t index = device::kFirstPatchParameter; index < device::kFirstAppendedControl;
         ++index) {
        ASSERT_EQ(rig.engine.device().bits(index).intValue(), values[index]) << index;
    }
    expectOneGesturePerChange(rig, before);
    EXPECT_EQ(text(rig.library.patchName(kSlot37)), "SLOT 37") << "the names list follows";

    // What sounds is what the parameters show: the whole patch went to Temp (Part 1).
    rig.drain();
    // Read at the temporary patch's address, not at user:037 where the values came from: loading a
    // patch copies it there.
    for (std::size_t index = device::kFirstPatchParameter; index < device::kFirstAppendedControl;
         ++index) {
        ASSERT_EQ(rig.instrument.valueOf(rig.engine.device(), index, Device::kFirstTempPatch),
                  values[index])
            << index;
    }
}

TEST(LibraryTest, ALoadThatDoesNotComeWholeChangesNothing) {
    struct Case {
        const char* what;
        bool names;      // the instrument holds the patch's name
        bool wholePatch; // and the rest of it
        const char* status;
    };
    // An instrument without any byte of the patch stays silent; one with the name alone answers
    // its 12 bytes, which count as 1%. Both end the same way for the host: no new value, no
    // gesture and nothing waiting to be sent.
    const Case cases[] = {
        {"no answer", false, false,
         "No answer for user:037: nothing changed; check the cable and the instrument's Device "
         "ID 17"},
        {"only the name", true, false,
         "Incomplete answer for user:037 (1%): nothing changed; load it again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LibraryRig rig("partial");
        if (c.names) {
            rig.instrument.nameUserPatch(rig.engine.device(), kSlot37, "ONLY A NAME");
        }
        const std::vector<std::uint32_t> before = rig.patchValues();
        rig.library.load(kSlot37);
        rig.runLibrary();
        EXPECT_EQ(text(rig.library.status()), c.status);
        EXPECT_EQ(rig.patchValues(), before);
        EXPECT_TRUE(rig.gestures.of.empty());
        EXPECT_EQ(rig.engine.delivery().waiting(), 0U);
    }
}

TEST(LibraryTest, WritingToUser200ChangesThatPatchAndNothingElse) {
    LibraryRig rig("write");
    // Random patches on both sides of user:200, so a write running over either edge would change
    // known bytes.
    rig.instrument.fillRandom(rig.engine.device(), userBase(kSlot200), 1);
    rig.instrument.fillRandom(rig.engine.device(), userBase(kSlot200 - 1), 2);
    rig.instrument.fillRandom(rig.engine.device(), userBase(kSlot200 + 1), 3);
    rig.instrument.nameUserPatch(rig.engine.device(), kSlot200, "OLD NAME");
    editRandomPatch(rig, 4);
    nameEditedPatch(rig, "NEW NAME");
    rig.drain();
    // Taken after the drain, because the edits above go to the temporary patch in the same memory
    // and would otherwise count as changes outside user:200.
    const std::map<std::uint32_t, std::uint8_t> before = rig.instrument.memory();

    rig.library.write(kSlot200);
    EXPECT_EQ(text(rig.library.status()), "Writing \"NEW NAME\" to user:200");
    EXPECT_EQ(text(rig.library.patchName(kSlot200)), "NEW NAME") << "the names list follows";
    rig.drain();
    // memory() is keyed by linear positions, while an address is made of seven-bit bytes with gaps
    // between them. In linear form user:200 is one unbroken range, from first up to but not
    // including first + kSpan.
    const std::uint32_t first = device::linear7(userBase(kSlot200));
    EXPECT_EQ(rig.instrument.memory().size(), before.size()) << "no byte anywhere new";
    for (const auto& [position, byte] : rig.instrument.memory()) {
        if (position < first || position >= first + device::PatchImage::kSpan) {
            ASSERT_EQ(before.at(position), byte) << "changed outside user:200: " << position;
        }
    }
    for (std::size_t index = device::kFirstPatchParameter; index < device::kFirstAppendedControl;
         ++index) {
        ASSERT_EQ(rig.instrument.valueOf(rig.engine.device(), index, userBase(kSlot200)),
                  rig.engine.device().bits(index).intValue())
            << index;
    }
    EXPECT_EQ(rig.instrument.patchName(rig.engine.device(), userBase(kSlot200)), "NEW NAME    ");
}

TEST(LibraryTest, SaveWritesAFileNamedAfterThePatchThatOpenLoadsBack) {
    LibraryRig rig("files");
    editRandomPatch(rig, 5);
    // The slash can't stand in a file name and becomes an underscore there, but the name in the
    // patch keeps it, as the status after opening shows.
    nameEditedPatch(rig, "MY/PATCH");
    const std::vector<std::uint32_t> named = rig.patchValues();
    rig.library.show();
    EXPECT_EQ(rig.library.fileCount(), 0U);
    rig.library.save();
    EXPECT_EQ(text(rig.library.status()), "Saved MY_PATCH.syx");
    rig.library.save();
    EXPECT_EQ(text(rig.library.status()), "Saved MY_PATCH 2.syx") << "no file is replaced";
    ASSERT_EQ(rig.library.fileCount(), 2U);
    // A space sorts before a dot, so the second save comes first in the list and the first one is
    // at index 1, the file opened below.
    EXPECT_EQ(text(rig.library.fileName(0)), "MY_PATCH 2.syx");
    EXPECT_EQ(text(rig.library.fileName(1)), "MY_PATCH.syx");

    const auto file = platform::readFileBytes(
        platform::joinPath(text(rig.library.folder()), "MY_PATCH.syx"), 1U << 20U);
    ASSERT_TRUE(file.has_value());
    device::PatchImage image(rig.engine.receiver().map());
    const device::PatchFileRead read = device::readPatchFile(*file, image);
    EXPECT_TRUE(read.ok) << read.reason;
    EXPECT_EQ(read.selection, 0) << "addressed to Temp (Part 1)";
    for (const test::Message& message : image.dataSets({}, Device::kFirstTempPatch)) {
        EXPECT_LE(message.size(), 255U);
    }

    // Another random patch gives the opening something to change; the gestures are cleared
    // afterwards so that only those of open() are counted.
    editRandomPatch(rig, 6);
    const std::vector<std::uint32_t> before = rig.patchValues();
    rig.gestures.of.clear();
    rig.library.open(1);
    EXPECT_EQ(text(rig.library.status()), "Opened MY_PATCH.syx (temp:1 \"MY/PATCH\")");
    EXPECT_EQ(rig.patchValues(), named);
    expectOneGesturePerChange(rig, before);
}

TEST(LibraryTest, AFileOfAnotherPatchOpensAndABrokenOneChangesNothing) {
    LibraryRig rig("open");
    const std::vector<std::uint32_t> values = editRandomPatch(rig, 7);
    device::PatchImage image(rig.engine.receiver().map());
    // Fills the image from the engine's parameters, the same that `values` holds. The address is
    // given only when the bytes are made, so one image serves for both user:037 and temp:2.
    image.takeParameters();
    const protocol::RolandFactory factory;
    const std::vector<std::uint8_t> fromUser37 =
        device::patchFileBytes(image, factory, userBase(kSlot37));
    std::vector<std::uint8_t> twoPatches = fromUser37;
    const std::vector<std::uint8_t> temp2 =
        device::patchFileBytes(image, factory, Device::patchBaseFor(1));
    twoPatches.insert(twoPatches.end(), temp2.begin(), temp2.end());
    const std::vector<std::uint8_t> cut(fromUser37.begin(), fromUser37.end() - 20);
    rig.putFile("a from user 37.syx", fromUser37);
    // The letters in front fix the order of the list, so a, b and c are files 0, 1 and 2. The
    // ending counts in capitals too, and the .txt is left out, which makes three of four.
    rig.putFile("b two patches.SYX", twoPatches);
    rig.putFile("c cut short.syx", cut);
    rig.putFile("d notes.txt", {'x'});
    rig.library.show();
    ASSERT_EQ(rig.library.fileCount(), 3U) << "the .syx files placed there by hand";

    // Without this edit the engine would still hold the very values in the file, and opening it
    // could not be told from refusing it.
    editRandomPatch(rig, 8);
    const std::vector<std::uint32_t> before = rig.patchValues();
    rig.gestures.of.clear();
    struct Case {
        std::size_t file;
        const char* status;
    };
    const Case refused[] = {
        {1, "Refused b two patches.SYX: it holds more than one patch: user:037 and temp:2; nothing "
            "changed"},
        {2, "Refused c cut short.syx: offset "},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.status);
        rig.library.open(c.file);
        // Only the beginning is compared, which leaves open the offset in the second status and
        // whatever follows it.
        EXPECT_EQ(text(rig.library.status()).substr(0, std::string(c.status).size()), c.status);
        EXPECT_EQ(rig.patchValues(), before);
        EXPECT_TRUE(rig.gestures.of.empty());
        EXPECT_EQ(rig.engine.delivery().waiting(), 0U);
    }
    rig.library.open(0);
    const std::string opened = "Opened a from user 37.syx (user:037 \"";
    EXPECT_EQ(text(rig.library.status()).substr(0, opened.size()), opened);
    EXPECT_EQ(rig.patchValues(), values);
    expectOneGesturePerChange(rig, before);
}

TEST(LibraryTest, OneFetchAtATimeThroughTheLane) {
    LibraryRig rig("lane");
    for (std::uint32_t slot = 0; slot < Device::kUserPatches; ++slot) {
        rig.instrument.nameUserPatch(rig.engine.device(), slot, "N");
    }
    rig.instrument.fillRandom(rig.engine.device(), Device::kFirstTempPatch, 9);
    // Sizes travel in seven-bit form and are made linear for comparison. Messages that are not
    // data requests are passed over, and `from` lets a check begin after an earlier phase.
    const auto requestSizes = [&rig](std::size_t from) {
        std::vector<std::uint32_t> sizes;
        for (std::size_t k = from; k < rig.sent.size(); ++k) {
            const auto parsed = protocol::parseDataRequest(rig.sent[k].bytes);
            if (parsed.status == protocol::ParseStatus::Ok) {
                sizes.push_back(device::linear7(parsed.message.size));
            }
        }
        return sizes;
    };

    // "Receive" pressed while the names come waits, and says so, until they have come.
    rig.library.refreshNames();
    // This block lets the names fetch begin, so that Receive finds the lane taken. The button is
    // then pressed and let go, 1 and 0.
    rig.block();
    rig.set("Int: Receive", 1.0F);
    rig.set("Int: Receive", 0.0F);
    for (int k = 0; k < 20; ++k) {
        rig.block();
    }
    EXPECT_EQ(rig.display(device::kReceive), "Receiving 0%");
    for (const std::uint32_t size : requestSizes(0)) {
        ASSERT_EQ(size, engine::PatchNames::kLength) << "only name requests while they run";
    }
    rig.runLibrary();
    const std::size_t namesDone = rig.sent.size();
    EXPECT_EQ(text(rig.library.status()), "Fetched the names of 512 user patches");
    // Bounded at 300 blocks, so a Receive that never ends fails the check below and doesn't hang
    // the test.
    for (int k = 0; k < 300 && rig.display(device::kReceive) != "Received"; ++k) {
        rig.block();
    }
    EXPECT_EQ(rig.display(device::kReceive), "Received") << "then Receive ran";
    EXPECT_GT(requestSizes(namesDone).size(), 0U);

    // And a library fetch asked while "Receive" runs waits for it.
    rig.set("Int: Receive", 1.0F);
    rig.set("Int: Receive", 0.0F);
    // One block starts Receive before the load is asked for; the poll then brings the library's
    // status up to date.
    rig.block();
    rig.library.load(kSlot37);
    rig.library.poll();
    EXPECT_EQ(text(rig.library.status()), "Waiting for Receive to end");
}

TEST(LibraryTest, ACancelledFetchEndsAndTheNextMayBegin) {
    LibraryRig rig("cancel");
    for (std::uint32_t slot = 0; slot < Device::kUserPatches; ++slot) {
        rig.instrument.nameUserPatch(rig.engine.device(), slot, "N");
    }
    rig.library.refreshNames();
    // No block has run since the asking, so there is no answer to wait for and one poll ends it.
    rig.library.cancel(); // before it began
    rig.library.poll();
    EXPECT_FALSE(rig.library.busy());
    EXPECT_EQ(text(rig.library.status()), "Cancelled");

    rig.library.refreshNames();
    for (int k = 0; k < 5; ++k) {
        rig.block();
    }
    rig.library.cancel(); // while it runs
    // Here requests may already be under way, so the library is run on until the cancelled fetch
    // has ended.
    rig.runLibrary();
    EXPECT_EQ(text(rig.library.status()), "Cancelled");
    const std::size_t sent = rig.sent.size();
    rig.block();
    EXPECT_EQ(rig.sent.size(), sent) << "no request after the cancel";

    rig.library.refreshNames();
    rig.runLibrary();
    EXPECT_EQ(text(rig.library.status()), "Fetched the names of 512 user patches");
}

} // namespace
} // namespace halyard::test
