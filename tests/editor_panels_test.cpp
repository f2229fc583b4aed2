/*
 * Tests the editor's parameter panels through their child components: each panel is built on the
 * fixture processor's parameter tree and sized. Its children are then read back by index and
 * compared with worked layout values, checked for slider and label set-up, or the panel is drawn
 * to an image and sampled pixel by pixel. The helpers fix the child order each panel kind must
 * have (sliders then labels; combo box, sliders, then labels; the interleaved matrix order), so
 * changing the order panels add children breaks these tests as surely as changing geometry.
 * Binding tests move sliders and combo boxes and read raw parameter values back to show which
 * parameter each control drives.
 */
#include <gtest/gtest.h>

#include "editor/panels.h"
#include "engine/parameters.h"
#include "engine/processor.h"

#include <functional>
#include <memory>
#include <vector>

namespace
{
using Bounds = juce::Rectangle<int>;

std::string describe (Bounds b)
{
    return b.toString().toStdString();
}

// A parameter tree to bind the panels to, as the editor's would be.
class EditorPanelsTest : public ::testing::Test
{
protected:
    template <typename Panel>
    std::unique_ptr<Panel> makePanel (const juce::String& prefix, const juce::String& caption, int w, int h)
    {
        // Panels take the parameter tree, an ID prefix such as adsr1 and a caption; setSize lays
        // the children out, since a change of size calls resized.
        auto panel = std::make_unique<Panel> (processor.apvts, prefix, caption);
        panel->setSize (w, h);
        return panel;
    }

