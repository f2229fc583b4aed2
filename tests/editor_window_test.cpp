/*
 * Tests for the synth's plugin editor, each opening it from a fresh processor owned by the
 * EditorWindowTest fixture. They check the window's size, its fourteen children and their places,
 * and the order of the first layout pass, using a look-and-feel that records events. They also
 * check which children follow a resize, that every parameter has one control bound both ways, and
 * that a reopened window shows current values. The last tests cover the repaint timer and
 * teardown, and the rendered pixels. expectedChildren, the Child enum and allBindings all index
 * children by position, so they must follow the editor's own child order, and pumpMessages drives
 * the message loop where updates arrive asynchronously.
 */
#include <gtest/gtest.h>

#include "editor/editor.h"
#include "engine/parameters.h"
#include "engine/processor.h"
#include "pixel_count.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#if ! JUCE_MODAL_LOOPS_PERMITTED
namespace juce
{
// What runDispatchLoopUntil runs, which this build of JUCE leaves out (no modal loops).
#if JUCE_MAJOR_VERSION >= 8
namespace detail
{
#endif
// Declaring it lets pumpMessages dispatch one queued message directly; with true it returns false
// instead of waiting when nothing is pending.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
#if JUCE_MAJOR_VERSION >= 8
}
#endif
} // namespace juce
#endif

namespace
{
using Bounds = juce::Rectangle<int>;

// Delivers the message thread's pending messages (timers, async updates) for a while, or until
// done says so.
void pumpMessages (int milliseconds, std::function<bool()> done = {})
{
    // The deadline is fixed once, so the loop ends at whichever comes first: the deadline or
    // done() reporting true.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
    {
        // Checked before each dispatch, so a condition that already holds returns without running
        // anything; an empty done runs for the full time.
        if (done && done())
            return;

       #if JUCE_MODAL_LOOPS_PERMITTED
        // Runs the loop for at most 1 ms per pass, so done is rechecked often.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
       #elif JUCE_MAJOR_VERSION >= 8
        // A false result means the queue was empty; sleeping 1 ms avoids a busy spin until the
        // deadline.
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
       #else
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
       #endif
    }
}

// Each test gets a new processor; editors opened in a test body are locals, so they are destroyed
// before the fixture's processor.
class EditorWindowTest : public ::testing::Test
{
protected:
    std::unique_ptr<juce::AudioProcessorEditor> openEditor()
    {
        // createEditor hands back a raw pointer; wrapping it here ties the editor's life to the
        // caller's scope.
        return std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditor());
    }

    RadadUzadiAudioProcessor processor;
};

// The editor's children from back to front.
struct ExpectedChild
{
    const char* title; // nullptr for the keyboard
    // The parameterPrefix the panel must carry; nullptr for the keyboard, which is not a panel.
    const char* prefix;
    // Editor coordinates at the default 1000 x 450 size.
    Bounds bounds;
};

// Built once on first use; entry i describes editor child i, so the order must match the order the
// editor adds its children.
const std::vector<ExpectedChild>& expectedChildren()
{
    static const std::vector<ExpectedChild> children {
        { "Osc 1", "osc0", { 8, 10, 150, 110 } },
        { "Osc 2", "osc1", { 8, 130, 150, 110 } },
        { "Osc 3", "osc2", { 8, 250, 150, 110 } },
        { "ADSR 1", "adsr1", { 398, 10, 200, 110 } },
        { "ADSR 2", "adsr2", { 398, 130, 200, 110 } },
        { "Low Pass Filter", "filter1", { 178, 10, 200, 110 } },
        { "High Pass FIlter", "filter2", { 178, 130, 200, 110 } },
        { "LFO1", "lfo0", { 398, 250, 100, 110 } },
        { "LFO2", "lfo1", { 498, 250, 100, 110 } },
        { "Matrix", "matrix", { 618, 130, 374, 230 } },
        { "Delay", "delay", { 178, 250, 200, 110 } },
        { "Master Gain", "master", { 618, 10, 100, 110 } },
        { "TaMRo\nVeLiK", "infoBox", { 742, 10, 250, 110 } },
        { nullptr, nullptr, { 0, 370, 1000, 80 } },
    };

    return children;
}

