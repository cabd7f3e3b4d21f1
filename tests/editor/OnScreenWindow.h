#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX
 #include <dlfcn.h>
#endif

namespace tesk::test
{

// Puts a component on the screen as a window of its own, for what JUCE only does for components in
// a window (accessibility handlers). False when there is no display to show it on.
inline bool showAsWindow(juce::Component& component)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return false;

#if JUCE_LINUX
    // With no window manager, as under xvfb-run, X refuses some of the window properties JUCE sets,
    // and Xlib's default handler ends the process; JUCE installs its own handler only in apps.
    using Handler = int (*)(void*, void*);
    using SetHandler = Handler (*)(Handler);
    if (auto* x11 = dlopen("libX11.so.6", RTLD_LAZY))
        if (auto* setHandler = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler")))
            setHandler([](void*, void*) { return 0; });
#endif

    component.setVisible(true);
    component.addToDesktop(0);
    return component.getPeer() != nullptr;
}

} // namespace tesk::test