    // Declared in the fixture, so it outlives every panel a test builds and the attachments those
    // panels hold on its tree.
    RadadUzadiAudioProcessor processor;
};

template <typename Type>
Type* childAs (juce::Component& parent, int index)
{
    // Yields nullptr when the child at that index is missing or of another type, which the tests
    // assert against before using it.
    return dynamic_cast<Type*> (parent.getChildComponent (index));
}

// Children are sliders (in field order) followed by their labels.
void expectColumnChildren (juce::Component& panel, const std::vector<Bounds>& sliders, const std::vector<Bounds>& labels)
{
    const auto n = (int) sliders.size();
    // The panel must have exactly the listed sliders and labels, nothing more.
    ASSERT_EQ (panel.getNumChildComponents(), n + (int) labels.size());

    for (int i = 0; i < n; ++i)
    {
        SCOPED_TRACE ("column " + std::to_string (i));
        auto* slider = childAs<juce::Slider> (panel, i);
        ASSERT_NE (slider, nullptr);
        EXPECT_EQ (slider->getBounds(), sliders[(size_t) i]) << describe (slider->getBounds());

        // An empty label list stands for the master-gain panel, which has one slider and no
        // labels.
        if (! labels.empty())
        {
            auto* label = childAs<juce::Label> (panel, n + i);
            ASSERT_NE (label, nullptr);
            EXPECT_EQ (label->getBounds(), labels[(size_t) i]) << describe (label->getBounds());
        }
    }
}

juce::Image render (juce::Component& component)
{
    // A cleared ARGB image, so any pixel the panel does not paint reads back with alpha 0.
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

// Pixels are read back unpremultiplied, so faint ones lose colour precision: judge only
// those at least a quarter covered.
bool isLightGrey (juce::Colour c)
{
    // 0xd3 is each channel of the light grey expected for outline and text, with 4 levels of slack
    // per channel.
    const auto near = [] (juce::uint8 v) { return std::abs ((int) v - 0xd3) <= 4; };
    return c.getAlpha() >= 64 && near (c.getRed()) && near (c.getGreen()) && near (c.getBlue());
}

// A column panel kind: the column count drives the closed-form layout check, and make builds the
// panel on a given tree.
struct ColumnPanelKind
{
    const char* name;
    int columns;
    std::function<std::unique_ptr<juce::Component> (juce::AudioProcessorValueTreeState&)> make;
};

std::vector<ColumnPanelKind> columnPanelKinds()
{
    return {
        { "envelope", 4, [] (auto& tree) { return std::make_unique<ADSRComponent> (tree, "adsr1", "ADSR 1"); } },
        { "filter", 2, [] (auto& tree) { return std::make_unique<FilterComponent> (tree, "filter1", "Low Pass Filter"); } },
        { "delay", 3, [] (auto& tree) { return std::make_unique<DelayComponent> (tree, "delay", "Delay"); } },
    };
}
} // namespace

//==============================================================================
// Envelope, filter and delay panels: equal columns of vertical sliders.

TEST_F (EditorPanelsTest, ColumnPanelsAtTheEditorSize)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<juce::Component>()> make;
        std::vector<Bounds> sliders, labels;
    };

    // At 200 × 110 the inner area is 190 × 100: four columns of 47 give 43-wide sliders at x 7,
    // 54, 101, 148; three of 63 give 59; two of 95 give 91. Sliders start under the 18-pixel strip
    // at y 25 and are 100 − 18 − 4 = 78 high.
    const std::vector<Case> cases {
        { "envelope",
          [&] { return makePanel<ADSRComponent> ("adsr1", "ADSR 1", 200, 110); },
          { { 7, 25, 43, 78 }, { 54, 25, 43, 78 }, { 101, 25, 43, 78 }, { 148, 25, 43, 78 } },
          { { 7, 17, 43, 14 }, { 54, 17, 43, 14 }, { 101, 17, 43, 14 }, { 148, 17, 43, 14 } } },
        { "filter",
          [&] { return makePanel<FilterComponent> ("filter2", "High Pass FIlter", 200, 110); },
          { { 7, 25, 91, 78 }, { 102, 25, 91, 78 } },
          { { 7, 17, 91, 14 }, { 102, 17, 91, 14 } } },
        { "delay",
          [&] { return makePanel<DelayComponent> ("delay", "Delay", 200, 110); },
          { { 7, 25, 59, 78 }, { 70, 25, 59, 78 }, { 133, 25, 59, 78 } },
          { { 7, 17, 59, 14 }, { 70, 17, 59, 14 }, { 133, 17, 59, 14 } } },
        { "master gain",
          [&] { return makePanel<MasterGainComponent> ("master", "Master Gain", 100, 110); },
          { { 5, 15, 90, 90 } },
          {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto panel = c.make();
        expectColumnChildren (*panel, c.sliders, c.labels);
    }
}

TEST_F (EditorPanelsTest, ColumnPanelsFollowTheClosedFormAtAnySize)
{
    // Narrow, low and non-dividing sizes: zero-width columns at w <= 10, zero-height sliders
    // at h <= 32, sliders at y 7 and labels at y -1 at h <= 10, remainders left empty.
    const int widths[] = { 0, 5, 10, 11, 13, 14, 17, 50, 199, 200, 201, 203 };
    const int heights[] = { 0, 4, 10, 11, 27, 28, 32, 33, 60, 110 };

    for (const auto& kind : columnPanelKinds())
    {
        SCOPED_TRACE (kind.name);
        auto panel = kind.make (processor.apvts);
        panel->setSize (1000, 1000); // so that the first size below is a change

        for (auto w : widths)
        {
            for (auto h : heights)
            {
                SCOPED_TRACE ("size " + std::to_string (w) + " x " + std::to_string (h));
                panel->setSize (w, h);

                // The closed form: inset 5 on each side, an 18-pixel caption strip (or all of a
                // shorter inner height), then equal columns by integer division with any remainder
                // unused; 199 wide gives four columns of 47 with one pixel spare.
                const auto innerW = std::max (0, w - 10), innerH = std::max (0, h - 10);
                const auto strip = std::min (innerH, 18);
                const auto column = innerW / kind.columns;

                std::vector<Bounds> sliders, labels;

                for (int i = 0; i < kind.columns; ++i)
                {
                    // Each slider sits 2 pixels into its column and is 4 narrower, clamped at 0:
                    // at 13 wide the four columns are 0 wide and every slider is 0 wide; at 32
                    // high the slider is 22 − 18 − 4 = 0 high.
                    sliders.push_back ({ 7 + i * column, 7 + strip, std::max (0, column - 4), std::max (0, innerH - strip - 4) });
                    // Labels take the slider's x and width, start one pixel above the strip's
                    // bottom edge and are always 14 high.
                    labels.push_back ({ 7 + i * column, strip - 1, std::max (0, column - 4), 14 });
                }

                expectColumnChildren (*panel, sliders, labels);
            }
        }
    }
}

TEST_F (EditorPanelsTest, MasterGainSliderAtLowHeights)
{
    // Only 10 off the top: the slider overlaps the 18-pixel caption strip by 3 pixels.
    const struct { int w, h; Bounds slider; } cases[] {
        { 100, 110, { 5, 15, 90, 90 } },
        { 100, 21, { 5, 15, 90, 1 } },
        { 100, 20, { 5, 15, 90, 0 } },
        { 100, 10, { 5, 5, 90, 0 } },
        { 8, 0, { 5, 5, 0, 0 } },
    };

    auto panel = makePanel<MasterGainComponent> ("master", "Master Gain", 100, 110);
    ASSERT_EQ (panel->getNumChildComponents(), 1);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.w) + " x " + std::to_string (c.h));
        // At 21 high the area inside the 5-pixel inset is 11 rows from y 5; the top 10 go above
        // the slider, leaving 1. At 10 high nothing remains and the slider sits at y 5, and at 8
        // wide its width is 0.
        panel->setSize (c.w, c.h);
        EXPECT_EQ (panel->getChildComponent (0)->getBounds(), c.slider);
    }
}