// Positions of the editor's children, 0 to 13 in expectedChildren order; osc1 here is child 0,
// whose prefix is osc0.
enum Child
{
    osc1, osc2, osc3, adsr1, adsr2, lowPass, highPass, lfo1, lfo2, matrix, delay, master, info, keyboard
};

// Every bound control: the editor child that holds it, its index among that panel's children
// and its parameter.
struct Binding
{
    // A Child value: the editor child that is the panel.
    int panel;
    // Position in the panel's getChildComponent order, so it depends on the order in which the
    // panel adds its controls.
    int child;
    juce::String parameterId;
};

// Builds the 50 bindings: 12 oscillator, 4 filter, 8 ADSR, 6 LFO, 16 matrix, 3 delay and 1 master.
// For the matrix, source 0 target 1 lands at child 2 + 2 = 4, and source 2 target 3 at 9 + 5 + 1 +
// 3 = 18, so every source after the first starts a block of five at 9, 14 and 19.
std::vector<Binding> allBindings()
{
    std::vector<Binding> b;

    for (int i = 0; i < 3; ++i)
    {
        const auto p = "osc" + juce::String (i);
        // osc1 + i relies on osc1, osc2 and osc3 being consecutive enum values.
        b.push_back ({ osc1 + i, 0, p + "_wave" });
        b.push_back ({ osc1 + i, 1, p + "_level" });
        b.push_back ({ osc1 + i, 2, p + "_transpose" });
        b.push_back ({ osc1 + i, 3, p + "_detune" });
    }

    b.push_back ({ lowPass, 0, "filter1_cutoff" });
    b.push_back ({ lowPass, 1, "filter1_q" });
    b.push_back ({ highPass, 0, "filter2_cutoff" });
    b.push_back ({ highPass, 1, "filter2_q" });

    for (const auto& [panel, p] : { std::pair<int, juce::String> { adsr1, "adsr1" }, { adsr2, "adsr2" } })
    {
        b.push_back ({ panel, 0, p + "_attack" });
        b.push_back ({ panel, 1, p + "_decay" });
        b.push_back ({ panel, 2, p + "_sustain" });
        b.push_back ({ panel, 3, p + "_release" });
    }

    // "LFO1" is the set lfo0, "LFO2" the set lfo1.
    for (const auto& [panel, p] : { std::pair<int, juce::String> { lfo1, "lfo0" }, { lfo2, "lfo1" } })
    {
        b.push_back ({ panel, 0, p + "_wave" });
        b.push_back ({ panel, 1, p + "_rate" });
        b.push_back ({ panel, 2, p + "_depth" });
    }

    // The matrix panel's children: source 0, target t before knob t, then each further source
    // followed by its four knobs.
    for (int s = 0; s < 4; ++s)
        for (int t = 0; t < 4; ++t)
            b.push_back ({ matrix, s == 0 ? 2 + 2 * t : 9 + (s - 1) * 5 + 1 + t, getModRouteParameterId (s, t) });

    // The delay panel's three knobs are its first children; the master panel binds only child 0.
    b.push_back ({ delay, 0, "delay_time" });
    b.push_back ({ delay, 1, "delay_feedback" });
    b.push_back ({ delay, 2, "delay_mix" });
    b.push_back ({ master, 0, "master_gain" });
    return b;
}

// What a control currently shows, in the parameter's own units.
struct Control
{
    // findControl sets at most one of these; both stay null when the child is neither kind.
    juce::Slider* slider = nullptr;
    juce::ComboBox* box = nullptr;

    // False means the binding's child index points at something that is not a control.
    bool exists() const { return slider != nullptr || box != nullptr; }
    // Needs exists(). A combo box reports its selected index, which is compared with a choice
    // parameter's index value.
    double value() const { return slider != nullptr ? slider->getValue() : (double) box->getSelectedItemIndex(); }

