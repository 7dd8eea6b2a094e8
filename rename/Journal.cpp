#include "rename/Journal.h"

#include "core/Paths.h"
#include "core/SystemError.h"
#include "crypto/Hmac.h"
#include "fs/FileTime.h"
#include "fs/NewFile.h"
#include "process/Directories.h"
#include "process/ErrnoName.h"
#include "rename/JournalKey.h"
#include "rename/RenameEngine.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace plavun::rename {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// The length of the well-formed UTF-8 sequence at the start of `s` and its code
// point; 0 when there is none.
std::size_t Utf8Sequence(std::string_view s, char32_t& code) {
    const auto b0 = static_cast<unsigned char>(s[0]);
    std::size_t length = 0;
    char32_t min = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, code = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, code = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, code = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (s.size() < length) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(s[k]);
        if ((b & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (b & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

// Characters that would hide or reorder what a reader sees.
bool Invisible(char32_t code) {
    return (code >= 0x80 && code <= 0x9F) || code == 0x2028 || code == 0x2029 || code == 0x200E ||
           code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

void AppendHex(std::string& out, unsigned char b) {
    out += "\\x";
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0xF]);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Reads a quoted path from the start of `text`, moving past it.
bool ReadQuoted(std::string_view& text, std::string& out) {
    if (text.empty() || text.front() != '"') {
        return false;
    }
    for (std::size_t i = 1; i < text.size(); ++i) {
        // The next quote or backslash (a loop of its own: find_first_of looks for each
        // byte among the two with a call of its own).
        std::size_t special = i;
        while (special < text.size() && text[special] != '"' && text[special] != '\\') {
            ++special;
        }
        if (special == text.size()) {
            return false;
        }
        out.append(text.substr(i, special - i));
        i = special;
        const char c = text[i];
        if (c == '"') {
            text.remove_prefix(i + 1);
            return true;
        }
        if (++i >= text.size()) {
            return false;
        }
        if (text[i] == '\\' || text[i] == '"') {
            out.push_back(text[i]);
        } else if (text[i] == 'x' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
                   HexDigit(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2])));
            i += 2;
        } else {
            return false;
        }
    }
    return false;
}

// Reads the next space-delimited word, moving past it and one space.
std::string_view Word(std::string_view& text) {
    const std::size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
    return word;
}

bool Number(std::string_view word, std::size_t& value) {
    if (word.empty() || (word.size() > 1 && word[0] == '0')) {
        return false;
    }
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    return ec == std::errc() && end == word.data() + word.size();
}

bool SkipSpace(std::string_view& text) {
    if (text.empty() || text.front() != ' ') {
        return false;
    }
    text.remove_prefix(1);
    return true;
}

constexpr std::size_t kTagBytes = 16;
constexpr std::size_t kTagText = 2 + 2 * kTagBytes; // " ~" and the hex digits
using Tag = std::array<std::uint8_t, kTagBytes>;

// The tag of `line` after the line whose tag is `previous`.
Tag TagOf(crypto::HmacSha256& mac, const Tag& previous, std::string_view line) {
    mac.Add(std::string_view(reinterpret_cast<const char*>(previous.data()), previous.size()));
    mac.Add(line);
    const crypto::HmacValue value = mac.Final();
    Tag tag{};
    std::copy_n(value.begin(), tag.size(), tag.begin());
    return tag;
}

void AppendTag(std::string& out, const Tag& tag) {
    out += " ~";
    for (const std::uint8_t b : tag) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0xF]);
    }
}

// The value of a lowercase hex digit, or -1 (an uppercase digit is no tag's).
constexpr std::array<std::int8_t, 256> kTagDigit = [] {
    std::array<std::int8_t, 256> digits{};
    for (int c = 0; c < 256; ++c) {
        digits[static_cast<std::size_t>(c)] =
            static_cast<std::int8_t>(c >= '0' && c <= '9'   ? c - '0'
                                     : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                            : -1);
    }
    return digits;
}();

