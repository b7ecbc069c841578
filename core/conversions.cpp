/*
 * Converts between text and numbers and formats values for output. The integer readers clamp to
 * the 32-bit range instead of wrapping. The real reader accepts Fortran 'd' exponents and hands
 * the number to strtod. The writers take only radix 10, and escaped_controls makes control bytes
 * visible.
 */
#include "core/conversions.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/char_classes.h"

namespace {

const char* skip_blanks(const char* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

// Leading blanks and one sign are skipped, then digits are read up to the first non-digit. The
// magnitude saturates at the bound of its sign, so "-99999999999" gives INT_MIN and "12ab" gives
// 12; text with no digits gives 0.
long parse_int32(const char* s)
{
    const char* p = skip_blanks(s);
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    // The negative limit is one larger than INT_MAX and is held in long long, so negating INT_MIN
    // cannot overflow.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long value = 0;
    for (; is_digit(*p); ++p)
        value = std::min(limit, value * 10 + (*p - '0'));
    return static_cast<long>(negative ? -value : value);
}

} // namespace

int my_atoi(const char* s)
{
    return static_cast<int>(parse_int32(s));
}

long my_atol(const char* s)
{
    return parse_int32(s);
}

// The number is copied out of the text, with a 'd' or 'D' exponent marker
// (Fortran style) written as 'e', and converted by strtod, which rounds
// correctly: every value printed with "%f" or "%e" reads back exactly.
double my_atof(const char* s)
{
    const char* p = skip_blanks(s);
    std::string number;
    if (*p == '-' || *p == '+')
        number += *p++;
    int digits = 0;
    for (; is_digit(*p); ++p, ++digits)
        number += *p;
    if (*p == '.') {
        number += *p++;
        for (; is_digit(*p); ++p, ++digits)
            number += *p;
    }
    // Text with no digit before or after the point, such as "." or "-", reads as 0 without calling
    // strtod.
    if (digits == 0)
        return 0.0;
    if (*p != '\0' && std::strchr("eEdD", *p)) {
        const char* q = p + 1;
        std::string exponent = "e";
        if (*q == '-' || *q == '+')
            exponent += *q++;
        // A marker with no exponent digits is dropped, so "1.5e" and "2d+" read as 1.5 and 2.
        if (is_digit(*q)) {
            for (; is_digit(*q); ++q)
                exponent += *q;
            number += exponent;
        }
    }
    return std::strtod(number.c_str(), nullptr);
}

char* my_itoa(int value, char* buf, int radix)
{
    // Any radix other than 10 leaves an empty string in buf and returns null.
    if (radix != 10) {
        buf[0] = '\0';
        return nullptr;
    }
    std::sprintf(buf, "%d", value);
    return buf;
}

char* my_ftoa(float value, char* buf, float radix)
{
    if (radix != 10.0f) {
        buf[0] = '\0';
        return nullptr;
    }
    std::sprintf(buf, "%f", static_cast<double>(value));
    return buf;
}

void my_strrev(char* s)
{
    std::reverse(s, s + std::strlen(s));
}

// The width of 10 applies only to the next value written, since streams reset the width after each
// output.
std::ostream& real_8w_4p(std::ostream& os)
{
    os.setf(std::ios::fixed, std::ios::floatfield);
    os.precision(4);
    os.setf(std::ios::right, std::ios::adjustfield);
    os.fill(' ');
    os.width(10);
    return os;
}

std::ostream& time_date(std::ostream& os)
{
    return os;
}

std::string escaped_controls(std::string const& text)
{
    std::string shown;
    for (char c : text) {
        unsigned char code = static_cast<unsigned char>(c);
        // Carriage return and line feed get their C escapes. Other bytes below 0x20 except the
        // tab, and DEL, become \x with two hex digits, so byte 1 shows as "\x01".
        if (c == '\r')
            shown += "\\r";
        else if (c == '\n')
            shown += "\\n";
        else if ((code < 0x20 && c != '\t') || code == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", code);
            shown += escape;
        } else {
            shown += c;
        }
    }
    return shown;
}