TEST_F (EditorPanelsTest, ColumnPanelsSetUpEditableVerticalSlidersAndCentredLabels)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<juce::Component> panel;
        juce::StringArray labels;
    };

    Case cases[] {
        { "envelope", makePanel<ADSRComponent> ("adsr2", "ADSR 2", 200, 110), { "A", "D", "S", "R" } },
        { "filter", makePanel<FilterComponent> ("filter1", "Low Pass Filter", 200, 110), { "Cutoff", "Resonance" } },
        { "delay", makePanel<DelayComponent> ("delay", "Delay", 200, 110), { "Time", "Feedback", "Mix" } },
        { "master gain", makePanel<MasterGainComponent> ("master", "Master Gain", 100, 110), {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Children beyond the labels are sliders; the master-gain panel has no labels, so its
        // single child must be the one slider, hence max (1, ...).
        const auto numSliders = c.panel->getNumChildComponents() - c.labels.size();
        ASSERT_EQ (numSliders, std::max (1, c.labels.size()));

        for (int i = 0; i < numSliders; ++i)
        {
            auto* slider = childAs<juce::Slider> (*c.panel, i);
            ASSERT_NE (slider, nullptr);
            EXPECT_TRUE (slider->isVisible());
            // Every column slider shares one set-up: vertical, with an editable 50 × 15 value box
            // underneath.
            EXPECT_EQ (slider->getSliderStyle(), juce::Slider::LinearVertical);
            EXPECT_EQ (slider->getTextBoxPosition(), juce::Slider::TextBoxBelow);
            EXPECT_TRUE (slider->isTextBoxEditable());
            EXPECT_EQ (slider->getTextBoxWidth(), 50);
            EXPECT_EQ (slider->getTextBoxHeight(), 15);
        }

        for (int i = 0; i < c.labels.size(); ++i)
        {
            auto* label = childAs<juce::Label> (*c.panel, numSliders + i);
            ASSERT_NE (label, nullptr);
            // Labels come in the same order as their sliders, centred, with a plain font 8 high.
            EXPECT_EQ (label->getText(), c.labels[i]);
            EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centred));
            EXPECT_FLOAT_EQ (label->getFont().getHeight(), 8.0f);
            EXPECT_FALSE (label->getFont().isBold());
            EXPECT_TRUE (label->isVisible());
        }
    }
}

//==============================================================================
// The slot set-up shared by the panels.

namespace
{
// Gives the test BaseComponent's setupSlider on a slot of its own, with the slider and attachment
// public so the test can bind twice and inspect what changed.
class SliderSlotPanel final : public BaseComponent
{
public:
    explicit SliderSlotPanel (juce::AudioProcessorValueTreeState& tree) : BaseComponent (tree, "adsr1", "Slot") {}

    // Each call binds the same slider and attachment slot to the named parameter of the tree.
    void bind (const juce::String& id) { setupSlider (slider, attachment, apvts, id); }

    juce::Slider slider;
    std::unique_ptr<SliderAttachment> attachment;
};
} // namespace

TEST_F (EditorPanelsTest, SetupSliderOnAnOccupiedSlotRebindsTheSlider)
{
    SliderSlotPanel panel (processor.apvts);
    panel.bind ("adsr1_attack");
    const auto* firstAttachment = panel.attachment.get();
    // Binding again replaces the attachment object, and the child count staying at 1 shows the
    // slider was not added a second time.
    panel.bind ("adsr1_sustain");
    EXPECT_NE (panel.attachment.get(), firstAttachment);
    EXPECT_EQ (panel.getNumChildComponents(), 1);

    auto* attack = processor.apvts.getParameter ("adsr1_attack");
    auto* sustain = processor.apvts.getParameter ("adsr1_sustain");
    // Captured to show below that moving the slider leaves the first parameter alone.
    const auto attackBefore = attack->getValue();

    // The slider now has the sustain range (0 to 1) and moves only the sustain parameter.
    EXPECT_DOUBLE_EQ (panel.slider.getMinimum(), 0.0);
    // A synchronous notification, so the attachment has passed the value to the parameter before
    // it is read back.
    panel.slider.setValue (0.25, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("adsr1_sustain")->load(), 0.25f);
    EXPECT_FLOAT_EQ (attack->getValue(), attackBefore);

    // The earlier attachment is gone: the attack parameter no longer moves the slider.
    attack->setValueNotifyingHost (0.9f);
    // The slider keeps 0.25 after the attack change, while the sustain change below does reach it.
    EXPECT_DOUBLE_EQ (panel.slider.getValue(), 0.25);
    sustain->setValueNotifyingHost (0.5f);
    EXPECT_DOUBLE_EQ (panel.slider.getValue(), 0.5);
}

