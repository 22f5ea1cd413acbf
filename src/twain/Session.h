#pragma once

// TWAIN is a ladder of states that must be left in the order in which it was climbed. Each class here holds
// one rung.

#include "framework/Handles.h"
#include "kit/Result.h"
#include "twain/Protocol.h"

namespace twain {

/// The system's source manager, loaded and open.
class Manager : qel::Immovable
{
public:
    ~Manager();

    /// A null window is replaced by a hidden one, since sources post their messages to it.
    kit::Result Open(HWND window);
    kit::Result SelectSource();

    Answer Call(Identity* source, Data data, Message message, void* record, Group group = kControlGroup);
    HWND Window() const { return m_window; }

private:
    qel::Library m_library;
    qel::Owned<HWND, DestroyWindow> m_hiddenWindow;
    Entry m_entry = nullptr;
    Identity m_application = {};
    HWND m_window = nullptr;
    bool m_open = false;
};

/// The default source, open.
class Source : qel::Immovable
{
public:
    explicit Source(Manager& manager) : m_manager(manager) {}
    ~Source();

    kit::Result Open();
    /// Runs the source until it has delivered one image, as a packed DIB, or has given up.
    kit::Result Acquire(bool showDialog, bool modal, qel::GlobalMemory& dib);

private:
    void AskForOneImage();
    kit::Result WaitUntilReady();
    kit::Result Transfer(qel::GlobalMemory& dib);
    Answer Call(Data data, Message message, void* record, Group group = kControlGroup);

    Manager& m_manager;
    Identity m_identity = {};
    bool m_open = false;
};

} // namespace twain