// Splits a line of version 2 into its text and its tag; false when it has none.
bool SplitTag(std::string_view line, std::string_view& text, Tag& tag) {
    if (line.size() < kTagText || line.substr(line.size() - kTagText, 2) != " ~") {
        return false;
    }
    const std::string_view hex = line.substr(line.size() - 2 * kTagBytes);
    for (std::size_t i = 0; i < kTagBytes; ++i) {
        const int high = kTagDigit[static_cast<unsigned char>(hex[2 * i])];
        const int low = kTagDigit[static_cast<unsigned char>(hex[2 * i + 1])];
        if ((high | low) < 0) {
            return false;
        }
        tag[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    text = line.substr(0, line.size() - kTagText);
    return true;
}

// Whether a base is one a journal may hold: absolute, and not a root (a run renames
// below the directory the user chose, never across a whole volume's root).
bool FitBase(std::string_view base) {
    return paths::IsAbsolute(base) && paths::RootLength(base) < base.size();
}

bool ReadIdentity(std::string_view text, std::optional<fs::DirectoryIdentity>& identity) {
    if (text == "none") {
        identity.reset();
        return true;
    }
    const std::size_t colon = text.find(':');
    std::uint64_t volume = 0, file = 0;
    if (colon == std::string_view::npos) {
        return false;
    }
    const auto [v, ve] = std::from_chars(text.data(), text.data() + colon, volume);
    const auto [f, fe] = std::from_chars(text.data() + colon + 1, text.data() + text.size(), file);
    if (ve != std::errc() || fe != std::errc() || v != text.data() + colon ||
        f != text.data() + text.size() || colon == 0 || colon + 1 == text.size()) {
        return false;
    }
    identity = fs::DirectoryIdentity{volume, file};
    return true;
}

std::string IdentityText(const std::optional<fs::DirectoryIdentity>& identity) {
    return identity ? std::to_string(identity->Volume) + ":" + std::to_string(identity->File)
                    : std::string("none");
}

// The tags of a journal's lines from the second on, checked on other threads while the
// lines are read. Each line's tag is the HMAC of the tag the line before it carries and
// of its own text, so lines far apart can be checked side by side; a line without a
// well-formed tag is passed over (reading it tells that), and so is the one after it.
class TagChecks {
public:
    TagChecks() = default;
    TagChecks(const TagChecks&) = delete;
    TagChecks& operator=(const TagChecks&) = delete;
    ~TagChecks() { Join(); }

    // Starts checking the lines after the first of `bytes`, which end at `ends`, where
    // they are enough to be worth a thread; else Running() stays false and the reader
    // checks each tag itself. Where a thread cannot be started its lines are checked
    // at once, here.
    void Start(std::string_view secret, std::string_view bytes,
               const std::vector<std::size_t>& ends) {
        const std::size_t lines = ends.size() - 1;
        const std::size_t threads = std::min<std::size_t>(
            {std::max(1u, std::thread::hardware_concurrency()), lines / kLinesEach, kMost});
        if (threads == 0) {
            return;
        }
        mismatch_.assign(threads, 0);
        failures_.assign(threads, nullptr);
        for (std::size_t t = 0; t < threads; ++t) {
            const std::size_t first = 1 + lines * t / threads;
            const std::size_t last = 1 + lines * (t + 1) / threads;
            const auto check = [this, t, secret, bytes, &ends, first, last] {
                try {
                    mismatch_[t] = Check(secret, bytes, ends, first, last);
                } catch (...) {
                    failures_[t] = std::current_exception();
                }
            };
            try {
                threads_.emplace_back(check);
            } catch (const std::system_error&) {
                check();
            }
        }
        running_ = true;
    }

    bool Running() const { return running_; }

    // Once every check is over: the number of the first line whose tag does not match,
    // 0 when none. What a check threw is thrown here.
    std::size_t FirstMismatch() {
        Join();
        for (const std::exception_ptr& failure : failures_) {
            if (failure) {
                std::rethrow_exception(failure);
            }
        }
        std::size_t first = 0;
        for (const std::size_t line : mismatch_) {
            if (line != 0 && (first == 0 || line < first)) {
                first = line;
            }
        }
        return first;
    }

private:
    static constexpr std::size_t kLinesEach = 4096; // the fewest lines a thread takes
    static constexpr std::size_t kMost = 8;

    // The number of the first line of those at [first, last) (indexes into `ends`)
    // whose tag does not match, or 0.
    static std::size_t Check(std::string_view secret, std::string_view bytes,
                             const std::vector<std::size_t>& ends, std::size_t first,
                             std::size_t last) {
        const auto lineText = [&](std::size_t index) {
            const std::size_t start = index == 0 ? 0 : ends[index - 1] + 1;
            return bytes.substr(start, ends[index] - start);
        };
        crypto::HmacSha256 mac(secret);
        std::string_view text;
        Tag previous{};
        bool known = SplitTag(lineText(first - 1), text, previous);
        for (std::size_t i = first; i < last; ++i) {
            Tag tag{};
            if (!SplitTag(lineText(i), text, tag)) {
                known = false;
                continue;
            }
            if (known && TagOf(mac, previous, text) != tag) {
                return i + 1;
            }
            previous = tag;
            known = true;
        }
        return 0;
    }

    void Join() {
        for (std::thread& thread : threads_) {
            thread.join();
        }
        threads_.clear();
    }

    std::vector<std::thread> threads_;
    std::vector<std::size_t> mismatch_;
    std::vector<std::exception_ptr> failures_;
    bool running_ = false;
};

// What each rename number of a journal has had: nothing, an intent without an outcome
// yet (the intent's index), or an intent and its outcome. A run numbers its renames 1,
// 2, 3..., so the numbers up to the count of lines sit in a vector; any others (only an
// edited or foreign journal has them) in a map.
class RenameNumbers {
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    explicit RenameNumbers(std::size_t dense) : dense_(dense, kFree) {}

    // Records the intent of `number` at `index`: false when it was intended before.
    bool Intend(std::size_t number, std::size_t index) {
        std::size_t& slot = number < dense_.size()
                                ? dense_[number]
                                : sparse_.try_emplace(number, kFree).first->second;
        if (slot != kFree) {
            return false;
        }
        slot = index;
        ++pending_;
        return true;
    }

    // The index of the intent of `number` when it has no outcome yet, else kNone.
    std::size_t PendingIntent(std::size_t number) const {
        std::size_t slot = kFree;
        if (number < dense_.size()) {
            slot = dense_[number];
        } else if (const auto found = sparse_.find(number); found != sparse_.end()) {
            slot = found->second;
        }
        return slot == kFree || slot == kSettled ? kNone : slot;
    }

    // The outcome of `number`, whose intent is pending, recorded.
    void Settle(std::size_t number) {
        (number < dense_.size() ? dense_[number] : sparse_.at(number)) = kSettled;
        --pending_;
    }

    bool AnyPending() const { return pending_ != 0; }

    // The index of the first intent still without an outcome, or kNone.
    std::size_t FirstPending() const {
        std::size_t first = kNone;
        const auto look = [&first](std::size_t slot) {
            if (slot != kFree && slot != kSettled) {
                first = std::min(first, slot);
            }
        };
        for (const std::size_t slot : dense_) {
            look(slot);
        }
        for (const auto& [number, slot] : sparse_) {
            look(slot);
        }
        return first;
    }

private:
    static constexpr std::size_t kFree = kNone;        // never intended
    static constexpr std::size_t kSettled = kNone - 1; // intended, its outcome recorded

    std::vector<std::size_t> dense_;
    std::unordered_map<std::size_t, std::size_t> sparse_;
    std::size_t pending_ = 0;
};

class Parser {
public:
    Parser(std::string_view bytes, Journal& journal, const JournalTrust& trust)
        : bytes_(bytes), journal_(journal), trust_(trust) {
        if (trust.Key != nullptr && !trust.Foreign) {
            mac_ = std::make_unique<crypto::HmacSha256>(trust.Key->Secret);
        }
    }

    std::optional<JournalError> Run() {
        // Where each whole line ends; a last line without its newline is cut short.
        std::vector<std::size_t> ends;
        ends.reserve(bytes_.size() / 64 + 1);
        for (std::size_t at = bytes_.find('\n'); at != std::string_view::npos;
             at = bytes_.find('\n', at + 1)) {
            ends.push_back(at);
        }
        const bool cutShort = (ends.empty() ? 0 : ends.back() + 1) < bytes_.size();
        // About two lines a rename: room for them all at once.
        intents_.reserve(ends.size() / 2);
        completed_.reserve(ends.size() / 2);
        numbers_ = RenameNumbers(ends.size());
        const auto lineText = [&](std::size_t index) {
            const std::size_t start = index == 0 ? 0 : ends[index - 1] + 1;
            return bytes_.substr(start, ends[index] - start);
        };
        // The first line tells the version and whose key the journal is under; then the
        // other lines' tags are checked on other threads while the lines are read here
        // (TagChecks), and of a tag that does not match and a line that is wrong, the
        // earlier one is told, the tag where both are on one line: what reading them
        // one after another, each tag first, would tell.
        std::optional<JournalError> error;
        std::size_t line = 0;
        if (!ends.empty()) {
            line = 1;
            error = TaggedLine(1, lineText(0));
        }
        TagChecks checks;
        if (!error && mac_ && version_ == 2 && ends.size() > 1) {
            checks.Start(trust_.Key->Secret, bytes_, ends);
            tagsChecked_ = checks.Running();
        }
        while (!error && line < ends.size()) {
            ++line;
            error = TaggedLine(line, lineText(line - 1));
        }
        const std::size_t mismatch = checks.FirstMismatch();
        if (mismatch != 0 && (!error || mismatch <= error->Line)) {
            return TagMismatch(mismatch);
        }
        if (error) {
            return error;
        }
        if (cutShort) {
            journal_.CutShort = true;
            ++line;
        }
        PutStepsInOrder();
        if (line == 0 || (line == 1 && journal_.CutShort)) {
            return Fail(1, N_("the file is empty or incomplete, it is no journal"));
        }
        if (!headerDone_) {
            if (auto headerError = FinishHeader(line)) {
                return headerError;
            }
        }
        return std::nullopt;
    }

private:
    static JournalError Fail(std::size_t line, std::string_view text,
                             std::vector<std::string> args = {}) {
        return JournalError{line, Message{text, std::move(args)}};
    }

    // A record of the kind %1 that is not well-formed.
    static std::string_view BadRecord() {
        // TRANSLATORS: %1 is the record's keyword (intent, done, failed), as the
        // journal writes it.
        return N_("a bad %1 record");
    }

    std::optional<JournalError> FinishHeader(std::size_t line) {
        if (!haveOld_ || !haveNew_ || journal_.Header.Order.empty()) {
            return Fail(line, N_("the header lacks old-base, new-base or order"));
        }
        if (version_ == 2 && (seen_.count("key") == 0 || seen_.count("old-base-id") == 0 ||
                              seen_.count("new-base-id") == 0)) {
            return Fail(line, N_("the header lacks key, old-base-id or new-base-id"));
        }
        headerDone_ = true;
        return std::nullopt;
    }

    // A line of the file: the first tells the version; each of version 2 loses its tag,
    // which is checked first unless the journal is taken as foreign.
    std::optional<JournalError> TaggedLine(std::size_t line, std::string_view raw) {
        if (line == 1) {
            std::string_view text = raw;
            Tag tag{};
            const bool tagged = SplitTag(raw, text, tag);
            if (text == kJournalMagic && tagged) {
                version_ = 2;
            } else if (raw == kJournalMagicV1) {
                if (!trust_.Foreign) {
                    return Fail(line, N_("a journal of version 1 cannot be verified (it can be "
                                         "undone only with the option for a foreign journal)"));
                }
                version_ = 1;
                return std::nullopt;
            } else if (text.starts_with("plavun-journal ")) {
                return Fail(line, N_("unknown journal version: %1"),
                            {std::string(text.substr(15))});
            } else {
                return Fail(line, N_("this is no journal of plavun-cli"));
            }
            if (!trust_.Foreign) {
                if (auto error = CheckKey()) {
                    return error;
                }
            }
        }
        if (version_ == 1) {
            return Line(line, raw);
        }
        std::string_view text;
        Tag tag{};
        if (!SplitTag(raw, text, tag)) {
            return Fail(line, N_("the line lacks its authentication code"));
        }
        if (mac_ && !tagsChecked_ && TagOf(*mac_, chain_, text) != tag) {
            return TagMismatch(line);
        }
        chain_ = tag;
        return Line(line, text);
    }

    static JournalError TagMismatch(std::size_t line) {
        return Fail(line, N_("the line does not match its authentication code: the journal "
                             "was changed, cut short or added to"));
    }

    // The journal's key line (its second) against the user's key: a journal of another
    // key is told as foreign before any tag is checked.
    std::optional<JournalError> CheckKey() {
        const std::size_t first = bytes_.find('\n');
        const std::size_t end =
            first == std::string_view::npos ? first : bytes_.find('\n', first + 1);
        std::string_view text;
        Tag tag{};
        if (end != std::string_view::npos &&
            SplitTag(bytes_.substr(first + 1, end - first - 1), text, tag) &&
            text.starts_with("key ") &&
            (trust_.Key == nullptr || text.substr(4) != trust_.Key->Id)) {
            return Fail(2,
                        N_("the journal was written by Plavun of another user or on another "
                           "computer (key %1); to undo it knowingly, use the option for a "
                           "foreign journal"),
                        {std::string(text.substr(4))});
        }
        if (trust_.Key == nullptr) {
            return Fail(2, N_("this user has no journal key yet, the journal cannot be verified"));
        }
        return std::nullopt;
    }

    std::optional<JournalError> Line(std::size_t line, std::string_view text) {
        if (line == 1) {
            return std::nullopt;
        }
        if (text.empty() || text.front() == '#') {
            return std::nullopt;
        }
        if (journal_.Ended) {
            return Fail(line, N_("a record after the end record"));
        }
        std::string_view rest = text;
        const std::string_view key = Word(rest);
        static constexpr std::string_view kHeaderKeys[] = {"key",         "old-base",    "new-base",
                                                           "old-base-id", "new-base-id", "order",
                                                           "table",       "started"};
        if (std::find(std::begin(kHeaderKeys), std::end(kHeaderKeys), key) !=
            std::end(kHeaderKeys)) {
            if (headerDone_) {
                return Fail(line, N_("a bad header line"));
            }
            if (!seen_.insert(std::string(key)).second) {
                return Fail(line, N_("the header key %1 comes a second time"), {std::string(key)});
            }
        }
        if (key == "key") {
            if (version_ != 2 || line != 2 || rest.size() != 16) {
                return Fail(line, N_("a bad header line"));
            }
            journal_.Header.KeyId = rest;
            return std::nullopt;
        }
        if (key == "old-base-id" || key == "new-base-id") {
            const bool old = key == "old-base-id";
            if (version_ != 2 ||
                !ReadIdentity(rest, old ? journal_.Header.OldId : journal_.Header.NewId)) {
                return Fail(line, N_("a bad header line"));
            }
            (old ? journal_.Header.OldIdLine : journal_.Header.NewIdLine) = line;
            return std::nullopt;
        }
        if (key == "old-base" || key == "new-base") {
            std::string value;
            if (headerDone_ || !ReadQuoted(rest, value) || !rest.empty()) {
                return Fail(line, N_("a bad header line"));
            }
            if (!FitBase(value)) {
                return Fail(line,
                            N_("the run's directory must be a full path and not a root directory"));
            }
            (key == "old-base" ? journal_.Header.OldBase : journal_.Header.NewBase) = value;
            (key == "old-base" ? haveOld_ : haveNew_) = true;
            return std::nullopt;
        }
        if (key == "table") {
            // A record of how the names were made; any one word, so that a journal of
            // a later table reads too.
            if (rest.empty() || rest.find(' ') != std::string_view::npos) {
                return Fail(line, N_("a bad header line"));
            }
            journal_.Header.Table = rest;
            return std::nullopt;
        }
        if (key == "order" || key == "started") {
            if (headerDone_ || rest.empty()) {
                return Fail(line, N_("a bad header line"));
            }
            if (key == "order" && rest != "window" && rest != "children-first" && rest != "undo") {
                return Fail(line, N_("unknown order: %1"), {std::string(rest)});
            }
            (key == "order" ? journal_.Header.Order : journal_.Header.Started) = rest;
            return std::nullopt;
        }
        if (!headerDone_) {
            if (auto error = FinishHeader(line)) {
                return error;
            }
        }
        if (key == "intent") {
            return Intent(line, rest);
        }
        if (key == "done" || key == "failed") {
            return Outcome(line, key == "done", rest);
        }
        if (key == "end") {
            if (numbers_.AnyPending()) {
                return Fail(line, N_("an end record before the outcome of rename %1"),
                            {std::to_string(intents_[numbers_.FirstPending()].Number)});
            }
            journal_.Ended = true;
            return std::nullopt;
        }
        return Fail(line, N_("unknown record"));
    }

    // The steps in the order their renames ended, those without an outcome last.
    void PutStepsInOrder() {
        journal_.Steps.reserve(intents_.size());
        for (const std::size_t i : completed_) {
            journal_.Steps.push_back(std::move(intents_[i]));
        }
        for (JournalStep& step : intents_) {
            if (step.State == StepState::Pending) {
                journal_.Steps.push_back(std::move(step));
            }
        }
    }

    std::optional<JournalError> Intent(std::size_t line, std::string_view rest) {
        JournalStep step;
        step.Line = line;
        std::size_t number = 0;
        const bool numbered = Number(Word(rest), number);
        const std::string_view kind = Word(rest);
        if (!numbered || (kind != "file" && kind != "dir") || !ReadQuoted(rest, step.Old) ||
            !SkipSpace(rest) || !ReadQuoted(rest, step.New) || !rest.empty()) {
            return Fail(line, BadRecord(), {"intent"});
        }
        if (!numbers_.Intend(number, intents_.size())) {
            return Fail(line, N_("rename %1 is intended a second time"), {std::to_string(number)});
        }
        if (!LiesBelow(journal_.Header.OldBase, step.Old) ||
            !LiesBelow(journal_.Header.NewBase, step.New)) {
            return Fail(line, N_("the path does not lie in the directory the run renamed in"));
        }
        step.Number = number;
        step.Directory = kind == "dir";
        intents_.push_back(std::move(step));
        return std::nullopt;
    }

    std::optional<JournalError> Outcome(std::size_t line, bool done, std::string_view rest) {
        std::size_t number = 0;
        if (!Number(Word(rest), number)) {
            return Fail(line, N_("a bad rename number"));
        }
        const std::size_t intent = numbers_.PendingIntent(number);
        if (intent == RenameNumbers::kNone) {
            return Fail(line,
                        N_("the outcome of rename %1, which was not intended or has its outcome "
                           "already"),
                        {std::to_string(number)});
        }
        JournalStep& step = intents_[intent];
        if (done) {
            if (!rest.empty()) {
                return Fail(line, BadRecord(), {"done"});
            }
            step.State = StepState::Done;
        } else {
            std::size_t error = 0;
            if (!Number(Word(rest), error) || error == 0 || error > 4095) {
                return Fail(line, BadRecord(), {"failed"});
            }
            step.State = StepState::Failed;
            step.Error = static_cast<int>(error);
        }
        completed_.push_back(intent);
        numbers_.Settle(number);
        return std::nullopt;
    }

    std::string_view bytes_;
    Journal& journal_;
    std::vector<JournalStep> intents_;   // in the order of their intents
    std::vector<std::size_t> completed_; // indexes into intents_, in the order of outcomes
    RenameNumbers numbers_{0};
    bool haveOld_ = false;
    bool haveNew_ = false;
    bool headerDone_ = false;
    const JournalTrust& trust_;
    std::unique_ptr<crypto::HmacSha256> mac_; // null when the tags go unchecked
    bool tagsChecked_ = false;                // by TagChecks, past the first line
    Tag chain_{};                             // the tag of the last line
    int version_ = 0;
    std::unordered_set<std::string> seen_; // the header's keys so far
};

} // namespace

std::string QuotePath(std::string_view bytes) {
    std::string out;
    AppendQuotedPath(out, bytes);
    return out;
}

void AppendQuotedPath(std::string& out, std::string_view bytes) {
    out.push_back('"');
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            if (b == '\\' || b == '"') {
                out.push_back('\\');
                out.push_back(static_cast<char>(b));
            } else if (b < 0x20 || b == 0x7F) {
                AppendHex(out, b);
            } else {
                out.push_back(static_cast<char>(b));
            }
            ++i;
            continue;
        }
        char32_t code = 0;
        const std::size_t length = Utf8Sequence(bytes.substr(i), code);
        if (length == 0) {
            AppendHex(out, b);
            ++i;
        } else if (Invisible(code)) {
            for (std::size_t k = 0; k < length; ++k) {
                AppendHex(out, static_cast<unsigned char>(bytes[i + k]));
            }
            i += length;
        } else {
            out.append(bytes.substr(i, length));
            i += length;
        }
    }
    out.push_back('"');
}

