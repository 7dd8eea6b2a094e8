#pragma once
// A compiled message catalogue (GNU gettext's .mo format) read from its bytes: each
// message's translation by its original text, plural forms chosen by the catalogue's
// own Plural-Forms rule. For a platform whose C library has no gettext (Windows), which
// carries its catalogues in the program.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plavun {

class MessageCatalogue {
public:
    // The catalogue in `bytes` (kept by reference: they must outlive it); empty when
    // they are no catalogue (a wrong magic number, offsets out of bounds).
    explicit MessageCatalogue(std::string_view bytes);
    ~MessageCatalogue();
    MessageCatalogue(const MessageCatalogue&) = delete;
    MessageCatalogue& operator=(const MessageCatalogue&) = delete;

    bool Empty() const { return messages_.empty(); }

    // The translation of `original`; null when the catalogue has none.
    const char* Find(std::string_view original) const;
    // The form for `n` of a message with plural forms (`singular` is its original);
    // null when the catalogue has none.
    const char* FindPlural(std::string_view singular, unsigned long n) const;

    // The form a count takes by the catalogue's rule ("Plural-Forms: nplurals=3;
    // plural=(n==1) ? 0 : ..."); 0 and 1 by the English rule when it has none.
    unsigned long PluralIndex(unsigned long n) const;

    // A Plural-Forms rule, parsed (MessageCatalogue.cpp).
    struct Expression;

private:
    // Each original (for plural messages its singular) to its translations, NUL-separated.
    std::unordered_map<std::string_view, std::string_view> messages_;
    std::unique_ptr<Expression> plural_;
    unsigned long forms_ = 2;
};

} // namespace plavun
