// Loads the built Tamro.vst3 the way hosts do: once through the bare VST3 module interface
// (dlopen, module entry, factory), once through JUCE's own VST3 hosting.

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

// The VST3 SDK's interface headers trip these warnings, so they are silenced only around these
// includes and restored right after.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow-field-in-constructor", "-Wnon-virtual-dtor",
                                     "-Wzero-as-null-pointer-constant", "-Wextra-semi",
                                     "-Wshadow", "-Wunused-parameter", "-Wpedantic")
#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/vsttypes.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#if JUCE_LINUX || JUCE_BSD
 #include <dlfcn.h>
#endif

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
//==============================================================================
const juce::File& moduleFile()
{
    // The module path comes from a macro set at build time; the function-local static builds the
    // File once, on the first call, and every test shares it.
    static const juce::File file { TAMRO_VST3_MODULE_FILE };
    return file;
}

// The binary sits in Tamro.vst3/Contents/<architecture>/.
juce::File bundleDirectory()
{
    // Three steps up from the binary: its architecture directory, then Contents, then the bundle
    // directory itself, which is what JUCE's scan expects.
    return moduleFile().getParentDirectory().getParentDirectory().getParentDirectory();
}

// Converts a NUL-terminated UTF-16 string, as the VST3 info structs hold, into UTF-8 so it can be
// compared with plain string literals.
std::string fromUtf16 (const Steinberg::char16* text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)))
               .toStdString();
}

using ClassIdWords = std::array<Steinberg::uint32, 4>;

// The byte layout of a TUID differs by platform (COM order on Windows, big-endian words
// elsewhere), so identifiers are compared as the four words they encode.
ClassIdWords classIdWords (const Steinberg::TUID tuid)
{
    // FUID::fromTUID reads the 16 bytes in the platform's own layout, and the four getLong calls
    // give words that are the same on every platform for the same identifier.
    const auto fuid = Steinberg::FUID::fromTUID (tuid);
    return { fuid.getLong1(), fuid.getLong2(), fuid.getLong3(), fuid.getLong4() };
}

// Packs four characters into one word with the first in the top byte, the same order as the
// identifier words; for example "ABCD" gives 0x41424344. The unsigned char casts stop characters
// above 0x7F from sign-extending.
constexpr Steinberg::uint32 fourCharCode (const char (&code)[5])
{
    return ((Steinberg::uint32) (unsigned char) code[0] << 24) | ((Steinberg::uint32) (unsigned char) code[1] << 16)
         | ((Steinberg::uint32) (unsigned char) code[2] << 8) | (Steinberg::uint32) (unsigned char) code[3];
}

// One factory class the module must declare: the category string and the class identifier, as four
// words.
struct ExpectedClass
{
    const char* category;
    ClassIdWords classId;
};

const std::vector<ExpectedClass>& expectedClasses()
{
    // Entries are in factory index order, so entry i is compared with getClassInfo (i): the
    // component first, then its controller.
    static const std::vector<ExpectedClass> classes {
        { "Audio Module Class",         { 0xABCDEF01u, 0x9182FAEBu, fourCharCode ("Manu"), fourCharCode ("Wplu") } },
        { "Component Controller Class", { 0xABCDEF01u, 0x1234ABCDu, fourCharCode ("Manu"), fourCharCode ("Wplu") } },
    };

    // Built once on the first call and shared by the three class-info tests.
    return classes;
}

