#pragma once

#include "project/project_properties.h"
#include "widgets/util/helper/helper_page.h"

class ArchiveCommand;
class LocalePropertyModel;
class QComboBox;
class QLabel;
class SwitchControl;
class UndoManager;
class ZelvoHeaderLabel;

// How the touch devices the project drives write dates and times. The page edits a copy of
// the project's locale, read again each time the page is entered, so an abandoned edit
// never comes back; commit() writes the copy with a "Set Locale" step.
class ProjectLocaleEditPage : public HelperPage
{
    Q_OBJECT

public:
    ProjectLocaleEditPage(HelperWidget* helper, UndoManager& undoManager);
    ~ProjectLocaleEditPage() override;

    void retranslateUi() override;
    void pageEntered() override;

    // Pushes "Set Locale" on the project's undo manager; the push refuses it when the
    // project holds that locale already.
    void commit();

    // The command that gives the project the locale; the undo manager takes ownership.
    static ArchiveCommand* createSetLocaleCommand(const LocaleData& locale);

    LocalePropertyModel* localeModel() const { return m_localeModel; }
    QComboBox* dateFormatCombo() const { return m_dateFormat; }
    SwitchControl* clockSwitch() const { return m_clock; }
    // Says in which order the program's own date fields read a date: the computer's.
    QLabel* editOrderNote() const { return m_editOrderNote; }

private:
    void showModel();

    UndoManager& m_undoManager;
    LocalePropertyModel* m_localeModel;
    ZelvoHeaderLabel* m_header;
    QLabel* m_dateFormatLabel;
    QComboBox* m_dateFormat;
    QLabel* m_editOrderNote;
    QLabel* m_clockLabel;
    SwitchControl* m_clock;
};
