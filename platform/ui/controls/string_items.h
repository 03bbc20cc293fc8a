// The item list behind list boxes and combo boxes: texts, each with a program value, kept in
// order (letter case ignored) when the control sorts; finding by prefix or whole text from a
// start item, wrapping; and one index (a combo box's selection, a list box's caret) that stays
// on its item while others are inserted and deleted. Insertions and deletions are logged; a
// control that changes what an item shows in place logs it with Touched.
#pragma once

#include "platform/ui/controls/control.h"
#include "platform/ui/controls/row_log.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace ui {

// `Item` is an aggregate whose first members are `std::string text` and `LPARAM data`; controls
// add what their items carry beyond that (selection, check mark).
template <class Item> class StringItems {
public:
    static constexpr int kNone = -1; // CB_ERR and LB_ERR alike

    int Count() const { return static_cast<int>(items_.size()); }
    bool Has(int index) const { return index >= 0 && index < Count(); }
    Item& operator[](int index) { return items_[static_cast<size_t>(index)]; }
    const Item& operator[](int index) const { return items_[static_cast<size_t>(index)]; }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    // The index that follows its item; kNone when there is none.
    int Current() const { return current_; }
    void SetCurrent(int index) { current_ = index; }

    // At the end, or after the last item that sorts before or equal to the text.
    int Add(const std::string& text, bool sorted) {
        auto at = items_.end();
        if (sorted) {
            at =
                std::upper_bound(items_.begin(), items_.end(), text, [](const std::string& t, const Item& i) {
                    return CompareNoCase(t, i.text) < 0;
                });
        }
        return InsertAt(at, text);
    }

    // -1 appends; kNone when the index is past the end.
    int Insert(int index, const std::string& text) {
        if (index < -1 || index > Count())
            return kNone;
        return InsertAt(index < 0 ? items_.end() : items_.begin() + index, text);
    }

    // The count left, or kNone. Deleting the current item leaves none current.
    int Delete(int index) {
        if (!Has(index))
            return kNone;
        items_.erase(items_.begin() + index);
        log_.Changed(index, 1, 0, Count());
        if (current_ == index)
            current_ = kNone;
        else if (current_ > index)
            --current_;
        return Count();
    }

    void Reset() {
        log_.Changed(0, Count(), 0, 0);
        items_.clear();
        current_ = kNone;
    }

    const RowLog& Log() const { return log_; }
    // What the item shows changed; -1: what every item shows.
    void Touched(int index) {
        if (index == -1)
            log_.Changed(0, Count(), Count(), Count());
        else if (Has(index))
            log_.Changed(index, 1, 1, Count());
    }

    bool GetText(int index, std::string& text) const {
        if (!Has(index))
            return false;
        text = (*this)[index].text;
        return true;
    }

    // The message form: the text and its terminator into the caller's buffer (none: only the
    // length); the length, or kNone.
    LRESULT CopyText(int index, LPARAM buffer) const {
        if (!Has(index))
            return kNone;
        const std::string& text = (*this)[index].text;
        if (buffer != 0)
            std::memcpy(reinterpret_cast<char*>(buffer), text.c_str(), text.size() + 1);
        return static_cast<LRESULT>(text.size());
    }
    LRESULT TextLength(int index) const {
        return Has(index) ? static_cast<LRESULT>((*this)[index].text.size()) : kNone;
    }

    LPARAM Data(int index) const { return Has(index) ? (*this)[index].data : kNone; }

    bool SetData(int index, LPARAM data) {
        if (!Has(index))
            return false;
        (*this)[index].data = data;
        return true;
    }

    // The first item after `start` (-1: from the first), wrapping round; kNone when none matches.
    int Find(int start, const std::string& prefix) const {
        return FindFrom(start, [&](const Item& i) { return StartsWithNoCase(i.text, prefix); });
    }
    int FindExact(int start, const std::string& text) const {
        return FindFrom(start, [&](const Item& i) { return CompareNoCase(i.text, text) == 0; });
    }

private:
    int InsertAt(typename std::vector<Item>::iterator at, const std::string& text) {
        // Insertion may move the storage: take begin() only after it.
        auto placed = items_.insert(at, Item{text});
        int index = static_cast<int>(placed - items_.begin());
        log_.Changed(index, 0, 1, Count());
        if (current_ >= index)
            ++current_;
        return index;
    }

    template <class Match> int FindFrom(int start, Match match) const {
        int n = Count();
        for (int k = 1; k <= n; ++k) {
            int i = ((start < 0 ? -1 : start) + k) % n;
            if (match((*this)[i]))
                return i;
        }
        return kNone;
    }

    std::vector<Item> items_;
    int current_ = kNone;
    RowLog log_;
};

} // namespace ui
