#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QtCore/QDate>
#include <QtWidgets/QWidget>

#include "archive/archive_ids.h"
#include "core/month.h"
#include "tags/tag_set.h"

class AstroOrActualTimeComponent;
class DayInMonthSpinBox;
class MonthComboBox;
class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TagNameComponent;
class TagNumberComponent;
class UndoManager;

// One day of the week (0 Sunday to 6 Saturday) with a check box, the name of the tag that
// holds the day otherwise, or a warning that no tag holds it.
class DayCheckBoxWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DayCheckBoxWidget(QWidget* parent = nullptr);

    int day() const { return m_day; }
    void setDay(int day);
    // The locale's stand-alone long name of the day.
    void updateDayName();
    void clearLabels();
    // Shows the holder's name, or "Not set" when the text is empty.
    void showHolder(const QString& holderName);

    QCheckBox* checkBox = nullptr;
    QLabel* holderLabel = nullptr;
    QLabel* notSetLabel = nullptr;

signals:
    void dayToggled(int day, bool checked);

private:
    int m_day = 7;
};

// A day of a month and the month, 29 February included.
class DayMonthWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DayMonthWidget(QWidget* parent = nullptr);

    // Silently.
    void setDay(int day);
    void setMonth(Korvel::Month month);
    int day() const;
    Korvel::Month month() const;

    DayInMonthSpinBox* daySpinBox = nullptr;
    MonthComboBox* monthComboBox = nullptr;

signals:
    void dateChanged(int day, Korvel::Month month);
};

// The editor of one tag on the tag page, one class per kind of tag set. It shows the tag's
// name and number and what its kind adds, pushes every change at once, and reads the
// stored tag again when the page says it changed.
class ConfigureTagWidget : public QWidget
{
    Q_OBJECT

public:
    ConfigureTagWidget(UndoManager* undoManager, QWidget* parent);
    ~ConfigureTagWidget() override;

    virtual TagSet::Type tagSetType() const = 0;
    virtual void retranslate();
    virtual bool isValid() const { return numberRefusal().isEmpty(); }
    // Why the tag cannot be committed, for the page's disabled button; empty when valid.
    virtual QString invalidReason() const { return numberRefusal(); }

    // Takes a tag only of a set of the widget's kind.
    void setTag(Archive::ObjectId tagId);
    void refresh() { updateFromTag(tagId); }

    Archive::ObjectId tagId = Archive::INVALID_OBJECT;
    std::unique_ptr<TagNameComponent> nameComponent;
    std::unique_ptr<TagNumberComponent> numberComponent;

signals:
    void validityChanged();

protected:
    virtual void bindTag(Archive::ObjectId id);
    virtual void updateFromTag(Archive::ObjectId id);

    // The name (and number) in the grid, then the kind's own rows below it.
    void addComponents(bool withNumber);
    // Name and number as stored.
    void readCommon(Archive::ObjectId id);
    // What the number box says of a number it put back, until it is typed in again; empty
    // while it says nothing. It keeps Commit off, as the kinds' own refusals do.
    QString numberRefusal() const;
    // Focus goes to the name, whose text is then selected.
    void focusInEvent(QFocusEvent* event) override;

    UndoManager* m_undoManager;
    QVBoxLayout* m_layout;
    QGridLayout* m_grid;
    bool m_selectNameOnFocus = false;
};

// The start date of a season tag, refused while another tag of the set starts that day.
class AnnualEventTagWidget : public ConfigureTagWidget
{
    Q_OBJECT

public:
    AnnualEventTagWidget(UndoManager* undoManager, QWidget* parent = nullptr);

    TagSet::Type tagSetType() const override { return TagSet::Type::Season; }
    void retranslate() override;
    bool isValid() const override { return m_valid && !m_dayRefused && ConfigureTagWidget::isValid(); }
    // The message beside the date.
    QString invalidReason() const override;

    QLabel* captionLabel = nullptr;
    QLabel* errorLabel = nullptr;
    DayMonthWidget* dayMonth = nullptr;

protected:
    void bindTag(Archive::ObjectId id) override;
    void updateFromTag(Archive::ObjectId id) override;
    void changeEvent(QEvent* event) override;

private:
    static QString dateTakenText();
    QString dayRefusedText() const;
    // A day the box gave up, said beside the caption until the box is typed in again or
    // another date is chosen; it keeps Commit off, as a date taken does.
    void setDayRefused(bool refused);
    // The message beside the caption as the date stands: the day refused before the date taken.
    void updateError();
    // The message ends where the text of the name field above it ends, not on the edge.
    void updateErrorMargin();
    void collectOtherDates();
    void validateDate(int day, int month);
    void onDateChanged(int day, Korvel::Month month);

    bool m_valid = true;
    bool m_dayRefused = false;
    std::vector<QDate> m_otherDates;
};

// The start of a 24-hour rhythm tag.
class AstroOrActualTagWidget : public ConfigureTagWidget
{
    Q_OBJECT

public:
    AstroOrActualTagWidget(UndoManager* undoManager, QWidget* parent = nullptr);
    ~AstroOrActualTagWidget() override;

    TagSet::Type tagSetType() const override { return TagSet::Type::TwentyFourHourRhythm; }
    void retranslate() override;
    // Not while the offset typed was put back: its words are the reason.
    bool isValid() const override;
    QString invalidReason() const override;

    std::unique_ptr<AstroOrActualTimeComponent> timeComponent;

protected:
    void bindTag(Archive::ObjectId id) override;
    void updateFromTag(Archive::ObjectId id) override;
};

// A custom tag, which may be made the set's default tag.
class CustomTagWidget : public ConfigureTagWidget
{
    Q_OBJECT

public:
    CustomTagWidget(UndoManager* undoManager, QWidget* parent = nullptr);

    TagSet::Type tagSetType() const override { return TagSet::Type::Custom; }
    void retranslate() override;

    QPushButton* setAsDefaultButton = nullptr;
    QLabel* defaultLabel = nullptr;

signals:
    void setAsDefault();

protected:
    void bindTag(Archive::ObjectId id) override;
    void updateFromTag(Archive::ObjectId id) override;

private:
    void updateDefaultLabel();

    QString m_displayName;
};

// The weekdays of a type-of-day tag; a day cleared goes back to the tag that held it.
class DaysOfWeekTagWidget : public ConfigureTagWidget
{
    Q_OBJECT

public:
    DaysOfWeekTagWidget(UndoManager* undoManager, QWidget* parent = nullptr);

    TagSet::Type tagSetType() const override { return TagSet::Type::TypeOfDay; }
    void retranslate() override;

    QLabel* questionLabel = nullptr;
    // In display order, from the locale's first day of the week.
    std::vector<DayCheckBoxWidget*> dayRows;
    // Per weekday, the tag that held it when this tag was bound; -1 for none or this tag.
    std::map<int, Archive::ObjectId> previousHolders;

protected:
    void bindTag(Archive::ObjectId id) override;
    void updateFromTag(Archive::ObjectId id) override;
    void changeEvent(QEvent* event) override;

private:
    void onDayToggled(int day, bool checked);
    // Gives every day's check box the width of the widest, so that the holder labels
    // beside them start in one column.
    void alignDayRows();
};

// A rotary-dial tag: its name only.
class RotaryDialTagWidget : public ConfigureTagWidget
{
    Q_OBJECT

public:
    RotaryDialTagWidget(UndoManager* undoManager, QWidget* parent = nullptr);

    TagSet::Type tagSetType() const override { return TagSet::Type::RotaryDial; }

protected:
    void updateFromTag(Archive::ObjectId id) override;
};