    // Synchronous notification runs the control's listeners before returning, which lets the
    // binding test read the parameter straight afterwards.
    void moveTo (double v) const
    {
        if (slider != nullptr)
            slider->setValue (v, juce::sendNotificationSync);
        else
            box->setSelectedItemIndex ((int) v, juce::sendNotificationSync);
    }
};

// Walks editor child, then panel child, by index, and tries both casts, so a wrong index shows up
// as exists() being false.
Control findControl (juce::Component& editor, const Binding& binding)
{
    auto* control = editor.getChildComponent (binding.panel)->getChildComponent (binding.child);
    return { dynamic_cast<juce::Slider*> (control), dynamic_cast<juce::ComboBox*> (control) };
}

// Maps a 0 to 1 position into the parameter's own units through its range, so one position gives a
// sensible value for every kind of parameter.
float valueAt (juce::RangedAudioParameter& parameter, float normalised)
{
    return parameter.convertFrom0to1 (normalised);
}

// The image starts fully transparent, and paintEntireComponent draws the editor with its children,
// so any pixel nothing paints keeps alpha 0.
juce::Image renderEditor (juce::Component& editor)
{
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);
    return image;
}
} // namespace

//==============================================================================
TEST_F (EditorWindowTest, ProcessorOffersTheEditor)
{
    // The editor must come from the processor, point back to it, be 1000 x 450 and not resizable,
    // and not claim to be opaque.
    EXPECT_TRUE (processor.hasEditor());
    auto editor = openEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_NE (dynamic_cast<RadadUzadiAudioProcessorEditor*> (editor.get()), nullptr);
    EXPECT_EQ (&editor->processor, &processor);
    EXPECT_EQ (editor->getWidth(), 1000);
    EXPECT_EQ (editor->getHeight(), 450);
    EXPECT_FALSE (editor->isResizable());
    EXPECT_FALSE (editor->isOpaque());
}

TEST_F (EditorWindowTest, FourteenChildrenAtTheirPlaces)
{
    auto editor = openEditor();
    const auto& expected = expectedChildren();
    // Asserted first so indexing children 0 to 13 below stays in range.
    ASSERT_EQ (editor->getNumChildComponents(), 14);

    for (int i = 0; i < 14; ++i)
    {
        const auto& place = expected[(size_t) i];
        auto* child = editor->getChildComponent (i);
        // Labels failures with the panel's title.
        SCOPED_TRACE (place.title != nullptr ? place.title : "keyboard");
        EXPECT_TRUE (child->isVisible());
        EXPECT_EQ (child->getBounds(), place.bounds) << child->getBounds().toString();

        // Only the keyboard has a null title; it must be a horizontal MidiKeyboardComponent and
        // has no panel fields to check.
        if (place.title == nullptr)
        {
            auto* keys = dynamic_cast<juce::MidiKeyboardComponent*> (child);
            ASSERT_NE (keys, nullptr);
            EXPECT_EQ (keys->getOrientation(), juce::MidiKeyboardComponent::horizontalKeyboard);
            continue;
        }

        // Every other child is a panel sharing the processor's parameter state.
        auto* panel = dynamic_cast<BaseComponent*> (child);
        ASSERT_NE (panel, nullptr);
        EXPECT_EQ (panel->title, juce::String (place.title));
        EXPECT_EQ (panel->parameterPrefix, juce::String (place.prefix));
        EXPECT_EQ (&panel->apvts, &processor.apvts);
    }

    // The kinds, by place.
    EXPECT_NE (dynamic_cast<OscillatorComponent*> (editor->getChildComponent (osc2)), nullptr);
    EXPECT_NE (dynamic_cast<ADSRComponent*> (editor->getChildComponent (adsr2)), nullptr);
    EXPECT_NE (dynamic_cast<FilterComponent*> (editor->getChildComponent (highPass)), nullptr);
    EXPECT_NE (dynamic_cast<LFOComponent*> (editor->getChildComponent (lfo2)), nullptr);
    EXPECT_NE (dynamic_cast<ModulationMatrixComponent*> (editor->getChildComponent (matrix)), nullptr);
    EXPECT_NE (dynamic_cast<DelayComponent*> (editor->getChildComponent (delay)), nullptr);
    EXPECT_NE (dynamic_cast<MasterGainComponent*> (editor->getChildComponent (master)), nullptr);
    EXPECT_NE (dynamic_cast<InfoComponent*> (editor->getChildComponent (info)), nullptr);

    // The right edges: information panel and matrix end 8 pixels from the window's edge.
    EXPECT_EQ (editor->getChildComponent (info)->getRight(), 992);
    // 618 + 374 = 992, the same right edge as the information panel.
    EXPECT_EQ (editor->getChildComponent (matrix)->getRight(), 992);
    // 130 + 230 = 360, which leaves a 10-pixel gap above the keyboard at y 370.
    EXPECT_EQ (editor->getChildComponent (matrix)->getBottom(), 360);

    // All 91 pairs of children are checked, so no two may overlap.
    for (int i = 0; i < 14; ++i)
        for (int j = i + 1; j < 14; ++j)
            EXPECT_FALSE (editor->getChildComponent (i)->getBounds().intersects (editor->getChildComponent (j)->getBounds())) << i << " / " << j;
}

