#pragma once

#include <QLineEdit>

#include "korvel_widgets/input/natural_time_validator.h"

// A field in which a time or duration is typed freely and shown in a compact clock form
// (1:05.00). Each complete value is announced while the user types; the field's text only
// ever comes from its time or from the user.
class NaturalTimeEditWidget : public QLineEdit
{
    Q_OBJECT

public:
    // The time that stands for no time: the field is empty.
    static constexpr millisecs NoTime = 2147483647;

    explicit NaturalTimeEditWidget(QWidget* parent = nullptr);
    NaturalTimeEditWidget(millisecs time, int precision, QWidget* parent = nullptr);

    // NoTime while the field is empty or its text is no time.
    millisecs time() const { return m_time; }
    int precision() const { return m_precision; }
    // Fraction digits shown: 1 tenths, 2 hundredths, 3 milliseconds, any other none.
    void setPrecision(int precision);
    bool isEditing() const { return m_editing; }
    // Ends the editing without finishing it: nothing is announced, and the time set next is
    // shown over what was typed (Escape's way of giving up the typing, for the owner that
    // shows its time again).
    void abandonEditing() { m_editing = false; }

    QSize sizeHint() const override;

public slots:
    void clear();
    void setTime(millisecs newTime);
    // Ignored: a text set from outside would bypass the time.
    void setText(const QString& text);

signals:
    void timeChanged(millisecs time);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showTime();
    bool isTimeText(const QString& text) const;
    void onTextEdited();
    void onEditingFinished();

    millisecs m_time = 0;
    millisecs m_announcedTime = 0;
    int m_precision = 2;
    NaturalTimeValidator* m_validator;
    bool m_editing = false;
    bool m_selectOnRelease = false;
};