TEST_F (EditorPanelsTest, StandardPaintDrawsALightGreyOutlineAndCaptionWithoutFill)
{
    // A caption far wider than the panel stays on one line inside the strip.
    auto panel = makePanel<FilterComponent> ("filter1", "A caption far too wide for this little panel", 200, 110);
    const auto image = render (*panel);

    // Outline: the stroke is centred on the edge, so its inner half shows along every side.
    EXPECT_TRUE (isLightGrey (image.getPixelAt (100, 0)));
    EXPECT_TRUE (isLightGrey (image.getPixelAt (0, 60)));
    EXPECT_TRUE (isLightGrey (image.getPixelAt (199, 60)));
    EXPECT_TRUE (isLightGrey (image.getPixelAt (100, 109)));

    // Caption: drawn, in the same light grey, and only inside the top strip.
    int captionPixels = 0;

    // Rows 1 to 15 and columns 1 to 198 keep off the outline at row 0 and columns 0 and 199;
    // pixels under alpha 64 are skipped, the same floor isLightGrey applies.
    for (int y = 1; y < 16; ++y)
    {
        for (int x = 1; x < 199; ++x)
        {
            const auto c = image.getPixelAt (x, y);

            if (c.getAlpha() < 64)
                continue;

            ++captionPixels;
            EXPECT_TRUE (isLightGrey (c)) << x << ", " << y << ": " << c.toString();
        }
    }

    // More than 30 qualifying pixels shows the over-wide caption was actually drawn rather than
    // dropped.
    EXPECT_GT (captionPixels, 30);

    // No background: the empty remainder at the right and the gap under the sliders stay clear.
    EXPECT_EQ (image.getPixelAt (195, 60).getAlpha(), 0);
    // At 200 wide the second slider ends at x 193 inside its 95-wide column, so x 195 is empty;
    // sliders end at y 103, leaving y 106 clear above the outline at 109.
    EXPECT_EQ (image.getPixelAt (100, 106).getAlpha(), 0);
}

TEST_F (EditorPanelsTest, CaptionStripIsTheWholeHeightOfALowPanel)
{
    // 12 pixels high: the caption is centred in all 12 rows, so rows near the bottom show it.
    auto low = makePanel<DelayComponent> ("delay", "Delay", 200, 12);
    const auto image = render (*low);

    int inkRows = 0;

    // Rows 0 and 11 hold the outline, so only rows 1 to 10 are searched, across the middle 80
    // columns where centred text lands.
    for (int y = 1; y < 11; ++y)
    {
        bool ink = false;

        for (int x = 60; x < 140; ++x)
            ink = ink || image.getPixelAt (x, y).getAlpha() > 0;

        inkRows += ink ? 1 : 0;
    }

    EXPECT_GE (inkRows, 6);
}

//==============================================================================
// Oscillator and LFO panels: rows of horizontal controls.

namespace
{
// Bounds of one row panel: the combo box and its label, then each slider and its label, in slider
// order.
struct RowLayout
{
    Bounds box, boxLabel;
    std::vector<Bounds> sliders, sliderLabels;
};

// Children: combo box, sliders, then the labels in the same order.
RowLayout readRows (juce::Component& panel, int numSliders)
{
    RowLayout layout;
    const auto numControls = 1 + numSliders;
    // With n sliders the controls take indices 0 to n and the labels follow from n + 1; the
    // oscillator's 3 sliders put the box label at 4 and the slider labels at 5 to 7.
    layout.box = panel.getChildComponent (0)->getBounds();
    layout.boxLabel = panel.getChildComponent (numControls)->getBounds();

    for (int i = 1; i <= numSliders; ++i)
    {
        layout.sliders.push_back (panel.getChildComponent (i)->getBounds());
        layout.sliderLabels.push_back (panel.getChildComponent (numControls + i)->getBounds());
    }

    return layout;
}
} // namespace

TEST_F (EditorPanelsTest, OscillatorAndLfoPanelsAtTheEditorSizes)
{
    auto osc = makePanel<OscillatorComponent> ("osc0", "Osc 1", 150, 110);
    // One combo box, three sliders and their four labels.
    ASSERT_EQ (osc->getNumChildComponents(), 8);
    const auto oscRows = readRows (*osc, 3);
    // The box label sits 12 above the box and each slider label 8 above its slider; oscillator
    // rows repeat every 23 pixels, LFO rows every 28.
    EXPECT_EQ (oscRows.box, Bounds (5, 19, 140, 17));
    EXPECT_EQ (oscRows.boxLabel, Bounds (5, 7, 140, 14));
    EXPECT_EQ (oscRows.sliders, (std::vector<Bounds> { { 4, 41, 142, 19 }, { 4, 64, 142, 19 }, { 4, 87, 142, 19 } }));
    EXPECT_EQ (oscRows.sliderLabels, (std::vector<Bounds> { { 4, 33, 142, 14 }, { 4, 56, 142, 14 }, { 4, 79, 142, 14 } }));

    auto lfo = makePanel<LFOComponent> ("lfo0", "LFO1", 100, 110);
    ASSERT_EQ (lfo->getNumChildComponents(), 6);
    const auto lfoRows = readRows (*lfo, 2);
    EXPECT_EQ (lfoRows.box, Bounds (7, 25, 86, 20));
    EXPECT_EQ (lfoRows.boxLabel, Bounds (7, 13, 86, 14));
    EXPECT_EQ (lfoRows.sliders, (std::vector<Bounds> { { 5, 51, 90, 24 }, { 5, 79, 90, 24 } }));
    EXPECT_EQ (lfoRows.sliderLabels, (std::vector<Bounds> { { 5, 43, 90, 14 }, { 5, 71, 90, 14 } }));
}