//==============================================================================
// The module as a bare VST3 host sees it: the shared library, its entry and exit calls and
// the factory. dlopen with RTLD_NOW, so any symbol the library lacks fails the load here.
class Vst3Module
{
public:
    // Each failing step records loadError and returns early, leaving the members as far as that
    // step got. close() copes with every such partial state, so a failed load still unloads
    // cleanly.
    Vst3Module()
    {
       #if JUCE_LINUX || JUCE_BSD
        // RTLD_LOCAL keeps the library's symbols out of the global namespace, so later loads can't
        // bind to them.
        handle = dlopen (moduleFile().getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

        if (handle == nullptr)
        {
            const auto* error = dlerror();
            loadError = error != nullptr ? error : "unknown dlopen error";
            return;
        }

        using EntryFunction = bool (*) (void*);
        // The entry function receives the library handle; only ModuleExit is kept, because close()
        // needs it later.
        auto* entry = reinterpret_cast<EntryFunction> (dlsym (handle, "ModuleEntry"));
        exitFunction = reinterpret_cast<ExitFunction> (dlsym (handle, "ModuleExit"));

        if (entry == nullptr || exitFunction == nullptr)
        {
            loadError = "ModuleEntry or ModuleExit is not exported";
            return;
        }

        // entered records a successful ModuleEntry; close() calls ModuleExit only when this is
        // true, so exit is never called without a matching entry.
        entered = entry (handle);

        if (! entered)
        {
            loadError = "ModuleEntry returned false";
            return;
        }

        using FactoryFunction = Steinberg::IPluginFactory* (*)();
        auto* getFactory = reinterpret_cast<FactoryFunction> (dlsym (handle, "GetPluginFactory"));

        if (getFactory == nullptr)
        {
            loadError = "GetPluginFactory is not exported";
            return;
        }

        // Following the usual COM convention, the factory pointer comes with a reference that
        // close() releases.
        factory = getFactory();

        if (factory == nullptr)
            loadError = "GetPluginFactory returned null";
       #else
        // On other platforms loadError is never empty, so every fixture test stops in SetUp with
        // this message.
        loadError = "this test loads the module only on Linux";
       #endif
    }

    // Runs close() again even when a test already did; the second call finds every member reset
    // and returns true.
    ~Vst3Module()
    {
        EXPECT_TRUE (close());
    }

    // Releases the factory and leaves the module; false if the module's exit call fails.
    bool close()
    {
        // The factory is released first, while the library is still loaded, because its release
        // code lives inside that library.
        if (factory != nullptr)
        {
            factory->release();
            factory = nullptr;
        }

        auto exitOk = true;

       #if JUCE_LINUX || JUCE_BSD
        if (entered)
        {
            // ModuleExit is called after the factory is gone and before dlclose, which is the
            // reverse of the loading order.
            exitOk = exitFunction();
            entered = false;
        }

        if (handle != nullptr)
        {
            // dlclose also runs when the entry or factory lookup failed, since handle stays set on
            // those early returns.
            dlclose (handle);
            handle = nullptr;
        }
       #endif

        // Only the exit call can make this false; releasing the factory and dlclose are not
        // checked.
        return exitOk;
    }

    // Asks the factory for a newer factory interface through queryInterface. On success the
    // returned pointer holds its own reference, which the caller must release; the Released
    // wrapper does this.
    template <typename Interface>
    Interface* query() const
    {
        void* result = nullptr;

        // A missing factory and a refused interface both give nullptr, so callers check one
        // pointer.
        if (factory == nullptr
            || factory->queryInterface (Interface::iid, &result) != Steinberg::kResultOk)
            return nullptr;

        return static_cast<Interface*> (result);
    }

    // Empty only when every loading step succeeded; SetUp checks this before a test touches
    // factory.
    std::string loadError;
    Steinberg::IPluginFactory* factory = nullptr;

private:
    using ExitFunction = bool (*)();

    void* handle = nullptr;
    ExitFunction exitFunction = nullptr;
    bool entered = false;
};

// Releases a queried interface at scope end.
template <typename Interface>
struct Released
{
    // Takes over the one reference the pointer carries and does not add another.
    explicit Released (Interface* p) : ptr (p) {}
    // Null is allowed, so a failed query can be wrapped and tested through operator bool.
    ~Released() { if (ptr != nullptr) ptr->release(); }
    Interface* operator->() const { return ptr; }
    explicit operator bool() const { return ptr != nullptr; }

    Interface* ptr;
};

class Vst3Factory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The module is already constructed as a member before SetUp runs; checking the file first
        // gives a clearer message than the dlopen error when the build left no binary.
        ASSERT_TRUE (moduleFile().existsAsFile()) << moduleFile().getFullPathName();
        // An ASSERT in SetUp skips the test body, so tests can use module.factory without a null
        // check.
        ASSERT_TRUE (module.loadError.empty()) << module.loadError;
    }

    Vst3Module module;
};

