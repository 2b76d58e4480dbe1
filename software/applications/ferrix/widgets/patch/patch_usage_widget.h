#pragma once

#include <QtWidgets/QLabel>

#include "korvel_widgets/widgets/translatable_widget.h"

class PatchUsage;

// How many channels of the project controller's capacity the patch uses, as one line of
// text in the patch pane's tool bar.
class PatchUsageWidget : public TranslatableWidget<QLabel, Ui::NoForm>
{
    Q_OBJECT

public:
    // The usage is not owned.
    explicit PatchUsageWidget(PatchUsage& usage, QWidget* parent = nullptr);

    void retranslateUi() override;

    // "Used %1 of %n channel(s) (%2%)", or "Used %n channel(s)" without a capacity.
    static QString usageText(uint used, uint total);

private:
    PatchUsage* m_usage;
};
