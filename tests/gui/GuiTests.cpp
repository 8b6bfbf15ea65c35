// Tests that need a real window on a display; CTest runs this binary under xvfb-run.
#include "MessageLoop.h"
#include "EditorTestSupport.h"
#include "ReadmePictures.h"
#include "../unit/news/NewsTestSupport.h"

#include <X11/Xlib.h>
#undef KeyPress // an X11 event number; the tests mean juce::KeyPress

#include <cmath>
#include <functional>
#include <tuple>

using namespace brevane;

namespace
{
// JUCE installs its forgiving X error handler only inside a JUCE application; a plug-in relies
// on its host's. Without one, Xlib's default handler ends the process on the first harmless
// error a bare X server reports (an atom only a window manager defines, for instance).
int ignoreXError (Display*, XErrorEvent*) { return 0; }

class IgnoreXErrors final : public ::testing::Environment
{
public:
    void SetUp() override { XSetErrorHandler (ignoreXError); }
};

const auto* const xErrorEnvironment = ::testing::AddGlobalTestEnvironment (new IgnoreXErrors());

void pump (int milliseconds = 100)
{
    vessmor::test::runMessageLoop (milliseconds);
}

juce::MouseEvent rightClickOn (juce::Component& component)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre,
                             juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, juce::Time::getCurrentTime(), centre, juce::Time::getCurrentTime(), 1, false);
}

// The editor in its own window on the (virtual) screen, as a host shows it.
class GuiEditor : public vessmor::test::EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        editor->setTopLeftPosition (100, 100);
        editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        editor->setVisible (true);

        // No window manager gives focus on the virtual screen, and menus close at once when no
        // window of ours has it.
        editor->toFront (true);
        pump();
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pump();
        EditorFixture::TearDown();
    }
};

TEST_F (GuiEditor, EditorHasAPeerAtItsSize)
{
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    EXPECT_EQ (peer->getBounds().getWidth(), 700);
    EXPECT_EQ (peer->getBounds().getHeight(), 540);
}

