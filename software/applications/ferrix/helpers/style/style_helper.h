#pragma once

#include <vector>

#include <QtGui/QPalette>

#include "widgets/overlay/zelvo_overlay_dialog.h"
#include "widgets/style/abstract_zelvo_item_delegate.h"
#include "widgets/util/helper/helper_page.h"
#include "widgets/util/helper/helper_widget.h"

class CardButton;
class InformationPopupButton;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStandardItem;
class QStandardItemModel;
class QToolButton;
class QVBoxLayout;
class SemiScrollArea;
class SwitchControl;
class ZelvoSegmentedControl;
class ZelvoTitleLabel;

// The sample delegate of the gallery's list and tree: colour tags from the row's colour
// number, and the three row actions "add", "edit" and "delete".
class CardTestItemDelegate : public AbstractZelvoItemDelegate
{
    Q_OBJECT

public:
    static constexpr int ColourRole = Qt::UserRole + 1;
    static constexpr int ToggleRole = Qt::UserRole + 2;

    explicit CardTestItemDelegate(QObject* parent = nullptr);
    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;
    void setActionIcons(const QIcon& add, const QIcon& edit, const QIcon& remove);
    // Pressing action 0 toggles the row's boolean, action 1 is handled, others are not.
    bool actionPressed(int action, const QModelIndex& index);
    // A left press on an action button of a row runs actionPressed.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    bool showLeftColourTag = false;
    bool showRightColourTag = false;
    bool showActions = false;

private:
    QIcon m_icons[3];
};

// A modeless overlay with a header and Accept and Reject.
class TestNonBlockingOverlayDialog : public ZelvoOverlayDialog
{
    Q_OBJECT

public:
    explicit TestNonBlockingOverlayDialog(QWidget* host);
};

// One page of samples: a title, the samples in a scroll area, the size of the sample under
// the pointer and a switch that fills every sample's background.
class StyleHelperPage : public HelperPage
{
    Q_OBJECT

public:
    StyleHelperPage(HelperWidget* helper, const QString& title);

    QWidget* content() const { return m_content; }
    QVBoxLayout* contentLayout() const { return m_contentLayout; }
    QLabel* sizeLabel() const { return m_sizeLabel; }
    QCheckBox* autoFillBox() const { return m_autoFill; }
    const std::vector<QWidget*>& samples() const { return m_samples; }

    // A section title in the content column.
    void addSection(const QString& title);
    // Makes the sample widget without a parent and registers it.
    template <class Widget>
    Widget* create()
    {
        auto* widget = new Widget();
        registerSample(widget);
        return widget;
    }
    void registerSample(QWidget* widget);
    void setAutoFill(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_content;
    QVBoxLayout* m_contentLayout;
    SemiScrollArea* m_scrollArea;
    ZelvoTitleLabel* m_title;
    QLabel* m_sizeLabel;
    QCheckBox* m_autoFill;
    QPalette m_palette;
    std::vector<QWidget*> m_samples;
};

// The developer's widget gallery: every styled widget of the application on a few pages,
// to be looked at in both themes. It changes nothing in the project.
class StyleHelper : public HelperWidget
{
    Q_OBJECT

public:
    static constexpr HelperPageId MENU_PAGE = 0;
    static const char* const COLOURS[10];

    explicit StyleHelper(QWidget* parent);
    QSize preferredSize() const override { return QSize(400, 400); }
    QString finishButtonText() const override;
    void updateIcons() override;
    void retranslateUi() override;

    StyleHelperPage* samplePage(HelperPageId id) const;
    QStandardItemModel* listModel() const { return m_listModel; }
    QStandardItemModel* treeModel() const { return m_treeModel; }
    CardTestItemDelegate* delegate() const { return m_delegate; }
    const std::vector<QStandardItem*>& listItems() const { return m_listItems; }
    const std::vector<QStandardItem*>& treeItems() const { return m_treeItems; }
    void refreshDecorations();

private:
    void buildButtonsPage();
    void buildInputsPage();
    void buildItemViewsPage();
    void buildBarsPage();
    void buildContainersPage();
    void buildWalkthroughPage();
    void buildOverlaysPage();
    StyleHelperPage* addSamplePage(HelperPageId id, const QString& title);

    std::vector<ZelvoSegmentedControl*> m_iconSegments;
    ZelvoSegmentedControl* m_iconSegmentsDisabled = nullptr;
    QStandardItemModel* m_listModel = nullptr;
    QStandardItemModel* m_treeModel = nullptr;
    CardTestItemDelegate* m_delegate = nullptr;
    std::vector<QStandardItem*> m_listItems;
    std::vector<QStandardItem*> m_treeItems;
    std::vector<QWidget*> m_views;
};