TEST_F (Vst3Factory, ModuleEntryAndExitSucceed)
{
    // Exercises ModuleExit directly; the destructor's later close() is then a no-op that returns
    // true.
    EXPECT_TRUE (module.close());
}

TEST_F (Vst3Factory, FactoryInfoNamesTheVendor)
{
    // Value-initialised so any field the factory leaves unwritten reads as an empty string or
    // zero.
    Steinberg::PFactoryInfo info {};
    ASSERT_EQ (module.factory->getFactoryInfo (&info), Steinberg::kResultOk);

    EXPECT_STREQ (info.vendor, "OVT");
    EXPECT_STREQ (info.url, "https://ovt.example/tamro");
    EXPECT_STREQ (info.email, "support@ovt.example");
    EXPECT_EQ (info.flags, 16);
}

TEST_F (Vst3Factory, HoldsTheComponentThenTheController)
{
    const auto& expected = expectedClasses();
    // The class count must match the expected list exactly, so an extra or missing class fails
    // here and not in the loop.
    ASSERT_EQ (module.factory->countClasses(), (Steinberg::int32) expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (expected[i].category);

        Steinberg::PClassInfo info {};
        ASSERT_EQ (module.factory->getClassInfo ((Steinberg::int32) i, &info), Steinberg::kResultOk);

        EXPECT_STREQ (info.category, expected[i].category);
        EXPECT_STREQ (info.name, "Tamro");
        EXPECT_EQ (info.cardinality, 0x7FFFFFFF);
        EXPECT_EQ (classIdWords (info.cid), expected[i].classId);
    }

    Steinberg::PClassInfo beyond {};
    // An index one past the last class must be refused, which checks the factory's bounds check.
    EXPECT_NE (module.factory->getClassInfo ((Steinberg::int32) expected.size(), &beyond), Steinberg::kResultOk);
}

TEST_F (Vst3Factory, ExtendedClassInfoCarriesVersionAndSubCategories)
{
    // IPluginFactory2 is optional in VST3, so its absence is reported as a failure of its own.
    Released<Steinberg::IPluginFactory2> factory2 { module.query<Steinberg::IPluginFactory2>() };
    ASSERT_TRUE (factory2) << "the factory offers no IPluginFactory2";

    const auto& expected = expectedClasses();

    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (expected[i].category);

        Steinberg::PClassInfo2 info {};
        ASSERT_EQ (factory2->getClassInfo2 ((Steinberg::int32) i, &info), Steinberg::kResultOk);

        EXPECT_STREQ (info.category, expected[i].category);
        EXPECT_STREQ (info.name, "Tamro");
        EXPECT_EQ (info.cardinality, 0x7FFFFFFF);
        EXPECT_EQ (classIdWords (info.cid), expected[i].classId);
        EXPECT_EQ (info.classFlags, 2u);
        EXPECT_STREQ (info.subCategories, "Instrument|Synth");
        EXPECT_STREQ (info.vendor, "OVT");
        EXPECT_STREQ (info.version, "1.0.0");
        // kVstVersionString is the SDK's own version string, so this checks the plug-in was built
        // against the same SDK headers as this test.
        EXPECT_STREQ (info.sdkVersion, kVstVersionString);
    }
}

TEST_F (Vst3Factory, UnicodeClassInfoMatchesThePlainOne)
{
    // The Unicode variant carries the same fields as PClassInfo2, but name, vendor, version and
    // sdkVersion are UTF-16, so those go through fromUtf16.
    Released<Steinberg::IPluginFactory3> factory3 { module.query<Steinberg::IPluginFactory3>() };
    ASSERT_TRUE (factory3) << "the factory offers no IPluginFactory3";

    const auto& expected = expectedClasses();

    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (expected[i].category);

        Steinberg::PClassInfoW info {};
        ASSERT_EQ (factory3->getClassInfoUnicode ((Steinberg::int32) i, &info), Steinberg::kResultOk);

        EXPECT_STREQ (info.category, expected[i].category);
        EXPECT_EQ (fromUtf16 (info.name), "Tamro");
        EXPECT_EQ (info.cardinality, 0x7FFFFFFF);
        EXPECT_EQ (classIdWords (info.cid), expected[i].classId);
        EXPECT_EQ (info.classFlags, 2u);
        EXPECT_STREQ (info.subCategories, "Instrument|Synth");
        EXPECT_EQ (fromUtf16 (info.vendor), "OVT");
        EXPECT_EQ (fromUtf16 (info.version), "1.0.0");
        EXPECT_EQ (fromUtf16 (info.sdkVersion), kVstVersionString);
    }
}