std::optional<JournalError> ParseJournal(std::string_view bytes, Journal& journal,
                                         const JournalTrust& trust) {
    journal = Journal{};
    Parser parser(bytes, journal, trust);
    return parser.Run();
}

std::string AuthenticateLines(std::string_view text, const JournalKey& key) {
    crypto::HmacSha256 mac(key.Secret);
    Tag chain{};
    std::string out;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(start, end - start);
        chain = TagOf(mac, chain, line);
        out.append(line);
        AppendTag(out, chain);
        out.push_back('\n');
        start = end + 1;
    }
    return out;
}

JournalWriter::JournalWriter(std::unique_ptr<fs::NewFile> file, std::string path,
                             const JournalKey& key)
    : file_(std::move(file)), path_(std::move(path)),
      mac_(std::make_unique<crypto::HmacSha256>(key.Secret)), keyId_(key.Id),
      syncer_([this] { SyncEverySecond(); }) {}

void JournalWriter::AppendTagged(std::string& out, std::size_t from) {
    Tag chain{};
    std::copy(chain_.begin(), chain_.end(), chain.begin());
    chain = TagOf(*mac_, chain, std::string_view(out).substr(from));
    std::copy(chain.begin(), chain.end(), chain_.begin());
    AppendTag(out, chain);
    out.push_back('\n');
}

