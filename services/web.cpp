#include "services/web.hpp"

#include "platform/services.hpp"

namespace kr {
void se_AvaaNettisivu(const std::string& osoite) { platform::ShellOpen(osoite); }
}  // namespace kr
