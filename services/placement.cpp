#include "services/placement.hpp"

#include "platform/files.hpp"
#include "services/errors.hpp"
#include "text/vb.hpp"

namespace kr {

void se_TallennaIkkunanPaikka(platform::Form& window, std::string_view path) {
    try {
        const std::string& n = window.name();
        auto line = [&](const char* prop, std::int64_t v) { return n + "." + prop + " = " + vb::CStr(v) + "\r\n"; };
        std::string text = line("WindowState", static_cast<int>(window.windowState())) + line("Height", window.height()) +
                           line("Left", window.left()) + line("Top", window.top()) + line("Width", window.width());
        platform::files::WriteAll(path, text);
    } catch (...) {
        VbError e = toVbError(std::current_exception());
        setCurrentError(e.number(), e.description());
        se_NaytaVirhe("Pulma ikkunan paikan tallennuksessa");
    }
}

std::string fe_LueIni(std::string_view path, std::string_view section, std::string_view key) {
    return trapped(2008, "euro", "fe_LueIni", std::string(), [&] {
        if (!platform::files::IsFile(path)) return std::string();
        std::string data = platform::files::ReadAll(path);
        std::string want = vb::LCase(std::string(key) + " = ");
        std::size_t from = 0;
        while (from <= data.size()) {
            std::size_t end = data.find("\r\n", from);
            std::string_view lineView(data.data() + from, (end == std::string::npos ? data.size() : end) - from);
            if (lineView.size() >= want.size() && vb::LCase(lineView.substr(0, want.size())) == want)
                return vb::Trim(lineView.substr(want.size()));
            if (end == std::string::npos) break;
            from = end + 2;
        }
        return std::string();
    });
}

}  // namespace kr