TEST_F (EditorPanelsTest, OscillatorAndLfoPanelsAtLowHeights)
{
    struct Kind
    {
        const char* name;
        std::unique_ptr<juce::Component> panel;
        int numSliders;
        int lowestWithBox;     // below this the combo box has zero height
        int lowestWithSliders; // below this the sliders have zero height
    };

    Kind kinds[] {
        { "oscillator", makePanel<OscillatorComponent> ("osc1", "Osc 2", 150, 110), 3, 46, 38 },
        { "LFO", makePanel<LFOComponent> ("lfo1", "LFO2", 100, 110), 2, 51, 39 },
    };

    for (auto& kind : kinds)
    {
        SCOPED_TRACE (kind.name);
        const auto width = kind.panel->getWidth();

        // Every height from 0 to 120, so each threshold is checked on both sides.
        for (int h = 0; h <= 120; ++h)
        {
            SCOPED_TRACE ("height " + std::to_string (h));
            kind.panel->setSize (width, h);
            const auto rows = readRows (*kind.panel, kind.numSliders);

            // Comparing booleans makes the box non-empty exactly from lowestWithBox upward, not
            // merely somewhere above it.
            EXPECT_EQ (rows.box.getHeight() > 0, h >= kind.lowestWithBox);
            EXPECT_EQ (rows.boxLabel.getHeight(), 14);
            // The label offsets hold at every height, even where the box or sliders have collapsed
            // to zero height.
            EXPECT_EQ (rows.boxLabel.getY(), rows.box.getY() - 12);

            for (size_t i = 0; i < rows.sliders.size(); ++i)
            {
                EXPECT_EQ (rows.sliders[i].getHeight() > 0, h >= kind.lowestWithSliders);
                EXPECT_GE (rows.sliders[i].getWidth(), 0);
                EXPECT_EQ (rows.sliderLabels[i].getHeight(), 14);
                EXPECT_EQ (rows.sliderLabels[i].getY(), rows.sliders[i].getY() - 8);
            }
        }
    }
}

TEST_F (EditorPanelsTest, OscillatorAndLfoControlsAreSetUpAsTheirRowsNeed)
{
    auto osc = makePanel<OscillatorComponent> ("osc2", "Osc 3", 150, 110);
    auto lfo = makePanel<LFOComponent> ("lfo1", "LFO2", 100, 110);

    for (auto* panel : { static_cast<juce::Component*> (osc.get()), static_cast<juce::Component*> (lfo.get()) })
    {
        auto* box = childAs<juce::ComboBox> (*panel, 0);
        ASSERT_NE (box, nullptr);
        // Four waveform items whose IDs are one above their index, so ID 1 is Sine and ID 4 is
        // Saw.
        ASSERT_EQ (box->getNumItems(), 4);
        const char* names[] = { "Sine", "Triangle", "Square", "Saw" };

        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ (box->getItemText (k), juce::String (names[k]));
            EXPECT_EQ (box->getItemId (k), k + 1);
        }
    }

    struct SliderCase
    {
        juce::Component* panel;
        int child;
        juce::Slider::TextEntryBoxPosition box;
        int boxWidth, boxHeight;
        const char* suffix;
    };

    // Oscillator rows show an editable 50 × 20 value box to the right; LFO rows have none, so only
    // their 0 × 0 box size and suffix are checked.
    const SliderCase sliders[] {
        { osc.get(), 1, juce::Slider::TextBoxRight, 50, 20, "" },
        { osc.get(), 2, juce::Slider::TextBoxRight, 50, 20, " st" },
        { osc.get(), 3, juce::Slider::TextBoxRight, 50, 20, " cents" },
        { lfo.get(), 1, juce::Slider::NoTextBox, 0, 0, " Hz" },
        { lfo.get(), 2, juce::Slider::NoTextBox, 0, 0, "" },
    };

    for (const auto& c : sliders)
    {
        SCOPED_TRACE (c.suffix);
        auto* slider = childAs<juce::Slider> (*c.panel, c.child);
        ASSERT_NE (slider, nullptr);
        EXPECT_EQ (slider->getSliderStyle(), juce::Slider::LinearHorizontal);
        EXPECT_EQ (slider->getTextBoxPosition(), c.box);
        EXPECT_EQ (slider->getTextBoxWidth(), c.boxWidth);
        EXPECT_EQ (slider->getTextBoxHeight(), c.boxHeight);
        EXPECT_EQ (slider->getTextValueSuffix(), juce::String (c.suffix));

        // Editability is checked only where a value box exists.
        if (c.box != juce::Slider::NoTextBox)
        {
            EXPECT_TRUE (slider->isTextBoxEditable());
        }
    }

    const struct { juce::Component* panel; juce::StringArray texts; } labels[] {
        { osc.get(), { "Waveform", "Level", "Transpose", "Detune" } },
        { lfo.get(), { "Waveform", "Rate", "Depth" } },
    };

    for (const auto& c : labels)
    {
        for (int i = 0; i < c.texts.size(); ++i)
        {
            // The label count equals the control count (one box plus the sliders), so label i is
            // child texts.size () + i; for the oscillator, children 4 to 7.
            auto* label = childAs<juce::Label> (*c.panel, c.texts.size() + i);
            ASSERT_NE (label, nullptr);
            EXPECT_EQ (label->getText(), c.texts[i]);
            EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centredLeft));
            EXPECT_FLOAT_EQ (label->getFont().getHeight(), 8.0f);
        }
    }
}

