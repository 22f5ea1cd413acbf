// What a bitmap promises not to do: decode a file that is only looked at, and copy pixels that are only
// shared.

#include "bench/framework/Bench.h"
#include "framework/Strings.h"
#include "support/Host.h"

namespace bench {
namespace {

constexpr Goal kNextToNothing = AtMost(0.01);

const Case deferredLoad("bitmap: JPEG header against its decode", [] {
    const _bstr_t path(qel::ToWide(DataFile("photo.jpg")).c_str());
    const auto information = test::Create<IQelBitmapInformation>(CLSID_QelBitmapInformation);
    const auto bitmap = test::Create<IQelBitmap>(CLSID_QelBitmap);
    test::Must(bitmap->SetDraftEnabled(VARIANT_FALSE));

    // Asking for a depth makes the load decode at once.
    const Timing decode = Time([&] { test::Must(bitmap->LoadFile(path, 24)); });
    Against(Time([&] { test::Must(information->ReadFile(path)); }), decode, kNextToNothing, "ReadFile");
    Against(Time([&] { test::Must(bitmap->LoadFile(path, 0)); }), decode, kNextToNothing, "LoadFile");
});

const Case draft("bitmap: a draft from a camera file", [] {
    const _bstr_t path(qel::ToWide(DataFile("photo.jpg")).c_str());
    const auto bitmap = test::Create<IQelBitmap>(CLSID_QelBitmap);
    // The final image stays the file until its pixels are needed.
    const auto load = [&] { test::Must(bitmap->LoadFile(path, 0)); };
    // The room of the bytes held last is kept for a file of about their size: another photograph held and let
    // go leaves fresh memory for the next.
    const auto freshen = [] {
        const auto other = test::Create<IQelBitmap>(CLSID_QelBitmap);
        test::Must(other->LoadFile(_bstr_t(qel::ToWide(DataFile("keying-photo.jpg")).c_str()), 0));
    };
    AgainstPillow(Time(
                      load, [] {}, freshen),
                  AtMost(1.0));
});

const Case assign("bitmap: Assign", [] {
    constexpr double kMegabyte = 1 << 20;
    const auto photo = test::Create<IQelBitmap>(CLSID_QelBitmap);
    const auto copy = test::Create<IQelBitmap>(CLSID_QelBitmap);
    test::Must(photo->SetDraftEnabled(VARIANT_FALSE));
    test::Must(photo->Create(6000, 4000, 24, nullptr));
    test::Must(photo->Invert());

    const auto share = [&] { test::Must(copy->Assign(photo.Get())); };
    const Timing shared = Time(share);
    Figure(shared.peakBytes / kMegabyte, "MB", AtMost(1), "memory taken");
    Against(shared, Time([&] { test::Must(copy->MakeUnique()); }, share), kNextToNothing, "against a copy");
});

} // namespace
} // namespace bench
