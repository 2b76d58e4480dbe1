#pragma once

#include <cstdint>
#include <optional>

#include <QRegularExpressionValidator>

// A duration or time in milliseconds. 64 bits wide, so that long durations (596 hours and
// more) neither wrap nor turn negative.
using millisecs = int64_t;

// Accepts a time typed freely, in a clock form (1:30, 1:02:03.5, or a bare packed number
// such as 130 for 1:30) or a unit form (1h30m, 2.5m, 45s), and keeps the time of the last
// complete text.
class NaturalTimeValidator : public QRegularExpressionValidator
{
    Q_OBJECT

public:
    explicit NaturalTimeValidator(QObject* parent = nullptr);

    // The time of a text; 0 for a text that is neither form, nothing for a time that does
    // not fit 64 bits.
    static std::optional<millisecs> parse(const QString& text);

    millisecs parsedTime() const { return m_parsedTime; }

    // A text whose time would not fit is refused like any other wrong keystroke.
    State validate(QString& text, int& pos) const override;
    // Replaces an unfinished text with the formatted time it stands for.
    void fixup(QString& text) const override;

private:
    mutable millisecs m_parsedTime = 0;
};
