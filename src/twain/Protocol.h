/*
 * Gives the constants, packed records and entry-point type with which the session code talks to
 * the TWAIN source manager. A call names a group, a kind of data and a message, and its untyped
 * `record` must be of the type that those three imply.
 */
#pragma once

// As much of the TWAIN 1.9 protocol as one native transfer takes.

#include <windows.h>

#include <cstdint>

namespace twain {

enum Group : std::uint32_t
{
    // `Identity::groups` combines these as bits, whereas a call passes just one.
    kControlGroup = 1,
    kImageGroup = 2,
};

/// The kind of record that a call passes.
enum class Data : std::uint16_t
{
    Capability = 0x001,
    Event = 0x002,
    Identity = 0x003,
    Parent = 0x004,
    PendingTransfers = 0x005,
    UserInterface = 0x009,
    NativeTransfer = 0x104,
};

enum class Message : std::uint16_t
{
    None = 0x000,
    Get = 0x001,
    GetDefault = 0x003,
    Set = 0x006,
    Reset = 0x007,
    TransferReady = 0x101,
    CloseRequest = 0x102,
    CloseOk = 0x103,
    OpenManager = 0x301,
    CloseManager = 0x302,
    OpenSource = 0x401,
    CloseSource = 0x402,
    UserSelect = 0x403,
    DisableSource = 0x501,
    EnableSource = 0x502,
    ProcessEvent = 0x601,
    EndTransfer = 0x701,
};

enum class Answer : std::uint16_t
{
    Success = 0,
    Failure = 1,
    CheckStatus = 2, ///< done, but not quite as asked
    Cancel = 3,
    SourceEvent = 4,
    NotSourceEvent = 5,
    TransferDone = 6,
};

constexpr std::uint16_t kTransferCountCapability = 1;
constexpr std::uint16_t kOneValueContainer = 5;
constexpr std::uint16_t kInt16Item = 1;
constexpr std::uint16_t kUsEnglish = 13;
constexpr std::uint16_t kUnitedStates = 1;

#pragma pack(push, 2)

using Name = char[34];

struct Version
{
    std::uint16_t major;
    std::uint16_t minor;
    std::uint16_t language;
    std::uint16_t country;
    Name info;
};

struct Identity
{
    std::uint32_t id;
    Version version;
    std::uint16_t protocolMajor;
    std::uint16_t protocolMinor;
    std::uint32_t groups;
    Name manufacturer;
    Name family;
    Name product;
};
// With two-byte packing no field is padded: 4 + 42 for the version + 2 + 2 + 4 + 3 * 34 = 156.
static_assert(sizeof(Identity) == 156);

struct UserInterface
{
    std::uint16_t show;
    std::uint16_t modal;
    HWND parent;
};

// The source writes its wish into `request`, so the caller sets that to `None` before each call.
struct Event
{
    MSG* windowMessage;
    Message request;
};

struct PendingTransfers
{
    std::uint16_t count;
    std::uint32_t endOfJob;
};

// `containerKind` tells how to read the block behind `container`, here a `OneValue`.
struct Capability
{
    std::uint16_t id;
    std::uint16_t containerKind;
    HGLOBAL container;
};

// The packing puts `item` at offset 2; natural alignment would move it to 4.
struct OneValue
{
    std::uint16_t itemKind;
    std::uint32_t item;
};

#pragma pack(pop)

/// The source manager's one export, "DSM_Entry". A null `source` addresses the manager itself.
using Entry = Answer(WINAPI*)(Identity* application, Identity* source, Group, Data, Message, void* record);

} // namespace twain
