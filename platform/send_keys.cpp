#include "platform/send_keys.hpp"

#include <cctype>
#include <string>

#include "text/ansi.hpp"
#include "text/error.hpp"

namespace kr::platform {
namespace {

// The keys of the Finnish keyboard that type a character: the character, its key's code and
// whether Shift is held. Characters the layout reaches only with AltGr or dead keys have no
// key code of their own; they are typed as characters.
struct CharKey {
    unsigned char ch;
    int keyCode;
    bool shifted;
};

const std::vector<CharKey>& charKeys() {
    static const std::vector<CharKey> table = [] {
        std::vector<CharKey> t;
        for (char c = 'a'; c <= 'z'; ++c) t.push_back({static_cast<unsigned char>(c), std::toupper(c), false});
        for (char c = 'A'; c <= 'Z'; ++c) t.push_back({static_cast<unsigned char>(c), c, true});
        for (char c = '0'; c <= '9'; ++c) t.push_back({static_cast<unsigned char>(c), c, false});
        const CharKey rest[] = {
            {' ', 32, false},  {'!', '1', true},  {'"', '2', true},  {'#', '3', true},  {'%', '5', true},
            {'&', '6', true},  {'/', '7', true},  {'(', '8', true},  {')', '9', true},  {'=', '0', true},
            {'+', 187, false}, {'?', 187, true},  {',', 188, false}, {';', 188, true},  {'-', 189, false},
            {'_', 189, true},  {'.', 190, false}, {':', 190, true},  {'\'', 191, false}, {'*', 191, true},
            {'<', 226, false}, {'>', 226, true},
        };
        t.insert(t.end(), std::begin(rest), std::end(rest));
        // The Finnish letters and the keys beside them, by their Windows-1252 codes.
        const struct {
            const char* utf8;
            int keyCode;
            bool shifted;
        } finnish[] = {{"å", 221, false}, {"Å", 221, true}, {"ä", 222, false}, {"Ä", 222, true}, {"ö", 192, false},
                       {"Ö", 192, true},  {"§", 220, false}, {"½", 220, true}, {"¤", '4', true}};
        for (const auto& f : finnish)
            t.push_back({static_cast<unsigned char>(text::ansi(f.utf8)[0]), f.keyCode, f.shifted});
        return t;
    }();
    return table;
}

struct NamedKey {
    const char* name;
    int keyCode;
    unsigned char ch;
};

constexpr NamedKey kEnter{"ENTER", 13, 13};
constexpr NamedKey kNamedKeys[] = {
    {"BACKSPACE", 8, 8}, {"BS", 8, 8},          {"BKSP", 8, 8},        {"BREAK", 3, 0},       {"CAPSLOCK", 20, 0},
    {"DELETE", 46, 0},   {"DEL", 46, 0},        {"DOWN", 40, 0},       {"END", 35, 0},        {"ENTER", 13, 13},
    {"ESC", 27, 27},     {"HELP", 47, 0},       {"HOME", 36, 0},       {"INSERT", 45, 0},     {"INS", 45, 0},
    {"LEFT", 37, 0},     {"NUMLOCK", 144, 0},   {"PGDN", 34, 0},       {"PGUP", 33, 0},       {"PRTSC", 44, 0},
    {"RIGHT", 39, 0},    {"SCROLLLOCK", 145, 0}, {"TAB", 9, 9},        {"UP", 38, 0},         {"ADD", 107, '+'},
    {"SUBTRACT", 109, '-'}, {"MULTIPLY", 106, '*'}, {"DIVIDE", 111, '/'},
};

[[noreturn]] void invalid() { raise(err::InvalidArgument); }

class Parser {
public:
    explicit Parser(std::string_view s) : s_(s) {}

    std::vector<KeyStroke> run() {
        sequence(0, 0);
        return std::move(out_);
    }

private:
    static constexpr int kMaxDepth = 8;