void JournalWriter::Line(std::string& out, std::string_view line) {
    const std::size_t from = out.size();
    out.append(line);
    AppendTagged(out, from);
}

JournalWriter::~JournalWriter() {
    Flush();
    StopSyncing();
}

void JournalWriter::SyncEverySecond() {
    std::unique_lock lock(syncMutex_);
    while (!syncCondition_.wait_for(lock, std::chrono::seconds(1), [this] { return stopSync_; })) {
        if (const Result<void> synced = file_->SyncData(); !synced.Ok()) {
            syncError_ = synced.Error().Code;
            return;
        }
    }
}

void JournalWriter::StopSyncing() {
    {
        const std::lock_guard lock(syncMutex_);
        stopSync_ = true;
    }
    syncCondition_.notify_one();
    if (syncer_.joinable()) {
        syncer_.join();
    }
}

std::unique_ptr<JournalWriter> JournalWriter::Create(const std::string& path, const JournalKey& key,
                                                     int& error) {
    Result<std::unique_ptr<fs::NewFile>> file = fs::NewFile::Create(path);
    if (!file.Ok()) {
        error = file.Error().Code;
        return nullptr;
    }
    return std::unique_ptr<JournalWriter>(new JournalWriter(std::move(file.Value()), path, key));
}

std::unique_ptr<JournalWriter> JournalWriter::CreateIn(const std::string& directory,
                                                       const timespec& start, const JournalKey& key,
                                                       int& error) {
    error = fs::MakeDirectories(directory);
    if (error != 0) {
        return nullptr;
    }
    const fs::CivilTime utc = fs::CivilFromSeconds(start.tv_sec);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04lld%02d%02dT%02d%02d%02d",
                  static_cast<long long>(utc.Year), utc.Month, utc.Day, utc.Hour, utc.Minute,
                  utc.Second);
    char micro[32];
    std::snprintf(micro, sizeof micro, ".%06ldZ", start.tv_nsec / 1000);
    const bool separated = !directory.empty() && paths::IsSeparator(directory.back());
    const std::string stem =
        directory + (separated ? "" : std::string(1, paths::kSeparator)) + stamp + micro;
    for (int n = 1; n < 1000; ++n) {
        std::string path = stem;
        if (n > 1) {
            path += '-';
            path += std::to_string(n);
        }
        path += ".journal";
        auto writer = Create(path, key, error);
        if (writer) {
            fs::SyncDirectory(directory);
            return writer;
        }
        if (error != EEXIST) {
            return nullptr;
        }
    }
    return nullptr;
}

