// The .mo format: a header of 32-bit words (magic, revision, count, the offsets of the
// table of originals and of translations), each table entry a length and an offset
// (of a string that a NUL ends);
// an original with plural forms is "singular\0plural", its translation the forms one
// after another, NUL-separated. The empty original's translation is the header, whose
// Plural-Forms line holds a C expression in n, evaluated here by a small parser of
// that grammar (?:, ||, &&, ==, !=, <, <=, >, >=, +, -, *, /, %, !, parentheses).

#include "core/MessageCatalogue.h"

#include <cstring>

namespace plavun {

struct MessageCatalogue::Expression {
    enum class Op { Number, N, Not, Binary, Choose } Kind = Op::Number;
    unsigned long Value = 0;
    std::string Operator; // Binary
    std::unique_ptr<Expression> A, B, C;

    unsigned long Eval(unsigned long n) const {
        switch (Kind) {
        case Op::Number:
            return Value;
        case Op::N:
            return n;
        case Op::Not:
            return A->Eval(n) == 0 ? 1 : 0;
        case Op::Choose:
            return A->Eval(n) != 0 ? B->Eval(n) : C->Eval(n);
        case Op::Binary:
            break;
        }
        const unsigned long a = A->Eval(n);
        if (Operator == "&&") {
            return a != 0 && B->Eval(n) != 0 ? 1 : 0;
        }
        if (Operator == "||") {
            return a != 0 || B->Eval(n) != 0 ? 1 : 0;
        }
        const unsigned long b = B->Eval(n);
        if (Operator == "==")
            return a == b ? 1 : 0;
        if (Operator == "!=")
            return a != b ? 1 : 0;
        if (Operator == "<")
            return a < b ? 1 : 0;
        if (Operator == "<=")
            return a <= b ? 1 : 0;
        if (Operator == ">")
            return a > b ? 1 : 0;
        if (Operator == ">=")
            return a >= b ? 1 : 0;
        if (Operator == "+")
            return a + b;
        if (Operator == "-")
            return a - b;
        if (Operator == "*")
            return a * b;
        if (Operator == "/")
            return b == 0 ? 0 : a / b;
        if (Operator == "%")
            return b == 0 ? 0 : a % b;
        return 0;
    }
};

namespace {

using Expression = std::unique_ptr<MessageCatalogue::Expression>;

// A recursive-descent parser of a Plural-Forms expression; null on any error. A rule
// nested deeper or made of more parts than any language's (the longest have some 40)
// is refused, so that neither parsing nor evaluating it runs down the stack.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    Expression Parse() {
        Expression e = Choose();
        Space();
        return e && at_ == text_.size() ? std::move(e) : nullptr;
    }

private:
    void Space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) {
            ++at_;
        }
    }
    bool Eat(std::string_view token) {
        Space();
        if (text_.substr(at_, token.size()) == token) {
            at_ += token.size();
            return true;
        }
        return false;
    }
    static constexpr int kMaxDepth = 64;
    static constexpr std::size_t kMaxNodes = 512;

    // Counts the nesting of a call for as long as it runs.
    struct Nested {
        explicit Nested(int& depth) : depth_(depth) { ++depth_; }
        ~Nested() { --depth_; }
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;
        int& depth_;
    };

    // A new node of the expression; null past the budget.
    Expression Node() {
        if (++nodes_ > kMaxNodes) {
            return nullptr;
        }
        return std::make_unique<MessageCatalogue::Expression>();
    }

    Expression Binary(std::string op, Expression a, Expression b) {
        if (!a || !b) {
            return nullptr;
        }
        Expression e = Node();
        if (!e) {
            return nullptr;
        }
        e->Kind = MessageCatalogue::Expression::Op::Binary;
        e->Operator = std::move(op);
        e->A = std::move(a);
        e->B = std::move(b);
        return e;
    }
    Expression Choose() {
        const Nested nested(depth_);
        if (depth_ > kMaxDepth) {
            return nullptr;
        }
        Expression condition = Level(0);
        if (!condition || !Eat("?")) {
            return condition;
        }
        Expression yes = Choose();
        if (!yes || !Eat(":")) {
            return nullptr;
        }
        Expression no = Choose();
        Expression e = no ? Node() : nullptr;
        if (!e) {
            return nullptr;
        }
        e->Kind = MessageCatalogue::Expression::Op::Choose;
        e->A = std::move(condition);
        e->B = std::move(yes);
        e->C = std::move(no);
        return e;
    }
    // The binary operators by precedence, loosest first; two-character ones before the
    // one-character ones they begin with.
    Expression Level(std::size_t level) {
        static const std::vector<std::vector<std::string_view>> kLevels = {
            {"||"}, {"&&"}, {"==", "!="}, {"<=", ">=", "<", ">"}, {"+", "-"}, {"*", "/", "%"}};
        if (level == kLevels.size()) {
            return Unary();
        }
        Expression left = Level(level + 1);
        for (;;) {
            bool matched = false;
            for (const std::string_view op : kLevels[level]) {
                if (Eat(op)) {
                    left = Binary(std::string(op), std::move(left), Level(level + 1));
                    matched = true;
                    break;
                }
            }
            if (!matched || !left) {
                return left;
            }
        }
    }
    Expression Unary() {
        const Nested nested(depth_);
        if (depth_ > kMaxDepth) {
            return nullptr;
        }
        if (Eat("!")) {
            Expression operand = Unary();
            Expression e = operand ? Node() : nullptr;
            if (!e) {
                return nullptr;
            }
            e->Kind = MessageCatalogue::Expression::Op::Not;
            e->A = std::move(operand);
            return e;
        }
        if (Eat("(")) {
            Expression inner = Choose();
            return inner && Eat(")") ? std::move(inner) : nullptr;
        }
        Space();
        Expression e = Node();
        if (!e) {
            return nullptr;
        }
        if (at_ < text_.size() && text_[at_] == 'n') {
            ++at_;
            e->Kind = MessageCatalogue::Expression::Op::N;
            return e;
        }
        if (at_ >= text_.size() || text_[at_] < '0' || text_[at_] > '9') {
            return nullptr;
        }
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
            e->Value = e->Value * 10 + static_cast<unsigned long>(text_[at_++] - '0');
        }
        return e;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    int depth_ = 0;
    std::size_t nodes_ = 0;
};

} // namespace