namespace
{
// Records, in order, every slider layout and every combo box creation, which is how JUCE's
// controls meet the look-and-feel.
class LayoutRecorder final : public juce::LookAndFeel_V4
{
public:
    // One recorded look-and-feel call, kept in call order.
    struct Event
    {
        // Combo box events carry no panel and empty bounds; only slider events fill the other
        // fields.
        bool comboBoxMade;
        juce::Component* control;
        juce::Component* panel;
        // Whether the slider's panel already had a parent when the layout ran.
        bool panelInWindow;
        Bounds bounds;
    };

    // Each call is logged with the slider's bounds at that moment before handing off to the base
    // class, so the layout itself is unchanged.
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override
    {
        auto* panel = slider.getParentComponent();
        events.push_back ({ false, &slider, panel, panel != nullptr && panel->getParentComponent() != nullptr, slider.getBounds() });
        return LookAndFeel_V4::getSliderLayout (slider);
    }

    // Logged as a marker only; the test uses the first one to find where the heap panels begin.
    juce::Label* createComboBoxTextBox (juce::ComboBox& box) override
    {
        events.push_back ({ true, &box, nullptr, false, {} });
        return LookAndFeel_V4::createComboBoxTextBox (box);
    }

    std::vector<Event> events;
};
} // namespace