TEST_F (EditorPanelsTest, TransposeValueBoxShowsAndAcceptsTheSemitoneSuffix)
{
    auto osc = makePanel<OscillatorComponent> ("osc0", "Osc 1", 150, 110);
    auto* transpose = childAs<juce::Slider> (*osc, 2);
    ASSERT_NE (transpose, nullptr);
    auto* parameter = processor.apvts.getParameter ("osc0_transpose");

    // Sets 12 semitones through the normalised range, then expects the slider text to be the
    // parameter's own text with the suffix appended.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (12.0f));
    EXPECT_EQ (transpose->getTextFromValue (transpose->getValue()), parameter->getText (parameter->getValue(), 0) + " st");
    EXPECT_EQ (transpose->getTextFromValue (transpose->getValue()), juce::String ("12 st"));

    // Typing into the value box, with and without the suffix, sets the parameter.
    juce::Label* valueBox = nullptr;

    // The slider's value box is the Label among its children; the last one found is used.
    for (auto* child : transpose->getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            valueBox = label;

    ASSERT_NE (valueBox, nullptr);

    // Typed both with the suffix and as a bare number, the text is parsed into semitones.
    for (const auto& [typed, expected] : { std::pair<const char*, float> { "5 st", 5.0f }, { "-3", -3.0f } })
    {
        SCOPED_TRACE (typed);
        valueBox->setText (typed, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("osc0_transpose")->load(), expected);
    }
}

TEST_F (EditorPanelsTest, WaveformBoxAndChoiceParameterNameTheSameWaveform)
{
    auto lfo = makePanel<LFOComponent> ("lfo1", "LFO2", 100, 110);
    auto* box = childAs<juce::ComboBox> (*lfo, 0);
    ASSERT_NE (box, nullptr);
    auto* wave = processor.apvts.getParameter ("lfo1_wave");

    // Choice index 3 shows as combo ID 4 (Saw), and selecting ID 2 sets raw index 1 (Triangle): ID
    // = index + 1 in both directions.
    wave->setValueNotifyingHost (wave->convertTo0to1 (3.0f));
    EXPECT_EQ (box->getSelectedId(), 4);
    EXPECT_EQ (box->getText(), juce::String ("Saw"));

    box->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("lfo1_wave")->load(), 1.0f);
    EXPECT_EQ (wave->getCurrentValueAsText(), juce::String ("Triangle"));

    // The other LFO's set is untouched.
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("lfo0_wave")->load(), 0.0f);
}

//==============================================================================
// The modulation matrix panel.

