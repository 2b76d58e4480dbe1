#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QtWidgets/QWidget>

#include "editor/editor.h"

class QVBoxLayout;

// A function value in 16-bit resolution: 0 is 0 % and 0x10000 is 100 %.
using uires16 = uint32_t;

// A tall slider of a continuous function. It shows one value, or one marker for each
// value of a mixed selection; a click or drag sets one value.
class FunctionSlider : public QWidget
{
    Q_OBJECT

public:
    explicit FunctionSlider(QWidget* parent = nullptr);

    const std::vector<uires16>& values() const { return m_values; }
    void setValue(uires16 value);
    void setValues(const std::vector<uires16>& values);
    void clear();

    // The marker positions for the current values and height, ascending, each once.
    std::vector<int> markerPositions() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void valueChanged(std::optional<uires16> value);
    // A press begins a drag (or a click), before the value it sets.
    void pressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void setFromPointer(const QMouseEvent& event);

    std::vector<uires16> m_values;
};

// One range of a stepped function: 0 unused by the selection, 1 used among others, 2 the
// only one used.
class FunctionRangeButton : public QWidget
{
    Q_OBJECT

public:
    explicit FunctionRangeButton(QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    int state() const { return m_state; }
    void setState(int state);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void pressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_text;
    int m_state = 0;
};

// The column of a stepped function's range buttons; ranges without a name and without
// the "button" flag get no button.
class FunctionRangeButtons : public QWidget
{
    Q_OBJECT

public:
    explicit FunctionRangeButtons(QWidget* parent = nullptr);
    ~FunctionRangeButtons() override;

    void setRanges(const std::vector<EditRangeInfo>& ranges);
    void clear();
    void setUsedRanges(const std::vector<int32_t>& used);
    // Null when the range has no button.
    FunctionRangeButton* button(int32_t rangeIndex) const;
    int buttonCount() const { return int(m_buttons.size()); }

signals:
    void rangeClicked(int32_t index);

private:
    struct Entry
    {
        int32_t rangeIndex;
        FunctionRangeButton* button;
    };

    QVBoxLayout* m_layout;
    std::vector<Entry> m_buttons;
};