// The recorder becomes the default look-and-feel for everything the editor builds, and
// ScopedDefault clears it again after the inner block has destroyed the editor.
TEST_F (EditorWindowTest, FirstLayoutPassPlacesTheMemberPanelsBeforeAnyHeapPanelExists)
{
    LayoutRecorder recorder;

    struct ScopedDefault
    {
        explicit ScopedDefault (juce::LookAndFeel& lf) { juce::LookAndFeel::setDefaultLookAndFeel (&lf); }
        ~ScopedDefault() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    } useRecorder (recorder);

    {
        // Opening the editor records every layout and combo box event of construction.
        auto editor = openEditor();

        // The first combo box belongs to the first oscillator panel: the first heap panel.
        const auto firstHeapPanel = std::find_if (recorder.events.begin(), recorder.events.end(),
                                                  [] (const auto& e) { return e.comboBoxMade; });
        ASSERT_NE (firstHeapPanel, recorder.events.end());
        // Index of the first combo box event; events before it predate the heap panels.
        const auto heapStart = (size_t) std::distance (recorder.events.begin(), firstHeapPanel);

        // Each slider of the four member panels got its final bounds before that, while its
        // panel was not yet in the window: inside setSize.
        for (auto panelIndex : { adsr1, adsr2, lowPass, highPass })
        {
            auto* panel = editor->getChildComponent (panelIndex);
            SCOPED_TRACE (dynamic_cast<BaseComponent*> (panel)->title);
            int slidersChecked = 0;

            for (auto* child : panel->getChildren())
            {
                auto* slider = dynamic_cast<juce::Slider*> (child);

                if (slider == nullptr)
                    continue;

                ++slidersChecked;
                // Finds the event in which the slider already had its current, final bounds.
                const auto placed = std::find_if (recorder.events.begin(), recorder.events.end(), [&] (const auto& e)
                                                  { return e.control == slider && e.bounds == slider->getBounds(); });
                ASSERT_NE (placed, recorder.events.end());
                // That event must come before any heap panel was created.
                EXPECT_LT ((size_t) std::distance (recorder.events.begin(), placed), heapStart);
                EXPECT_EQ (placed->panel, panel);
                // Its panel had no parent yet, so the layout ran before the panel joined the
                // editor.
                EXPECT_FALSE (placed->panelInWindow);
            }

            EXPECT_GT (slidersChecked, 0);
        }

        // No slider of a heap panel was laid out before the heap panels began.
        for (size_t i = 0; i < heapStart; ++i)
        {
            const auto& e = recorder.events[i];

            // Skips combo box markers and empty-size layouts, which carry no placement.
            if (! e.comboBoxMade && ! e.bounds.isEmpty())
            {
                const auto* panel = e.panel;
                const auto isMember = panel == editor->getChildComponent (adsr1) || panel == editor->getChildComponent (adsr2)
                                   || panel == editor->getChildComponent (lowPass) || panel == editor->getChildComponent (highPass);
                EXPECT_TRUE (isMember);
            }
        }

        // And the final pass placed the heap panels' sliders, once they were in the window.
        auto* masterSlider = editor->getChildComponent (master)->getChildComponent (0);
        // 5, 15, 90, 90 are the master knob's final bounds inside its 100 x 110 panel.
        const auto masterPlaced = std::find_if (recorder.events.begin(), recorder.events.end(), [&] (const auto& e)
                                                { return e.control == masterSlider && e.bounds == Bounds (5, 15, 90, 90); });
        ASSERT_NE (masterPlaced, recorder.events.end());
        // The master panel was already in the editor when that layout ran.
        EXPECT_TRUE (masterPlaced->panelInWindow);
    }
}

TEST_F (EditorWindowTest, OnlyInfoMatrixAndKeyboardFollowANewSize)
{
    auto editor = openEditor();
    const auto& expected = expectedChildren();

    // At 1200 x 500 the information panel sits at 1200 - 8 - 250 = 942, the matrix is 1200 - 8 -
    // 618 = 574 wide and the keyboard starts at 500 - 80 = 420. At 600 the info x is 342. The last
    // case restores the default size and checks that the layout returns exactly.
    const struct { int w, h; Bounds info, matrixBounds, keys; } cases[] {
        { 1200, 500, { 942, 10, 250, 110 }, { 618, 130, 574, 230 }, { 0, 420, 1200, 80 } },
        { 600, 450, { 342, 10, 250, 110 }, { 618, 130, 0, 230 }, { 0, 370, 600, 80 } }, // below 626 the matrix is 0 wide
        { 1000, 450, { 742, 10, 250, 110 }, { 618, 130, 374, 230 }, { 0, 370, 1000, 80 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.w) + " x " + std::to_string (c.h));
        // setSize lays the children out before returning, so the bounds can be checked at once.
        editor->setSize (c.w, c.h);
        EXPECT_EQ (editor->getChildComponent (info)->getBounds(), c.info);
        EXPECT_EQ (editor->getChildComponent (matrix)->getBounds(), c.matrixBounds);
        EXPECT_EQ (editor->getChildComponent (keyboard)->getBounds(), c.keys);

        for (int i = 0; i < 14; ++i)
        {
            // The other eleven children keep their fixed bounds at every size.
            if (i != info && i != matrix && i != keyboard)
            {
                EXPECT_EQ (editor->getChildComponent (i)->getBounds(), expected[(size_t) i].bounds) << i;
            }
        }
    }
}

