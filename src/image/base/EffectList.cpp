/*
 * Gives hosts an image's effects as a list addressed by zero-based index. Changes other than Clear
 * run through Edit, which alters a copy and hands it to SetEffects, so an index that At refuses
 * raises before the image is touched. The changes mark the image modified but do not call
 * FireChanged.
 */
#include "image/base/ImageBase.h"

#include <algorithm>

namespace qel {

namespace {

/// The entry at an index, which must have `before` entries before it and `after` entries after it.
EffectList::iterator At(EffectList& effects, long index, long before = 0, long after = 0)
{
    // With three effects, MoveDown (after = 1) accepts 0 and 1, and MoveUp (before = 1) accepts 1
    // and 2. An empty list refuses every index.
    if (index < before || index >= std::ssize(effects) - after)
        throw FrameworkOleException(E_INVALIDARG);
    return effects.begin() + index;
}

class EffectListPart final : public Part<CQelImageBase, IQelEffectList>
{
    STDMETHODIMP Append(IQelEffect* effect) override
    {
        return Edit([&](EffectList& effects) { effects.emplace_back(effect); });
    }

    STDMETHODIMP Insert(long index, IQelEffect* effect) override
    {
        // The index must name an existing entry, so adding at the end is left to Append.
        return Edit([&](EffectList& effects) { effects.emplace(At(effects, index), effect); });
    }

    STDMETHODIMP Remove(long index) override
    {
        return Edit([&](EffectList& effects) { effects.erase(At(effects, index)); });
    }

    STDMETHODIMP Swap(long first, long second) override
    {
        // Equal indices are still checked against the list, but do not mark the image modified.
        return Edit([&](EffectList& effects) { std::iter_swap(At(effects, first), At(effects, second)); },
                    first != second);
    }

    STDMETHODIMP Clear() override
    {
        return Guard([&] { Object().SetEffects({}); });
    }

    STDMETHODIMP MoveUp(long index) override
    {
        return Edit([&](EffectList& effects) {
            const auto entry = At(effects, index, 1, 0);
            std::iter_swap(entry, entry - 1);
        });
    }

    STDMETHODIMP MoveDown(long index) override
    {
        return Edit([&](EffectList& effects) {
            const auto entry = At(effects, index, 0, 1);
            std::iter_swap(entry, entry + 1);
        });
    }

    STDMETHODIMP MoveToFirst(long index) override
    {
        return Edit([&](EffectList& effects) {
            const auto entry = At(effects, index, 1, 0);
            // For A B C D and index 2, A B C turns into C A B and D stays.
            std::rotate(effects.begin(), entry, entry + 1);
        });
    }

    STDMETHODIMP MoveToLast(long index) override
    {
        return Edit([&](EffectList& effects) {
            const auto entry = At(effects, index, 0, 1);
            // For A B C D and index 1, B C D turns into C D B and A stays.
            std::rotate(entry, entry + 1, effects.end());
        });
    }

    STDMETHODIMP Count(long* count) override
    {
        return Guard([&] { Out(count) = std::ssize(Object().GetEffects()); });
    }

    STDMETHODIMP Item(long index, IQelEffect** effect) override
    {
        return Guard([&] {
            EffectList effects = Object().GetEffects();
            HandOut(effect, [&] { return *At(effects, index); });
        });
    }

    /// Works on a copy, so that a failure changes nothing and a dying effect finds the list whole.
    HRESULT Edit(BorrowedWork<EffectList&> edit, bool modifies = true) const
    {
        return Guard([&] {
            EffectList effects = Object().GetEffects();
            edit(effects);
            Object().SetEffects(std::move(effects));
            // SetEffects marks nothing when the lists compare equal, as after swapping two entries
            // that hold the same effect, so the mark is set here as well.
            if (modifies)
                Object().SetModified(true);
        });
    }
};

} // namespace

void CQelImageBase::ExposeEffectList()
{
    Expose<EffectListPart>();
}

} // namespace qel