TEST_F (GuiEditor, LogoMenuOpens)
{
    static_cast<juce::ComboBox&> (window().getLogoMenu()).showPopup();
    pump();
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F (GuiEditor, PresetMenuOpens)
{
    window().getPresetMenu().showPopup();
    pump();
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F (GuiEditor, RightClickOpensTheContextMenuOfPedalAndStripKnobs)
{
    std::vector<juce::Component*> knobs { &window().getPedal().getRateKnob(), &window().getPedal().getDepthKnob(),
                                          &window().getStripKnob (layout::stripMix) };

    for (auto* knob : knobs)
    {
        knob->mouseDown (rightClickOn (*knob));
        pump();
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << knob->getName();
        pump();
    }

    // The right-click went to the menu, not into a drag.
    EXPECT_TRUE (host.begun.isEmpty());
}

TEST_F (GuiEditor, SettingsItemShowsTheSettingsWindowOnTopAroundTheEditor)
{
    window().performLogoMenuItem (BV_Plugin_Window::settingsItem);
    pump();

    auto& documentWindow = window().getSettingsWindow().getDocumentWindow();
    EXPECT_TRUE (documentWindow.isOnDesktop());
    EXPECT_TRUE (documentWindow.isVisible());
    EXPECT_TRUE (documentWindow.isAlwaysOnTop());
    EXPECT_EQ (documentWindow.getContentComponent(), &window().getSettingsWindow().getContent());

    const auto editorCentre = editor->getScreenBounds().getCentre();
    const auto windowCentre = documentWindow.getScreenBounds().getCentre();
    EXPECT_LE (std::abs (editorCentre.x - windowCentre.x), 2);
    EXPECT_LE (std::abs (editorCentre.y - windowCentre.y), 2);

    documentWindow.closeButtonPressed();
    EXPECT_FALSE (documentWindow.isVisible());

    // Shown again from the menu, and torn down with the editor while showing.
    window().performLogoMenuItem (BV_Plugin_Window::settingsItem);
    pump();
    EXPECT_TRUE (documentWindow.isVisible());
}

TEST_F (GuiEditor, KeysReachTheHostAfterAClickOnAnyControl)
{
    // A real click through the window, then the keys a player presses next. None may move a
    // value, open a page or pick a menu item: they belong to the host (space runs its transport).
    auto& pedal = window().getPedal();
    std::vector<juce::Component*> controls { &window().getLogoMenu(), &window().getPresetMenu(), &pedal.getRateKnob(),
                                             &pedal.getDepthKnob(), &pedal.getFootswitch(), &window().getHqButton(),
                                             &window().getSyncButton(), &window().getStripKnob (layout::stripMix) };
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);

    for (auto* control : controls)
    {
        const auto at = editor->getLocalPoint (control, control->getLocalBounds().getCentre()).toFloat();
        const auto time = juce::Time::currentTimeMillis();
        using Source = juce::MouseInputSource::InputSourceType;
        peer->handleMouseEvent (Source::mouse, at, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, time);
        peer->handleMouseEvent (Source::mouse, at, juce::ModifierKeys(), 0.0f, 0.0f, time + 50);
        pump();
        juce::PopupMenu::dismissAllActiveMenus(); // as Escape does
        pump();

        std::vector<float> before;
        for (auto* p : processor->parameters)
            before.push_back (p->getValue());
        const auto pagesBefore = dialogs.webPages.size();
        const auto gesturesBefore = host.begun.size();

        for (auto key : { juce::KeyPress::downKey, juce::KeyPress::upKey, juce::KeyPress::rightKey, juce::KeyPress::leftKey,
                          juce::KeyPress::returnKey, juce::KeyPress::spaceKey })
            EXPECT_FALSE (peer->handleKeyPress (juce::KeyPress (key))) << control->getName() << ": key " << key;
        pump();

        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ (processor->parameters[i]->getValue(), before[i]) << control->getName() << ": parameter " << i;
        EXPECT_EQ (dialogs.webPages.size(), pagesBefore) << control->getName();
        EXPECT_EQ (host.begun.size(), gesturesBefore) << control->getName();
        EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << control->getName() << ": a key opened a menu";
    }
}

namespace
{
// What a reader sees of text in a rendered area: the tallest band of rows holding text pixels
// (light on the dark theme), and the contrast of the lightest pixel against the darkest.
struct RenderedText
{
    int heightPixels = 0;
    double contrast = 0.0;
};

double luminance (juce::Colour c)
{
    auto channel = [] (juce::uint8 v)
    {
        const auto x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
}

RenderedText measureText (const juce::Image& image)
{
    RenderedText result;
    double lightest = 0.0, darkest = 1.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto l = luminance (image.getPixelAt (x, y));
            lightest = juce::jmax (lightest, l);
            darkest = juce::jmin (darkest, l);
        }
    result.contrast = (lightest + 0.05) / (darkest + 0.05);

    // Ink: pixels a quarter of the way from the background towards the text colour (small
    // anti-aliased glyphs rarely reach it in full); a row lit all across is a frame, not text.
    const auto threshold = darkest + 0.25 * (lightest - darkest);
    int run = 0;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        int inkPixels = 0;
        for (int x = 0; x < image.getWidth(); ++x)
            inkPixels += luminance (image.getPixelAt (x, y)) > threshold ? 1 : 0;
        const bool ink = inkPixels > 0 && inkPixels < image.getWidth() * 7 / 10;
        run = ink ? run + 1 : 0;
        result.heightPixels = juce::jmax (result.heightPixels, run);
    }
    return result;
}

// The editor's pixels over a component, at the size they reach the screen.
juce::Image renderedArea (juce::Component& editor, juce::Component& c)
{
    return editor.createComponentSnapshot (editor.getLocalArea (&c, c.getLocalBounds()), true, 1.0f);
}

// The component a menu or bubble added under `parent` since `before` was taken.
juce::Component* newChild (juce::Component& parent, const juce::Array<juce::Component*>& before)
{
    for (auto* child : parent.getChildren())
        if (! before.contains (child) && child->isVisible())
            return child;
    return nullptr;
}
} // namespace

