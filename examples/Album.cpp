/*
 * Keeps a page in a compound file by way of an image archive. StorePage attaches an archive to a
 * new transacted storage, fills it, has WriteBack flush it and only then commits. FetchPage
 * attaches another archive to the stored file and asks for the image under the same key.
 */
#include "Album.h"

namespace {

constexpr wchar_t kPageKey[] = L"Page 1";
constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

/// The archive also writes back when it is released, but only attaching another storage reports a failure.
void WriteBack(const ComPtr<IQelImageArchive>& archive)
{
    ComPtr<ILockBytes> memory;
    Check(CreateILockBytesOnHGlobal(nullptr, TRUE, &memory));
    ComPtr<IStorage> scratch;
    Check(StgCreateDocfileOnILockBytes(memory.Get(), kCreate, 0, &scratch));
    Check(archive->AttachStorage(scratch.Get()));
}

} // namespace

void StorePage(const wchar_t* path, const Image& page, const Bitmap& preview)
{
    ComPtr<IStorage> file;
    Check(StgCreateDocfile(path, kCreate | STGM_TRANSACTED, 0, &file));

    const auto archive = Create<IQelImageArchive>(CLSID_QelImageArchive);
    Check(archive->AttachStorage(file.Get()));
    Check(archive->AddImage(String(kPageKey), page.Get(), preview.Get()));
    Check(archive->SetTag(String(L"Title"), String(L"Summer at the Lake")));
    Check(archive->SetTag(String(L"Studio"), String(L"Larkspire")));

    WriteBack(archive);
    // The storage is transacted: without this commit, releasing it would discard what the archive
    // has written.
    Check(file->Commit(STGC_DEFAULT));
}

Image FetchPage(const wchar_t* path)
{
    ComPtr<IStorage> file;
    Check(StgOpenStorage(path, nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &file));

    const auto archive = Create<IQelImageArchive>(CLSID_QelImageArchive);
    Check(archive->AttachStorage(file.Get()));
    Image page;
    Check(archive->GetImage(String(kPageKey), &page));
    // A null page after a successful call is turned into a failure, so callers never receive an
    // empty Image.
    Check(page ? S_OK : STG_E_FILENOTFOUND);
    return page;
}
