#pragma once
// Opening a web address in the system browser. Only http and https addresses with a
// host are accepted: an address comes from scene data, and nothing in it may make the
// launcher open a file, run a script or read an option.
#include <cstddef>
#include <string_view>

#include "platform/core/main_thread.h"

namespace mobtown {

class Web {
  public:
    // Logs "Open URL: <url>" and, when launching is on, starts `xdg-open <url>` without a
    // shell. A refused address is logged as an error. True when the address was accepted.
    static bool OpenURL(std::string_view url);
    // Off by default: scenario runs and tests only log. The interactive front end turns
    // it on.
    static void SetLaunching(bool on);
    // Collects the openers that have exited, without waiting for the others, so none
    // lingers as a zombie. Returns how many are still running.
    static size_t ReapOpeners();
};

// The application's per-frame step that reaps exited openers.
class WebOpenerReaper : public Service {
  public:
    void Tick(double) override { Web::ReapOpeners(); }
};

}  // namespace mobtown