bool JournalWriter::Put(const std::string& record) {
    if (error_ != 0) {
        return false;
    }
    if (const Result<void> written = file_->Write(record); !written.Ok()) {
        error_ = written.Error().Code;
        return false;
    }
    if (const int syncError = syncError_.load(std::memory_order_relaxed); syncError != 0) {
        error_ = syncError;
        return false;
    }
    return true;
}

bool JournalWriter::Header(const JournalHeader& header, std::string_view undoCommand) {
    std::string text;
    Line(text, kJournalMagic);
    Line(text, "key " + keyId_);
    Line(text, "# Every rename: an intent line before it, then done or failed after it.");
    Line(text, undoCommand.empty() ? std::string("# Undo with the program that wrote it.")
                                   : "# Undo with: " + std::string(undoCommand) + " THIS-FILE");
    Line(text, "old-base " + QuotePath(header.OldBase));
    Line(text, "old-base-id " + IdentityText(header.OldId));
    Line(text, "new-base " + QuotePath(header.NewBase));
    Line(text, "new-base-id " + IdentityText(header.NewId));
    Line(text, "order " + header.Order);
    if (!header.Table.empty()) {
        Line(text, "table " + header.Table);
    }
    Line(text, "started " + header.Started);
    return Put(text);
}

namespace {

void AppendNumber(std::string& out, std::size_t number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, end);
}

} // namespace

