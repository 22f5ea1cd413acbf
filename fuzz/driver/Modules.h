#pragma once

// The modules under test: the very DLLs that lie beside the program, with some of their imports redirected.
// The codec libraries and the C++ runtime are linked into them, and so allocate through those imports too.

#include <windows.h>

#include <span>
#include <string_view>

namespace fuzz {

class Module
{
public:
    /// Null names the program itself.
    explicit Module(const char* name);

    const char* Name() const { return m_name; }
    BYTE* Base() const { return reinterpret_cast<BYTE*>(m_handle); }
    bool HoldsCode(const BYTE* address) const;

    /// The place through which the module calls an imported function; null when it imports none of that name.
    void** Import(std::string_view function) const;

    template <class Function>
    void Redirect(std::string_view function, Function* replacement) const
    {
        Overwrite(Import(function), reinterpret_cast<void*>(replacement));
    }

    template <class Function>
    Function Export(const char* function) const
    {
        return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(m_handle, function)));
    }

private:
    const IMAGE_OPTIONAL_HEADER& Header() const;
    static void Overwrite(void** import, void* replacement);

    const char* m_name;
    HMODULE m_handle;
};

/// The server first.
std::span<const Module> Modules();

/// Gives the modules the guarded heap and a cap on pixel memory, and serves their classes without the
/// registry.
void RedirectImports();

/// Raises the cap on pixel memory for whole files of other programs, whose pictures are as large as they
/// declare.
void AllowLargerPixels();

/// Makes the identities that the server hands out from now on the same in every run.
void RestartIdentities(unsigned long first);

bool ServerHasObjects();

} // namespace fuzz
