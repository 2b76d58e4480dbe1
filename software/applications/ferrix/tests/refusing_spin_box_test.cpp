#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "korvel_widgets/input/delta_spin_box.h"
#include "widgets/schedule_values/refusing_spin_box.h"
#include "widgets/user_number_spin_box.h"

namespace refusing_spin_box_test {

// A box on a shown page, with a field after it to take the focus.
template <class Box>
struct Page
{
    QWidget host;
    Box* box = nullptr;
    QLineEdit* after = nullptr;
    std::vector<bool> said;

    Page()
    {
        auto* column = new QVBoxLayout(&host);
        if constexpr (std::is_constructible_v<Box, std::function<void(bool)>, QWidget*>) {
            box = new Box([this](bool refused) { said.push_back(refused); }, &host);
        } else {
            // A box that signals its refusals; typing takes one back, as the pages have it.
            box = new Box(&host);
            QObject::connect(box, &Box::inputRefused, &host, [this] { said.push_back(true); });
            QObject::connect(box->template findChild<QLineEdit*>(), &QLineEdit::textEdited, &host,
                             [this] { said.push_back(false); });
        }
        after = new QLineEdit(&host);
        column->addWidget(box);
        column->addWidget(after);
        host.show();
        QApplication::setActiveWindow(&host);
    }

    // Selects what the box shows and types over it, key by key.
    void typeOver(const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    }
    void confirm(Qt::Key key)
    {
        if (key == Qt::Key_Tab)
            after->setFocus();
        else
            QTest::keyClick(box, key);
    }
    bool refused() const { return !said.empty() && said.back(); }
    QString typed() const { return box->template findChild<QLineEdit*>()->text(); }
};

} // namespace refusing_spin_box_test

using refusing_spin_box_test::Page;

// A key that took the number past the range was refused unseen: "150" in a box of 1 to 100
// stood as 15 and was confirmed so, a number nobody typed. The text now stands as typed and
// is put back whole when confirmed, and the owner is told. A box that takes its number once
// confirmed keeps the one before the typing; one that follows the keys has taken the first
// keys' number on the way ("15"), and keeps that.
// For each box kind: the refusing box of the pages, the angle box's base and the object
// number box.
namespace refusing_spin_box_test {
template <class Box>
void numberPastTheRangeStandsAsTyped()
{
    struct Row
    {
        const char* what;
        bool tracking;
        const char* suffix;
        const char* typed;
        Qt::Key confirm;
        int kept;
        bool refused;
    };
    const Row rows[] = {
        {"past the top", false, "", "150", Qt::Key_Return, 40, true},
        {"past the top, left", false, "", "1000", Qt::Key_Tab, 40, true},
        {"past the top, with a suffix", false, "%", "150", Qt::Key_Return, 40, true},
        {"below the bottom", false, "", "-5", Qt::Key_Tab, 40, true},
        {"decimals in a whole box", false, "", "7.5", Qt::Key_Return, 40, true},
        {"in range", false, "%", "75", Qt::Key_Return, 75, false},
        {"past the top, following the keys", true, "", "150", Qt::Key_Return, 15, true},
        {"in range, following the keys", true, "", "99", Qt::Key_Tab, 99, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Page<Box> page;
        page.box->setKeyboardTracking(row.tracking);
        page.box->setRange(1, 100);
        page.box->setSuffix(QString::fromLatin1(row.suffix));
        page.box->setValue(40);
        page.typeOver(QString::fromLatin1(row.typed));
        EXPECT_EQ(page.typed(), QString::fromLatin1(row.typed) + QString::fromLatin1(row.suffix)) << "every key stands";
        EXPECT_FALSE(page.refused()) << "nothing said while typing";
        page.confirm(row.confirm);
        EXPECT_EQ(page.box->value(), row.kept);
        EXPECT_EQ(page.box->text(), QString::number(row.kept) + QString::fromLatin1(row.suffix));
        EXPECT_EQ(page.refused(), row.refused);
        if (row.refused) {
            // Typing again takes the refusal back.
            page.typeOver(QStringLiteral("3"));
            EXPECT_FALSE(page.refused());
        }
    }
}
} // namespace refusing_spin_box_test

TEST(RefusingSpinBox, ANumberPastTheRangeStandsAsTypedAndIsPutBackWholeWhenConfirmed)
{
    using refusing_spin_box_test::numberPastTheRangeStandsAsTyped;
    {
        SCOPED_TRACE("RefusingSpinBox");
        numberPastTheRangeStandsAsTyped<RefusingSpinBox>();
    }
    {
        SCOPED_TRACE("DeltaSpinBox");
        numberPastTheRangeStandsAsTyped<DeltaSpinBox>();
    }
    {
        SCOPED_TRACE("UserNumberSpinBox");
        numberPastTheRangeStandsAsTyped<UserNumberSpinBox>();
    }
}

// The same for a decimal box: a third decimal in a box of two, or a number past its top.
TEST(RefusingSpinBox, ADecimalBoxPutsBackWholeWhatItCannotTake)
{
    const struct
    {
        const char* typed;
        double kept;
        bool refused;
    } rows[] = {{"1.555", 1.5, true}, {"12.5", 1.5, true}, {"2.25", 2.25, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        Page<RefusingDoubleSpinBox> page;
        page.box->setKeyboardTracking(false);
        page.box->setLocale(QLocale::c());
        page.box->setDecimals(2);
        page.box->setRange(0, 10);
        page.box->setValue(1.5);
        page.typeOver(QString::fromLatin1(row.typed));
        EXPECT_EQ(page.typed(), QString::fromLatin1(row.typed));
        page.confirm(Qt::Key_Return);
        EXPECT_DOUBLE_EQ(page.box->value(), row.kept);
        EXPECT_EQ(page.refused(), row.refused);
    }
}

// Text that is no number at all is still refused key by key, as a spin box does.
TEST(RefusingSpinBox, ALetterIsRefusedAsItIsTyped)
{
    Page<RefusingSpinBox> page;
    page.box->setRange(1, 100);
    page.box->setValue(40);
    page.typeOver(QStringLiteral("4x2"));
    EXPECT_EQ(page.typed(), QStringLiteral("42"));
    page.confirm(Qt::Key_Return);
    EXPECT_EQ(page.box->value(), 42);
    EXPECT_FALSE(page.refused());
}
