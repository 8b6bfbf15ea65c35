/*
 * A look-and-feel for the plugin window that sets menu, bubble and text-editor colours when built
 * and lets applyTheme recolour them for a dark/light pair. It draws rounded text-editor boxes,
 * popup menus, combo boxes, a striped corner resizer and image buttons. Fonts come from
 * brevane::fonts::myFont or a plain Font and are picked by the component's name.
 * setBubbleAndEditorColours is static, so other look-and-feels can take the same bubble and editor
 * colours; the constructor applies it to this one.
 */
#include "pluginLookAndFeel.h"
#include "BV_Fonts.h"

using namespace juce;

pluginLookAndFeel::pluginLookAndFeel()
{
    // These menu colours share their RGB values with lafLight and lafDark (the dark one at alpha
    // 0xe6); applyTheme overwrites all four.
    setColour (PopupMenu::highlightedBackgroundColourId, Colour (0xffe8e0cb));
    setColour (PopupMenu::highlightedTextColourId, Colour (0xe62b302c));
    setColour (PopupMenu::backgroundColourId, Colour (0xe62b302c));
    setColour (PopupMenu::textColourId, Colour (0xffe8e0cb));
    setBubbleAndEditorColours (*this);
}

void pluginLookAndFeel::setBubbleAndEditorColours (LookAndFeel& laf)
{
    laf.setColour (BubbleComponent::backgroundColourId, Colour (0xd525251d));
    laf.setColour (BubbleComponent::outlineColourId, Colour (0xd5eeece7));
    laf.setColour (TooltipWindow::textColourId, Colour (0xd5eeece7));
    laf.setColour (TextEditor::highlightColourId, Colour (0xffdedddd));
    laf.setColour (TextEditor::outlineColourId, Colour (0xff313030));
    laf.setColour (CaretComponent::caretColourId, Colour (0xffdedddd));
}

void pluginLookAndFeel::applyTheme (Colour dark, Colour light)
{
    // d and l are the theme colours at alpha 0xf2 (242/255, about 95% opaque), used for fills and
    // outlines. Menu text, menu headers, the menu highlight and the caret take the fully opaque
    // light colour.
    const auto d = dark.withAlpha ((uint8) 0xf2);
    const auto l = light.withAlpha ((uint8) 0xf2);

    setColour (PopupMenu::highlightedBackgroundColourId, light);
    setColour (PopupMenu::highlightedTextColourId, d);
    setColour (PopupMenu::backgroundColourId, d);
    setColour (PopupMenu::textColourId, light);
    setColour (PopupMenu::headerTextColourId, light);
    setColour (BubbleComponent::backgroundColourId, d);
    setColour (BubbleComponent::outlineColourId, l);
    setColour (TooltipWindow::textColourId, l);
    setColour (Slider::textBoxBackgroundColourId, d);
    setColour (Slider::textBoxOutlineColourId, l);
    setColour (Slider::textBoxHighlightColourId, l);
    setColour (Slider::textBoxTextColourId, l);
    setColour (TextEditor::textColourId, l);
    setColour (TextEditor::backgroundColourId, d);
    // Selected text gets a half-alpha highlight, and its text is drawn in the opaque dark colour
    // so it stays readable on top of that highlight.
    setColour (TextEditor::highlightColourId, light.withAlpha ((uint8) 0x80));
    setColour (TextEditor::highlightedTextColourId, dark);
    setColour (CaretComponent::caretColourId, light);
}

void pluginLookAndFeel::fillTextEditorBackground (Graphics& g, int width, int height, TextEditor& editor)
{
    Path box;
    // The 1 px inset keeps the 2 px stroke, which is centred on the path, inside the component's
    // bounds.
    box.addRoundedRectangle (1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f, 6.0f);

    // Uses the Slider text-box colours, not TextEditor ones, so editors follow applyTheme's slider
    // colours. A transparent background skips the fill but still draws the outline.
    const auto background = editor.findColour (Slider::textBoxBackgroundColourId);
    if (! background.isTransparent())
    {
        g.setColour (background);
        g.fillPath (box);
    }

    g.setColour (editor.findColour (Slider::textBoxOutlineColourId));
    g.strokePath (box, PathStrokeType (2.0f, PathStrokeType::curved, PathStrokeType::rounded));
}

void pluginLookAndFeel::drawBubble (Graphics& g, BubbleComponent& bubble, const Point<float>&, const Rectangle<float>& body)
{
    // The tip position is not passed on; only the body rectangle is used.
    brevane::drawRoundedBubble (g, bubble, body);
}

