#pragma once

#include <QtWidgets/QToolButton>

// The style tells widgets apart by class name; these stand in for the kit's classes of the
// same names.
class CardButton : public QToolButton
{
    Q_OBJECT
public:
    using QToolButton::QToolButton;
};
