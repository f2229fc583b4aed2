/*
 * Builds and places the plug-in window. The constructor sizes the window first, then creates the
 * heap-held panels and adds all children. Because setSize has already called resized by then,
 * resized checks each heap pointer, and the constructor calls resized again once everything
 * exists. Panels bind to the processor's parameter tree by prefix, and the keyboard shares the
 * processor's keyboard state.
 */
#include "editor/editor.h"

RadadUzadiAudioProcessorEditor::RadadUzadiAudioProcessorEditor (RadadUzadiAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit),
      audioProcessor (processorToEdit),
      filter1Component (processorToEdit.apvts, "filter1", "Low Pass Filter"),
      filter2Component (processorToEdit.apvts, "filter2", "High Pass FIlter"),
      adsr1Component (processorToEdit.apvts, "adsr1", "ADSR 1"),
      adsr2Component (processorToEdit.apvts, "adsr2", "ADSR 2"),
      keyboardComponent (processorToEdit.keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard)
{
    // resized runs inside setSize, before any heap-created panel exists.
    setSize (1000, 450);

    auto& apvts = audioProcessor.apvts;

    // Prefixes count from 0 (osc0 to osc2) while captions count from 1 (Osc 1 to Osc 3).
    for (int i = 0; i < (int) oscComponents.size(); ++i)
    {
        auto& osc = oscComponents[(size_t) i];
        osc = std::make_unique<OscillatorComponent> (apvts, "osc" + juce::String (i), "Osc " + juce::String (i + 1));
        addAndMakeVisible (*osc);
    }

    addAndMakeVisible (adsr1Component);
    addAndMakeVisible (adsr2Component);
    addAndMakeVisible (filter1Component);
    addAndMakeVisible (filter2Component);

    // The parameter prefixes lfo0 and lfo1 are shown as LFO1 and LFO2.
    lfo1Component = std::make_unique<LFOComponent> (apvts, "lfo0", "LFO1");
    addAndMakeVisible (*lfo1Component);
    lfo2Component = std::make_unique<LFOComponent> (apvts, "lfo1", "LFO2");
    addAndMakeVisible (*lfo2Component);
    matrixComponent = std::make_unique<ModulationMatrixComponent> (apvts, "matrix", "Matrix");
    addAndMakeVisible (*matrixComponent);
    delayComponent = std::make_unique<DelayComponent> (apvts, "delay", "Delay");
    addAndMakeVisible (*delayComponent);
    masterComponent = std::make_unique<MasterGainComponent> (apvts, "master", "Master Gain");
    addAndMakeVisible (*masterComponent);
    // The caption contains a line feed, and InfoComponent draws it as two lines.
    infoComponent = std::make_unique<InfoComponent> (apvts, "infoBox", "TaMRo\nVeLiK");
    addAndMakeVisible (*infoComponent);

    addAndMakeVisible (keyboardComponent);

    // A 33 ms period repaints the whole window about 30 times a second.
    startTimer (33);
    // Places the heap panels that were still null when setSize ran resized.
    resized();
}

RadadUzadiAudioProcessorEditor::~RadadUzadiAudioProcessorEditor()
{
    // Stopped before the panels are destroyed, so no repaint is requested during teardown.
    stopTimer();
}

void RadadUzadiAudioProcessorEditor::paint (juce::Graphics&)
{
    // No background of its own: the hosting window shows through the gaps.
}

void RadadUzadiAudioProcessorEditor::resized()
{
    // Only the info panel, matrix and keyboard depend on the window size. At 1000 by 450, the info
    // panel spans x 742 to 992, the matrix 618 to 992 at height 230 (ending at y 360), and the
    // keyboard fills y 370 to 450.
    const auto w = getWidth();
    const auto h = getHeight();

    // The oscillator panels are created together, so the first stands for all three.
    if (oscComponents[0] != nullptr)
        for (int i = 0; i < (int) oscComponents.size(); ++i)
            oscComponents[(size_t) i]->setBounds (8, 10 + 120 * i, 150, 110);

    filter1Component.setBounds (178, 10, 200, 110);
    filter2Component.setBounds (178, 130, 200, 110);

    if (delayComponent != nullptr)
        delayComponent->setBounds (178, 250, 200, 110);

    adsr1Component.setBounds (398, 10, 200, 110);
    adsr2Component.setBounds (398, 130, 200, 110);

    if (lfo1Component != nullptr)
        lfo1Component->setBounds (398, 250, 100, 110);

    if (lfo2Component != nullptr)
        lfo2Component->setBounds (498, 250, 100, 110);

    if (masterComponent != nullptr)
        masterComponent->setBounds (618, 10, 100, 110);

    if (infoComponent != nullptr)
        infoComponent->setBounds (w - 258, 10, 250, 110);

    if (matrixComponent != nullptr)
        matrixComponent->setBounds (618, 130, w - 626, 230);

    keyboardComponent.setBounds (0, h - 80, w, 80);
}

void RadadUzadiAudioProcessorEditor::timerCallback()
{
    repaint();
}

juce::AudioProcessorEditor* RadadUzadiAudioProcessor::createEditor()
{
    // By JUCE convention the caller takes ownership of the returned editor.
    return new RadadUzadiAudioProcessorEditor (*this);
}

bool RadadUzadiAudioProcessor::hasEditor() const
{
    return true;
}