void pluginLookAndFeel::drawPopupMenuBackground (Graphics& g, int width, int height)
{
    g.setColour (findColour (PopupMenu::backgroundColourId));
    // The 0.5 px inset keeps the rounded edge inside the bounds, and jmax stops the size going
    // negative for 0-sized menus.
    g.fillRoundedRectangle (0.5f, 0.5f, (float) jmax (width - 1, 0), (float) jmax (height - 1, 0), 8.0f);
}

void pluginLookAndFeel::drawPopupMenuItem (Graphics& g, const Rectangle<int>& area, bool isSeparator, bool isActive,
                                           bool isHighlighted, bool isTicked, bool hasSubMenu, const String& text,
                                           const String& shortcutKeyText, const Drawable* icon, const Colour* textColourToUse)
{
    if (isSeparator)
    {
        // A separator is two 1 px lines, one dark and one light, at the row's middle. For example,
        // with a height of 10, 4 px are removed, so the lines fall at y 4 and 5.
        auto r = area.reduced (5, 0);
        r.removeFromTop (r.getHeight() / 2 - 1);
        g.setColour (Colour (0x33000000));
        g.fillRect (r.removeFromTop (1));
        g.setColour (Colour (0x66ffffff));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    auto r = area.reduced (2);
    // A caller-supplied text colour wins unless the item is highlighted, which replaces it below.
    auto textColour = textColourToUse != nullptr ? *textColourToUse : findColour (PopupMenu::textColourId);

    if (isHighlighted)
    {
        g.setColour (findColour (PopupMenu::highlightedBackgroundColourId));
        g.fillRoundedRectangle ((float) r.getX() + 4.0f, (float) r.getY() + 2.0f,
                                (float) r.getWidth() - 8.0f, (float) r.getHeight() - 4.0f, 8.0f);
        textColour = findColour (PopupMenu::highlightedTextColourId);
    }

    g.setColour (textColour);
    // setOpacity after setColour dims the current colour, so inactive items and their icon, tick
    // and arrow are drawn at 40%.
    if (! isActive)
        g.setOpacity (0.4f);

    auto font = getPopupMenuFont();
    // Caps the 34 px menu font to the row. For example, a 26 px row gives at most 20 px.
    const auto maxFontHeight = (float) area.getHeight() / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);
    g.setFont (font);

    // The icon column is 1.25 times the row height, capped at the row width. It is removed from r
    // even without an icon, so text of every item lines up.
    const auto iconArea = r.removeFromLeft (jmin (r.getWidth(), r.getHeight() * 5 / 4)).toFloat();
    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, RectanglePlacement::centred | RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        const auto centre = iconArea.getCentre();
        g.fillEllipse (centre.x - 4.0f, centre.y - 4.0f, 10.0f, 10.0f);
    }

    if (hasSubMenu)
    {
        // The submenu chevron is 0.6 of the font ascent high and 0.6 of that wide, set against r's
        // right edge.
        const auto arrowH = 0.6f * font.getAscent();
        const auto x = (float) r.getRight() - arrowH;
        const auto halfH = (float) r.getCentreY();
        Path arrow;
        arrow.startNewSubPath (x, halfH - arrowH * 0.5f);
        arrow.lineTo (x + arrowH * 0.6f, halfH);
        arrow.lineTo (x, halfH + arrowH * 0.5f);
        g.strokePath (arrow, PathStrokeType (2.0f));
    }

    r.removeFromRight (3);
    g.drawFittedText (text, r, Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // The shortcut is drawn at 75% height and 95% width, right-justified in the same area as
        // the item text.
        auto f2 = font;
        f2.setHeight (f2.getHeight() * 0.75f);
        f2.setHorizontalScale (0.95f);
        g.setFont (f2);
        g.drawText (shortcutKeyText, r, Justification::centredRight, true);
    }
}

Font pluginLookAndFeel::getPopupMenuFont()
{
    return Font (34.0f);
}

Component* pluginLookAndFeel::getParentComponentForMenuOptions (const PopupMenu::Options& options)
{
    // Menus open inside the editor so they scale with it.
    if (auto* target = options.getTargetComponent())
        if (auto* parent = target->getParentComponent())
            return parent;

    // Reached when there is no target or the target has no parent.
    return options.getParentComponent();
}

