// The VST 3 bundle's module as a host finds it: its exports, the factory, the one object that is
// component and controller, its buses and states of activity, and its parameters and units held
// to the golden map and to the VST 2 module of the same build.
#include "Vst2Effect.h"
#include "Vst3Paths.h"
#include "Vst3Plugin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace halyard::test {
namespace {

// The class identifier hosts store in projects: it never changes.
constexpr v3::TUID kHalyardClass = v3::uid(0x1B26678D, 0x29E24019, 0xADE1E4E6, 0xF297D1A3);

// GoogleTest builds a new fixture for each test, so the module member is constructed anew every
// time. The plug-ins that the tests make are locals of the test bodies and are destroyed before
// this member.
class Vst3ModuleTest : public testing::Test {
protected:
    // The checks run from the cause to the consequence, so the first failure names the step that
    // went wrong. A fatal failure here makes GoogleTest skip the test body, which is why the tests
    // dereference module.factory() without asking again.
    void SetUp() override {
        ASSERT_TRUE(module.module().loaded()) << "cannot load " << vst3Paths().bundleModule;
        ASSERT_TRUE(module.entered());
        ASSERT_NE(module.factory(), nullptr);
    }

    // The path is read when the fixture is constructed, which happens inside RUN_ALL_TESTS, after
    // main has filled in the paths.
    Vst3Module module{vst3Paths().bundleModule};
};

TEST_F(Vst3ModuleTest, ExportsItsEntryPoints) {
#if defined(_WIN32)
    // The factory getter has the same name everywhere, while the pair for entering and leaving the
    // module is named by platform.
    const char* const entries[] = {"GetPluginFactory", "InitDll", "ExitDll"};
#else
    const char* const entries[] = {"GetPluginFactory", "ModuleEntry", "ModuleExit"};
#endif
    // The symbols are looked up as plain addresses because only their presence counts here. None
    // of them is called.
    for (const char* name : entries) {
        SCOPED_TRACE(name);
        EXPECT_NE(module.module().symbol<void*>(name), nullptr);
    }
    // The VST 2 entry point must be absent, or a host that looks for VST 2 plug-ins could take
    // this module for one.
    EXPECT_EQ(module.module().symbol<void*>("VSTPluginMain"), nullptr);
}

TEST_F(Vst3ModuleTest, TheFactoryNamesOneInstrumentClass) {
    v3::IPluginFactory& factory = *module.factory();
    v3::PFactoryInfo info{};
    ASSERT_EQ(factory.getFactoryInfo(&info), v3::kResultOk);
    EXPECT_STREQ(info.vendor, "Marlpit Audio");
    EXPECT_STREQ(info.url, "https://marlpit.audio/halyard");
    EXPECT_STREQ(info.email, "halyard@marlpit.audio");
    EXPECT_EQ(info.flags, v3::kUnicode);
    // With one class, index 0 is the valid one and index 1, used below, is the first beyond the
    // end.
    ASSERT_EQ(factory.countClasses(), 1);

    // The structures are cleared before each query, so a field that the factory leaves unwritten
    // shows up as zero or empty and not as leftover memory.
    v3::PClassInfo plain{};
    ASSERT_EQ(factory.getClassInfo(0, &plain), v3::kResultOk);
    EXPECT_EQ(plain.cid, kHalyardClass);
    EXPECT_STREQ(plain.category, "Audio Module Class");
    EXPECT_STREQ(plain.name, "Halyard");
    EXPECT_EQ(plain.cardinality, 0x7FFFFFFF);
    // A value other than zero is put in first. If the refused call filled in or merely cleared the
    // structure, 77 would be gone.
    v3::PClassInfo beyond{};
    beyond.cardinality = 77;
    EXPECT_NE(factory.getClassInfo(1, &beyond), v3::kResultOk);
    EXPECT_EQ(beyond.cardinality, 77) << "a class that does not exist writes nothing";

    // The newer factory interfaces are asked for on the same factory object. Each one obtained
    // carries a reference of its own, which the test gives back with release().
    auto* factory2 = Vst3Module::ask<v3::IPluginFactory2>(&factory);
    ASSERT_NE(factory2, nullptr);
    v3::PClassInfo2 info2{};
    ASSERT_EQ(factory2->getClassInfo2(0, &info2), v3::kResultOk);
    EXPECT_EQ(info2.cid, kHalyardClass);
    EXPECT_EQ(info2.classFlags, 0U) << "one object is never run as two halves";
    EXPECT_STREQ(info2.subCategories, "Instrument|External");
    EXPECT_STREQ(info2.vendor, "Marlpit Audio");
    EXPECT_STREQ(info2.version, "0.1.0");
    EXPECT_STREQ(info2.sdkVersion, "VST 3.7.14");
    factory2->release();

    auto* factory3 = Vst3Module::ask<v3::IPluginFactory3>(&factory);
    ASSERT_NE(factory3, nullptr);
    // Here the name and the vendor are UTF-16 and go through utf8() with their field length of 64,
    // while the subcategories remain plain characters and are compared directly.
    v3::PClassInfoW wide{};
    ASSERT_EQ(factory3->getClassInfoUnicode(0, &wide), v3::kResultOk);
    EXPECT_EQ(utf8(wide.name, 64), "Halyard");
    EXPECT_EQ(utf8(wide.vendor, 64), "Marlpit Audio");
    EXPECT_STREQ(wide.subCategories, "Instrument|External");
    factory3->release();

    // Another class identifier makes nothing.
    void* object = &info;
    // The object pointer starts at a valid address on purpose: finding it null afterwards proves
    // that the failed call cleared it, so a host cannot mistake an old pointer for a new instance.
    const v3::TUID other = v3::uid(1, 2, 3, 4);
    EXPECT_NE(factory.createInstance(&other, &v3::IComponent::kIid, &object), v3::kResultOk);
    EXPECT_EQ(object, nullptr);
}

TEST_F(Vst3ModuleTest, OneObjectIsComponentControllerAndProcessorWithoutConnection) {
    Vst3Plugin plugin{*module.factory()};
    ASSERT_TRUE(plugin.ready());
    // The identifier holds a recognisable value that the refused call must leave alone. A host
    // that gets no controller class asks the component itself for the controller interface.
    v3::TUID controllerClass = v3::uid(5, 6, 7, 8);
    EXPECT_NE(plugin.component->getControllerClassId(&controllerClass), v3::kResultOk);
    EXPECT_EQ(controllerClass, v3::uid(5, 6, 7, 8));
    // This starts out non-null so that the check below can tell a pointer cleared by
    // queryInterface from one it never wrote.
    void* connection = &controllerClass;
    EXPECT_EQ(plugin.component->queryInterface(&v3::kConnectionPointIid, &connection),
              v3::kNoInterface);
    EXPECT_EQ(connection, nullptr);
    // Every interface leads back to the same object.
    auto* unknownOfController = Vst3Module::ask<v3::FUnknown>(plugin.controller);
    auto* unknownOfComponent = Vst3Module::ask<v3::FUnknown>(plugin.component);
    // Object identity is compared through FUnknown because pointers to two different interfaces of
    // one object may differ in address. Asked for the base interface, both roads must give the
    // same pointer.
    EXPECT_EQ(unknownOfController, unknownOfComponent);
    unknownOfController->release();
    unknownOfComponent->release();
    // These interfaces are asked for through the controller, and the process context requirements
    // are asked for again below through the component, so neither side may know fewer interfaces
    // than the other.
    for (const v3::TUID* iid : {&v3::IUnitInfo::kIid, &v3::IProcessContextRequirements::kIid}) {
        void* found = nullptr;
        ASSERT_EQ(plugin.controller->queryInterface(iid, &found), v3::kResultOk);
        static_cast<v3::FUnknown*>(found)->release();
    }
    auto* requirements = Vst3Module::ask<v3::IProcessContextRequirements>(plugin.component);
    // Zero means that the processor asks the host for no transport or tempo data.
    EXPECT_EQ(requirements->getProcessContextRequirements(), 0U);
    requirements->release();
}

TEST_F(Vst3ModuleTest, BusesAreStereoAudioAndSixteenChannelEventsEachWay) {
    Vst3Plugin plugin{*module.factory()};
    ASSERT_TRUE(plugin.ready());
    using v3::BusDirection;
    using v3::MediaType;
    // Each row is one pairing of media type and direction, with the channel count and name its
    // single bus must report.
    struct Case {
        const char* what;
        MediaType type;
        BusDirection direction;
        std::int32_t channels;
        const char* name;
    };
    const Case cases[] = {
        {"audio in", MediaType::Audio, BusDirection::Input, 2, "Audio In"},
        {"audio out", MediaType::Audio, BusDirection::Output, 2, "Audio Out"},
        {"MIDI in", MediaType::Event, BusDirection::Input, 16, "MIDI In"},
        {"MIDI out", MediaType::Event, BusDirection::Output, 16, "MIDI Out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A count of one makes index 0 the whole valid range, so index 1 below must be refused.
        EXPECT_EQ(plugin.component->getBusCount(c.type, c.direction), 1);
        v3::BusInfo info{};
        ASSERT_EQ(plugin.component->getBusInfo(c.type, c.direction, 0, &info), v3::kResultOk);
        EXPECT_EQ(info.channelCount, c.channels);
        EXPECT_EQ(utf8(info.name), c.name);
        EXPECT_EQ(info.busType, v3::BusType::Main);
        EXPECT_EQ(info.flags, v3::kDefaultActive);
        // The 99 shows whether the refused query wrote into the structure. A cleared structure
        // would fail as well as a filled one.
        v3::BusInfo untouched{};
        untouched.channelCount = 99;
        EXPECT_NE(plugin.component->getBusInfo(c.type, c.direction, 1, &untouched), v3::kResultOk);
        EXPECT_EQ(untouched.channelCount, 99);
        EXPECT_EQ(plugin.component->activateBus(c.type, c.direction, 0, 1), v3::kResultOk);
    }
    // The arrangement starts at zero, which is not stereo, so the check passes only if the call
    // writes the value.
    v3::SpeakerArrangement arrangement = 0;
    EXPECT_EQ(plugin.processor->getBusArrangement(BusDirection::Output, 0, &arrangement),
              v3::kResultOk);
    EXPECT_EQ(arrangement, v3::kArrangementStereo);
    const v3::SpeakerArrangement stereo = v3::kArrangementStereo;
    const v3::SpeakerArrangement mono = v3::kArrangementMono;
    EXPECT_EQ(plugin.processor->setBusArrangements(&stereo, 1, &stereo, 1), v3::kResultOk);
    // Mono in with stereo out is turned down although the output half would fit, since the
    // arrangements are accepted or refused as one set.
    EXPECT_EQ(plugin.processor->setBusArrangements(&mono, 1, &stereo, 1), v3::kResultFalse);
    EXPECT_EQ(plugin.processor->canProcessSampleSize(v3::SymbolicSampleSize::Sample32),
              v3::kResultOk);
    EXPECT_EQ(plugin.processor->canProcessSampleSize(v3::SymbolicSampleSize::Sample64),
              v3::kResultFalse);
}

// The order a scanner, a session and a teardown call the lifecycle in, each with its answer.
TEST_F(Vst3ModuleTest, LifecycleCallsInAnyOrderAnswerAsTheStateMachineSays) {
    // The object is made straight from the factory and not through Vst3Plugin, which has a plug-in
    // ready to run once constructed and would leave no lifecycle calls to try from the start.
    v3::PClassInfo info{};
    ASSERT_EQ(module.factory()->getClassInfo(0, &info), v3::kResultOk);
    void* object = nullptr;
    ASSERT_EQ(module.factory()->createInstance(&info.cid, &v3::IComponent::kIid, &object),
              v3::kResultOk);
    auto* component = static_cast<v3::IComponent*>(object);
    // Both interfaces are further references to the one object, so calls through any of the three
    // pointers act on the same state.
    auto* processor = Vst3Module::ask<v3::IAudioProcessor>(component);
    auto* controller = Vst3Module::ask<v3::IEditController>(component);
    // The context is handed to initialize() and has to live as long as the object may use it. The
    // final release below comes before it goes out of scope.
    v3::host::HostContext context;
    // Each call is a lambda without captures, so it converts to a plain function pointer. All take
    // the same four arguments and ignore those they do not need.
    struct Step {
        const char* what;
        v3::tresult (*call)(v3::IComponent&, v3::IAudioProcessor&, v3::IEditController&,
                            v3::FUnknown*);
        v3::tresult answer;
    };
    // The rows form one sequence, and each answer depends on the state the rows before it left, so
    // a row cannot be moved or removed alone. For example, setActive(0) answers kResultFalse while
    // inactive but kResultOk after setActive(1), whereas setProcessing(0) is accepted in both
    // places.
    const Step steps[] = {
        {"initialize", [](auto& c, auto&, auto&, auto* x) { return c.initialize(x); },
         v3::kResultOk},
        {"initialize again through the controller",
         [](auto&, auto&, auto& e, auto* x) { return e.initialize(x); }, v3::kResultFalse},
        {"a scanner's setProcessing(false) while inactive",
         [](auto&, auto& p, auto&, auto*) { return p.setProcessing(0); }, v3::kResultOk},
        {"a scanner's setActive(false) while inactive",
         [](auto& c, auto&, auto&, auto*) { return c.setActive(0); }, v3::kResultFalse},
        {"setActive(true)", [](auto& c, auto&, auto&, auto*) { return c.setActive(1); },
         v3::kResultOk},
        {"setActive(true) again", [](auto& c, auto&, auto&, auto*) { return c.setActive(1); },
         v3::kResultFalse},
        {"setProcessing(true)", [](auto&, auto& p, auto&, auto*) { return p.setProcessing(1); },
         v3::kResultOk},
        {"setActive(false) while processing",
         [](auto& c, auto&, auto&, auto*) { return c.setActive(0); }, v3::kResultOk},
        {"setProcessing(false) after deactivation",
         [](auto&, auto& p, auto&, auto*) { return p.setProcessing(0); }, v3::kResultOk},
        {"terminate through the controller",
         [](auto&, auto&, auto& e, auto*) { return e.terminate(); }, v3::kResultOk},
        {"terminate again through the component",
         [](auto& c, auto&, auto&, auto*) { return c.terminate(); }, v3::kResultFalse},
        {"initialize after terminate",
         [](auto& c, auto&, auto&, auto* x) { return c.initialize(x); }, v3::kResultOk},
        {"terminate", [](auto& c, auto&, auto&, auto*) { return c.terminate(); }, v3::kResultOk},
    };
    // A wrong answer does not stop the loop, so one broken step can make later ones fail too. The
    // first failure reported is the one to look at.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(step.call(*component, *processor, *controller, &context), step.answer);
    }
    processor->release();
    controller->release();
    // The extra references are given back first, so this is the last one. A count of zero shows
    // that no lifecycle step kept a reference to the object.
    EXPECT_EQ(component->release(), 0U);
}

// ---- Parameters

struct GoldenRow {
    // The index doubles as the parameter's VST 3 identifier and as its VST 2 index, and the tests
    // hold all three equal.
    std::int32_t index;
    std::string name;
    std::string label;
    // The limits are unsigned 32-bit numbers because a range may be wider than a signed 32-bit
    // step count can express.
    std::uint32_t minimum;
    std::uint32_t maximum;
};

// A file that cannot be opened gives no rows and no error of its own, so the caller has to check
// the number of rows.
std::vector<GoldenRow> readGoldenMap(const std::string& path) {
    std::vector<GoldenRow> rows;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        std::vector<std::string> fields;
        std::stringstream fieldStream(line);
        // Fields are split at every comma, with no treatment of quotes. An empty field between two
        // commas is kept, so the columns after it stay at their positions.
        for (std::string field; std::getline(fieldStream, field, ',');) {
            fields.push_back(field);
        }
        // Shorter lines, blank ones included, are passed over. A line with nine fields or more
        // must have numbers in columns 0, 7 and 8, since stoi and stoul throw on text.
        if (fields.size() >= 9) {
            rows.push_back({std::stoi(fields[0]), fields[3], fields[4],
                            static_cast<std::uint32_t>(std::stoul(fields[7])),
                            static_cast<std::uint32_t>(std::stoul(fields[8]))});
        }
    }
    return rows;
}

