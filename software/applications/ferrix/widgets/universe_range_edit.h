#pragma once

#include <cstdint>
#include <utility>

#include <QtCore/QList>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QLineEdit>

#include "output/universe_address.h"

class QRegularExpressionValidator;

// Takes a list of universe numbers and ranges ("1-4, 8, 10") for creating several
// outputs of one protocol at once. Every key typed stays in the field: text outside the
// protocol's numbering ("0-3" where universes count from 1) is not acceptable input, and
// its owner says why (isOutsideNumbering), rather than the field dropping the keys it
// cannot take and joining the others into another list ("3").
class UniverseRangeEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit UniverseRangeEdit(QWidget* parent = nullptr);
    ~UniverseRangeEdit() override;

    // The protocol (a UniverseAddress kind). Kind 1 takes no list: the text is cleared.
    // Any other kind keeps the text when it fits the kind's numbering, else clears it,
    // and takes the focus with all text selected.
    void setKind(int16_t kind);
    int16_t kind() const { return m_kind; }

    // One address per universe the text names, in the order of the text, each universe
    // once. Art-Net numbers are port-addresses as typed; the other kinds count from 1 on
    // screen and from 0 in the address. Parsing stops at the first item that is not a
    // number or a range; numbers outside the kind's numbering name no universe.
    QList<UniverseAddress> addresses() const;

    // Whether the text holds what no list of the kind's numbering can become (a 0 where
    // universes count from 1, a number past the last, a letter); false for a list not yet
    // finished ("1-").
    bool isOutsideNumbering() const;

    // The lowest and highest universe number the kind's list takes, as typed.
    std::pair<uint32_t, uint32_t> numberRange() const;
    // Says which numbers the kind takes ("sACN universes are numbered from 1 to 63999."),
    // for when typed text was refused; empty for kind 1, which takes no list.
    QString numberRangeText() const;
    // Says that a list ends in a universe, for text the list cannot take yet ("2,", "1-").
    QString unfinishedListText() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    int16_t m_kind = -1;
    // The numbers a universe list of the kind accepts.
    const QRegularExpression& expressionOf(uint16_t kind) const;

    QRegularExpression m_artNetExpression;
    QRegularExpression m_vellocExpression;
    QRegularExpression m_sacnExpression;
    QRegularExpressionValidator* m_validator;
};