//==============================================================================
// Through JUCE's VST3 hosting, as JUCE-based hosts scan and run the plug-in.

constexpr double sampleRate = 48000.0;
// Every hosted render uses blocks of this size, and the instance is created for it.
constexpr int blockSize = 512;

std::unique_ptr<juce::PluginDescription> scanBundle (juce::AudioPluginFormatManager& formats)
{
    // OwnedArray deletes its descriptions when the function returns, so the one found is copied
    // into the returned object.
    juce::OwnedArray<juce::PluginDescription> found;

    // Only the format named VST3 scans; any other registered format is skipped.
    for (int i = 0; i < formats.getNumFormats(); ++i)
        if (formats.getFormat (i)->getName() == "VST3")
            formats.getFormat (i)->findAllTypesForFile (found, bundleDirectory().getFullPathName());

    // Zero results and more than one both give nullptr, which SetUp reports as "not exactly one
    // plug-in".
    if (found.size() != 1)
        return nullptr;

    return std::make_unique<juce::PluginDescription> (*found[0]);
}

TEST (Vst3Scan, FindsOneInstrumentNamedTamro)
{
    ASSERT_TRUE (bundleDirectory().isDirectory()) << bundleDirectory().getFullPathName();

    // A format object of its own, without the manager, so the scan is tested apart from the
    // fixture.
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundleDirectory().getFullPathName());

    ASSERT_EQ (found.size(), 1);
    const auto& description = *found[0];

    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_EQ (description.name, "Tamro");
    EXPECT_EQ (description.manufacturerName, "OVT");
    EXPECT_EQ (description.version, "1.0.0");
    EXPECT_EQ (description.category, "Instrument|Synth");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 0);
    EXPECT_EQ (description.numOutputChannels, 2);
}

// Every parameter by host index, in the order the plug-in declares them.
std::vector<std::string> expectedParameterNames()
{
    // Indices follow from the loops: oscillator k takes 4k to 4k+3, the filters 12 to 15, the
    // envelopes 16 to 23, the LFOs 24 to 29, source s to target t sits at 30 + 4s + t, and delay
    // time, feedback, mix and master gain take 46 to 49. That is 12 + 4 + 8 + 6 + 16 + 4 = 50
    // names.
    std::vector<std::string> names;

    for (int osc = 0; osc < 3; ++osc)
        for (auto* name : { "Waveform", "Osc Level", "Osc Transpose", "Osc Detune" })
            names.push_back (name);

    for (int filter = 0; filter < 2; ++filter)
        for (auto* name : { "Filter Cutoff", "Filter Q" })
            names.push_back (name);

    for (auto* prefix : { "ADSR1", "ADSR2" })
        for (auto* suffix : { " Attack", " Decay", " Sustain", " Release" })
            names.push_back (std::string (prefix) + suffix);

    for (auto* prefix : { "LFO0", "LFO1" })
        for (auto* suffix : { " Wave", " Rate", " Depth" })
            names.push_back (std::string (prefix) + suffix);

    for (int source = 0; source < 4; ++source)
        for (int target = 0; target < 4; ++target)
            names.push_back ("Mod Src" + std::to_string (source) + " -> Tgt" + std::to_string (target));

    for (auto* name : { "Delay Time", "Delay Feedback", "Delay Mix", "Master Gain" })
        names.push_back (name);

    return names;
}

// The plug-in's own parameters; the VST3 wrapper adds its own after them, so the host sees more
// than this.
constexpr int numTamroParameters = 50;