TEST_F(Vst3ModuleTest, ParametersAreTheGoldenMapWithTheVst2ModulesDefaults) {
    const std::vector<GoldenRow> golden = readGoldenMap(vst3Paths().goldenMap);
    ASSERT_EQ(golden.size(), 6006U) << "cannot read " << vst3Paths().goldenMap;
    Vst2Effect vst2{vst3Paths().vst2Module};
    ASSERT_TRUE(vst2.ready()) << "cannot load " << vst3Paths().vst2Module;
    Vst3Plugin plugin{*module.factory()};
    ASSERT_TRUE(plugin.ready());
    ASSERT_EQ(plugin.controller->getParameterCount(), 6006);

    auto* units = Vst3Module::ask<v3::IUnitInfo>(plugin.controller);
    ASSERT_NE(units, nullptr);
    // The unit identifiers are gathered first, so that each parameter can be checked to belong to
    // a unit that the plug-in really lists.
    std::set<v3::UnitID> unitIds;
    for (std::int32_t i = 0; i < units->getUnitCount(); ++i) {
        v3::UnitInfo unit{};
        ASSERT_EQ(units->getUnitInfo(i, &unit), v3::kResultOk);
        unitIds.insert(unit.id);
    }
    units->release();

    std::size_t readOnly = 0;
    for (const GoldenRow& row : golden) {
        SCOPED_TRACE(row.name);
        v3::ParameterInfo info{};
        ASSERT_EQ(plugin.controller->getParameterInfo(row.index, &info), v3::kResultOk);
        EXPECT_EQ(info.id, static_cast<v3::ParamID>(row.index));
        EXPECT_EQ(utf8(info.title), row.name);
        EXPECT_EQ(utf8(info.units), row.label);
        // One step per integer; a range wider than the field holds is continuous.
        const std::uint32_t steps = row.maximum - row.minimum;
        // The step count is one less than the number of values: a range of 0 to 127 gives 127. A
        // range of 0 to 4294967295 does not fit the signed field and gives 0.
        EXPECT_EQ(info.stepCount, steps <= 0x7FFFFFFFU ? static_cast<std::int32_t>(steps) : 0);
        // The VST 2 value is a float widened to double, and the comparison is exact. The VST 3
        // default must therefore be that float's value and not a more precise quotient.
        EXPECT_EQ(info.defaultNormalizedValue, static_cast<double>(vst2.value(row.index)));
        // A new instance, with no state loaded, stands at its defaults.
        EXPECT_EQ(plugin.controller->getParamNormalized(info.id), info.defaultNormalizedValue);
        EXPECT_EQ(unitIds.count(info.unitId), 1U) << "unit " << info.unitId;
        // A host takes the range from the plain values of 0 and 1.
        EXPECT_EQ(plugin.controller->normalizedParamToPlain(info.id, 0.0), row.minimum);
        // A double holds every 32-bit integer exactly, so the limits can be compared without a
        // tolerance.
        EXPECT_EQ(plugin.controller->normalizedParamToPlain(info.id, 1.0), row.maximum);
        EXPECT_EQ(plugin.controller->plainParamToNormalized(info.id, row.maximum), 1.0);
        const bool isReadOnly = (info.flags & v3::kIsReadOnly) != 0;
        // The two flags must differ: a parameter is either read-only or open to automation, never
        // both and never neither.
        EXPECT_NE(isReadOnly, (info.flags & v3::kCanAutomate) != 0);
        readOnly += isReadOnly ? 1U : 0U;
        if (isReadOnly) {
            EXPECT_EQ(row.name, "Int: MIDI Port");
        }
    }
    EXPECT_EQ(readOnly, 1U);
    // One structure serves both refused calls, with the index just past the end and the one just
    // before the start. The 42 must survive both.
    v3::ParameterInfo untouched{};
    untouched.stepCount = 42;
    EXPECT_NE(plugin.controller->getParameterInfo(6006, &untouched), v3::kResultOk);
    EXPECT_NE(plugin.controller->getParameterInfo(-1, &untouched), v3::kResultOk);
    EXPECT_EQ(untouched.stepCount, 42);
}

