/*
 * Holds a typed universe list, judges it by the numbering of the current protocol and turns it
 * into addresses. setKind picks one of three regular expressions for m_validator, and the range
 * texts, the refusal check and addresses() all follow from m_kind. Until setKind is called the
 * kind is -1, for which no text counts as refused and no hint is shown.
 */
#include "widgets/universe_range_edit.h"

#include <algorithm>

#include <QtCore/QEvent>
#include <QtGui/QRegularExpressionValidator>

#include "core/number_list.h"
#include "naming/object_names.h"
#include "widgets/kept_text_validator.h"

UniverseRangeEdit::UniverseRangeEdit(QWidget* parent)
    : QLineEdit(parent)
    , m_artNetExpression(ObjectNames::rangeListValidator(UniverseAddress::ArtNet))
    , m_vellocExpression(ObjectNames::rangeListValidator(UniverseAddress::Velloc))
    , m_sacnExpression(ObjectNames::rangeListValidator(UniverseAddress::Sacn))
    , m_validator(new QRegularExpressionValidator(this))
{
    // The line edit gets only the wrapper; m_validator stays the strict judge that setKind and
    // isOutsideNumbering ask directly.
    setValidator(new KeptTextValidator(m_validator, this));
}

UniverseRangeEdit::~UniverseRangeEdit() = default;

#pragma GCC diagnostic push
// Every kind is listed and none falls to a default: a new kind is a compile error here.
#pragma GCC diagnostic error "-Wswitch"
const QRegularExpression& UniverseRangeEdit::expressionOf(uint16_t kind) const
{
    // A kind without a table row is given the sACN numbering.
    const OutputKind* row = outputKind(kind);
    if (!row)
        return m_sacnExpression;
    switch (row->kind) {
    case UniverseAddress::ArtNet:
        return m_artNetExpression;
    case UniverseAddress::Velloc:
        return m_vellocExpression;
    case UniverseAddress::Dmx:
    case UniverseAddress::Kinet:
    case UniverseAddress::Sacn:
    case UniverseAddress::Dvi:
    case UniverseAddress::KuvDmx:
    case UniverseAddress::WykDmx:
    case UniverseAddress::WykSdi:
    case UniverseAddress::Dali:
    case UniverseAddress::KVessaQuibbet:
        return m_sacnExpression;
    }
    return m_sacnExpression;
}
#pragma GCC diagnostic pop

std::pair<uint32_t, uint32_t> UniverseRangeEdit::numberRange() const
{
    // The bounds of the expressions above, as their patterns spell them.
    const QRegularExpression& expression = expressionOf(uint16_t(m_kind));
    // Comparing addresses works because expressionOf returns references to the members; returning
    // copies would break it and every kind would get the last range.
    if (&expression == &m_artNetExpression)
        return {0, 32767};
    if (&expression == &m_vellocExpression)
        return {1, 64};
    return {1, 63999};
}

bool UniverseRangeEdit::isOutsideNumbering() const
{
    if (m_kind == -1)
        return false;
    QString current = text();
    // validate() takes both arguments by non-const reference, so it works on copies and the field
    // stays as it is.
    int position = cursorPosition();
    return m_validator->validate(current, position) == QValidator::Invalid;
}

QString UniverseRangeEdit::numberRangeText() const
{
    if (m_kind == -1 || m_kind == UniverseAddress::Dmx)
        return QString();
    const auto [lowest, highest] = numberRange();
    return tr("%1 universes are numbered from %2 to %3.")
        .arg(ObjectNames::outputProtocolName(uint16_t(m_kind)))
        .arg(lowest)
        .arg(highest);
}

QString UniverseRangeEdit::unfinishedListText() const
{
    return tr("A list ends with a universe, as in 1-4, 8, 10.");
}

void UniverseRangeEdit::setKind(int16_t kind)
{
    // Stored first, because retranslate() picks the placeholder by m_kind.
    m_kind = kind;
    retranslate();
    if (kind == UniverseAddress::Dmx) {
        clear();
        return;
    }
    m_validator->setRegularExpression(expressionOf(kind));
    QString current = text();
    int position = 0;
    // An unfinished list such as "1-" is Intermediate, not Invalid, and is kept. Invalid text gets
    // one try at fixup and is cleared if it still does not fit.
    if (m_validator->validate(current, position) == QValidator::Invalid) {
        m_validator->fixup(current);
        position = 0;
        if (m_validator->validate(current, position) == QValidator::Invalid)
            clear();
        else
            setText(current);
    }
    setFocus(Qt::OtherFocusReason);
    selectAll();
}

QList<UniverseAddress> UniverseRangeEdit::addresses() const
{
    const bool artNet = m_kind == UniverseAddress::ArtNet;
    const uint32_t highest = numberRange().second;
    // A typed list may name a universe twice ("1-4, 3"); each is created once.
    QList<bool> seen(0x10000, false);
    QList<UniverseAddress> result;
    for (const uint32_t range : parseNumberList(text())) {
        // A sACN range 63998-64010 is cut at 63999 and gives the addresses 63997 and 63998.
        const uint32_t upper = std::min<uint32_t>(numberRangeUpper(range), highest);
        for (uint32_t number = numberRangeLower(range); number <= upper; ++number) {
            // Only Art-Net counts from 0: a 0 of the other kinds names no universe.
            if (seen[number] || (!artNet && number == 0))
                continue;
            seen[number] = true;
            result.append(UniverseAddress(uint16_t(m_kind), artNet ? number : number - 1));
        }
    }
    return result;
}

void UniverseRangeEdit::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QLineEdit::changeEvent(event);
}

void UniverseRangeEdit::retranslate()
{
    if (m_kind == -1)
        return;
    setPlaceholderText(m_kind == UniverseAddress::Dmx ? QStringLiteral("1") : tr("e.g. 1-4, 8, 10"));
}