//==============================================================================
TEST_F (EditorWindowTest, EveryParameterHasOneBoundControl)
{
    auto editor = openEditor();
    const auto bindings = allBindings();
    // A count that differs from 50 would make the index arithmetic of the later tests meaningless.
    ASSERT_EQ (bindings.size(), 50u);

    juce::StringArray bound;

    for (const auto& b : bindings)
    {
        EXPECT_TRUE (findControl (*editor, b).exists()) << b.parameterId;
        bound.add (b.parameterId);
    }

    juce::StringArray all;

    // Collects the ID of every processor parameter that has one.
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            all.add (withId->getParameterID());

    // Sorting makes order irrelevant. Equality then requires the same IDs the same number of
    // times, so a parameter bound twice, or never, fails.
    all.sort (false);
    bound.sort (false);
    EXPECT_EQ (bound, all);
}

namespace
{
// Where the host's parameter change comes from: the test's own thread, or a new std::thread.
enum class HostThread
{
    message,
    audio
};
} // namespace

// Runs the binding test once for each HostThread value.
class EditorBindingTest : public EditorWindowTest,
                          public ::testing::WithParamInterface<HostThread>
{
};

// Each control moves its parameter, and each parameter moves its control, whether the host
// sets it on the message thread (applied at once) or elsewhere (applied when the message
// thread gets to it).
TEST_P (EditorBindingTest, ControlsAndParametersFollowEachOther)
{
    auto editor = openEditor();

    for (const auto& binding : allBindings())
    {
        SCOPED_TRACE (binding.parameterId);
        const auto control = findControl (*editor, binding);
        ASSERT_TRUE (control.exists());
        auto* parameter = processor.apvts.getParameter (binding.parameterId);
        ASSERT_NE (parameter, nullptr);
        // The atomic value the processor reads, used to see whether a control move reached the
        // parameter.
        auto* raw = processor.apvts.getRawParameterValue (binding.parameterId);

        // The control's range is the parameter's.
        if (control.slider != nullptr)
        {
            // The slider must span exactly the parameter's range, or positions would map to
            // different values.
            const auto& range = parameter->getNormalisableRange();
            EXPECT_DOUBLE_EQ (control.slider->getMinimum(), range.start);
            EXPECT_DOUBLE_EQ (control.slider->getMaximum(), range.end);
        }

        // User moves the control.
        const auto moved = valueAt (*parameter, 0.73f);
        control.moveTo (moved);
        // No message pumping is needed here because moveTo notifies synchronously.
        EXPECT_FLOAT_EQ (raw->load(), moved);

        // The host sets the parameter.
        const auto automated = valueAt (*parameter, 0.21f);
        // The second value must differ, or a control that never updated would still pass.
        ASSERT_NE (automated, moved);

        if (GetParam() == HostThread::message)
        {
            // Same-thread case: the control must follow without any message dispatch.
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (automated));
        }
        else
        {
            // The change is made on another thread, then the message queue is pumped for up to 2 s
            // until the control shows it.
            std::thread host ([&] { parameter->setValueNotifyingHost (parameter->convertTo0to1 (automated)); });
            host.join();
            pumpMessages (2000, [&] { return std::abs (control.value() - (double) automated) < 1.0e-6; });
        }

        // Looser than the pump's 1e-6 so that values reaching the target by the deadline still
        // pass.
        EXPECT_NEAR (control.value(), (double) automated, 1.0e-4);
    }
}

// Names the instances MessageThread and OtherThread in test output.
INSTANTIATE_TEST_SUITE_P (HostThreads, EditorBindingTest, ::testing::Values (HostThread::message, HostThread::audio),
                          [] (const auto& test) { return test.param == HostThread::message ? "MessageThread" : "OtherThread"; });

