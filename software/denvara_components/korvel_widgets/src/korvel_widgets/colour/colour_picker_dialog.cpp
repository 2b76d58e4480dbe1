/*
 * Puts the picker, the active swatch's strip and the OK and Cancel buttons together, and keeps the
 * current colour in m_colour. An edit in the picker is stored and passed on by signal, while a
 * colour chosen in the strip goes into the picker through setColour(). OK adds the stored colour
 * to the swatch before closing.
 */
#include "korvel_widgets/colour/colour_picker_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "korvel_widgets/colour/colour_button.h"
#include "korvel_widgets/colour/colour_picker.h"
#include "korvel_widgets/painting/painting_utils.h"

ColourPickerDialog::ColourPickerDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setWindowTitle(tr("Colour Picker"));
    setMinimumWidth(int(Korvel::dpiScaled(340)));
    auto* layout = new QVBoxLayout(this);
    // Made without a parent: the layout is already installed on the dialog, so adding the picker
    // gives it its parent and owner.
    m_picker = new ColourPicker;
    layout->addWidget(m_picker, 1);
    auto* row = new QHBoxLayout;
    // Without an active swatch at this moment, the dialog has no strip for its whole life.
    if (ColourSwatch* swatch = ColourSwatch::activeSwatch()) {
        auto* strip = new ColourSwatchWidget;
        strip->setSwatch(swatch);
        connect(strip, &ColourSwatchWidget::colourSelected, this, &ColourPickerDialog::onSwatchColourSelected);
        row->addWidget(strip);
        row->addStretch();
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    for (QAbstractButton* button : buttons->buttons()) {
        if (auto* push = qobject_cast<QPushButton*>(button)) {
            push->setDefault(false);
            push->setAutoDefault(false);
        }
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &ColourPickerDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ColourPickerDialog::reject);
    row->addWidget(buttons);
    layout->addLayout(row);
    connect(m_picker, &ColourPicker::colourChanged, this, &ColourPickerDialog::onColourChanged);
}

void ColourPickerDialog::setColour(RGBData colour)
{
    // Stored here too, so colour() is right whether or not the picker signals a colour it is
    // given.
    m_colour = colour;
    m_picker->setColour(colour);
}

void ColourPickerDialog::setColours(std::vector<RGBData> colours)
{
    // Several colours have no single answer, so the former one is dropped until an edit or a
    // swatch choice supplies another.
    m_colour = RGBData();
    m_picker->setColours(std::move(colours));
}

void ColourPickerDialog::onColourChanged(RGBData colour)
{
    m_colour = colour;
    emit colourChanged(colour);
}

void ColourPickerDialog::onSwatchColourSelected(RGBData colour)
{
    setColour(colour);
}

void ColourPickerDialog::accept()
{
    // Asked for afresh, since the active swatch may have changed since the constructor ran.
    if (ColourSwatch* swatch = ColourSwatch::activeSwatch())
        swatch->addColour(m_colour);
    QDialog::accept();
}