TEST_F (GuiEditor, MenusAndBubblesReadAtLeastAsLargeAsTheHeaderAtEverySize)
{
    vessmor_test::nameTheSound (*processor, "00 - INIT");
    window().getPresetMenu().getLibrary().syncWithProcessor();
    for (const auto size : { BV_Plugin_Window::sizeSmall, BV_Plugin_Window::sizeDefault, BV_Plugin_Window::sizeBig })
    {
        window().performLogoMenuItem (size);
        pump();
        const auto header = measureText (renderedArea (*editor, window().getPresetMenu()));
        ASSERT_GT (header.heightPixels, 2) << "size " << size;

        auto& stripKnob = window().getStripKnob (layout::stripMix);
        auto& pedalKnob = window().getPedal().getRateKnob();
        const std::tuple<const char*, juce::Component*, std::function<void()>> menus[] = {
            { "strip knob menu", &window(), [&] { stripKnob.getContextMenu()->show(); } },
            { "pedal knob menu", &window().getPedal(), [&] { pedalKnob.getContextMenu()->show(); } },
            { "logo menu", &window(), [&] { window().getLogoMenu().showPopup(); } },
        };
        for (const auto& [name, parent, open] : menus)
        {
            const auto before = parent->getChildren();
            open();
            pump();
            auto* menu = newChild (*parent, before);
            ASSERT_NE (menu, nullptr) << name << " opened inside the editor";
            const auto text = measureText (renderedArea (*editor, *menu));
            EXPECT_GE (text.heightPixels, header.heightPixels) << name << ", size " << size;
            EXPECT_GE (text.contrast, 4.5) << name << ", size " << size;
            juce::PopupMenu::dismissAllActiveMenus();
            pump();
        }

        // The value bubble of a pedal knob, as the mouse shows it.
        pedalKnob.mouseEnter (rightClickOn (pedalKnob));
        pump();
        juce::Component* bubble = nullptr;
        for (auto* child : window().getPedal().getChildren())
            if (dynamic_cast<FilmStripKnob::KnobPopupDisplayComponent*> (child) != nullptr && child->isVisible())
                bubble = child;
        ASSERT_NE (bubble, nullptr) << "value bubble";
        const auto text = measureText (renderedArea (*editor, *bubble));
        EXPECT_GE (text.heightPixels, header.heightPixels) << "value bubble, size " << size;
        EXPECT_GE (text.contrast, 4.5) << "value bubble, size " << size;
        pedalKnob.mouseExit (rightClickOn (pedalKnob));
        pump();
    }
}

TEST (ReadmePictures, ThePresetMenuOpenOverThePedal)
{
    const vessmor::test::InstalledFactoryBank bank;
    ASSERT_TRUE (bank.installed);
    VessmorAudioProcessor processor;
    std::unique_ptr<VessmorAudioProcessorEditor> editor (static_cast<VessmorAudioProcessorEditor*> (processor.createEditor()));
    editor->setBounds (100, 100, 700, 540); // whatever size an earlier test saved
    editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible (true);
    editor->toFront (true);
    vessmor::test::showSignalOnMeters (processor, editor->getWindow());
    editor->timerCallback();
    pump();

    editor->getWindow().getPresetMenu().showPopup();
    pump();
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    pump();
    vessmor::test::checkReadmePicture (image, "docs/screenshot-presets.png");
}

TEST_F (GuiEditor, BigSizeResizesThePeer)
{
    window().performLogoMenuItem (BV_Plugin_Window::sizeBig);
    pump();
    ASSERT_NE (editor->getPeer(), nullptr);
    EXPECT_EQ (editor->getPeer()->getBounds().getWidth(), 1050);
    EXPECT_EQ (editor->getPeer()->getBounds().getHeight(), 810);
}

//==============================================================================
TEST (StandaloneApp, StartsAndQuitsCleanlyOnInterrupt)
{
    const juce::File app (VESSMOR_STANDALONE_PATH);
    ASSERT_TRUE (app.existsAsFile()) << app.getFullPathName();

    // timeout interrupts the app after a few seconds and passes on its exit status.
    juce::ChildProcess process;
    const auto started = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (process.start (juce::StringArray { "timeout", "--preserve-status", "-s", "INT", "5", app.getFullPathName() },
                                juce::ChildProcess::wantStdErr | juce::ChildProcess::wantStdOut));
    const auto output = process.readAllProcessOutput();
    ASSERT_TRUE (process.waitForProcessToFinish (30000));
    const auto elapsed = juce::Time::getMillisecondCounter() - started;

    EXPECT_EQ (process.getExitCode(), 0u) << output;
    EXPECT_GE (elapsed, 4000u) << "the app ended before it was asked to: " << output;
}

