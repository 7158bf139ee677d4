#pragma once
// The rows a physics world keeps for its bodies and shapes, and the small handles the
// components hold to them instead of pointers into Box2D. A handle names a slot and the
// generation of the row that filled it: once the row is dropped the handle reads as
// empty, even after a new row takes the slot, so a component that kept an old handle
// finds nothing rather than another's body or freed memory.
//
// Rows stay in the order they were added (a dropped one closes up the gap): the worlds
// walk them in that order each step, as Box2D's results depend on it.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace mobtown {

template <class Row>
struct Handle {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;  // 0: no row

    explicit operator bool() const { return generation != 0; }
    bool operator==(const Handle&) const = default;
};

template <class Row>
class PhysicsTable {
  public:
    Handle<Row> Add(Row row) {
        std::uint32_t slot;
        if (free_.empty()) {
            slot = static_cast<std::uint32_t>(slots_.size());
            slots_.push_back(Slot{});
        } else {
            slot = free_.back();
            free_.pop_back();
        }
        slots_[slot].index = rows_.size();
        rows_.push_back(std::move(row));
        rowSlots_.push_back(slot);
        return {slot, slots_[slot].generation};
    }

    // The row `id` names; null when it is empty or its row was dropped. The pointer
    // holds until the next Add or Drop.
    Row* Find(Handle<Row> id) {
        if (!id || id.slot >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.slot];
        return s.generation == id.generation && s.index != kNone ? &rows_[s.index] : nullptr;
    }
    const Row* Find(Handle<Row> id) const { return const_cast<PhysicsTable*>(this)->Find(id); }

    // False when there was no such row.
    bool Drop(Handle<Row> id) {
        if (!Find(id)) return false;
        Slot& s = slots_[id.slot];
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(s.index));
        rowSlots_.erase(rowSlots_.begin() + static_cast<std::ptrdiff_t>(s.index));
        for (size_t i = s.index; i < rowSlots_.size(); ++i) slots_[rowSlots_[i]].index = i;
        s.index = kNone;
        if (++s.generation == 0) s.generation = 1;  // 0 stays the empty handle
        free_.push_back(id.slot);
        return true;
    }

    // The live rows in the order they were added.
    std::vector<Row>& rows() { return rows_; }
    const std::vector<Row>& rows() const { return rows_; }
    // The handle of a live row of this table.
    Handle<Row> HandleOf(const Row& row) const {
        const std::uint32_t slot = rowSlots_[static_cast<size_t>(&row - rows_.data())];
        return {slot, slots_[slot].generation};
    }

  private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    struct Slot {
        std::uint32_t generation = 1;
        size_t index = kNone;  // in rows_, while live
    };

    std::vector<Row> rows_;
    std::vector<std::uint32_t> rowSlots_;  // the slot of each row
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

}  // namespace mobtown