TEST_F (EditorWindowTest, ReopenedWindowShowsTheCurrentValues)
{
    const auto bindings = allBindings();

    {
        // This editor is destroyed at the end of the block, so later changes happen with no window
        // open.
        auto first = openEditor();
        findControl (*first, bindings.front()).moveTo (2.0); // osc0 waveform to "Square"
    }

    // Changed while no window is open.
    std::vector<float> expected;

    // Each other parameter gets its own position 0.05 + 0.9 * i / 50; for example, i = 25 gives
    // 0.5.
    for (size_t i = 0; i < bindings.size(); ++i)
    {
        auto* parameter = processor.apvts.getParameter (bindings[i].parameterId);

        if (i == 0)
        {
            // Binding 0 keeps the value set through the first window's control.
            expected.push_back (2.0f);
            continue;
        }

        const auto value = valueAt (*parameter, 0.05f + 0.9f * (float) i / (float) bindings.size());
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        expected.push_back (value);
    }

    // The new window must pick up current values while it is built, since no change happens after
    // it opens.
    auto second = openEditor();

    for (size_t i = 0; i < bindings.size(); ++i)
    {
        SCOPED_TRACE (bindings[i].parameterId);
        EXPECT_NEAR (findControl (*second, bindings[i]).value(), (double) expected[i], 1.0e-4);
    }
}

//==============================================================================
namespace
{
// Counts whole-window repaints: the editor's repaint() reaches its cached image as
// invalidateAll, while children's repaints arrive as partial invalidations.
class RepaintCounter final : public juce::CachedComponentImage
{
public:
    // The editor owns and deletes the image, so the count lives in a shared atomic the test also
    // holds.
    explicit RepaintCounter (std::shared_ptr<std::atomic<int>> counter) : count (std::move (counter)) {}

    // Painting is swallowed; only invalidation calls matter here.
    void paint (juce::Graphics&) override {}
    // Only whole-image invalidations are counted.
    bool invalidateAll() override { ++*count; return true; }
    bool invalidate (const Bounds&) override { return true; }
    void releaseResources() override {}

private:
    std::shared_ptr<std::atomic<int>> count;
};

// Notes whether the editor's timer still ran when its first member, the keyboard, went.
struct DestructionWatcher final : public juce::ComponentListener
{
    // Called as the keyboard is destroyed. It captures the timer state and the repaint count at
    // that moment, then detaches so no callback reaches a dead watcher.
    void componentBeingDeleted (juce::Component& c) override
    {
        timerRunningWhenMembersWent = timer->isTimerRunning();
        repaintsWhenMembersWent = count->load();
        c.removeComponentListener (this);
    }

    juce::Timer* timer = nullptr;
    std::shared_ptr<std::atomic<int>> count;
    // Starts true, so the test fails if the callback never runs.
    bool timerRunningWhenMembersWent = true;
    // Starts at -1 for the same reason.
    int repaintsWhenMembersWent = -1;
};
} // namespace

TEST_F (EditorWindowTest, TimerRepaintsTheWholeWindowAndStopsBeforeTeardown)
{
    auto editor = openEditor();
    auto* timer = dynamic_cast<juce::Timer*> (editor.get());
    ASSERT_NE (timer, nullptr);
    EXPECT_TRUE (timer->isTimerRunning());
    // A 33 ms timer gives about 12 ticks in the 400 ms allowed below.
    EXPECT_EQ (timer->getTimerInterval(), 33);

    auto repaints = std::make_shared<std::atomic<int>> (0);
    editor->setVisible (true); // repaint requests are dropped for hidden components
    editor->setCachedComponentImage (new RepaintCounter (repaints));
    repaints->store (0); // setting the image repaints once itself

    // Returns early once three repaints have arrived.
    pumpMessages (400, [&] { return repaints->load() >= 3; });
    EXPECT_GE (repaints->load(), 3);

    DestructionWatcher watcher;
    watcher.timer = timer;
    watcher.count = repaints;
    // Watching the keyboard is how the test sees the moment members start going.
    editor->getChildComponent (keyboard)->addComponentListener (&watcher);

    // Destroys the editor, which triggers the watcher's callback.
    editor.reset();
    EXPECT_FALSE (watcher.timerRunningWhenMembersWent);

    // Nothing fires for the destroyed window.
    pumpMessages (150);
    // Any timer tick after teardown would raise the count above the captured value.
    EXPECT_EQ (repaints->load(), watcher.repaintsWhenMembersWent);
}