// Every parameter's text at the ends and the middle of its range is the VST 2 module's text
// (which cuts at 15 characters where the VST 3 text need not).
TEST_F(Vst3ModuleTest, ValueTextsAreTheVst2Texts) {
    Vst2Effect vst2{vst3Paths().vst2Module};
    ASSERT_TRUE(vst2.ready());
    Vst3Plugin plugin{*module.factory()};
    ASSERT_TRUE(plugin.ready());
    std::size_t compared = 0;
    for (std::int32_t i = 0; i < plugin.controller->getParameterCount(); ++i) {
        // The same float goes to both modules and is only widened for VST 3, so a difference in
        // text cannot come from the input.
        for (const float value : {0.0F, 0.37F, 0.5F, 1.0F}) {
            const std::string vst3Text = plugin.text(static_cast<v3::ParamID>(i), value);
            const std::string vst2Text = vst2.text(i, value);
            // A text of up to 15 characters must match whole. A longer one is compared over the
            // length of the VST 2 text: for one of 20 characters cut to 15, the first 15 must
            // agree.
            if (vst3Text.size() <= 15) {
                ASSERT_EQ(vst3Text, vst2Text) << "parameter " << i << " at " << value;
            } else {
                ASSERT_EQ(vst3Text.substr(0, vst2Text.size()), vst2Text)
                    << "parameter " << i << " at " << value;
            }
            ++compared;
        }
    }
    // This total of 24024 keeps the test from passing on a parameter count that is too small, such
    // as zero, where the loop would compare nothing.
    EXPECT_EQ(compared, 6006U * 4U);
    // 6006 is one past the last identifier, and the helper gives this word in place of a value
    // text.
    EXPECT_EQ(plugin.text(6006, 0.5), "(refused)");
    // The status controls show the plug-in's state at their current value.
    EXPECT_EQ(plugin.text(static_cast<v3::ParamID>(plugin.indexOf("Int: MIDI Port")), 0.0), "Host")
        << "no port configured";
}

