#pragma once
// Opening a web address in the system browser. Only http and https addresses with a
// host are accepted: an address comes from scene data, and nothing in it may make the
// launcher open a file, run a script or read an option.
#include <string_view>

namespace mobtown {

class Web {
  public:
    // Logs "Open URL: <url>" and, when launching is on, starts `xdg-open <url>` without a
    // shell. A refused address is logged as an error. True when the address was accepted.
    static bool OpenURL(std::string_view url);
    // Off by default: scenario runs and tests only log. The interactive front end turns
    // it on.
    static void SetLaunching(bool on);
};

}  // namespace mobtown