//==============================================================================
TEST_F (EditorWindowTest, RendersOutlinesTitleAndBothLogos)
{
    auto editor = openEditor();
    const auto image = renderEditor (*editor);

    // Over the standalone window's background colour it encodes as a PNG; with
    // TAMRO_EDITOR_SNAPSHOT naming a file, it is saved there for a look.
    {
        // Drawn over the window's background colour to give an opaque picture; the alpha checks
        // below use the original image.
        juce::Image shown (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
        juce::Graphics g (shown);
        g.fillAll (editor->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
        g.drawImageAt (image, 0, 0);

        juce::MemoryOutputStream png;
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (shown, png));

        // An empty or unset variable skips saving.
        const auto snapshot = juce::SystemStats::getEnvironmentVariable ("TAMRO_EDITOR_SNAPSHOT", {});

        if (snapshot.isNotEmpty())
            EXPECT_TRUE (juce::File (snapshot).replaceWithData (png.getData(), png.getDataSize()));
    }

    // The editor paints no background of its own: the gaps stay clear.
    EXPECT_EQ (image.getPixelAt (168, 60).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (500, 365).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (3, 3).getAlpha(), 0);

    // Light-grey outline down the left edge of every panel.
    const auto isLightGrey = [] (juce::Colour c)
    {
        // Each channel may differ by up to 4 from the grey, and alpha must reach 64.
        const auto near = [] (juce::uint8 v) { return std::abs ((int) v - 0xd3) <= 4; };
        return c.getAlpha() >= 64 && near (c.getRed()) && near (c.getGreen()) && near (c.getBlue());
    };

    // Children 0 to 12 are the panels; the keyboard has no outline.
    for (int i = 0; i < 13; ++i)
    {
        const auto b = editor->getChildComponent (i)->getBounds();
        // Samples the panel's left edge at its vertical centre.
        EXPECT_TRUE (isLightGrey (image.getPixelAt (b.getX(), b.getCentreY()))) << expectedChildren()[(size_t) i].title;
    }

    // The layout is in panel coordinates for the information panel's 250 x 110 size, so areas are
    // shifted by the panel's origin before counting.
    const auto layout = InfoComponent::computeLayout (250, 110);
    const auto infoOrigin = editor->getChildComponent (info)->getPosition();

    const auto count = [&] (Bounds area) { return countPixels (image, area); };

    // White title text in the title strip.
    EXPECT_GT (count (layout.titleArea.translated (infoOrigin.x, infoOrigin.y)).white, 40);

    // Both logo boxes, clipped to the panel, below the title's reach and inside the outline.
    const auto panelInside = editor->getChildComponent (info)->getBounds().reduced (2);
    const auto logoRows = [&] (Bounds box)
    {
        box = box.translated (infoOrigin.x, infoOrigin.y).getIntersection (panelInside);
        // Counts only from 48 pixels below the panel's top, away from the title text.
        return box.withTop (infoOrigin.y + 48);
    };

    const auto svg = count (logoRows (layout.svgBox));
    EXPECT_GT (svg.any, 100);
    // The SVG logo must draw at least one fully opaque pixel.
    EXPECT_EQ (svg.maxAlpha, 255);

    // The leftmost 20 columns of the PNG box are excluded from the count.
    const auto png = count (logoRows (layout.pngBox).withTrimmedLeft (20));
    EXPECT_GT (png.any, 30);
    // The PNG logo's strongest pixel must stay well below full opacity.
    EXPECT_NEAR (png.maxAlpha, 178, 3);
}