TEST_F(Vst3ModuleTest, TypedValuesAreReadTheParametersOwnWay) {
    Vst3Plugin plugin{*module.factory()};
    ASSERT_TRUE(plugin.ready());
    struct Case {
        const char* what;
        const char* parameter;
        // VST 3 passes strings as UTF-16, hence the char16_t literals in the table.
        const char16_t* typed;
        bool read;
        const char* shown; // the text of the value read
    };
    const Case cases[] = {
        {"a signed number", "SysCom: Master Key Shift", u"-12", true, "-12"},
        {"a number with spaces", "SysCom: Master Key Shift", u"  +7 ", true, "+7"},
        {"a number beyond the range goes to its end", "SysCom: Master Key Shift", u"99", true,
         "+24"},
        {"a word that names no value", "SysCom: Master Key Shift", u"lots", false, ""},
        {"an empty text", "SysCom: Master Key Shift", u"", false, ""},
        {"a value name", "Int: MIDI Link", u"usb", true, "USB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int32_t index = plugin.indexOf(c.parameter);
        // The index becomes an unsigned identifier below, where a negative result for an unknown
        // name would turn into a huge number.
        ASSERT_GE(index, 0);
        // Normalized values lie between 0 and 1, so -1 can only mean that nothing was written.
        v3::ParamValue value = -1.0;
        const v3::tresult answer = plugin.controller->getParamValueByString(
            static_cast<v3::ParamID>(index), c.typed, &value);
        // A refused text must leave the value alone, so a host can keep what it had. There is then
        // no text to compare, and the case ends here.
        if (!c.read) {
            EXPECT_EQ(answer, v3::kResultFalse);
            EXPECT_EQ(value, -1.0);
            continue;
        }
        ASSERT_EQ(answer, v3::kResultOk);
        // The value read is turned back into text, which checks both directions at once: "99"
        // comes back as "+24", the end of the range, and "usb" as "USB", so case does not matter.
        EXPECT_EQ(plugin.text(static_cast<v3::ParamID>(index), value), c.shown);
    }
    v3::ParamValue value = 0.0;
    EXPECT_NE(plugin.controller->getParamValueByString(6006, u"1", &value), v3::kResultOk);
}

TEST_F(Vst3ModuleTest, UnitsAreTheLayoutsBlocksAndZones) {
    Vst3Plugin plugin{*module.factory()};
    ASSERT_TRUE(plugin.ready());
    auto* units = Vst3Module::ask<v3::IUnitInfo>(plugin.controller);
    ASSERT_NE(units, nullptr);
    std::map<v3::UnitID, v3::UnitInfo> byId;
    for (std::int32_t i = 0; i < units->getUnitCount(); ++i) {
        v3::UnitInfo unit{};
        ASSERT_EQ(units->getUnitInfo(i, &unit), v3::kResultOk);
        // emplace() inserts nothing when the key is there already, so its second result exposes an
        // identifier used twice.
        EXPECT_TRUE(byId.emplace(unit.id, unit).second) << "unit " << unit.id << " twice";
        EXPECT_FALSE(utf8(unit.name).empty());
        EXPECT_EQ(unit.programListId, v3::kNoProgramList);
    }
    ASSERT_EQ(byId.count(v3::kRootUnit), 1U);
    EXPECT_EQ(byId[v3::kRootUnit].parentUnitId, v3::kNoParentUnit);
    std::size_t zones = 0;
    // The parents are checked after the whole map is filled, so a unit may be listed before its
    // parent.
    for (const auto& [id, unit] : byId) {
        if (id != v3::kRootUnit) {
            EXPECT_EQ(byId.count(unit.parentUnitId), 1U) << utf8(unit.name) << " has no parent";
        }
        // Searching backwards from position 0 can match at the very start alone, which makes this
        // a test for the prefix.
        zones += utf8(unit.name).rfind("Zone ", 0) == 0 ? 1U : 0U;
    }
    EXPECT_EQ(zones, 16U);
    // The path from a parameter's unit up to the root, as the host's tree shows it.
    const auto path = [&](const char* parameter) {
        v3::ParameterInfo info{};
        plugin.controller->getParameterInfo(plugin.indexOf(parameter), &info);
        std::string text;
        // The walk ends at the root, whose name is left out, or at an identifier the map lacks.
        // Checking count() first also keeps the lookup by brackets from inserting an empty unit.
        for (v3::UnitID id = info.unitId; id != v3::kRootUnit && byId.count(id) == 1;
             id = byId[id].parentUnitId) {
            // Each parent's name goes in front of what is there: "Oscillator" first, then "Zone
            // 3/Oscillator".
            text = utf8(byId[id].name) + (text.empty() ? "" : "/") + text;
        }
        return text;
    };
    EXPECT_EQ(path("Int: Pad X"), "Plug-in");
    EXPECT_EQ(path("Int: MIDI Port"), "Plug-in");
    EXPECT_EQ(path("SysCom: Master Tune"), "System");
    EXPECT_EQ(path("PchCom: Patch Name 1"), "Patch Common");
    EXPECT_EQ(path("PchOsc Z[3]: Structure Type"), "Zone 3/Oscillator");
    EXPECT_EQ(path("PchArp Z[16]: Step 32 Velocity"), "Zone 16/Arpeggio");
    EXPECT_EQ(units->getProgramListCount(), 0);
    units->release();
}

TEST_F(Vst3ModuleTest, ViewsAreMadeWithoutOpeningAnything) {
    Vst3Plugin plugin{*module.factory()};
    ASSERT_TRUE(plugin.ready());
    EXPECT_EQ(plugin.controller->createView("another"), nullptr);
    // The cast gives the null pointer the same type as the literal, which the braced list needs to
    // deduce its element type. A null name must give a view just as "editor" does.
    for (const char* name : {"editor", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(name == nullptr ? "null" : name);
        v3::IPlugView* view = plugin.controller->createView(name);
        ASSERT_NE(view, nullptr);
#if defined(_WIN32)
        EXPECT_EQ(view->isPlatformTypeSupported("HWND"), v3::kResultOk);
        EXPECT_NE(view->isPlatformTypeSupported("X11EmbedWindowID"), v3::kResultOk);
#else
        EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), v3::kResultOk);
        EXPECT_NE(view->isPlatformTypeSupported("HWND"), v3::kResultOk);
#endif
        // The size has to be available before the view is attached, because a host uses it to make
        // the parent window.
        v3::ViewRect size{};
        ASSERT_EQ(view->getSize(&size), v3::kResultOk);
        EXPECT_EQ(size.right - size.left, 960);
        EXPECT_EQ(size.bottom - size.top, 640);
        EXPECT_NE(view->removed(), v3::kResultOk) << "nothing was attached";
        // The view came with one reference, held by the caller, so releasing it must bring the
        // count to zero even though it was never attached.
        EXPECT_EQ(view->release(), 0U);
    }
}

} // namespace
} // namespace halyard::test