MessageCatalogue::MessageCatalogue(std::string_view bytes) {
    const auto word = [&](std::size_t offset, bool swapped, std::uint32_t& out) {
        if (offset + 4 > bytes.size()) {
            return false;
        }
        unsigned char b[4];
        std::memcpy(b, bytes.data() + offset, 4);
        out = swapped ? (std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 |
                         std::uint32_t{b[2]} << 8 | b[3])
                      : (std::uint32_t{b[3]} << 24 | std::uint32_t{b[2]} << 16 |
                         std::uint32_t{b[1]} << 8 | b[0]);
        return true;
    };
    std::uint32_t magic = 0;
    if (!word(0, false, magic)) {
        return;
    }
    const bool swapped = magic == 0xDE120495u;
    if (magic != 0x950412DEu && !swapped) {
        return;
    }
    std::uint32_t count = 0, originals = 0, translations = 0;
    if (!word(8, swapped, count) || !word(12, swapped, originals) ||
        !word(16, swapped, translations)) {
        return;
    }
    // Each string is followed by a NUL its length leaves out, which the texts given out
    // end with: a string without it (a file cut short) makes the bytes no catalogue.
    const auto string = [&](std::uint32_t table, std::uint32_t i, std::string_view& out) {
        std::uint32_t length = 0, offset = 0;
        if (!word(table + 8ull * i, swapped, length) ||
            !word(table + 8ull * i + 4, swapped, offset) ||
            std::size_t{offset} + length >= bytes.size() || bytes[offset + length] != '\0') {
            return false;
        }
        out = bytes.substr(offset, length);
        return true;
    };
    std::unordered_map<std::string_view, std::string_view> messages;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string_view original, translation;
        if (!string(originals, i, original) || !string(translations, i, translation)) {
            return;
        }
        // A plural message is found by its singular.
        messages[original.substr(0, original.find('\0'))] = translation;
    }
    messages_ = std::move(messages);
    const auto header = messages_.find(std::string_view());
    if (header == messages_.end()) {
        return;
    }
    const std::string_view text = header->second;
    const std::size_t at = text.find("Plural-Forms:");
    if (at == std::string_view::npos) {
        return;
    }
    const std::string_view line = text.substr(at, text.find('\n', at) - at);
    const std::size_t nplurals = line.find("nplurals=");
    const std::size_t plural =
        line.find("plural=", nplurals == std::string_view::npos ? 0 : nplurals + 9);
    if (nplurals == std::string_view::npos || plural == std::string_view::npos) {
        return;
    }
    forms_ = 0;
    for (std::size_t i = nplurals + 9; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        forms_ = forms_ * 10 + static_cast<unsigned long>(line[i] - '0');
    }
    std::string_view rule = line.substr(plural + 7);
    rule = rule.substr(0, rule.find(';'));
    plural_ = Parser(rule).Parse();
    if (forms_ == 0) {
        forms_ = 2;
        plural_.reset();
    }
}

MessageCatalogue::~MessageCatalogue() = default;

const char* MessageCatalogue::Find(std::string_view original) const {
    if (original.empty()) {
        return nullptr; // the header
    }
    const auto it = messages_.find(original);
    return it == messages_.end() || it->second.empty() ? nullptr : it->second.data();
}

unsigned long MessageCatalogue::PluralIndex(unsigned long n) const {
    const unsigned long index = plural_ ? plural_->Eval(n) : (n == 1 ? 0 : 1);
    return index < forms_ ? index : 0;
}

const char* MessageCatalogue::FindPlural(std::string_view singular, unsigned long n) const {
    const auto it = messages_.find(singular);
    if (it == messages_.end()) {
        return nullptr;
    }
    std::string_view forms = it->second;
    for (unsigned long i = PluralIndex(n); i > 0; --i) {
        const std::size_t end = forms.find('\0');
        if (end == std::string_view::npos) {
            return nullptr;
        }
        forms.remove_prefix(end + 1);
    }
    return forms.empty() ? nullptr : forms.data();
}

} // namespace plavun
