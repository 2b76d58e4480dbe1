#pragma once

#include <QtCore/QSize>
#include <QtGui/QIcon>

#include "widgets/util/helper/card_widgets.h"

// The card the processor selection page shows in place of its list when there is nothing
// to choose: it says whether the controller or the processors are missing. The page sets
// the two flags and calls updateText; the label hides itself while neither is set.
class MissingHardwareCardLabel : public CardLabel
{
    Q_OBJECT

public:
    explicit MissingHardwareCardLabel(QWidget* parent = nullptr);

    void updateText();
    // Again after a change of style or theme.
    void reloadIcon();

    bool noController = false;
    bool noProcessors = false;

protected:
    void changeEvent(QEvent* event) override;

private:
    QIcon m_icon;
    QSize m_iconSize;
};
