#pragma once
// The grants of watched rewarded ads, one table for every receiving controller.

namespace mobtown {

// Sets every grant of the table (again: a replaced grant gets its table entry back).
void RegisterRewardGrants();

}  // namespace mobtown