namespace
{
// Pointers to the matrix's four source labels, four target labels and sixteen knobs, knob s × 4 +
// t for source s and target t; an entry is nullptr wherever a child is not of the expected type.
struct MatrixChildren
{
    std::vector<juce::Label*> sources, targets;
    std::vector<juce::Slider*> knobs;
};

// From back to front: source 0, then target t before knob t; then each further source
// followed by its four knobs.
MatrixChildren readMatrix (juce::Component& panel)
{
    MatrixChildren c;
    int index = 0;
    // Hands out children in index order, so the loop encodes the layout: 0 source 0, 1 target 0, 2
    // knob 0, 3 target 1, ..., 8 knob 3, 9 source 1, 10 to 13 its knobs, and so on up to 23.
    auto next = [&] { return panel.getChildComponent (index++); };

    for (int s = 0; s < 4; ++s)
    {
        c.sources.push_back (dynamic_cast<juce::Label*> (next()));

        for (int t = 0; t < 4; ++t)
        {
            if (s == 0)
                c.targets.push_back (dynamic_cast<juce::Label*> (next()));

            c.knobs.push_back (dynamic_cast<juce::Slider*> (next()));
        }
    }

    return c;
}

void expectMatrixLayout (juce::Component& panel, int w, int h)
{
    // Expected values from the panel's own arithmetic, with C++'s truncating division.
    const auto aw = std::max (0, w - 10), ah = std::max (0, h - 10);
    // The area is the panel inset by 5 per side; a 30-pixel source column and four knob columns
    // share its width, and four rows share what is left below an 18-pixel header (or less) and 8
    // more pixels. At 374 × 230: (364 − 30) / 4 = 83 and (220 − 18 − 8) / 4 = 48.
    const auto colW = (aw - 30) / 4;
    const auto rowH = (ah - std::min (ah, 18) - 8) / 4;
    const auto nonNegative = [] (int v) { return std::max (0, v); };
    const auto children = readMatrix (panel);

    // Target captions start a quarter column in, at y 18 and 8 high; sizes are clamped at 0 but
    // positions are not, so a negative column width moves later columns left.
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ (children.targets[(size_t) t]->getBounds(), Bounds (30 + t * colW + colW / 4, 18, nonNegative (colW), 8)) << "target " << t;

    for (int s = 0; s < 4; ++s)
    {
        const auto y = 26 + s * rowH;
        // Sources sit at x 0 in a 30-wide column, one per row from y 26; knobs are 4 pixels
        // smaller than their cell in each direction.
        EXPECT_EQ (children.sources[(size_t) s]->getBounds(), Bounds (0, y, 30, nonNegative (rowH))) << "source " << s;

        for (int t = 0; t < 4; ++t)
            EXPECT_EQ (children.knobs[(size_t) (s * 4 + t)]->getBounds(),
                       Bounds (30 + t * colW, y, nonNegative (colW - 4), nonNegative (rowH - 4)))
                << "knob " << s * 4 + t;
    }
}
} // namespace

TEST_F (EditorPanelsTest, MatrixAtTheEditorSize)
{
    auto matrix = makePanel<ModulationMatrixComponent> ("matrix", "Matrix", 374, 230);
    // 4 sources, 4 targets and 16 knobs.
    ASSERT_EQ (matrix->getNumChildComponents(), 24);
    const auto c = readMatrix (*matrix);

    // The worked values, spelled out.
    const int columnsX[] = { 30, 113, 196, 279 };
    // Each target x is its column x plus 83 / 4 = 20.
    const int targetsX[] = { 50, 133, 216, 299 };
    const int rowsY[] = { 26, 74, 122, 170 };

    for (int i = 0; i < 4; ++i)
    {
        ASSERT_NE (c.targets[(size_t) i], nullptr);
        ASSERT_NE (c.sources[(size_t) i], nullptr);
        EXPECT_EQ (c.targets[(size_t) i]->getBounds(), Bounds (targetsX[i], 18, 83, 8));
        EXPECT_EQ (c.sources[(size_t) i]->getBounds(), Bounds (0, rowsY[i], 30, 48));
    }

    for (int s = 0; s < 4; ++s)
    {
        for (int t = 0; t < 4; ++t)
        {
            auto* knob = c.knobs[(size_t) (s * 4 + t)];
            ASSERT_NE (knob, nullptr);
            EXPECT_EQ (knob->getBounds(), Bounds (columnsX[t], rowsY[s], 79, 44));
        }
    }

    // At this size no two children overlap.
    for (int i = 0; i < 24; ++i)
        for (int j = i + 1; j < 24; ++j)
            EXPECT_FALSE (matrix->getChildComponent (i)->getBounds().intersects (matrix->getChildComponent (j)->getBounds())) << i << " / " << j;
}

