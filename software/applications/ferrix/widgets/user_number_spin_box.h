#pragma once

#include <cstdint>

#include <QtCore/QVariant>
#include <QtWidgets/QSpinBox>

#include "archive/archive_ids.h"

// Edits the user-visible number of a project object. While bound to the objects' array it
// steps over the numbers other objects hold (the object's own number counts as free) and,
// when the user leaves it on a number that is taken, puts the object's own number back.
// Left or Return on a number another object holds, a tip at the box says that it is in use
// (refusedText), so that what was typed does not vanish unexplained. Unbound, it is a plain
// number box whose arrows do nothing. A number typed past the top of the range stands as
// typed and is put back whole when confirmed (standingNumber), said as text that is no number
// of the range is; as the pages take the number once confirmed, the box does not follow the
// keys, and what it keeps then is the number before the typing.
class UserNumberSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    static constexpr int32_t NONE = -1;
    static constexpr int MAXIMUM_NUMBER = 99999;

    explicit UserNumberSpinBox(QWidget* parent = nullptr);
    ~UserNumberSpinBox() override;

    // The array whose numbers are edited; NONE unbinds the box.
    void setArray(Archive::ArrayId array) { m_array = array; }
    void clearArray() { m_array = NONE; }
    Archive::ArrayId array() const { return m_array; }
    bool isBound() const { return m_array != NONE; }
    // The parent object of arrays numbered per parent; NONE for arrays numbered project-wide.
    void setParentId(int32_t parentId) { m_parentId = parentId; }
    int32_t parentId() const { return m_parentId; }
    // The number the edited object holds now; NONE for none.
    void setOwnNumber(int32_t number) { m_ownNumber = number; }
    int32_t ownNumber() const { return m_ownNumber; }
    // Shows the number of the objects a page shows, as their own, without announcing it;
    // blank (and no own number) for an invalid value, which objects of differing numbers
    // have, so that the box shows no number none of them holds.
    void showNumber(const QVariant& number);

    void stepBy(int steps) override;
    QValidator::State validate(QString& text, int& pos) const override;
    // Text that is no number of the range (0, or the box emptied) is put back to the number
    // held as the box is left or confirmed; inputRefused says so, for the page to tell why.
    void fixup(QString& input) const override;

    // What the tip says when `typed` is taken and `own` comes back (NONE: the lowest number).
    static QString refusedText(int typed, int own);
    // The text of the last refusal said; empty before any.
    const QString& lastRefusal() const { return m_lastRefusal; }

signals:
    void inputRefused();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The shown number is another object's (not the own one, nor the lowest standing in for
    // none).
    bool isTaken() const;
    void say(const QString& text);

    QString m_lastRefusal;
    Archive::ArrayId m_array = NONE;
    int32_t m_parentId = NONE;
    int32_t m_ownNumber = NONE;
};
