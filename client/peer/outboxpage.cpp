/*
 * Builds the "Outgoing Messages" tab page with three identical send slots, kept as
 * SendSlotControls for the Outbox to drive. Tab t holds slot 2 - t, and each tab is captioned
 * "Empty" until a slot is opened. Every control's object name carries its slot index. The buttons
 * and text box start disabled.
 */
#include "outboxpage.h"

#include "slotwidgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

OutboxPage::OutboxPage(QWidget *parent)
    : QTabWidget(parent)
{
    setObjectName(QStringLiteral("SSTab6"));
    // Tab 0 gets slot 2, tab 2 gets slot 0.
    for (int tab = 0; tab < 3; ++tab)
        addTab(buildSlot(2 - tab), QStringLiteral("Empty"));
}

QWidget *OutboxPage::buildSlot(int i)
{
    SendSlotControls &s = m_slots[i];
    auto *tab = new QWidget;
    QGridLayout *grid = slotwidgets::frame(tab, &s.frame, "Frame26", i);

    auto label = [&](const char *name) { return slotwidgets::label(s.frame, name, i); };
    s.name = label("Label78");
    s.lastName = label("Label76");
    s.contextLabel = label("Label75");
    s.contextLine = label("Label74");
    s.contextLine->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    s.statusLine = label("Label80");
    s.contextLabel->setText(QStringLiteral("Last:"));
    s.statusLine->setText(QStringLiteral("No recipient specified"));
    // Without auto-fill the black Window colour that Outbox sets on the status line would not be
    // painted.
    s.statusLine->setAutoFillBackground(true);

    s.text = new QPlainTextEdit(s.frame);
    s.text->setObjectName(slotwidgets::indexed("Text40", i));
    s.text->setEnabled(false);

    auto button = [&](const char *name, const char *caption) { return slotwidgets::button(s.frame, name, caption, i); };
    s.extras = button("Command39", "Extras");
    s.info = button("Command40", "Info...");
    s.info->setToolTip(QStringLiteral("View the complete Info."));
    s.cancel = button("Command41", "Cancel");
    s.send = button("Command42", "Send");
    // Narrow buttons leave the status line room for its longest text.
    for (QPushButton *b : {s.extras, s.cancel, s.send})
        b->setMaximumWidth(52);
    s.info->setMaximumWidth(60);

    grid->addWidget(s.name, 0, 0);
    grid->addWidget(s.lastName, 0, 1);
    grid->addWidget(s.info, 0, 2);
    grid->addWidget(s.contextLabel, 1, 0);
    grid->addWidget(s.contextLine, 1, 1, 1, 2);
    grid->addWidget(s.text, 2, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(s.statusLine, 1);
    buttons->addWidget(s.extras);
    buttons->addWidget(s.cancel);
    buttons->addWidget(s.send);
    // The status line takes all the stretch of the bottom row; the three buttons keep their narrow
    // widths.
    grid->addLayout(buttons, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    return tab;
}
