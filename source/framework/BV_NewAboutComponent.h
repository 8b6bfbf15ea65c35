#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class BV_TextButton;

namespace brevane
{

// The panel of the about box: logo, product name, version and build identifiers, a short
// description and the rights notice.
class BV_AboutGUI : public juce::Component,
                    private juce::Button::Listener
{
public:
    BV_AboutGUI();
    ~BV_AboutGUI() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    static juce::String versionText();
    static juce::String descriptionText();
    static juce::String footerText (juce::Time buildDate);
    static juce::Time buildDate();

    juce::Label titleLabel, versionLabel, contentBox, footerLabel;
    std::unique_ptr<BV_TextButton> closeButton;

    // Hides the overlay, as the close button does.
    void close();

private:
    void buttonClicked (juce::Button*) override;

    juce::Image logo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BV_AboutGUI)
};

// The about box: a dark veil over the whole editor with the panel in its middle.
class BV_NewAboutComponent : public juce::Component
{
public:
    static constexpr int panelWidth = 700;
    static constexpr int panelHeight = 750;

    BV_NewAboutComponent();

    void paint (juce::Graphics&) override;
    void resized() override;

    // Escape or a click beside the panel closes the box, as its close button does.
    void visibilityChanged() override;
    bool keyPressed (const juce::KeyPress&) override;
    void mouseDown (const juce::MouseEvent&) override;

    BV_AboutGUI& getPanel() noexcept { return panel; }

private:
    BV_AboutGUI panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BV_NewAboutComponent)
};

} // namespace brevane
