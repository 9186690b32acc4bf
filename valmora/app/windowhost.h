#pragma once
// What the main window's parts (the section and feature screens, the open document) ask of
// the window. The window implements it and holds the parts; they include this, never the
// window's own header, so the window depends on them and none of them on the window.
#include "valmora/shell/rules/screens.h"

#include <cstdint>
#include <functional>
#include <string>

class QWidget;
struct CaptionFacts;

class WindowHost : public ScreenHost {
public:
    // The window itself, the owner of the parts' dialogs.
    virtual QWidget* Window() = 0;
    // The screens of the switcher: each registers how it is made (its object name is its
    // form name); the switcher shows, hides and unloads them inside the window.
    virtual void RegisterScreen(std::int32_t code, std::function<QWidget*()> make) = 0;
    // The screen's form while it is loaded, else null.
    virtual QWidget* Screen(std::int32_t code) const = 0;
    // The screen's form, made (hidden) when it is not loaded yet.
    virtual QWidget* LoadScreen(std::int32_t code) = 0;
    virtual void ShowScreen(std::int32_t code) = 0;
    // A form outside the switcher as a child, centred and shown; closing it unloads it.
    virtual void ShowChild(QWidget* form) = 0;
    // The Visible state of a form by name ("fdlgDanmenKeikakuDisplay", "Form18", ...).
    virtual bool IsVisible(const std::string& form) = 0;
    // Shows the enabled state of every menu item as the shell holds it.
    virtual void RefreshMenus() = 0;
    // The caption after a reach (master) or a case was loaded or saved.
    virtual void CaptionSet(bool master, const CaptionFacts& facts) = 0;
    // The caption again, its sign of unsaved changes following the open case.
    virtual void ShowCaption() = 0;
    virtual void SetBusy(bool busy) = 0;
    // The index map, once shown, fitted to the open reach or case and redrawn.
    virtual void RedrawIndexMap() = 0;
    // A run's batch started or ended, or a save removed a case's results: the open screens
    // that mark each case's runs show them as they now are, the chosen row kept, and a list
    // of results that are gone closes.
    virtual void RunsChanged() = 0;
};