TEST_F (EditorPanelsTest, MatrixRoundingAndNegativeDivisions)
{
    struct Case
    {
        int w, h;
        int colW, colQuarter, rowH; // the values the layout must arrive at
    };

    // Each case pins colW, its quarter and rowH to truncation toward zero: at 0 × 0, (0 − 30) / 4
    // = −7, −7 / 4 = −1 and (0 − 0 − 8) / 4 = −2.
    const Case cases[] {
        { 374, 230, 83, 20, 48 },
        { 375, 230, 83, 20, 48 },  // 335 / 4 truncates to 83
        { 378, 230, 84, 21, 48 },
        { 35, 230, -1, 0, 48 },    // -5 / 4 is -1, not -2
        { 374, 28, 83, 20, -2 },   // -8 / 4 is -2
        { 374, 18, 83, 20, -2 },   // the header strip is the whole height
        { 374, 38, 83, 20, 0 },    // 2 / 4 is 0
        { 0, 0, -7, -1, -2 },
    };

    auto matrix = makePanel<ModulationMatrixComponent> ("matrix", "Matrix", 374, 230);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.w) + " x " + std::to_string (c.h));
        matrix->setSize (c.w, c.h);
        expectMatrixLayout (*matrix, c.w, c.h);

        const auto children = readMatrix (*matrix);
        // Spacings between neighbours give colW and rowH directly, and target 0's offset from x 30
        // gives the quarter.
        EXPECT_EQ (children.targets[1]->getX() - children.targets[0]->getX(), c.colW);
        EXPECT_EQ (children.targets[0]->getX(), 30 + c.colQuarter);
        EXPECT_EQ (children.sources[1]->getY() - children.sources[0]->getY(), c.rowH);
    }

    // The narrow case spelled out: captions at x 30, 29, 28, 27, every knob 0 wide.
    matrix->setSize (35, 230);
    // At 35 wide colW is −1 and its quarter 0, so the targets step back one pixel per column from
    // x 30 and every knob width clamps to 0.
    const auto narrow = readMatrix (*matrix);

    for (int t = 0; t < 4; ++t)
        EXPECT_EQ (narrow.targets[(size_t) t]->getBounds(), Bounds (30 - t, 18, 0, 8));

    for (auto* knob : narrow.knobs)
        EXPECT_EQ (knob->getWidth(), 0);

    // The low case: rows at y 26, 24, 22, 20, all 0 high.
    matrix->setSize (374, 28);
    // At 28 high the 18-pixel header takes all 18 inner rows and rowH is (0 − 8) / 4 = −2, so rows
    // step up 2 pixels from y 26.
    const auto low = readMatrix (*matrix);

    for (int s = 0; s < 4; ++s)
    {
        EXPECT_EQ (low.sources[(size_t) s]->getY(), 26 - 2 * s);
        EXPECT_EQ (low.sources[(size_t) s]->getHeight(), 0);
        EXPECT_EQ (low.knobs[(size_t) (s * 4)]->getHeight(), 0);
    }
}

TEST_F (EditorPanelsTest, MatrixCaptionsAndKnobs)
{
    auto matrix = makePanel<ModulationMatrixComponent> ("matrix", "Matrix", 374, 230);
    const auto c = readMatrix (*matrix);

    for (int i = 0; i < 4; ++i)
    {
        // Each caption's text and component name both come from the same name function, by index.
        EXPECT_EQ (c.sources[(size_t) i]->getText(), getModSourceName (i));
        EXPECT_EQ (c.sources[(size_t) i]->getName(), getModSourceName (i));
        EXPECT_EQ (c.targets[(size_t) i]->getText(), getModTargetName (i));
        EXPECT_EQ (c.targets[(size_t) i]->getName(), getModTargetName (i));

        for (auto* label : { c.sources[(size_t) i], c.targets[(size_t) i] })
        {
            EXPECT_FLOAT_EQ (label->getFont().getHeight(), 8.0f);
            EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centredLeft));
        }
    }

    for (size_t k = 0; k < c.knobs.size(); ++k)
    {
        SCOPED_TRACE ("knob " + std::to_string (k));
        // Knobs are rotary with no value box, a maximum of 1 and steps of 0.01.
        EXPECT_EQ (c.knobs[k]->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (c.knobs[k]->getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_DOUBLE_EQ (c.knobs[k]->getMaximum(), 1.0);
        EXPECT_NEAR (c.knobs[k]->getInterval(), 0.01, 1.0e-6);
        // A fresh instance: only ADSR1 to Amp is on.
        EXPECT_DOUBLE_EQ (c.knobs[k]->getValue(), k == 0 ? 1.0 : 0.0);
    }
}

TEST_F (EditorPanelsTest, MatrixHeaderIsItsOwnWhateverTheTitle)
{
    auto named = makePanel<ModulationMatrixComponent> ("matrix", "Matrix", 374, 230);
    auto renamed = makePanel<ModulationMatrixComponent> ("matrix", "Something else entirely", 374, 230);
    // Two matrices that differ only in title are drawn at the same size.
    const auto a = render (*named), b = render (*renamed);

    int ink = 0;

    for (int y = 0; y < 18; ++y)
    {
        for (int x = 0; x < 374; ++x)
        {
            // A difference anywhere in the top 18 rows would mean the title reached the header;
            // ASSERT stops at the first one instead of reporting thousands.
            ASSERT_EQ (a.getPixelAt (x, y), b.getPixelAt (x, y)) << x << ", " << y;
            ink += isLightGrey (a.getPixelAt (x, y)) ? 1 : 0;
        }
    }

    EXPECT_GT (ink, 374); // the outline's top row and the header text
}
