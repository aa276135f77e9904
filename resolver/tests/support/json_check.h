// A strict JSON well-formedness check for the answers (RFC 8259 grammar,
// no extensions), so a test can tell that a page value did not break out of
// its string.
#pragma once

#include <cctype>
#include <string_view>

namespace linkprobe_test {

class JsonCheck {
public:
    // Parses exactly one value with optional whitespace around it, then requires the whole text to
    // be consumed, so "{} x" or "1 2" returns false.
    static bool IsValid(std::string_view text) {
        JsonCheck check(text);
        check.Space();
        if (!check.Value())
            return false;
        check.Space();
        return check.pos_ == text.size();
    }

private:
    // Private, so a check object only exists inside IsValid and always starts at position 0 with
    // depth 0.
    explicit JsonCheck(std::string_view text) : text_(text) {}

    bool More() const { return pos_ < text_.size(); }
    char Peek() const { return More() ? text_[pos_] : '\0'; }
    void Space() {
        while (More() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) {
            ++pos_;
        }
    }
    // Advances only on a match; past the end Peek gives '\0', and the More test keeps a '\0'
    // argument from matching there.
    bool Eat(char c) {
        if (Peek() != c || !More())
            return false;
        ++pos_;
        return true;
    }
    // substr clamps at the end of the text, so a truncated word such as "tru" compares unequal and
    // fails.
    bool Literal(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word)
            return false;
        pos_ += word.size();
        return true;
    }
    bool Value() {
        if (++depth_ > 200)
            return false;
        bool ok = false;
        switch (Peek()) {
            case '{':
                ok = Object();
                break;
            case '[':
                // Dispatches on the first character and tries anything else as a number, so a
                // stray '}', ',' or the end of text fails in Number. Each call raises depth_ on
                // entry and lowers it on return, so a value nested more than 200 deep, such as 201
                // opening brackets, returns false instead of recursing further.
                ok = Array();
                break;
            case '"':
                ok = String();
                break;
            case 't':
                ok = Literal("true");
                break;
            case 'f':
                ok = Literal("false");
                break;
            case 'n':
                ok = Literal("null");
                break;
            default:
                ok = Number();
                break;
        }
        --depth_;
        return ok;
    }
    // Callers reach this only on '{'. Keys must be strings, so a trailing comma as in {"a":1,}
    // fails when String sees '}'.
    bool Object() {
        Eat('{');
        Space();
        if (Eat('}'))
            return true;
        for (;;) {
            Space();
            if (!String())
                return false;
            Space();
            if (!Eat(':'))
                return false;
            Space();
            if (!Value())
                return false;
            Space();
            if (Eat('}'))
                return true;
            if (!Eat(','))
                return false;
        }
    }
    // Callers reach this only on '['; a trailing comma as in [1,] fails because Value hands ']' to
    // Number.
    bool Array() {
        Eat('[');
        Space();
        if (Eat(']'))
            return true;
        for (;;) {
            Space();
            if (!Value())
                return false;
            Space();
            if (Eat(']'))
                return true;
            if (!Eat(','))
                return false;
        }
    }
    bool String() {
        if (!Eat('"'))
            return false;
        while (More()) {
            const auto c = static_cast<unsigned char>(text_[pos_++]);
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (!More())
                    return false;
                const char e = text_[pos_++];
                if (e == 'u') {
                    for (int i = 0; i < 4; ++i) {
                        if (!More() || !std::isxdigit(static_cast<unsigned char>(text_[pos_++]))) {
                            return false;
                        }
                    }
                } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                    return false;
                }
            }
        }
        return false;
    }
    // A leading zero is taken alone, so "01" reads only "0" and the "1" then fails in the caller.
    // A '.' or exponent must be followed by a digit, and a leading '+' fails.
    bool Number() {
        const size_t start = pos_;
        Eat('-');
        if (!std::isdigit(static_cast<unsigned char>(Peek())))
            return false;
        if (!Eat('0')) {
            while (std::isdigit(static_cast<unsigned char>(Peek())))
                ++pos_;
        }
        if (Eat('.')) {
            if (!std::isdigit(static_cast<unsigned char>(Peek())))
                return false;
            while (std::isdigit(static_cast<unsigned char>(Peek())))
                ++pos_;
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++pos_;
            if (Peek() == '+' || Peek() == '-')
                ++pos_;
            if (!std::isdigit(static_cast<unsigned char>(Peek())))
                return false;
            while (std::isdigit(static_cast<unsigned char>(Peek())))
                ++pos_;
        }
        return pos_ > start;
    }

    std::string_view text_;
    size_t pos_ = 0;
    // Current nesting of Value calls; it is back to zero whenever IsValid finishes a top-level
    // value.
    int depth_ = 0;
};

}  // namespace linkprobe_test
