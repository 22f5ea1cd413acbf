// The module without qelPrimatte.dll and lttwn13n.dll. A program of its own, since a keying module that has
// once been found stays loaded.

#include "support/Canvas.h"
#include "support/Host.h"

namespace test {
namespace {

std::string BesideProgram(const std::string& name)
{
    char program[MAX_PATH];
    const std::string path(program, GetModuleFileNameA(nullptr, program, MAX_PATH));
    return path.substr(0, path.rfind('\\') + 1) + name;
}

template <class Function>
Function* Export(HMODULE module, const char* name)
{
    return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

/// A copy of the module in an otherwise empty folder, with the program's folder off the search path.
class LoneModule : public testing::Test
{
protected:
    LoneModule()
    {
        Install("qelImage.dll");
        Export<BOOL WINAPI(DWORD)>(GetModuleHandleA("kernel32"),
                                   "SetDefaultDllDirectories")(LOAD_LIBRARY_SEARCH_SYSTEM32);
        module = LoadLibraryA(folder.Path("qelImage.dll").c_str());
    }
    ~LoneModule() override
    {
        FreeLibrary(module);
        FreeLibrary(GetModuleHandleA("qelPrimatte.dll"));
    }

    void Install(const std::string& name) const
    {
        WriteFileBytes(folder.Path(name), ReadFileBytes(BesideProgram(name)));
    }

    template <class Interface>
    ComPtr<Interface> Create(REFCLSID classId) const
    {
        ComPtr<IClassFactory> factory;
        ComPtr<Interface> object;
        Must(Export<decltype(DllGetClassObject)>(module, "DllGetClassObject")(classId,
                                                                              IID_PPV_ARGS(&factory)));
        Must(factory->CreateInstance(nullptr, IID_PPV_ARGS(&object)));
        return object;
    }

    const TempFolder folder;
    HMODULE module;
};

TEST_F(LoneModule, RefusesKeyingAndScanningAndTriesAgainLater)
{
    const auto keyer = Create<IQelPrimatte>(CLSID_QelPrimatte);
    EXPECT_EQ(keyer->Reset(), E_NOTIMPL);
    EXPECT_EQ(keyer->GetSettings(nullptr), E_NOTIMPL);
    EXPECT_EQ(keyer->SetSamples5({}), E_NOTIMPL);

    const auto bitmap = Create<IQelBitmap>(CLSID_QelBitmap);
    ASSERT_OK(bitmap->Create(4, 4, 24, nullptr));
    EXPECT_EQ(bitmap->TwainSelectSource(nullptr), E_FAIL);
    EXPECT_NE(TakeErrorInfo().description.find(L"-16"), std::wstring::npos);
    EXPECT_EQ(bitmap->TwainAcquire(nullptr, 0), E_FAIL);
    EXPECT_NE(TakeErrorInfo().description.find(L"-16"), std::wstring::npos);

    ASSERT_OK(As<IQelBitmapPrimatte>(bitmap)->SetPrimatteMask(nullptr));
    const Canvas canvas(4, 4);
    const RECT whole = canvas.Rect();
    const RECT outside = {10, 10, 14, 14};
    EXPECT_OK(bitmap->Draw(canvas, &outside, &whole, SRCCOPY));
    EXPECT_EQ(bitmap->Draw(canvas, &whole, &whole, SRCCOPY), E_FAIL);
    EXPECT_EQ(canvas.At(1, 1), kWhite);
    // A failure must not leave a blank mask for the next call to hand out.
    ComPtr<IQelBitmap> mask;
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_EQ(bitmap->GetMask(&mask), E_FAIL);

    Install("qelPrimatte.dll");
    EXPECT_OK(bitmap->Draw(canvas, &whole, &whole, SRCCOPY));
    EXPECT_EQ(canvas.At(1, 1), kBlack);
}

} // namespace
} // namespace test