class HostedTamro : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager takes ownership of the format object.
        formats.addFormat (new juce::VST3PluginFormat());
        description = scanBundle (formats);
        ASSERT_NE (description, nullptr) << "scanning " << bundleDirectory().getFullPathName()
                                         << " did not give exactly one plug-in";

        // SetUp stops at the first failing ASSERT, so instance is non-null in every test body.
        instance = createInstance();
        ASSERT_NE (instance, nullptr);
        // At least, not equal, because the wrapper's extra parameters follow the plug-in's own.
        ASSERT_GE (instance->getParameters().size(), numTamroParameters);
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::String error;
        // EXPECT and not ASSERT, because gtest's ASSERT macros can only be used in functions that
        // return void; callers check the result for null themselves.
        auto created = formats.createPluginInstance (*description, sampleRate, blockSize, error);
        EXPECT_NE (created, nullptr) << error;
        return created;
    }

    static juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& plugin, int index)
    {
        // Host index order, so index i is entry i of expectedParameterNames.
        return *plugin.getParameters()[index];
    }

    static void prepare (juce::AudioPluginInstance& plugin)
    {
        plugin.prepareToPlay (sampleRate, blockSize);
    }

    // Renders `blocks` blocks, the MIDI given for the first of them, and returns everything.
    static juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, int blocks,
                                           const juce::MidiBuffer& firstBlockMidi = {})
    {
        // result has blocks * blockSize samples per channel; block b is copied to offset b *
        // blockSize.
        juce::AudioBuffer<float> result (2, blocks * blockSize);
        juce::AudioBuffer<float> block (2, blockSize);

        for (int b = 0; b < blocks; ++b)
        {
            // A fresh MidiBuffer each block, so the first block's events are sent only once.
            juce::MidiBuffer midi;

            if (b == 0)
                midi = firstBlockMidi;

            // Cleared before each call, so every block starts from silence whatever the plug-in
            // leaves in the buffer.
            block.clear();
            plugin.processBlock (block, midi);

            for (int ch = 0; ch < 2; ++ch)
                result.copyFrom (ch, b * blockSize, block, ch, 0, blockSize);
        }

        return result;
    }

    static juce::MidiBuffer noteOn (int note)
    {
        juce::MidiBuffer midi;
        // The uint8 overload takes a MIDI velocity from 0 to 127, not a float from 0 to 1.
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        return midi;
    }

    static juce::MidiBuffer noteOff (int note)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        return midi;
    }

    juce::AudioPluginFormatManager formats;
    std::unique_ptr<juce::PluginDescription> description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST_F (HostedTamro, IsAStereoInstrumentWithMidiInput)
{
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());

    // An instrument has no audio input bus at all, not merely a disabled one.
    EXPECT_EQ (instance->getBusCount (true), 0);
    ASSERT_EQ (instance->getBusCount (false), 1);

    const auto* output = instance->getBus (false, 0);
    ASSERT_NE (output, nullptr);
    EXPECT_EQ (output->getName(), "Output");
    EXPECT_EQ (output->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (output->isEnabled());
}

TEST_F (HostedTamro, ComponentReportsItsBusesToTheHost)
{
    struct ComponentGrabber : juce::ExtensionsVisitor
    {
        // Only a VST3 client sets the pointer; any other kind of instance leaves it null, which
        // the ASSERT below catches.
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }

        Steinberg::Vst::IComponent* component = nullptr;
    };

    ComponentGrabber grabber;
    instance->getExtensions (grabber);
    auto* component = grabber.component;
    ASSERT_NE (component, nullptr);

    using namespace Steinberg::Vst;

    struct ExpectedBus
    {
        MediaTypes type;
        BusDirections direction;
        int count;
        const char* name;
        int channels;
    };

    // One row for each media type and direction; a count of 0 means the bus must not exist, and
    // its name and channel columns are unused.
    const std::vector<ExpectedBus> buses {
        { kAudio, kInput,  0, "",           0 },
        { kAudio, kOutput, 1, "Output",     2 },
        { kEvent, kInput,  1, "MIDI Input", 16 },
        { kEvent, kOutput, 0, "",           0 },
    };

    for (const auto& bus : buses)
    {
        SCOPED_TRACE (std::string (bus.type == kAudio ? "audio " : "event ")
                      + (bus.direction == kInput ? "input" : "output"));

        ASSERT_EQ (component->getBusCount (bus.type, bus.direction), bus.count);

        // A missing bus has no info to query, so only its count is checked.
        if (bus.count == 0)
            continue;

        BusInfo info {};
        ASSERT_EQ (component->getBusInfo (bus.type, bus.direction, 0, info), Steinberg::kResultOk);
        EXPECT_EQ (fromUtf16 (info.name), bus.name);
        EXPECT_EQ (info.channelCount, bus.channels);
    }
}