//==============================================================================
// The Standalone app with a data folder of its own, whose settings file names a loopback news
// endpoint, interrupted after a few seconds: how it ended and what it logged. The shell reports
// the status, since ChildProcess reads a death by signal as exit code 0.
struct StandaloneRun
{
    int exitStatus = -1;
    juce::String output;
};

StandaloneRun runStandaloneWithNews (const juce::String& baseUrl, const juce::String& credential,
                                     const juce::StringArray& environment = {})
{
    const juce::File app (VESSMOR_STANDALONE_PATH);
    const vessmor::test::TemporaryFolder folder;
    vessmor::test::writeText (folder / "data/Brevane/Settings/Vessmor.bvs",
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<BVPLG_1473829056_Plugin_Settings "
                              "pluginName=\"Vessmor\" settingsVersion=\"3\" newsfeedBaseUrl=\"" + baseUrl
                              + "\" newsfeedPath=\"/feed\" newsfeedCredential=\"" + credential + "\"/>\r\n");
    (folder / "home").createDirectory();

    juce::StringArray command { "env" };
    for (const auto* name : { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY" })
        command.addArray (juce::StringArray { "-u", name });
    command.add ("HOME=" + (folder / "home").getFullPathName());
    command.add ("XDG_DATA_HOME=" + (folder / "data").getFullPathName());
    command.addArray (environment);
    command.addArray (juce::StringArray { "sh", "-c", "timeout --preserve-status -s INT 5 \"$0\"; echo \"exit status $?\"",
                                          app.getFullPathName() });

    StandaloneRun run;
    juce::ChildProcess process;
    if (process.start (command, juce::ChildProcess::wantStdErr | juce::ChildProcess::wantStdOut))
    {
        run.output = process.readAllProcessOutput();
        if (process.waitForProcessToFinish (30000) && run.output.contains ("exit status "))
            run.exitStatus = run.output.fromLastOccurrenceOf ("exit status ", false, false).getIntValue();
    }
    return run;
}

// Nesting hidden from a guard that read only double-quoted strings: it overflowed the news
// thread's stack at start-up, with no click, and took the whole process down.
TEST (StandaloneApp, HostileNewsBodiesLeaveItRunningAndAreLogged)
{
    using vessmor::test::repeated;
    constexpr size_t n = 100000;
    const std::string bodies[] { "['\"'," + repeated ("[", n) + repeated ("]", n) + ",'\"']",
                                 "['" + repeated ("]", n) + "'," + repeated ("[", n) };

    for (const auto& body : bodies)
    {
        // The second arrives through a redirect, as from any endpoint it may.
        using Response = vessmor::test::LocalHttpServer::Response;
        vessmor::test::LocalHttpServer server;
        ASSERT_TRUE (server.isRunning());
        server.setRoute ("/feed", &body == bodies ? Response { 200, body } : Response { 302, {}, { "Location: /deep" } });
        server.setRoute ("/deep", { 200, body });

        const auto run = runStandaloneWithNews (server.getBaseUrl(), {});
        EXPECT_GE (server.getNumRequests(), 1u);
        EXPECT_EQ (run.exitStatus, 0) << run.output;
        EXPECT_TRUE (run.output.contains ("Newsfeed: no news")) << run.output;
    }
}

TEST (StandaloneApp, ThePlainHttpCredentialNeverReachesAProxy)
{
    for (const auto* variable : { "http_proxy", "ALL_PROXY" })
    {
        vessmor::test::LocalHttpServer endpoint, proxy;
        ASSERT_TRUE (endpoint.isRunning() && proxy.isRunning());
        endpoint.setRoute ("/feed", { 200, "[]" });
        proxy.setRoute (endpoint.getBaseUrl() + "/feed", { 200, "[]" });

        const auto run = runStandaloneWithNews (endpoint.getBaseUrl(), "reader:s3cret",
                                                { juce::String (variable) + "=" + proxy.getBaseUrl() });
        EXPECT_EQ (run.exitStatus, 0) << run.output;

        auto requests = proxy.getRequests();
        const auto direct = endpoint.getRequests();
        requests.insert (requests.end(), direct.begin(), direct.end());
        ASSERT_EQ (requests.size(), 1u) << variable << ": " << run.output;
        EXPECT_FALSE (requests[0].hasHeader ("Authorization")) << variable;
        EXPECT_TRUE (run.output.contains (variable) && run.output.contains ("credential")) << run.output;
    }
}
} // namespace
