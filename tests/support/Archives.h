/*
 * Opens image archives kept in compound files for the tests: a storage is created or opened first,
 * ArchiveIn attaches an archive to it, and ImageIn fetches an image by its key. Results of the COM
 * calls go through Must.
 */
#pragma once

#include "support/Images.h"

namespace test {

using Archive = ComPtr<IQelImageArchive>;

inline constexpr DWORD kWritable = STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
inline constexpr DWORD kReadOnly = STGM_SHARE_EXCLUSIVE | STGM_READ;

/// A key that is a name.
inline _variant_t Named(const wchar_t* name)
{
    // The key owns the string allocated here, and its destructor frees it, so callers need not.
    _variant_t key;
    key.vt = VT_BSTR;
    key.bstrVal = SysAllocString(name);
    return key;
}

inline ComPtr<IStorage> CreateCompoundFile(const std::wstring& path)
{
    ComPtr<IStorage> storage;
    Must(StgCreateDocfile(path.c_str(), STGM_CREATE | kWritable, 0, &storage));
    return storage;
}

inline ComPtr<IStorage> OpenCompoundFile(const std::wstring& path, DWORD mode)
{
    ComPtr<IStorage> storage;
    Must(StgOpenStorage(path.c_str(), nullptr, mode, nullptr, 0, &storage));
    return storage;
}

inline Archive ArchiveIn(const ComPtr<IStorage>& storage)
{
    const Archive archive = Create<IQelImageArchive>(CLSID_QelImageArchive);
    Must(archive->AttachStorage(storage.Get()));
    return archive;
}

inline Image ImageIn(const Archive& archive, const VARIANT& key, long flags = 0)
{
    Image image;
    Must(archive->GetImageEx(key, flags, 0, &image));
    return image;
}

} // namespace test
