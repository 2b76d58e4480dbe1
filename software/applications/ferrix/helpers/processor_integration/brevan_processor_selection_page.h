#pragma once

#include "widgets/util/helper/helper_page.h"

class BrevanProcessorIntegrationHelperModel;
class BrevanProcessorIntegrationProxyModel;
class CheckedItemDelegate;
class MissingHardwareCardLabel;
class QListView;
class QVBoxLayout;
class ShrinkWrappedStackedWidget;
class ZelvoTitleLabel;

// The page on which the user chooses one of the processors that the controller's proxy
// sees; a card says what is missing when the controller is offline or sees none. Valid
// (when built to require it) only while the checked processor is online. The host reads
// selectedDeviceType to decide what comes next: a Kessra processor pairs at once, a Tolm
// hub asks for a one-time password first. Leaving by Cancel or Home forgets the choice.
class BrevanProcessorSelectionPage : public HelperPage
{
    Q_OBJECT

public:
    BrevanProcessorSelectionPage(HelperWidget* helper, int requireOnlineProcessor,
                                 BrevanProcessorIntegrationHelperModel& model);
    ~BrevanProcessorSelectionPage() override;

    // The Narv::NodeDeviceType of the checked processor; 0 when none is checked.
    int selectedDeviceType() const;

    void retranslateUi() override;
    bool isValid() const override;
    // The card's words while it stands in for the list, else what the choice lacks.
    QString invalidReason() const override;
    void updateIcons() override;
    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;

    BrevanProcessorIntegrationProxyModel* listModel() const { return m_listModel; }
    QListView* listView() const { return m_listView; }
    MissingHardwareCardLabel* missingHardwareLabel() const { return m_missingLabel; }

private:
    void updateListVisibility();
    void onControllerOnlineChanged();
    void onCheckedProcessorChanged();

    BrevanProcessorIntegrationHelperModel& m_model;
    int m_requireOnlineProcessor;
    ZelvoTitleLabel* m_title;
    BrevanProcessorIntegrationProxyModel* m_listModel;
    CheckedItemDelegate* m_delegate;
    QListView* m_listView;
    MissingHardwareCardLabel* m_missingLabel;
    ShrinkWrappedStackedWidget* m_stack;
    QVBoxLayout* m_layout;
};
