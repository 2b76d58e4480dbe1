#pragma once

#include <map>

#include <QtWidgets/QWidget>

#include "korvel_widgets/widgets/translatable_widget.h"
#include "stations/touch_station.h"
#include "widgets/util/helper/helper_page.h"

class AbstractPropertyModel;
class FilePathWidget;
class PageModelCoordinator;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class ZelvoHeaderLabel;

// What one zone of the welcome page shows: a kind of content and the editor it needs.
class WelcomeZoneEditWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    enum Editor
    {
        NoEditor = 0,
        TextEditor = 1,
        ImageEditor = 2,
        TagSetEditor = 3,
        SpaceEditor = 4,
    };

    explicit WelcomeZoneEditWidget(PageModelCoordinator* coordinator, QWidget* parent = nullptr);

    WelcomePageZoneSettings zoneSettings() const;
    void setZoneSettings(const WelcomePageZoneSettings& settings);
    void removeTextAndTimeMode();
    void retranslateUi() override;

    QComboBox* modeBox() const { return m_modeBox; }
    QLineEdit* textEdit() const { return m_text; }
    FilePathWidget* imagePath() const { return m_image; }
    QComboBox* spaceBox() const { return m_spaces; }
    QComboBox* tagSetBox() const { return m_tagSets; }
    QStackedWidget* editors() const { return m_stack; }
    QWidget* editor(Editor editor) const { return m_editors.at(editor); }

signals:
    void zoneSettingsChanged();

private:
    static Editor editorOf(uint8_t mode);
    uint8_t currentMode() const;
    void showEditor(uint8_t mode);

    QComboBox* m_modeBox;
    QLineEdit* m_text;
    FilePathWidget* m_image;
    QComboBox* m_spaces;
    QComboBox* m_tagSets;
    QLabel* m_forSpace;
    QStackedWidget* m_stack;
    std::map<Editor, QWidget*> m_editors;
};

// The welcome page's two zones. Each edit goes into the helper's pages at once; Cancel takes
// the page back to the zones it was entered with, Commit keeps them.
class WelcomeOptionsPage : public HelperPage
{
    Q_OBJECT

public:
    WelcomeOptionsPage(HelperWidget* helper, PageModelCoordinator* coordinator, AbstractPropertyModel* propertyModel);

    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;
    void retranslateUi() override;
    // A zone showing an image without a picture file, or a picture path given here that
    // names no file, keeps Commit off, saying so.
    bool isValid() const override;
    QString invalidReason() const override;

    WelcomeZoneEditWidget* zoneA() const { return m_zoneA; }
    WelcomeZoneEditWidget* zoneB() const { return m_zoneB; }
    QLabel* refusalLabel() const { return m_refusal; }

private:
    void takeZone(bool zoneA);
    void showZones(const WelcomePageSettings& settings);
    QString refusal() const;
    // Whether a picture can be read from the file (whatever its name says).
    static bool isPictureFile(const QString& path);
    // The refusal said under the zones, and Commit following it.
    void updateRefusal();

    PageModelCoordinator* m_coordinator;
    AbstractPropertyModel* m_propertyModel;
    ZelvoHeaderLabel* m_header;
    QLabel* m_zoneAQuestion;
    QLabel* m_zoneBQuestion;
    WelcomeZoneEditWidget* m_zoneA;
    WelcomeZoneEditWidget* m_zoneB;
    // Under the zones, why Commit is off.
    QLabel* m_refusal;
    // The refusal as last judged; empty when Commit is on.
    QString m_refusalText;
    // The zones as the page was entered with them, which Cancel puts back.
    WelcomePageSettings m_entered;
};