    // Keys up to the end of the text, or to the ")" that closes a group.
    void sequence(int held, int depth) {
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == ')') {
                if (depth == 0) invalid();
                ++i_;
                return;
            }
            if (c == '+' || c == '^' || c == '%') {
                int mods = 0;
                while (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '^' || s_[i_] == '%')) {
                    mods |= s_[i_] == '+' ? shift::Shift : s_[i_] == '^' ? shift::Ctrl : shift::Alt;
                    ++i_;
                }
                if (i_ == s_.size()) invalid();  // a modifier with nothing to hold it for
                if (s_[i_] == '(') {
                    ++i_;
                    group(held | mods, depth);
                } else {
                    one(held | mods);
                }
                continue;
            }
            if (c == '(') {
                ++i_;
                group(held, depth);
                continue;
            }
            one(held);
        }
        if (depth > 0) invalid();  // a group never closed
    }

    void group(int held, int depth) {
        if (depth + 1 > kMaxDepth) invalid();
        sequence(held, depth + 1);
    }

    void one(int held) {
        const char c = s_[i_];
        if (c == '{') {
            braced(held);
            return;
        }
        if (c == '}') invalid();
        ++i_;
        if (c == '~') {
            named(kEnter, held, 1);
            return;
        }
        if (c == '\n' && i_ >= 2 && s_[i_ - 2] == '\r') return;  // CR LF is one Enter
        if (c == '\r' || c == '\n') {
            named(kEnter, held, 1);
            return;
        }
        character(static_cast<unsigned char>(c), held, 1);
    }

    void braced(int held) {
        // "{}}" sends a closing brace; otherwise the name runs to the first "}".
        std::size_t close;
        if (i_ + 2 < s_.size() && s_[i_ + 1] == '}' && s_[i_ + 2] == '}') close = i_ + 2;
        else close = s_.find('}', i_ + 1);
        if (close == std::string_view::npos) invalid();
        std::string_view inner = s_.substr(i_ + 1, close - i_ - 1);
        i_ = close + 1;
        if (inner.empty()) invalid();

        std::size_t count = 1;
        std::string_view name = inner;
        if (const std::size_t sp = inner.rfind(' '); sp != std::string_view::npos && sp > 0 && sp + 1 < inner.size()) {
            std::string_view digits = inner.substr(sp + 1);
            bool allDigits = true;
            for (char d : digits) allDigits = allDigits && d >= '0' && d <= '9';
            if (allDigits) {
                if (digits.size() > 6) invalid();
                count = std::stoul(std::string(digits));
                if (count > kMaxSentKeys) invalid();
                name = inner.substr(0, sp);
            }
        }
        if (name.size() == 1) {
            character(static_cast<unsigned char>(name[0]), held, count);
            return;
        }
        std::string upper;
        for (char ch : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        for (const NamedKey& k : kNamedKeys)
            if (upper == k.name) {
                named(k, held, count);
                return;
            }
        if (upper.size() >= 2 && upper.size() <= 3 && upper[0] == 'F') {
            int n = 0;
            for (std::size_t j = 1; j < upper.size(); ++j) {
                if (upper[j] < '0' || upper[j] > '9') invalid();
                n = n * 10 + (upper[j] - '0');
            }
            if (n >= 1 && n <= 16) {
                named(NamedKey{"", 111 + n, 0}, held, count);
                return;
            }
        }
        invalid();
    }

    void add(const KeyStroke& k, std::size_t count) {
        if (count > kMaxSentKeys - out_.size()) invalid();
        out_.insert(out_.end(), count, k);
    }

    void named(const NamedKey& k, int held, std::size_t count) {
        add(KeyStroke{k.keyCode, held, (held & (shift::Ctrl | shift::Alt)) ? static_cast<unsigned char>(0) : k.ch},
            count);
    }

    void character(unsigned char c, int held, std::size_t count) {
        const CharKey* key = nullptr;
        for (const CharKey& k : charKeys())
            if (k.ch == c) key = &k;
        KeyStroke ks;
        ks.ch = c;
        ks.shift = held;
        if (key) {
            ks.keyCode = key->keyCode;
            if (key->shifted) ks.shift |= shift::Shift;
            // Shift held over an unshifted key types that key's shifted character.
            if ((held & shift::Shift) && !key->shifted)
                for (const CharKey& k : charKeys())
                    if (k.keyCode == key->keyCode && k.shifted) ks.ch = k.ch;
        }
        if (held & shift::Ctrl) {
            const unsigned char u = static_cast<unsigned char>(std::toupper(ks.ch));
            ks.ch = u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 64) : 0;
        }
        add(ks, count);
    }

    std::string_view s_;
    std::size_t i_ = 0;
    std::vector<KeyStroke> out_;
};

}  // namespace

std::vector<KeyStroke> ParseSendKeys(std::string_view keys) {
    if (keys.size() > 16 * kMaxSentKeys) invalid();
    return Parser(keys).run();
}

void SendKeys(std::string_view keys, bool wait) {
    std::vector<KeyStroke> strokes = ParseSendKeys(keys);
    if (strokes.empty()) return;
    Runtime::get().backend().sendKeys(strokes, wait);
}

}  // namespace kr::platform
