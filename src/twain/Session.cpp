#include "twain/Session.h"

namespace twain {
namespace {

using kit::Result;

constexpr Identity kApplication = {.version = {1, 0, kUsEnglish, kUnitedStates, "1.0"},
                                   .protocolMajor = 1,
                                   .protocolMinor = 9,
                                   .groups = kControlGroup | kImageGroup,
                                   .manufacturer = "Larkspire",
                                   .family = "qelImage",
                                   .product = "qelImage"};

Result ToResult(Answer answer, Answer success = Answer::Success)
{
    if (answer == success)
        return Result::Success;
    return answer == Answer::Cancel ? Result::Cancelled : Result::Failure;
}

} // namespace

Manager::~Manager()
{
    if (m_open)
        Call(nullptr, Data::Parent, Message::CloseManager, &m_window);
}

Result Manager::Open(HWND window)
{
    m_library = qel::Library(LoadLibraryW(L"twain_32.dll"));
    m_entry = m_library ? qel::FindExport<Entry>(m_library, "DSM_Entry") : nullptr;
    if (!m_entry)
        return Result::ModuleMissing;

    if (!window)
        m_hiddenWindow.Reset(
            CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
    m_window = window ? window : m_hiddenWindow.Get();
    m_application = kApplication;
    const Answer answer = Call(nullptr, Data::Parent, Message::OpenManager, &m_window);
    m_open = answer == Answer::Success;
    return ToResult(answer);
}

Result Manager::SelectSource()
{
    Identity chosen = {};
    return ToResult(Call(nullptr, Data::Identity, Message::UserSelect, &chosen));
}

Answer Manager::Call(Identity* source, Data data, Message message, void* record, Group group)
{
    return m_entry(&m_application, source, group, data, message, record);
}

Source::~Source()
{
    if (m_open)
        m_manager.Call(nullptr, Data::Identity, Message::CloseSource, &m_identity);
}

Result Source::Open()
{
    Answer answer = m_manager.Call(nullptr, Data::Identity, Message::GetDefault, &m_identity);
    if (answer == Answer::Success)
        answer = m_manager.Call(nullptr, Data::Identity, Message::OpenSource, &m_identity);
    m_open = answer == Answer::Success;
    return ToResult(answer);
}

Result Source::Acquire(bool showDialog, bool modal, qel::GlobalMemory& dib)
{
    AskForOneImage();

    const HWND window = m_manager.Window();
    UserInterface dialog = {showDialog, modal, window};
    const Answer answer = Call(Data::UserInterface, Message::EnableSource, &dialog);
    // A source that cannot hide its dialog says so, and is enabled all the same.
    if (answer != Answer::Success && answer != Answer::CheckStatus)
        return ToResult(answer);

    // Sources seldom honour the modal flag, and the host must not be re-entered by its user.
    const bool disabled = modal && !EnableWindow(window, FALSE);
    const qel::ScopeExit finish([&] {
        // Enabled before the dialog closes, the window gets the focus back.
        if (disabled)
            EnableWindow(window, TRUE);
        Call(Data::UserInterface, Message::DisableSource, &dialog);
    });

    const Result ready = WaitUntilReady();
    return kit::Failed(ready) ? ready : Transfer(dib);
}

/// Keeps a sheet feeder from running on. A source may refuse; its further images are then discarded.
void Source::AskForOneImage()
{
    const qel::GlobalMemory container(GlobalAlloc(GHND, sizeof(OneValue)));
    if (const qel::GlobalView view(container); view.Data())
        *reinterpret_cast<OneValue*>(view.Data()) = {kInt16Item, 1};
    else
        return;
    Capability count = {kTransferCountCapability, kOneValueContainer, container};
    Call(Data::Capability, Message::Set, &count);
}

/// An enabled source sees each of the thread's messages first, and makes its requests in answer.
Result Source::WaitUntilReady()
{
    MSG message = {};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        Event event = {&message, Message::None};
        const Answer answer = Call(Data::Event, Message::ProcessEvent, &event);
        if (answer != Answer::SourceEvent) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (event.request == Message::TransferReady)
            return Result::Success;
        if (event.request == Message::CloseRequest || event.request == Message::CloseOk)
            return Result::Cancelled;
        if (answer == Answer::Failure)
            return Result::Failure;
    }
    // The host's own loop must see that it is to end.
    if (message.message == WM_QUIT)
        PostQuitMessage(static_cast<int>(message.wParam));
    return Result::Cancelled;
}

Result Source::Transfer(qel::GlobalMemory& dib)
{
    HGLOBAL delivered = nullptr;
    const Answer answer = Call(Data::NativeTransfer, Message::Get, &delivered, kImageGroup);
    // A cancelled transfer may hand over a block too; after a failure the handle means nothing.
    const bool began = answer == Answer::TransferDone || answer == Answer::Cancel;
    if (began)
        dib = qel::GlobalMemory(delivered);

    PendingTransfers pending = {};
    if (!began || Call(Data::PendingTransfers, Message::EndTransfer, &pending) != Answer::Success ||
        pending.count != 0)
        Call(Data::PendingTransfers, Message::Reset, &pending);
    return ToResult(answer, Answer::TransferDone);
}

Answer Source::Call(Data data, Message message, void* record, Group group)
{
    return m_manager.Call(&m_identity, data, message, record, group);
}

} // namespace twain