bool JournalWriter::Intent(std::size_t number, bool directory, std::string_view oldPath,
                           std::string_view newPath) {
    QueueIntent(number, directory, oldPath, newPath);
    return Flush();
}

bool JournalWriter::QueueIntent(std::size_t number, bool directory, std::string_view oldPath,
                                std::string_view newPath) {
    // One buffer for every record, so that a record costs no allocation.
    const std::size_t from = outcome_.size();
    outcome_ += "intent ";
    AppendNumber(outcome_, number);
    outcome_ += directory ? " dir " : " file ";
    AppendQuotedPath(outcome_, oldPath);
    outcome_.push_back(' ');
    AppendQuotedPath(outcome_, newPath);
    AppendTagged(outcome_, from);
    return error_ == 0;
}

bool JournalWriter::Done(std::size_t number) {
    const std::size_t from = outcome_.size();
    outcome_ += "done ";
    AppendNumber(outcome_, number);
    AppendTagged(outcome_, from);
    return error_ == 0;
}

bool JournalWriter::Failed(std::size_t number, int error, std::string_view reason) {
    // An errno value, whatever the system's own code was (its text keeps that).
    Line(outcome_, "failed " + std::to_string(number) + " " + std::to_string(ErrnoOf(error)) + " " +
                       ErrnoName(error) + " " + QuotePath(reason));
    return error_ == 0;
}

