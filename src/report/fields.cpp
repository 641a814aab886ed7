#include "report/fields.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

namespace terva::report::fields {

namespace {

// Room for the longest number text an edit can build: a sign, up to 309 integer digits of the
// largest double or kMaxWidth digits before the point, the point, kMaxDigits + 1 decimals.
constexpr int kScratch = 640;

void right_justify(char* out, int width, const char* text, int length) {
    if (length > width) {
        edit_overflow(out, width);
        return;
    }
    std::memset(out, ' ', static_cast<std::size_t>(width - length));
    std::memcpy(out + (width - length), text, static_cast<std::size_t>(length));
}

// NaN and infinities print as words; true when the value was one of them.
bool edit_non_finite(char* out, int width, double value) {
    if (std::isnan(value)) {
        right_justify(out, width, "NaN", 3);
        return true;
    }
    if (!std::isinf(value)) return false;
    const bool negative = value < 0.0;
    const std::string_view word = width >= 8 + (negative ? 1 : 0) ? (negative ? "-Infinity" : "Infinity")
                                                                   : (negative ? "-Inf" : "Inf");
    right_justify(out, width, word.data(), static_cast<int>(word.size()));
    return true;
}

// True when `a` (finite, not negative) lies exactly half way between two multiples of 10**q, so
// that rounding at that position is a tie. With a = m * 2**e and m odd, a / 10**q is an odd
// number of halves exactly when e == q - 1 and, for q > 0, 5**q divides m.
bool is_tie(double a, int q) {
    if (a == 0.0) return false;
    int e = 0;
    const double fraction = std::frexp(a, &e);  // a = fraction * 2**e, fraction in [0.5, 1)
    auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    e -= 53;
    const int zeros = std::countr_zero(m);
    m >>= zeros;
    e += zeros;
    if (e != q - 1) return false;
    if (q <= 0) return true;
    if (q > 22) return false;  // 5**23 exceeds any 53-bit odd mantissa
    std::uint64_t five_power = 1;
    for (int i = 0; i < q; ++i) five_power *= 5;
    return m % five_power == 0;
}

// Adds one unit in the last place of a text of digits with at most one point. Returns the new
// length: a carry out of the first digit puts a '1' in front.
int increment_last_digit(char* text, int length) {
    for (int i = length - 1; i >= 0; --i) {
        if (text[i] == '.') continue;
        if (text[i] != '9') {
            ++text[i];
            return length;
        }
        text[i] = '0';
    }
    std::memmove(text + 1, text, static_cast<std::size_t>(length));
    text[0] = '1';
    return length + 1;
}

// |a| rounded half away from zero to `decimals` places, written to `out` as "III.FFF" (the
// point ends the text when decimals is 0). Returns the length, or -1 when the value has more
// than `max_integer_digits` digits before the point and cannot fit anyway.
int fixed_digits(double a, int decimals, int max_integer_digits, char* out) {
    if (max_integer_digits < 309 && a >= power_of_ten(max_integer_digits)) return -1;
    char* const end = out + kScratch - 2;
    int length = 0;
    if (is_tie(a, -decimals)) {
        // The value has exactly one more decimal, a 5: write it exactly, drop it and round up.
        length = static_cast<int>(std::to_chars(out, end, a, std::chars_format::fixed, decimals + 1).ptr - out);
        --length;
        if (decimals == 0) --length;  // the point before the dropped 5
        length = increment_last_digit(out, length);
    } else {
        length = static_cast<int>(std::to_chars(out, end, a, std::chars_format::fixed, decimals).ptr - out);
    }
    if (decimals == 0) out[length++] = '.';
    return length;
}

// |a| (positive, finite) rounded half away from zero to p significant digits: the digits go
// to out[0..p) and the result is the decimal exponent of the first one (a = d.ddd * 10**X).
int significant_digits(double a, int p, char* out) {
    char text[kScratch];
    char* const end = text + kScratch;
    auto scientific = [&](int precision, int& exponent) {
        char* stop = std::to_chars(text, end, a, std::chars_format::scientific, precision).ptr;
        char* e = static_cast<char*>(std::memchr(text, 'e', static_cast<std::size_t>(stop - text)));
        const char* first = e + 1;
        if (*first == '+') ++first;
        std::from_chars(first, stop, exponent);
        int count = 0;
        for (const char* c = text; c < e; ++c)
            if (*c != '.') out[count++] = *c;
        return count;
    };
    int exponent = 0;
    scientific(p - 1, exponent);
    if (is_tie(a, exponent - p + 1)) {
        // Exactly p+1 significant digits ending in 5: written exactly, then rounded up.
        scientific(p, exponent);
        if (increment_last_digit(out, p) > p) ++exponent;  // 99.95 -> 100.0: one digit more
    }
    return exponent;
}

}  // namespace

double power_of_ten(int n) {
    constexpr int kLowest = -323;
    constexpr int kHighest = 308;
    static const std::array<double, kHighest - kLowest + 1> table = [] {
        std::array<double, kHighest - kLowest + 1> t{};
        for (int k = kLowest; k <= kHighest; ++k) {
            char text[8] = "1e";
            const char* stop = std::to_chars(text + 2, text + sizeof text, k).ptr;
            std::from_chars(text, stop, t[static_cast<std::size_t>(k - kLowest)]);
        }
        return t;
    }();
    if (n < kLowest) return 0.0;
    if (n > kHighest) return std::numeric_limits<double>::infinity();
    return table[static_cast<std::size_t>(n - kLowest)];
}

void edit_overflow(char* out, int width) { std::memset(out, '*', static_cast<std::size_t>(width)); }

void edit_integer(char* out, int width, int min_digits, long long value) {
    if (value == 0 && min_digits == 0) {
        std::memset(out, ' ', static_cast<std::size_t>(width));
        return;
    }
    const bool negative = value < 0;
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    char digits[24];
    const int count = static_cast<int>(std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
    const int zeros = min_digits > count ? min_digits - count : 0;
    const int length = (negative ? 1 : 0) + zeros + count;
    if (length > width) {
        edit_overflow(out, width);
        return;
    }
    char* p = out;
    std::memset(p, ' ', static_cast<std::size_t>(width - length));
    p += width - length;
    if (negative) *p++ = '-';
    std::memset(p, '0', static_cast<std::size_t>(zeros));
    p += zeros;
    std::memcpy(p, digits, static_cast<std::size_t>(count));
}

void edit_fixed(char* out, int width, int decimals, double value) {
    if (edit_non_finite(out, width, value)) return;
    char text[kScratch];
    int length = 0;
    if (std::signbit(value)) text[length++] = '-';
    const int digits = fixed_digits(std::fabs(value), decimals, width, text + length);
    if (digits < 0) {
        edit_overflow(out, width);
        return;
    }
    // "0.5" may lose its zero when the field is too narrow; "0." (no decimals) keeps it.
    char* const number = text + length;
    if (length + digits > width && decimals > 0 && number[0] == '0' && number[1] == '.') {
        std::memmove(number, number + 1, static_cast<std::size_t>(digits - 1));
        length += digits - 1;
    } else {
        length += digits;
    }
    right_justify(out, width, text, length);
}

void edit_exponent(char* out, int width, int digits, int exponent_digits, int scale, char letter,
                   double value) {
    if (edit_non_finite(out, width, value)) return;
    if (scale <= -digits || scale >= digits + 2) {
        edit_overflow(out, width);
        return;
    }
    const int significant = scale <= 0 ? digits + scale : digits + 1;
    char mantissa[kScratch];
    int exponent = 0;
    const double a = std::fabs(value);
    if (a == 0.0) {
        std::memset(mantissa, '0', static_cast<std::size_t>(significant));
    } else {
        // a = 0.ddd * 10**(X+1); the scale factor moves k digits before the point.
        exponent = significant_digits(a, significant, mantissa) + 1 - scale;
    }

    char text[kScratch];
    int length = 0;
    if (std::signbit(value)) text[length++] = '-';
    if (scale <= 0) {
        text[length++] = '0';
        text[length++] = '.';
        std::memset(text + length, '0', static_cast<std::size_t>(-scale));
        length += -scale;
        std::memcpy(text + length, mantissa, static_cast<std::size_t>(significant));
        length += significant;
    } else {
        std::memcpy(text + length, mantissa, static_cast<std::size_t>(scale));
        length += scale;
        text[length++] = '.';
        std::memcpy(text + length, mantissa + scale, static_cast<std::size_t>(significant - scale));
        length += significant - scale;
    }

    const int magnitude = exponent < 0 ? -exponent : exponent;
    int width_of_exponent = exponent_digits;
    if (exponent_digits == 0) {
        if (magnitude <= 99) {
            text[length++] = letter;
            width_of_exponent = 2;
        } else if (magnitude <= 999) {
            width_of_exponent = 3;  // the letter gives way to the third digit
        } else {
            edit_overflow(out, width);
            return;
        }
    } else {
        if (exponent_digits < 9 && magnitude >= static_cast<int>(power_of_ten(exponent_digits))) {
            edit_overflow(out, width);
            return;
        }
        text[length++] = letter;
    }
    text[length++] = exponent < 0 ? '-' : '+';
    char* const first = text + length;
    std::memset(first, '0', static_cast<std::size_t>(width_of_exponent));
    for (int i = width_of_exponent - 1, rest = magnitude; i >= 0 && rest > 0; --i, rest /= 10)
        first[i] = static_cast<char>('0' + rest % 10);
    length += width_of_exponent;
    right_justify(out, width, text, length);
}

void edit_general(char* out, int width, int digits, int exponent_digits, int scale, double value) {
    if (edit_non_finite(out, width, value)) return;
    const int trailing = exponent_digits == 0 ? 4 : exponent_digits + 2;
    const double a = std::fabs(value);
    int decimals = -1;
    if (a == 0.0) {
        decimals = digits - 1;
    } else {
        char mantissa[kScratch];
        const int exponent = significant_digits(a, digits, mantissa);
        if (exponent >= -1 && exponent < digits) decimals = digits - 1 - exponent;
    }
    if (decimals < 0) {
        edit_exponent(out, width, digits, exponent_digits, scale, 'E', value);
        return;
    }
    const int fixed_width = width - trailing;
    if (fixed_width < 1) {
        edit_overflow(out, width);
        return;
    }
    edit_fixed(out, fixed_width, decimals, value);
    if (out[0] == '*') {
        edit_overflow(out, width);
        return;
    }
    std::memset(out + fixed_width, ' ', static_cast<std::size_t>(trailing));
}

void edit_text(char* out, int width, std::string_view text) {
    const auto w = static_cast<std::size_t>(width);
    if (text.size() >= w) {
        std::memcpy(out, text.data(), w);
        return;
    }
    std::memset(out, ' ', w - text.size());
    std::memcpy(out + (w - text.size()), text.data(), text.size());
}

}  // namespace terva::report::fields
