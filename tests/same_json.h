#pragma once
// Comparing documents as the readers make them.
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/type_info.h"

namespace mobtown {

// Equal and of the same kinds all the way down (the document's own == takes 1 for 1.0).
inline bool Same(const Json& a, const Json& b) {
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
            if (ia.key() != ib.key() || !Same(ia.value(), ib.value())) return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!Same(a[i], b[i])) return false;
        return true;
    }
    if (a.is_number_float())  // bit for bit: -0.0 is not 0.0
        return std::signbit(a.get<double>()) == std::signbit(b.get<double>()) && a == b;
    return a == b;
}

}  // namespace mobtown
