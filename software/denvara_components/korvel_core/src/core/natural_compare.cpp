#include "core/natural_compare.h"

namespace natural_compare_detail {

// The characters of a text up to its end, with the end (and an embedded null) as 0.
class Cursor
{
public:
    explicit Cursor(const QString& text) : m_data(text.constData()), m_size(text.size()) {}

    char16_t at(qsizetype offset = 0) const
    {
        const qsizetype index = m_position + offset;
        return index < m_size ? m_data[index].unicode() : char16_t(0);
    }
    void advance() { ++m_position; }

private:
    const QChar* m_data;
    qsizetype m_size;
    qsizetype m_position = 0;
};

bool isSpace(char16_t c)
{
    return c != 0 && QChar(c).isSpace();
}

bool isDigit(char16_t c)
{
    return c != 0 && QChar(c).isDigit();
}

// -1, 0 or 1 in the base order of the case mode.
int baseOrder(char16_t a, char16_t b, bool caseSensitive)
{
    if (!caseSensitive) {
        a = QChar(a).toUpper().unicode();
        b = QChar(b).toUpper().unicode();
    }
    return a < b ? -1 : (a > b ? 1 : 0);
}

// After shared white space was skipped, white space sorts after any other character.
int stepOrder(char16_t a, char16_t b, bool caseSensitive, bool skippedSpace)
{
    if (skippedSpace) {
        const bool spaceA = isSpace(a);
        const bool spaceB = isSpace(b);
        if (spaceA != spaceB)
            return spaceA ? 1 : -1;
    }
    return baseOrder(a, b, caseSensitive);
}

// Two digit runs without a leading zero, as whole numbers: the longer run is the greater
// number, and between runs of one length the first differing digit decides. Returns 0 and
// leaves both cursors behind the runs when the numbers are equal.
int compareWholeNumbers(Cursor& a, Cursor& b)
{
    int firstDifference = 0;
    for (;;) {
        const bool digitA = isDigit(a.at());
        const bool digitB = isDigit(b.at());
        if (!digitA && !digitB)
            return firstDifference;
        if (!digitB)
            return 1;
        if (!digitA)
            return -1;
        if (firstDifference == 0 && a.at() != b.at())
            firstDifference = a.at() < b.at() ? -1 : 1;
        a.advance();
        b.advance();
    }
}

// Two digit runs of which one starts with a zero, as fractions: digit by digit, and a run
// that ends first is the smaller. Returns 0 and leaves both cursors behind the runs when
// they are equal.
int compareFractions(Cursor& a, Cursor& b)
{
    for (;;) {
        const bool digitA = isDigit(a.at());
        const bool digitB = isDigit(b.at());
        if (!digitA && !digitB)
            return 0;
        if (!digitA)
            return -1;
        if (!digitB)
            return 1;
        if (a.at() != b.at())
            return a.at() < b.at() ? -1 : 1;
        a.advance();
        b.advance();
    }
}

} // namespace natural_compare_detail

int naturalCompare(const QString& a, const QString& b, int caseMode)
{
    using namespace natural_compare_detail;
    const bool caseSensitive = caseMode != int(NaturalCase::Insensitive);
    Cursor left(a);
    Cursor right(b);
    bool skippedSpace = false;
    for (;;) {
        while (isSpace(left.at()) && isSpace(right.at())) {
            left.advance();
            right.advance();
            skippedSpace = true;
        }
        if (isDigit(left.at()) && isDigit(right.at())) {
            const bool leadingZero = left.at() == u'0' || right.at() == u'0';
            const int order = leadingZero ? compareFractions(left, right) : compareWholeNumbers(left, right);
            if (order != 0)
                return order;
        }
        const char16_t ca = left.at();
        const char16_t cb = right.at();
        if (ca == 0 && cb == 0)
            return 0;
        const int order = stepOrder(ca, cb, caseSensitive, skippedSpace);
        if (order != 0)
            return order;
        left.advance();
        right.advance();
        skippedSpace = false;
    }
}

int naturalCompareStrict(const QString& a, const QString& b)
{
    return naturalCompare(a, b, int(NaturalCase::Sensitive));
}

int naturalCompareLoose(const QString& a, const QString& b)
{
    return naturalCompare(a, b, int(NaturalCase::Insensitive));
}
