#pragma once

#include <QToolButton>

// A tool button that is shown or hidden together with its default action.
class KorvelToolButton : public QToolButton
{
public:
    using QToolButton::QToolButton;

protected:
    bool event(QEvent* event) override;
    void actionEvent(QActionEvent* event) override;

private:
    void followDefaultAction();
};
