/*
 * Keeps the one Globals instance, created on first use, and the site address that an environment
 * variable can override.
 */
#include "services/globals.hpp"

#include <cstdlib>

namespace kr {

Globals& g() {
    static Globals globals;
    return globals;
}

std::string webSite() {
    const char* v = std::getenv("KUVERO_WEB_SITE");
    // An empty variable counts as unset.
    return v && *v ? std::string(v) : std::string("https://www.kuvero.fi");
}

void resetGlobals() { g() = Globals{}; }

}  // namespace kr