TEST_F (HostedTamro, ListsTheFiftyParametersFirstThenTheWrapperOnes)
{
    const auto names = expectedParameterNames();
    ASSERT_EQ ((int) names.size(), numTamroParameters);

    for (int i = 0; i < numTamroParameters; ++i)
    {
        SCOPED_TRACE ("parameter " + std::to_string (i));
        auto& p = parameter (*instance, i);
        // getName (128) allows up to 128 characters, enough that no expected name is cut short.
        EXPECT_EQ (p.getName (128).toStdString(), names[(size_t) i]);
        EXPECT_TRUE (p.isAutomatable());
    }

    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getName (128), "Bypass");
    // The bypass parameter must come after all 50 of the plug-in's own, so their host indices stay
    // 0 to 49.
    EXPECT_GE (bypass->getParameterIndex(), numTamroParameters);
}

TEST_F (HostedTamro, ParametersStartAtTheirDefaults)
{
    struct Expected
    {
        // Host index, as laid out in expectedParameterNames: 30 and 31 are source 0 to targets 0
        // and 1, 45 is source 3 to target 3, and 46, 48 and 49 are delay time, delay mix and
        // master gain.
        int index;
        float normalisedDefault;
        const char* text;
    };

    // Skewed ranges show their mapping: filter2's cutoff resets to the lowest value, the delay
    // time sits above the middle because its centre is 400 ms.
    const std::vector<Expected> cases {
        { 0,  0.0f,  "Sine" },
        { 1,  0.33f, nullptr },
        { 2,  0.5f,  "0" },
        { 12, 1.0f,  "20000" },
        { 14, 0.0f,  "20" },
        { 27, 0.0f,  "Sine" },
        { 30, 1.0f,  nullptr },
        { 31, 0.0f,  nullptr },
        { 45, 0.0f,  nullptr },
        { 46, std::pow (499.0f / 1999.0f, 0.43014124f), "500" },
        { 48, 0.0f,  nullptr },
        { 49, 0.5f,  "1.000" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("parameter " + std::to_string (c.index));
        auto& p = parameter (*instance, c.index);
        // Both the declared default and the current value are checked, since a fresh instance must
        // sit at its defaults.
        EXPECT_NEAR (p.getDefaultValue(), c.normalisedDefault, 1.0e-4f);
        EXPECT_NEAR (p.getValue(), c.normalisedDefault, 1.0e-4f);

        if (c.text != nullptr)
            EXPECT_EQ (p.getCurrentValueAsText(), c.text);
    }
}

float peak (const juce::AudioBuffer<float>& buffer, int channel, int start = 0, int length = -1)
{
    // A negative length means from start to the end of the buffer.
    if (length < 0)
        length = buffer.getNumSamples() - start;

    return buffer.getMagnitude (channel, start, length);
}

// Largest difference between the channels, and where it is.
std::pair<float, int> channelDifference (const juce::AudioBuffer<float>& buffer)
{
    // The index stays -1 when the channels are identical; since only a strictly larger difference
    // replaces it, a tie keeps the earliest sample.
    auto worst = std::make_pair (0.0f, -1);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto d = std::abs (buffer.getSample (0, i) - buffer.getSample (1, i));

        if (d > worst.first)
            worst = { d, i };
    }

    return worst;
}