void pluginLookAndFeel::drawComboBox (Graphics& g, int width, int height, bool, int, int, int, int, ComboBox& box)
{
    g.fillAll (box.findColour (ComboBox::backgroundColourId));

    // A focused, enabled box gets a 2 px frame in buttonColourId. The 1 px outline drawn after
    // this goes over its outer pixel in every case.
    if (box.isEnabled() && box.hasKeyboardFocus (false))
    {
        g.setColour (box.findColour (ComboBox::buttonColourId));
        g.drawRect (0, 0, width, height, 2);
    }
    else
    {
        g.setColour (box.findColour (ComboBox::outlineColourId));
        g.drawRect (0, 0, width, height);
    }

    g.setColour (box.findColour (ComboBox::outlineColourId));
    g.drawRect (0, 0, width, height, 1);
}

Font pluginLookAndFeel::getComboBoxFont (ComboBox& box)
{
    // The preset and logo menus use the plugin's font at 24; every other combo box uses a plain 28
    // px Font.
    const auto name = box.getName();
    if (name == "presetMenu" || name == "logoMenu")
        return brevane::fonts::myFont (24.0f);

    return Font (28.0f);
}

void pluginLookAndFeel::positionComboBoxText (ComboBox& box, Label& label)
{
    // The logo menu's label stops height - 15 px short of the right edge. For example, a 200×40
    // box gives a label 175 px wide.
    if (box.getName() == "logoMenu")
        label.setBounds (1, 1, box.getWidth() - box.getHeight() + 15, box.getHeight() - 2);
    else
        label.setBounds (1, 0, box.getWidth() - 1, box.getHeight() - 1);

    // The label's font is set here from getComboBoxFont, so a box's name sets both its layout and
    // its font.
    label.setFont (getComboBoxFont (box));
}

Font pluginLookAndFeel::getLabelFont (Label& label)
{
    // Fonts are matched on exact component names; any other name falls through to the 24 px font.
    const auto name = label.getName();
    if (name == "presetMenu")
        return brevane::fonts::myFont (28.0f);
    if (name == "about_contentBox" || name == "about_versionLabel" || name == "about_footerLabel")
        return brevane::fonts::myFont (28.0f); // as large as the preset name in the header
    if (name == "about_title")
        return brevane::fonts::myFont (44.0f, true);

    return brevane::fonts::myFont (24.0f); // "about_title" and every other label
}

Font pluginLookAndFeel::getSliderPopupFont (Slider&)
{
    return brevane::fonts::myFont (24.0f);
}

int pluginLookAndFeel::getSliderPopupPlacement (Slider&)
{
    // Slider value bubbles always open above the slider.
    return BubbleComponent::above;
}

void pluginLookAndFeel::drawCornerResizer (Graphics& g, int w, int h, bool, bool)
{
    const auto width = (float) w;
    const auto height = (float) h;
    // The stroke thickness is 7.5% of the smaller side; for example, 20×20 gives 1.5 px. There are
    // four diagonals at 0%, 30%, 60% and 90% of the size, each a light line with a dark one offset
    // by one thickness.
    const auto t = jmin (width, height) * 0.075f;

    for (auto f : { 0.0f, 0.3f, 0.6f, 0.9f })
    {
        g.setColour (lafLight);
        g.drawLine (width * f, height + 1.0f, width + 1.0f, height * f, t);
        g.setColour (lafDark);
        g.drawLine (width * f + t, height + 1.0f, width + 1.0f, height * f + t, t);
    }
}

void pluginLookAndFeel::drawResizableFrame (Graphics& g, int w, int h, const BorderSize<int>& border)
{
    // Painting in transparent black leaves no visible frame.
    g.setColour (Colours::transparentBlack);
    g.drawRect (Rectangle<int> (w, h), jmax (1, border.getTop()));
}

void pluginLookAndFeel::drawImageButton (Graphics& g, Image* image, int imageX, int imageY, int imageW, int imageH,
                                         const Colour& overlayColour, float imageOpacity, ImageButton& button)
{
    // A null or invalid image draws nothing.
    if (image == nullptr || ! image->isValid())
        return;

    // Disabled buttons draw the image at 30% of the given opacity.
    if (! button.isEnabled())
        imageOpacity *= 0.3f;

    g.setOpacity (imageOpacity);
    g.drawImage (*image, imageX, imageY, imageW, imageH, 0, 0, image->getWidth(), image->getHeight(), false);

    if (! overlayColour.isTransparent())
    {
        g.setColour (overlayColour);
        // With the last argument set to true, the image's alpha is used as a mask filled with the
        // overlay colour, tinting only the image's opaque pixels.
        g.drawImage (*image, imageX, imageY, imageW, imageH, 0, 0, image->getWidth(), image->getHeight(), true);
    }
}
