/*
 * Turns JSON-lines output into records that tests look up by old path, decoding base64 where a
 * record carries the path's raw bytes.
 */
#include "CliFixture.h"

namespace plavun::test {

std::map<std::string, std::map<std::string, std::string>> JsonByOld(const std::string& out) {
    std::map<std::string, std::map<std::string, std::string>> records;
    for (const std::string& line : SplitRecords(out, '\n')) {
        std::map<std::string, std::string> fields = ParseJsonLine(line);
        // A line that fails to parse stays visible under a marker key; a later bad line overwrites
        // it.
        if (fields.empty()) {
            records["<not a JSON line>"]["line"] = line;
            continue;
        }
        const auto bytes = fields.find("old_bytes");
        // The key is taken before the move below empties `fields`; a repeated path keeps its last
        // record.
        const std::string old = bytes != fields.end() ? DecodeBase64(bytes->second) : fields["old"];
        records[old] = std::move(fields);
    }
    return records;
}

std::string DecodeBase64(const std::string& text) {
    static const std::string alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (const char c : text) {
        if (c == '=') {
            break;
        }
        const std::size_t index = alphabet.find(c);
        if (index == std::string::npos) {
            return "<not base64>";
        }
        // Old high bits may overflow away, since only the low `bits` are still unread: "TW" gives
        // 19 * 64 + 22 = 1238, and 1238 >> 4 is 77, 'M'.
        value = (value << 6) | static_cast<unsigned>(index);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((value >> bits) & 0xFF));
        }
    }
    return out;
}

} // namespace plavun::test
