#pragma once

#include <cstdint>
#include <set>

#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QWidget>

#include "helpers/touch_station/page_template_models.h"
#include "korvel_widgets/property/abstract_property_widget.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "widgets/util/helper/helper_page.h"

class InformationPopupButton;
class PageModelCoordinator;
class PasswordWidget;
class QComboBox;
class QLabel;
class SwitchControl;
class ZelvoTitleLabel;

// The page kinds the page set offers: the theme's default, the switched-on project pages
// and the fixture page types some space or group has.
class PageTemplateFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setPageSet(const PageSet& pageSet);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    PageSet m_pageSet;
};

// The spaces and groups that have a page of the default page's kind.
class ObjectFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setPageSet(const PageSet& pageSet);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    PageSet m_pageSet;
};

// "What is the default page?": the page kind and, for a fixture page, its space or group.
// Every choice goes to the coordinator at once and the boxes are refilled from it.
class SelectDefaultPageWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    static constexpr int VALUE_ROLE = Qt::UserRole;

    SelectDefaultPageWidget(PageModelCoordinator* coordinator, QWidget* parent = nullptr);

    void refresh();
    void retranslateUi() override;

    QComboBox* kindBox() const { return m_kindBox; }
    QComboBox* objectBox() const { return m_objectBox; }
    QLabel* label() const { return m_label; }

private:
    void onKindChosen(int row);
    void onObjectChosen(int row);
    void takeDefaultPage(const PageIdentifier& page);

    PageModelCoordinator* m_coordinator;
    QLabel* m_label;
    QStandardItemModel* m_kinds;
    PageTemplateFilterModel* m_kindsFilter;
    QComboBox* m_kindBox;
    QStandardItemModel* m_objects;
    ObjectFilterModel* m_objectsFilter;
    QComboBox* m_objectBox;
    uint8_t m_currentType = Touch::Invalid;
    std::set<Touch::FixturePageKey> m_keysOfType;
};

// Whether a code unlocks the screen, and the code: 4 to 8 digits.
class TouchStationAccessCodeWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit TouchStationAccessCodeWidget(QWidget* parent = nullptr);

    // Valid when the code is acceptable or not asked for; shows the error label when not, or
    // while the last key typed was refused.
    bool isAccessCodeValid();
    // What an acceptable code is: the error label's words.
    static QString accessCodeRuleText();
    void updateEditor(int propertyId, const QVariant& value) override;
    void updateEditorState(int propertyId, AbstractPropertyModel::Flags flags) override;
    void retranslateUi() override;

    SwitchControl* requiredSwitch() const { return m_switch; }
    PasswordWidget* codeField() const { return m_code; }
    QWidget* codeArea() const { return m_codeArea; }
    QLabel* errorLabel() const { return m_error; }

signals:
    void accessCodeEdited();

private:
    QLabel* m_question;
    SwitchControl* m_switch;
    QWidget* m_codeArea;
    QLabel* m_codeLabel;
    QLabel* m_error;
    PasswordWidget* m_code;
    bool m_keyRefused = false;
};

// The Settings checkpoint: access code, settings shortcut and default page.
class StationSettingsPage : public HelperPage
{
    Q_OBJECT

public:
    StationSettingsPage(HelperWidget* helper, AbstractPropertyModel* propertyModel, PageModelCoordinator* coordinator);

    bool isValid() const override;
    QString invalidReason() const override;
    void pageEntered() override;
    void retranslateUi() override;

    TouchStationAccessCodeWidget* accessCode() const { return m_accessCode; }
    QWidget* accessCodeArea() const { return m_accessCodeArea; }
    QWidget* shortcutArea() const { return m_shortcutArea; }
    SwitchControl* shortcutSwitch() const { return m_shortcutSwitch; }
    SelectDefaultPageWidget* defaultPage() const { return m_defaultPage; }

private:
    void onValueChanged(int propertyId, const QVariant& value);

    AbstractPropertyModel* m_propertyModel;
    ZelvoTitleLabel* m_title;
    QWidget* m_accessCodeArea;
    TouchStationAccessCodeWidget* m_accessCode;
    QWidget* m_shortcutArea;
    QLabel* m_shortcutQuestion;
    InformationPopupButton* m_shortcutInfo;
    SwitchControl* m_shortcutSwitch;
    SelectDefaultPageWidget* m_defaultPage;
};
