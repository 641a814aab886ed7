// Private to the report subsystem: the edit of one item into one field of fixed width.
//
// Every function writes exactly `width` characters to `out` (which holds at least that many)
// and never more: a value that does not fit fills the field with asterisks. Reals are rounded
// half away from zero from their exact binary value, so the same value always prints the
// same digits whatever the platform's printf does with ties.
#pragma once

#include <string_view>

namespace terva::report::fields {

// Widest field, longest digit count and largest repeat count a layout may ask for. They bound
// the scratch buffers on the stack, so that no edit allocates.
inline constexpr int kMaxWidth = 255;
inline constexpr int kMaxDigits = 255;

// Iw.m: right-justified integer with at least `min_digits` digits (leading zeros); a minus sign
// for negative values. min_digits 0 prints a zero as blanks; pass 1 for plain Iw.
void edit_integer(char* out, int width, int min_digits, long long value);

// Fw.d: fixed point with `decimals` digits after the point. The zero before the point of a
// value below 1 is left out when the field is too narrow for it (".500" in F4.3). The sign
// of a negative value is kept even when it rounds to zero ("-0.00").
void edit_fixed(char* out, int width, int decimals, double value);

// Ew.d, Dw.d and Ew.dEe under scale factor k: with k <= 0 the form is 0.ddddE+xx with
// -k zeros after the point and d+k significant digits; with 0 < k < d+2 it has k digits before
// the point and d-k+1 after it. `exponent_digits` 0 asks for the default exponent: the letter,
// a sign and two digits, or a sign and three digits without the letter above 99. A scale
// factor outside -d < k < d+2 leaves no significant digit and prints asterisks.
void edit_exponent(char* out, int width, int digits, int exponent_digits, int scale, char letter,
                   double value);

// Gw.d and Gw.dEe: when the value rounded to d significant digits lies in [0.1, 10**d), fixed
// point in w-n columns with d significant digits followed by n blanks (n = 4, or e+2 with Ee);
// a zero likewise with d-1 decimals; otherwise as Ew.d (Ew.dEe) under the scale factor.
void edit_general(char* out, int width, int digits, int exponent_digits, int scale, double value);

// Aw: the first `width` characters of a longer text, or a shorter text preceded by blanks.
void edit_text(char* out, int width, std::string_view text);

// The field filled with asterisks.
void edit_overflow(char* out, int width);

// 10 to the power n, correctly rounded (0 below the smallest and infinity above the largest).
double power_of_ten(int n);

}  // namespace terva::report::fields