bool JournalWriter::Flush() {
    if (outcome_.empty()) {
        return error_ == 0;
    }
    // The buffer keeps its room for the records after these.
    const bool put = Put(outcome_);
    outcome_.clear();
    return put;
}

bool JournalWriter::End(std::size_t renamed, std::size_t failed, std::string_view stopped) {
    std::string text = std::move(outcome_);
    outcome_.clear();
    std::string end =
        "end renamed " + std::to_string(renamed) + " failed " + std::to_string(failed);
    if (!stopped.empty()) {
        end += " stopped " + std::string(stopped);
    }
    Line(text, end);
    if (!Put(text)) {
        return false;
    }
    if (const Result<void> synced = file_->Sync(); !synced.Ok()) {
        error_ = synced.Error().Code;
        return false;
    }
    return true;
}

std::string DefaultJournalDirectory() {
    std::string directory = process::StateDirectory();
    if (directory.empty()) {
        return {};
    }
    if (!paths::IsSeparator(directory.back())) {
        directory.push_back(paths::kSeparator);
    }
    return directory + "plavun";
}

std::string UtcTimeText(const timespec& time) {
    const fs::CivilTime utc = fs::CivilFromSeconds(time.tv_sec);
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02d:%02dZ",
                  static_cast<long long>(utc.Year), utc.Month, utc.Day, utc.Hour, utc.Minute,
                  utc.Second);
    return text;
}

std::optional<std::int64_t> ParseUtcTime(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SSZ, every field its digits.
    constexpr std::string_view kForm = "0000-00-00T00:00:00Z";
    if (text.size() != kForm.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < kForm.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kForm[i] == '0' ? !digit : text[i] != kForm[i]) {
            return std::nullopt;
        }
    }
    const auto field = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) {
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    fs::CivilTime time;
    time.Year = field(0, 4);
    time.Month = field(5, 2);
    time.Day = field(8, 2);
    time.Hour = field(11, 2);
    time.Minute = field(14, 2);
    time.Second = field(17, 2);
    if (time.Month < 1 || time.Month > 12 || time.Day < 1 || time.Day > 31 || time.Hour > 23 ||
        time.Minute > 59 || time.Second > 60) {
        return std::nullopt;
    }
    return fs::SecondsFromCivil(time);
}

std::string ErrnoName(int error) {
    const int value = ErrnoOf(error);
    std::string name = process::ErrnoName(value);
    return !name.empty() ? name : "errno" + std::to_string(value);
}

} // namespace plavun::rename
