#pragma once
// A list of scene data indexed by level, vehicle or tab. The game does not check its
// indices: one outside the list reads as an empty entry (and logs an error line naming
// the field and the index), so the step that uses it does nothing.
#include <string>
#include <vector>

#include "platform/core/log.h"

namespace mobtown {

template <class T>
class List {
  public:
    std::vector<T> items;

    List() = default;
    List(const List&) = default;
    List(List&&) = default;
    // The name belongs to the field that holds the list, so assigning copies entries only.
    List& operator=(const List& other) {
        items = other.items;
        return *this;
    }
    List& operator=(List&& other) {
        items = std::move(other.items);
        return *this;
    }

    const T& operator[](int index) const {
        if (index >= 0 && static_cast<size_t>(index) < items.size()) return items[index];
        LogRunningError(field_ + "[" + std::to_string(index) + "]: index outside the list of " +
                        std::to_string(items.size()));
        static const T empty{};
        return empty;
    }
    int Count() const { return static_cast<int>(items.size()); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }
    auto begin() { return items.begin(); }
    auto end() { return items.end(); }

    // Set by the loader: where the list lives ("/Managers/GameManager:GameManager.Levels").
    void SetField(std::string field) { field_ = std::move(field); }

  private:
    std::string field_ = "list";
};

}  // namespace mobtown
