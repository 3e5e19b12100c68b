#pragma once
// The host's face for a font name of the system's windows and printouts. The screen and the
// printer agree: the fixed-pitch names are the host's fixed-pitch face, the platform's dialog
// face is a host face of the same metrics (the host's default where it has none), and any
// other name is asked for as it stands.
#include <QFont>
#include <string_view>

namespace kr::platform {

void setHostFamily(QFont& font, std::string_view name);
// Makes the font the host's fixed-pitch face, its size and style kept.
void setHostFixedPitch(QFont& font);

}  // namespace kr::platform