TEST_F (HostedTamro, NoteSoundsOnBothChannelsAndStopsAfterRelease)
{
    prepare (*instance);

    // Four blocks with no MIDI must be exactly silent, which shows no voice starts by itself.
    const auto before = render (*instance, 4);
    EXPECT_EQ (peak (before, 0), 0.0f);
    EXPECT_EQ (peak (before, 1), 0.0f);

    const auto held = render (*instance, 16, noteOn (60));
    EXPECT_GT (peak (held, 0), 0.01f);
    // Checks just the first 512 samples, which hold the note-on.
    EXPECT_GT (peak (held, 0, 0, blockSize), 0.0f) << "the note should sound in the block of its note-on";

    const auto [difference, where] = channelDifference (held);
    EXPECT_EQ (difference, 0.0f) << "left and right differ at sample " << where;

    // Default release is 0.1 s: a second after the note-off the voice has finished.
    render (*instance, (int) sampleRate / blockSize, noteOff (60));
    // 48000 / 512 gives 93 blocks of release, about 0.99 s, before these four blocks are measured.
    const auto after = render (*instance, 4);
    EXPECT_LT (peak (after, 0), 1.0e-6f);
    EXPECT_LT (peak (after, 1), 1.0e-6f);
}

TEST_F (HostedTamro, StateSavedThroughTheHostRestoresEveryParameter)
{
    struct Change
    {
        int index;
        float normalised;
        const char* text;
    };

    // Values on each parameter's grid, so they survive snapping unchanged.
    const std::vector<Change> changes {
        { 1,  0.8f,         nullptr },   // osc0_level
        { 4,  1.0f,         "Saw" },     // osc1_wave
        { 10, 0.75f,        "24" },      // osc2_transpose
        { 11, 0.25f,        "-50" },     // osc2_detune
        { 12, 0.5f,         "632" },     // filter1_cutoff
        { 26, 0.25f,        "0.25" },    // lfo0_depth
        { 27, 2.0f / 3.0f,  "Square" },  // lfo1_wave
        { 45, 0.5f,         "0.50" },    // mod__LFO2_Osc Pitch
        { 48, 0.25f,        "0.250" },   // delay_mix
        { 49, 0.75f,        "1.500" },   // master_gain
    };

    // Prepared before the values are set, so the renders below can carry the changes to the
    // processor.
    prepare (*instance);

    for (const auto& c : changes)
        parameter (*instance, c.index).setValueNotifyingHost (c.normalised);

    // A host delivers parameter changes with the next block.
    const int settleBlocks = 48;
    // Both instances later render this many silent blocks after prepare, so they start the test
    // note from the same number of rendered blocks.
    render (*instance, settleBlocks);

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto restored = createInstance();
    ASSERT_NE (restored, nullptr);

    // Each changed value must already differ from the new instance's value, or the comparisons
    // after loading would pass without the state doing anything.
    for (const auto& c : changes)
        ASSERT_GT (std::abs (parameter (*restored, c.index).getValue() - c.normalised), 1.0e-3f)
            << "parameter " << c.index << " already holds the value before the state is loaded";

    restored->setStateInformation (state.getData(), (int) state.getSize());

    // All 50 parameters are compared, not only the changed ones, so a value the state drops or
    // moves shows up too.
    for (int i = 0; i < numTamroParameters; ++i)
    {
        SCOPED_TRACE ("parameter " + std::to_string (i));
        EXPECT_NEAR (parameter (*restored, i).getValue(), parameter (*instance, i).getValue(), 1.0e-4f);
    }

    for (const auto& c : changes)
    {
        SCOPED_TRACE ("parameter " + std::to_string (c.index));
        EXPECT_NEAR (parameter (*restored, c.index).getValue(), c.normalised, 1.0e-4f);

        if (c.text != nullptr)
            EXPECT_EQ (parameter (*restored, c.index).getCurrentValueAsText(), c.text);
    }

    // The processor itself took the values, not only the host's view of them: the restored
    // instance renders what the original renders.
    prepare (*restored);
    render (*restored, settleBlocks);

    // The same note on both instances over 16 blocks; ASSERT_GT below makes sure the comparison is
    // not between two silent renders.
    const auto original = render (*instance, 16, noteOn (57));
    const auto copy = render (*restored, 16, noteOn (57));

    ASSERT_GT (peak (original, 0), 0.01f);

    float worst = 0.0f;

    // Worst sample difference over both channels and all 16 blocks.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < original.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (original.getSample (ch, i) - copy.getSample (ch, i)));

    // A small tolerance, not exact equality, so tiny numeric differences between the two instances
    // are allowed while any different parameter value would be caught.
    EXPECT_LT (worst, 1.0e-5f);
}

} // namespace
